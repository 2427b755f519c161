/*
 * Applies log, exp, sine with cosine, and phase to arrays of doubles, choosing the implementation
 * at run time. An array function asks VectorMathPath for the current path once per call, then
 * either loops over libm or hands the whole array to a kernel entry point. The scalar entry points
 * are built here by running the shared kernel templates over a one-double lane type. The choice
 * lives in one process-wide atomic, which starts unset and is filled by PrepareVectorMath, by the
 * test setter or, failing both, by the first call that needs it.
 */
#include "engine/vector_math.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/vector_math_kernels.h"

namespace quellar {

namespace vector_math_detail {

namespace {

// One double at a time, with the operations of the vector lane types.
struct tScalarLanes {
  using V = double;
  using M = bool;
  // With one lane a group is full whenever the loop runs, so the kernels' padded tail is not used
  // on this path.
  static constexpr int kWidth = 1;

  static V Set(double x) { return x; }
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V v) { *p = v; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  static V Div(V a, V b) { return a / b; }
  static M Lt(V a, V b) { return a < b; }
  static M Le(V a, V b) { return a <= b; }
  static M Gt(V a, V b) { return a > b; }
  static M Ge(V a, V b) { return a >= b; }
  static M Eq(V a, V b) { return a == b; }
  static M IsNan(V a) { return a != a; }
  static M And(M a, M b) { return a && b; }
  static M Or(M a, M b) { return a || b; }
  static M Not(M a) { return !a; }
  static V Select(M m, V a, V b) { return m ? a : b; }
  static V BitAnd(V a, V b) { return FromBits(Bits(a) & Bits(b)); }
  static V BitOr(V a, V b) { return FromBits(Bits(a) | Bits(b)); }
  static V BitXor(V a, V b) { return FromBits(Bits(a) ^ Bits(b)); }
  template <int n>
  static V ShiftLeft(V a) {
    return FromBits(Bits(a) << n);
  }
  template <int n>
  static V ShiftRight(V a) {
    return FromBits(Bits(a) >> n);
  }
  // The cast is exact because j already holds an integer; Phase passes 0 to 17, the bounds of its
  // 18-entry tables.
  static V Lookup(const double* table, V j) { return table[static_cast<int>(j)]; }
  static bool Any(M m) { return m; }

  static uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
  static double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
};

}  // namespace

void LogScalar(const double* x, double* y, int count) { LogArray<tScalarLanes>(x, y, count); }
void ExpScalar(const double* x, double* y, int count) { ExpArray<tScalarLanes>(x, y, count); }
void SinCosScalar(const double* x, double* sine, double* cosine, int count) {
  SinCosArray<tScalarLanes>(x, sine, cosine, count);
}
void PhaseScalar(const double* re, const double* im, double* phase, int count) {
  PhaseArray<tScalarLanes>(re, im, phase, count);
}

}  // namespace vector_math_detail

namespace {

using namespace vector_math_detail;

// Lies outside the enumerators' values 0 to 3, so it cannot be mistaken for a path.
constexpr int kPathUnset = -1;
// Relaxed order is enough throughout: the number stands alone and publishes no other data.
std::atomic<int> gPath{kPathUnset};

// An AVX2 processor also accepts Sse2, while a build for another architecture accepts just
// Reference and Scalar.
bool Runs(tVectorMathPath path) {
  const tVectorMathPath best = BestVectorMathPath();
  return path == tVectorMathPath::Reference || path == tVectorMathPath::Scalar || path == best ||
         (path == tVectorMathPath::Sse2 && best == tVectorMathPath::Avx2);
}

}  // namespace

double ReferencePhase(double re, double im) {
  const double r = re;
  const double i = im;
  if (r > 0.0) return std::atan(i / r);
  // Catches +0 and -0 before any division by r; a NaN i fails both comparisons and gives 0.
  if (r == 0.0) return i > 0.0 ? kPi / 2.0 : (i < 0.0 ? -kPi / 2.0 : 0.0);
  // -0.0 counts as >= 0 here: for (-1, -0.0) the quotient is +0 and the result is pi, not -pi.
  if (i >= 0.0) return std::atan(i / r) + kPi;
  return std::atan(i / r) - kPi;  // also NaN for a NaN real part
}

void VectorLog(const double* x, double* y, int count) {
  switch (VectorMathPath()) {
    case tVectorMathPath::Reference:
      for (int i = 0; i < count; ++i) y[i] = std::log(x[i]);
      return;
#if defined(__x86_64__)
    case tVectorMathPath::Avx2: return LogAvx2(x, y, count);
    case tVectorMathPath::Sse2: return LogSse2(x, y, count);
#endif
    // Takes Scalar and, in builds without the x86-64 cases, any other value.
    default: return LogScalar(x, y, count);
  }
}

void VectorExp(const double* x, double* y, int count) {
  switch (VectorMathPath()) {
    case tVectorMathPath::Reference:
      for (int i = 0; i < count; ++i) y[i] = std::exp(x[i]);
      return;
#if defined(__x86_64__)
    case tVectorMathPath::Avx2: return ExpAvx2(x, y, count);
    case tVectorMathPath::Sse2: return ExpSse2(x, y, count);
#endif
    default: return ExpScalar(x, y, count);
  }
}

void VectorSinCos(const double* x, double* sine, double* cosine, int count) {
  switch (VectorMathPath()) {
    case tVectorMathPath::Reference:
      for (int i = 0; i < count; ++i) {
        // Keeps the argument, since sine may be the same array as x and the first store would
        // overwrite it before the cosine is taken.
        const double v = x[i];
        sine[i] = std::sin(v);
        cosine[i] = std::cos(v);
      }
      return;
#if defined(__x86_64__)
    case tVectorMathPath::Avx2: return SinCosAvx2(x, sine, cosine, count);
    case tVectorMathPath::Sse2: return SinCosSse2(x, sine, cosine, count);
#endif
    default: return SinCosScalar(x, sine, cosine, count);
  }
}

void VectorPhase(const double* re, const double* im, double* phase, int count) {
  switch (VectorMathPath()) {
    case tVectorMathPath::Reference:
      for (int i = 0; i < count; ++i) phase[i] = ReferencePhase(re[i], im[i]);
      return;
#if defined(__x86_64__)
    case tVectorMathPath::Avx2: return PhaseAvx2(re, im, phase, count);
    case tVectorMathPath::Sse2: return PhaseSse2(re, im, phase, count);
#endif
    default: return PhaseScalar(re, im, phase, count);
  }
}

const char* VectorMathPathName(tVectorMathPath path) {
  switch (path) {
    case tVectorMathPath::Reference: return "reference";
    case tVectorMathPath::Scalar: return "scalar";
    case tVectorMathPath::Sse2: return "sse2";
    case tVectorMathPath::Avx2: return "avx2";
  }
  // Reached only by a value cast from outside the four enumerators.
  return "?";
}

tVectorMathPath BestVectorMathPath() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  // SSE2 belongs to the x86-64 baseline, so it needs no test of its own.
  return __builtin_cpu_supports("avx2") ? tVectorMathPath::Avx2 : tVectorMathPath::Sse2;
#else
  return tVectorMathPath::Scalar;
#endif
}

