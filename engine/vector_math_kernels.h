// The polynomial algorithms of vector_math.h, written once over a lane type, and
// the per-instruction-set entry points. Engine-internal: the rest of the engine
// uses vector_math.h.
//
// A lane type L holds L::kWidth doubles in an L::V and a per-lane condition in an
// L::M, and offers: Set (the same value in every lane), Load, Store, Add, Sub,
// Mul, Div, the ordered comparisons Lt, Le, Gt, Ge, Eq (false for NaN), IsNan,
// And, Or and Not of conditions, Select(m, a, b) (a where m holds), the bitwise
// BitAnd, BitOr and BitXor of the values' bit patterns, ShiftLeft<n> and
// ShiftRight<n> of each lane's 64 bits, Lookup(table, j) (table[j] for an
// integral j >= 0 held as a double) and Any(m). Each is exact or one IEEE double
// operation, so that every lane type gives the same bits; the including source
// compiles this file with -ffp-contract=off and, before including it, may define
// QUELLAR_LANES_TARGET as the target attribute its lane type needs.
//
// Constants: scripts/vector_math_constants.py works the split ones out; the
// polynomials are truncated Taylor series (the first term left out is below 2^-56
// of the result over the reduced range).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#ifndef QUELLAR_LANES_TARGET
#define QUELLAR_LANES_TARGET
#endif

namespace quellar::vector_math_detail {

// Entry points, one per path and function; contracts as in vector_math.h.
void LogScalar(const double* x, double* y, int count);
void ExpScalar(const double* x, double* y, int count);
void SinCosScalar(const double* x, double* sine, double* cosine, int count);
void PhaseScalar(const double* re, const double* im, double* phase, int count);
void LogSse2(const double* x, double* y, int count);
void ExpSse2(const double* x, double* y, int count);
void SinCosSse2(const double* x, double* sine, double* cosine, int count);
void PhaseSse2(const double* re, const double* im, double* phase, int count);
void LogAvx2(const double* x, double* y, int count);
void ExpAvx2(const double* x, double* y, int count);
void SinCosAvx2(const double* x, double* sine, double* cosine, int count);
void PhaseAvx2(const double* re, const double* im, double* phase, int count);

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3, the first two with 33 significant bits,
// so that k * kHalfPi1 and k * kHalfPi2 are exact for |k| < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// ln 2 = kLn2Hi + kLn2Lo, the first with 42 significant bits (k * kLn2Hi exact for
// |k| < 2^11).
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr double kSmallestNormal = 0x1p-1022;
constexpr double kTwo52 = 0x1p52;
// Added and taken away again, it rounds a double below 2^51 in magnitude to an
// integer (to nearest, ties to even).
constexpr double kRounder = 0x1.8p52;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Bit patterns as doubles, for BitAnd / BitOr / BitXor.
constexpr double kSignBit = -0.0;
constexpr double kAllButSign = std::bit_cast<double>(uint64_t{0x7fffffffffffffff});
constexpr double kMantissa = std::bit_cast<double>(uint64_t{0x000fffffffffffff});

// Beyond this magnitude sine and cosine go to libm: the reduction by k * pi/2
// keeps k below 2^16, far inside its exact range.
constexpr double kSinCosLimit = 65536.0;
// exp's argument is clamped into this range first: the ends already give +inf
// and 0, and k stays within -1082 .. 1024.
constexpr double kExpHigh = 710.0;
constexpr double kExpLow = -750.0;

// atan(j/8) for j = 0 .. 8 (entries j), then pi/2 - atan(j/8) (entries 9 + j), as
// hi + lo.
constexpr double kAtanHi[18] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
    0x1.921fb54442d18p+0,
    0x1.7249faa996a21p+0,
    0x1.5368c951e9cfdp+0,
    0x1.3647503caf55cp+0,
    0x1.1b6e192ebbe44p+0,
    0x1.031f57e54adbep+0,
    0x1.dac670561bb4fp-1,
    0x1.b434ee31013fdp-1,
    0x1.921fb54442d18p-1,
};
constexpr double kAtanLo[18] = {
    0.0,
    -0x1.cd37686760c17p-59,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.c63aae6f6e918p-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.928df287a668fp-58,
    0x1.2419a87f2a458p-56,
    -0x1.8c34d25aadef6p-56,
    0x1.1a62633145c07p-55,
    0x1.1a62633145c07p-54,
    0x1.a8cc1e7480c68p-54,
    -0x1.96f47948a99f1p-54,
    0x1.17e21d9a42c9ap-55,
    0x1.b1b466a88828ep-54,
    0x1.338b4259c0270p-54,
    0x1.a2b7f222f65e2p-55,
    -0x1.0520d0701d877p-55,
    0x1.1a62633145c07p-55,
};

// c[lo] + c[lo + 1] x + ... + c[hi - 1] x^(hi - 1 - lo), with p[k] = x^(2^k): the
// terms split at the largest power of two below their count, and the halves
// joined by p[k] (Estrin's scheme: a chain of about log2(count) products and sums
// instead of count of each).
template <class L, int lo, int hi>
QUELLAR_LANES_TARGET inline typename L::V Estrin(const typename L::V* p, const double* c) {
  if constexpr (hi - lo == 1) {
    return L::Set(c[lo]);
  } else {
    constexpr int k = std::bit_width(static_cast<unsigned>(hi - lo - 1)) - 1;
    return L::Add(Estrin<L, lo, lo + (1 << k)>(p, c), L::Mul(p[k], Estrin<L, lo + (1 << k), hi>(p, c)));
  }
}

// c0 + c1 x + c2 x^2 + ... (up to 16 coefficients).
template <class L, class... C>
QUELLAR_LANES_TARGET inline typename L::V Polynomial(typename L::V x, C... c) {
  constexpr int n = sizeof...(C);
  static_assert(n >= 1 && n <= 16);
  const double coefficients[n] = {c...};
  typename L::V p[4] = {x, x, x, x};
  for (int k = 1; k < 4; ++k) p[k] = L::Mul(p[k - 1], p[k - 1]);
  return Estrin<L, 0, n>(p, coefficients);
}

// Two vectors of L side by side, each operation done on one and then the other:
// the two independent chains interleave, so that a core whose scheduler the long
// chain of one vector would fill keeps both in flight.
template <class L>
struct tPairedLanes {
  struct V {
    typename L::V a, b;
  };
  struct M {
    typename L::M a, b;
  };
  static constexpr int kWidth = 2 * L::kWidth;