tVectorMathPath VectorMathPath() {
  int path = gPath.load(std::memory_order_relaxed);
  if (path == kPathUnset) {
    // Never prepared: the best path, decided here once.
    const int best = static_cast<int>(BestVectorMathPath());
    // If another thread stored a path first, the exchange fails and leaves that one in place; the
    // reload then returns the winner, so racing callers agree.
    gPath.compare_exchange_strong(path, best, std::memory_order_relaxed);
    path = gPath.load(std::memory_order_relaxed);
  }
  return static_cast<tVectorMathPath>(path);
}

void PrepareVectorMath() {
  // The initializer of a local static runs once even with concurrent callers, the others waiting
  // for it; later calls do not read the environment again.
  static const bool prepared = [] {
    tVectorMathPath path = BestVectorMathPath();
    if (const char* name = std::getenv("QUELLAR_VECTOR_MATH")) {
      for (const tVectorMathPath named :
           {tVectorMathPath::Reference, tVectorMathPath::Scalar, tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
        // The match is exact and case-sensitive; an unknown name, or a path this processor cannot
        // run, leaves the best one selected.
        if (std::strcmp(name, VectorMathPathName(named)) == 0 && Runs(named)) path = named;
      }
    }
    int unset = kPathUnset;
    // Stores only while the path is still unset, so a choice already made by an earlier call or by
    // the test setter wins over the environment.
    gPath.compare_exchange_strong(unset, static_cast<int>(path), std::memory_order_relaxed);
    return true;
  }();
  (void)prepared;
}

bool SetVectorMathPathForTesting(tVectorMathPath path) {
  if (!Runs(path)) return false;
  // Unlike the exchanges above, this replaces a path already chosen, and a later PrepareVectorMath
  // will not undo it.
  gPath.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

}  // namespace quellar