  QUELLAR_LANES_TARGET static V Set(double x) { return {L::Set(x), L::Set(x)}; }
  QUELLAR_LANES_TARGET static V Load(const double* p) { return {L::Load(p), L::Load(p + L::kWidth)}; }
  QUELLAR_LANES_TARGET static void Store(double* p, V v) {
    L::Store(p, v.a);
    L::Store(p + L::kWidth, v.b);
  }
  QUELLAR_LANES_TARGET static V Add(V x, V y) { return {L::Add(x.a, y.a), L::Add(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V Sub(V x, V y) { return {L::Sub(x.a, y.a), L::Sub(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V Mul(V x, V y) { return {L::Mul(x.a, y.a), L::Mul(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V Div(V x, V y) { return {L::Div(x.a, y.a), L::Div(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Lt(V x, V y) { return {L::Lt(x.a, y.a), L::Lt(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Le(V x, V y) { return {L::Le(x.a, y.a), L::Le(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Gt(V x, V y) { return {L::Gt(x.a, y.a), L::Gt(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Ge(V x, V y) { return {L::Ge(x.a, y.a), L::Ge(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Eq(V x, V y) { return {L::Eq(x.a, y.a), L::Eq(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M IsNan(V x) { return {L::IsNan(x.a), L::IsNan(x.b)}; }
  QUELLAR_LANES_TARGET static M And(M x, M y) { return {L::And(x.a, y.a), L::And(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Or(M x, M y) { return {L::Or(x.a, y.a), L::Or(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static M Not(M x) { return {L::Not(x.a), L::Not(x.b)}; }
  QUELLAR_LANES_TARGET static V Select(M m, V x, V y) { return {L::Select(m.a, x.a, y.a), L::Select(m.b, x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V BitAnd(V x, V y) { return {L::BitAnd(x.a, y.a), L::BitAnd(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V BitOr(V x, V y) { return {L::BitOr(x.a, y.a), L::BitOr(x.b, y.b)}; }
  QUELLAR_LANES_TARGET static V BitXor(V x, V y) { return {L::BitXor(x.a, y.a), L::BitXor(x.b, y.b)}; }
  template <int n>
  QUELLAR_LANES_TARGET static V ShiftLeft(V x) {
    return {L::template ShiftLeft<n>(x.a), L::template ShiftLeft<n>(x.b)};
  }
  template <int n>
  QUELLAR_LANES_TARGET static V ShiftRight(V x) {
    return {L::template ShiftRight<n>(x.a), L::template ShiftRight<n>(x.b)};
  }
  QUELLAR_LANES_TARGET static V Lookup(const double* table, V j) {
    return {L::Lookup(table, j.a), L::Lookup(table, j.b)};
  }
  QUELLAR_LANES_TARGET static bool Any(M m) { return L::Any(m.a) || L::Any(m.b); }
};

// x rounded to an integer, for |x| < 2^51.
template <class L>
QUELLAR_LANES_TARGET inline typename L::V Round(typename L::V x) {
  return L::Sub(L::Add(x, L::Set(kRounder)), L::Set(kRounder));
}

template <class L>
QUELLAR_LANES_TARGET inline typename L::V Negate(typename L::V x) {
  return L::BitXor(x, L::Set(kSignBit));
}

template <class L>
QUELLAR_LANES_TARGET inline typename L::V Abs(typename L::V x) {
  return L::BitAnd(x, L::Set(kAllButSign));
}

// 2^k for an integral k of -1022 .. 1023: k + 1023 lands in the low bits of
// 2^52 + k + 1023 and is shifted into the exponent field.
template <class L>
QUELLAR_LANES_TARGET inline typename L::V PowerOfTwo(typename L::V k) {
  return L::template ShiftLeft<52>(L::Add(k, L::Set(kTwo52 + 1023.0)));
}

// ln x. x = 2^e m with m in [sqrt(2)/2, sqrt(2)), f = m - 1 (exact), s = f / (2 + f):
// ln m = 2 atanh s = f - f^2/2 + s (f^2/2 + R), R = sum of 2 s^2k / (2k + 1) for
// k = 1 .. 10 (|s| < 0.172). Denormals are scaled by 2^54 first.
template <class L>
QUELLAR_LANES_TARGET inline typename L::V Log(typename L::V x) {
  using V = typename L::V;
  using M = typename L::M;
  const M tiny = L::Lt(x, L::Set(kSmallestNormal));
  const V xs = L::Select(tiny, L::Mul(x, L::Set(0x1p54)), x);
  const V field = L::Sub(L::BitOr(L::template ShiftRight<52>(xs), L::Set(kTwo52)), L::Set(kTwo52));
  V e = L::Sub(field, L::Select(tiny, L::Set(1023.0 + 54.0), L::Set(1023.0)));
  V m = L::BitOr(L::BitAnd(xs, L::Set(kMantissa)), L::Set(1.0));
  const M high = L::Gt(m, L::Set(kSqrt2));
  m = L::Select(high, L::Mul(m, L::Set(0.5)), m);
  e = L::Select(high, L::Add(e, L::Set(1.0)), e);

  const V f = L::Sub(m, L::Set(1.0));
  const V s = L::Div(f, L::Add(L::Set(2.0), f));
  const V z = L::Mul(s, s);
  const V r = L::Mul(z, Polynomial<L>(z, 2.0 / 3, 2.0 / 5, 2.0 / 7, 2.0 / 9, 2.0 / 11, 2.0 / 13, 2.0 / 15, 2.0 / 17,
                                      2.0 / 19, 2.0 / 21));
  const V hfsq = L::Mul(L::Mul(L::Set(0.5), f), f);
  const V small = L::Add(L::Mul(s, L::Add(hfsq, r)), L::Mul(e, L::Set(kLn2Lo)));
  const V y = L::Sub(L::Mul(e, L::Set(kLn2Hi)), L::Sub(L::Sub(hfsq, small), f));

  V out = L::Select(L::Eq(x, L::Set(kInfinity)), x, y);
  out = L::Select(L::Eq(x, L::Set(0.0)), L::Set(-kInfinity), out);
  out = L::Select(L::Lt(x, L::Set(0.0)), L::Set(kNaN), out);
  return L::Select(L::IsNan(x), x, out);
}

// e^x. x = k ln 2 + r with |r| <= ln(2)/2 (k ln 2 in two parts); e^r = 1 + r +
// r^2 (1/2! + r/3! + ... + r^11/13!); the result is scaled by 2^k in two steps,
// so that denormal results are rounded once.
template <class L>
QUELLAR_LANES_TARGET inline typename L::V Exp(typename L::V x) {
  using V = typename L::V;
  V xc = L::Select(L::Gt(x, L::Set(kExpHigh)), L::Set(kExpHigh), x);
  xc = L::Select(L::Lt(xc, L::Set(kExpLow)), L::Set(kExpLow), xc);
  const V k = Round<L>(L::Mul(xc, L::Set(kInvLn2)));
  const V r = L::Sub(L::Sub(xc, L::Mul(k, L::Set(kLn2Hi))), L::Mul(k, L::Set(kLn2Lo)));
  const V q = Polynomial<L>(r, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720, 1.0 / 5040, 1.0 / 40320, 1.0 / 362880,
                            1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800);
  const V p = L::Add(L::Set(1.0), L::Add(r, L::Mul(L::Mul(r, r), q)));
  const V k1 = Round<L>(L::Sub(L::Mul(k, L::Set(0.5)), L::Set(0.25)));  // floor(k / 2)
  const V k2 = L::Sub(k, k1);
  const V y = L::Mul(L::Mul(p, PowerOfTwo<L>(k1)), PowerOfTwo<L>(k2));
  return L::Select(L::IsNan(x), x, y);
}

// sin x and cos x for |x| <= kSinCosLimit; `slow` marks the other lanes (and
// NaNs), whose results the caller replaces. x = k pi/2 + r with |r| <= pi/4
// (pi/2 in three parts); sin r = r + r^3 (-1/3! + ... + r^14/17!), cos r = 1 - r^2/2
// + r^4 (1/4! - ... + r^12/16!) with the rounding of 1 - r^2/2 carried along;
// k mod 4 picks and signs them.
template <class L>
QUELLAR_LANES_TARGET inline void SinCos(typename L::V x, typename L::V& sine, typename L::V& cosine,
                                        typename L::M& slow) {
  using V = typename L::V;
  using M = typename L::M;
  const M fast = L::Le(Abs<L>(x), L::Set(kSinCosLimit));
  slow = L::Not(fast);
  const V xs = L::Select(fast, x, L::Set(0.0));
  const V k = Round<L>(L::Mul(xs, L::Set(kTwoOverPi)));
  const V r =
      L::Sub(L::Sub(L::Sub(xs, L::Mul(k, L::Set(kHalfPi1))), L::Mul(k, L::Set(kHalfPi2))), L::Mul(k, L::Set(kHalfPi3)));
  const V z = L::Mul(r, r);
  const V sinR =
      L::Add(r, L::Mul(L::Mul(r, z), Polynomial<L>(z, -1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880, -1.0 / 39916800,
                                                   1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000)));
  const V hz = L::Mul(L::Set(0.5), z);
  const V w = L::Sub(L::Set(1.0), hz);
  const V tail = L::Mul(L::Mul(z, z), Polynomial<L>(z, 1.0 / 24, -1.0 / 720, 1.0 / 40320, -1.0 / 3628800,
                                                    1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000));
  const V cosR = L::Add(w, L::Add(L::Sub(L::Sub(L::Set(1.0), w), hz), tail));

  const V n = L::Sub(k, L::Mul(L::Set(4.0), Round<L>(L::Sub(L::Mul(k, L::Set(0.25)), L::Set(0.375)))));  // k mod 4
  const M one = L::Eq(n, L::Set(1.0));
  const M two = L::Eq(n, L::Set(2.0));
  const M odd = L::Or(one, L::Eq(n, L::Set(3.0)));
  const V s = L::Select(odd, cosR, sinR);
  const V c = L::Select(odd, sinR, cosR);
  const V signedS = L::Select(L::Ge(n, L::Set(2.0)), Negate<L>(s), s);
  cosine = L::Select(L::Or(one, two), Negate<L>(c), c);
  sine = L::Select(L::Eq(x, L::Set(0.0)), x, signedS);  // the sign of a zero argument
}

// ReferencePhase (vector_math.h) of (re, im). theta = atan(|im| / |re|) comes from
// t = the smaller magnitude over the larger, j = round(8t), u = (t - j/8) / (1 +
// t j/8) (|u| <= 1/16, t - j/8 exact): atan t = atan(j/8) + atan u, and theta is
// that, or pi/2 less it when |im| > |re|; atan u = u + u^3 (-1/3 + u^2/5 - ... +
// u^10/13). The quadrant and the conventions follow from the signs of re and im.
template <class L>
QUELLAR_LANES_TARGET inline typename L::V Phase(typename L::V re, typename L::V im) {
  using V = typename L::V;
  using M = typename L::M;
  const V ar = Abs<L>(re);
  const V ai = Abs<L>(im);
  const M steep = L::Gt(ai, ar);
  const V t = L::Div(L::Select(steep, ar, ai), L::Select(steep, ai, ar));  // NaN for NaNs, 0/0 and inf/inf
  const V tc = L::Select(L::Le(t, L::Set(1.0)), t, L::Set(0.0));           // a valid index for those
  const V j = Round<L>(L::Mul(tc, L::Set(8.0)));
  const V c = L::Mul(j, L::Set(0.125));
  const V u = L::Div(L::Sub(tc, c), L::Add(L::Set(1.0), L::Mul(tc, c)));
  const V z = L::Mul(u, u);
  const V atanU =
      L::Add(u, L::Mul(L::Mul(u, z), Polynomial<L>(z, -1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13)));
  const V index = L::Add(j, L::Select(steep, L::Set(9.0), L::Set(0.0)));
  const V rest = L::Add(L::Lookup(kAtanLo, index), L::Select(steep, Negate<L>(atanU), atanU));
  const V theta = L::Add(L::Lookup(kAtanHi, index), rest);  // >= 0

  const V right = L::BitOr(theta, L::BitAnd(im, L::Set(kSignBit)));
  const M upper = L::Ge(im, L::Set(0.0));
  const V left = L::Add(L::Select(upper, Negate<L>(theta), theta), L::Select(upper, L::Set(kPi), L::Set(-kPi)));
  V phase = L::Select(L::Gt(re, L::Set(0.0)), right, left);
  phase = L::Select(L::IsNan(t), t, phase);
  const V axis = L::Select(L::Gt(im, L::Set(0.0)), L::Set(kHalfPi),
                           L::Select(L::Lt(im, L::Set(0.0)), L::Set(-kHalfPi), L::Set(0.0)));
  return L::Select(L::Eq(re, L::Set(0.0)), axis, phase);
}

// The array loops, one call of the algorithm each (so that it is inlined). A tail
// shorter than a vector runs in a padded copy.

// The `count` - i (< L::kWidth) last elements of x in a full vector, the rest `pad`.
template <class L>
QUELLAR_LANES_TARGET inline const double* Padded(const double* x, int i, int count, double pad, double* buffer) {
  for (int l = 0; l < L::kWidth; ++l) buffer[l] = i + l < count ? x[i + l] : pad;
  return buffer;
}

// y[i] = F(x[i]) kWidth elements at a time; the last, partial group is padded
// with `pad`, a value F takes without fault.
template <class L, typename L::V (*F)(typename L::V)>
QUELLAR_LANES_TARGET inline void MapArray(const double* x, double* y, int count, double pad) {
  double buffer[L::kWidth];
  for (int i = 0; i < count; i += L::kWidth) {
    const bool full = i + L::kWidth <= count;
    const typename L::V v = F(L::Load(full ? x + i : Padded<L>(x, i, count, pad, buffer)));
    if (full) {
      L::Store(y + i, v);
    } else {
      L::Store(buffer, v);
      for (int l = 0; i + l < count; ++l) y[i + l] = buffer[l];
    }
  }
}

template <class L>
QUELLAR_LANES_TARGET inline void LogArray(const double* x, double* y, int count) {
  MapArray<L, Log<L>>(x, y, count, 1.0);
}

template <class L>
QUELLAR_LANES_TARGET inline void ExpArray(const double* x, double* y, int count) {
  MapArray<L, Exp<L>>(x, y, count, 0.0);
}

template <class L>
QUELLAR_LANES_TARGET inline void SinCosArray(const double* x, double* sine, double* cosine, int count) {
  double in[L::kWidth], s[L::kWidth], c[L::kWidth];
  for (int i = 0; i < count; i += L::kWidth) {
    const int width = count - i < L::kWidth ? count - i : L::kWidth;
    const bool full = width == L::kWidth;
    typename L::V sv, cv;
    typename L::M slow;
    SinCos<L>(L::Load(full ? x + i : Padded<L>(x, i, count, 0.0, in)), sv, cv, slow);
    if (full && !L::Any(slow)) {
      L::Store(sine + i, sv);
      L::Store(cosine + i, cv);
      continue;
    }
    // A tail, or lanes for libm (x may be an output: read it first).
    for (int l = 0; l < width; ++l) in[l] = x[i + l];
    L::Store(s, sv);
    L::Store(c, cv);
    for (int l = 0; l < width; ++l) {
      if (!(std::fabs(in[l]) <= kSinCosLimit)) {
        s[l] = std::sin(in[l]);
        c[l] = std::cos(in[l]);
      }
      sine[i + l] = s[l];
      cosine[i + l] = c[l];
    }
  }
}

template <class L>
QUELLAR_LANES_TARGET inline void PhaseArray(const double* re, const double* im, double* phase, int count) {
  double r[L::kWidth], m[L::kWidth];
  for (int i = 0; i < count; i += L::kWidth) {
    const bool full = i + L::kWidth <= count;
    const typename L::V v = Phase<L>(L::Load(full ? re + i : Padded<L>(re, i, count, 1.0, r)),
                                     L::Load(full ? im + i : Padded<L>(im, i, count, 0.0, m)));
    if (full) {
      L::Store(phase + i, v);
    } else {
      L::Store(r, v);
      for (int l = 0; i + l < count; ++l) phase[i + l] = r[l];
    }
  }
}

}  // namespace quellar::vector_math_detail
