// The batch elementary functions against libm, on every path this processor runs:
// accuracy over the ranges the lifter feeds them and far beyond, libm's values on
// special inputs, and the same bits from the scalar, SSE2 and AVX2 lanes.
#include "engine/vector_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quellar {
namespace {

// Draws arguments from fixed seeds, runs them through the batch functions on a chosen path and
// measures the results against libm or ReferencePhase, both in double ulps and after rounding to
// float. The tFastMath tests run once per listed path and are skipped where the processor lacks
// it; the tMathPathsAgree tests switch paths inside one test and compare results bit for bit. The
// chosen path outlives the test that set it, so both fixtures put the best one back in TearDown,
// and the last test, which has no fixture, does so itself.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Distance in doubles between a and b (0 for two NaNs, "infinite" for one).
double UlpDistance(double a, double b) {
  // A lone NaN must fail any finite bound. Without this check its bit pattern would pass for an
  // ordinary integer below and give a finite count.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : kInf;
  // Doubles store sign and magnitude, so negative ones would sort backwards as integers. Negating
  // the magnitude bits puts neighbouring doubles one apart across the whole line: the smallest
  // denormals map to 1 and -1. Both zeros map to 0, so this distance cannot tell +0 from -0;
  // SameValue is used where the sign matters.
  auto ordered = [](double x) {
    const int64_t b = static_cast<int64_t>(Bits(x));
    return b < 0 ? -(b & 0x7fffffffffffffff) : b;
  };
  const int64_t oa = ordered(a), ob = ordered(b);
  // Subtracts as unsigned because values of opposite sign can lie further apart than int64_t
  // holds: from -DBL_MAX to DBL_MAX is nearly 2^64 steps. Taking the smaller from the larger
  // modulo 2^64 gives the true count.
  return static_cast<double>(oa > ob ? static_cast<uint64_t>(oa) - static_cast<uint64_t>(ob)
                                     : static_cast<uint64_t>(ob) - static_cast<uint64_t>(oa));
}

// Distance in floats between a and b rounded to float.
double FloatUlpDistance(double a, double b) {
  const float fa = static_cast<float>(a), fb = static_cast<float>(b);
  if (std::isnan(fa) || std::isnan(fb)) return std::isnan(fa) && std::isnan(fb) ? 0.0 : kInf;
  // The usual way out, since a few double ulps seldom cross a float rounding boundary. It also
  // counts +0 and -0 as equal.
  if (fa == fb) return 0.0;
  float x = fa;
  int steps = 0;
  // Walks one float at a time from fa towards fb and gives up after 8 steps, so distant values do
  // not step through millions of floats. Eight apart returns 8, nine apart returns infinity; the
  // bound tested is 1, so the exact count beyond that is not needed.
  while (x != fb && steps < 8) {
    x = std::nextafter(x, fb);
    ++steps;
  }
  return x == fb ? steps : kInf;
}

// Same bits, or both NaN.
bool SameValue(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

// 17 significant digits identify a double uniquely, and the hexadecimal form shows its exact bits,
// so a failing argument can be pasted back into a test.
std::string Show(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", x, x);
  return text;
}

// A range of arguments: uniform in [lo, hi], or uniform in log |x| between lo and
// hi (both positive) with random signs when `signs`.
struct tRange {
  const char* name;
  double lo, hi;
  bool logScale;
  bool signs;
};

// The same seed gives the same samples on each path, so the paths are judged on equal arguments
// and a failure can be repeated.
std::vector<double> Samples(const tRange& r, int count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) {
    const double u = unit(gen);
    // On the log scale u = 0.5 lands on the geometric mean: for 1e-9 to 1e12 that is about 31.6.
    // Uniform sampling of that range would put nearly every sample above 1e9 and leave the small
    // magnitudes untested.
    x = r.logScale ? std::exp(std::log(r.lo) + u * (std::log(r.hi) - std::log(r.lo))) : r.lo + u * (r.hi - r.lo);
    if (r.signs && (gen() & 1)) x = -x;
  }
  return v;
}

// Each case forces one path and puts back the best one afterwards.
class tFastMath : public ::testing::TestWithParam<tVectorMathPath> {
 protected:
  void SetUp() override {
    // The setter returns false for a path this processor cannot run. Skipping in SetUp keeps the
    // test body from running on whatever path was set before.
    if (!SetVectorMathPathForTesting(GetParam()))
      GTEST_SKIP() << VectorMathPathName(GetParam()) << " is not available here";
  }
  // Runs after a skipped or failed test as well, so the forced path does not leak into the next
  // one.
  void TearDown() override { SetVectorMathPathForTesting(BestVectorMathPath()); }
};

// Largest distances seen between a function and libm over a sample set.
struct tErrors {
  double ulp = 0.0;
  double floatUlp = 0.0;
  // Number of samples whose results differ once rounded to float, by however little.
  int floatDiffer = 0;
  // The argument that first reached the largest double distance.
  double worstArgument = 0.0;

  void Add(double x, double got, double want) {
    const double d = UlpDistance(got, want);
    // The strict comparison keeps the first of equally bad arguments. A NaN on one side only gives
    // an infinite distance, which no later sample can displace.
    if (d > ulp) {
      ulp = d;
      worstArgument = x;
    }
    const double f = FloatUlpDistance(got, want);
    floatUlp = std::max(floatUlp, f);
    floatDiffer += f > 0.0;
  }
};

// Every function is held to a few double ulps of libm; rounded to float, the
// results agree but for a rare one float ulp. The bounds sit just above what the
// algorithms reach (libm's own error included).
constexpr double kMaxUlp = 2.0;
// Also sets the allowance in ExpectClose: one sample in a thousand, here 20, may differ after
// rounding to float. A test with another sample count should not rely on that allowance.
constexpr int kSamples = 20000;

// Uses non-fatal checks, so one bad range does not stop the remaining ones from being measured.
void ExpectClose(const tErrors& e, const std::string& what) {
  EXPECT_LE(e.ulp, kMaxUlp) << what << ", worst at " << Show(e.worstArgument);
  EXPECT_LE(e.floatUlp, 1.0) << what;
  EXPECT_LE(e.floatDiffer, kSamples / 1000) << what;
}

TEST_P(tFastMath, LogIsWithinAFewUlpsOfLibm) {
  // Near one the logarithm itself goes to zero, so an absolute error that is harmless elsewhere
  // becomes many ulps: log(1 + 1e-6) is about 1e-6. The last range lies below DBL_MIN, about
  // 2.225e-308, where arguments have no implicit leading bit.
  const tRange ranges[] = {
      {"the lifter's random powers", 0.5e-9, 1e-9, false, false},
      {"float powers", 1e-9, 1e12, true, false},
      {"around one", 0.5, 2.0, false, false},
      {"just around one", 1.0 - 1e-6, 1.0 + 1e-6, false, false},
      {"around sqrt 2", 1.40, 1.43, false, false},
      {"whole normal range", 1e-307, 1e308, true, false},
      {"denormals", 4.9e-324, 2.2e-308, true, false},
  };
  for (const tRange& r : ranges) {
    const std::vector<double> x = Samples(r, kSamples, 1u);
    std::vector<double> y(x.size());
    VectorLog(x.data(), y.data(), kSamples);
    tErrors e;
    for (int i = 0; i < kSamples; ++i) e.Add(x[i], y[i], std::log(x[i]));
    ExpectClose(e, std::string("log over ") + r.name);
  }
}

TEST_P(tFastMath, ExpIsWithinAFewUlpsOfLibm) {
  // The ends follow the limits of double: exp overflows just above 709.78, its results turn
  // denormal below about -708.4, and they round to zero below about -745.13. The ranges stop short
  // of overflow and of zero, which the special arguments cover.
  const tRange ranges[] = {
      {"the lifter's log magnitudes", -30.0, 10.0, false, false},
      {"small", 1e-12, 0.5, true, true},
      {"whole finite range", -708.0, 709.7, false, false},
      {"denormal results", -745.0, -708.5, false, false},
  };
  for (const tRange& r : ranges) {
    const std::vector<double> x = Samples(r, kSamples, 2u);
    std::vector<double> y(x.size());
    VectorExp(x.data(), y.data(), kSamples);
    tErrors e;  // among denormal results the distance counts steps of 2^-1074
    for (int i = 0; i < kSamples; ++i) e.Add(x[i], y[i], std::exp(x[i]));
    ExpectClose(e, std::string("exp over ") + r.name);
  }
}

TEST_P(tFastMath, SineAndCosineAreWithinAFewUlpsOfLibm) {
  const tRange ranges[] = {
      {"the reduced range", -kPi / 4, kPi / 4, false, false},
      {"tiny", 1e-300, 1e-3, true, true},
      {"the lifter's phases", -2.0 * kPi, 2.0 * kPi, false, false},
      {"lifted phases", -1000.0, 1000.0, false, false},
      {"up to the limit", 1000.0, 65536.0, true, true},
  };
  for (const tRange& r : ranges) {
    const std::vector<double> x = Samples(r, kSamples, 3u);
    std::vector<double> s(x.size()), c(x.size());
    VectorSinCos(x.data(), s.data(), c.data(), kSamples);
    // Sine and cosine are gathered apart, so that each has its own worst argument and its own
    // allowance of float differences.
    tErrors es, ec;
    for (int i = 0; i < kSamples; ++i) {
      es.Add(x[i], s[i], std::sin(x[i]));
      ec.Add(x[i], c[i], std::cos(x[i]));
    }
    ExpectClose(es, std::string("sin over ") + r.name);
    ExpectClose(ec, std::string("cos over ") + r.name);
  }
}

TEST_P(tFastMath, SineAndCosineNearMultiplesOfHalfPi) {
  // The floats closest to k pi/2 leave the smallest reduced arguments, where an
  // inexact reduction would show most.
  std::vector<double> x;
  // The step of 7 is 3 modulo 4, so successive k pass through all four quadrants. The largest
  // argument is about 31416, within the 65536 that the special-argument test takes as the limit.
  for (int k = -20000; k <= 20000; k += 7) {
    const float f = static_cast<float>(k * (kPi / 2));
    // The nearest float and its two neighbours fall on both sides of the multiple. Around 31416
    // floats are 2^-9 apart, so the nearest one lies within about 0.001 of k pi/2. Widening to
    // double is exact.
    for (float g : {std::nextafter(f, -INFINITY), f, std::nextafter(f, INFINITY)}) x.push_back(g);
  }
  const int count = static_cast<int>(x.size());
  std::vector<double> s(count), c(count);
  VectorSinCos(x.data(), s.data(), c.data(), count);
  tErrors es, ec;
  for (int i = 0; i < count; ++i) {
    es.Add(x[i], s[i], std::sin(x[i]));
    ec.Add(x[i], c[i], std::cos(x[i]));
  }
  EXPECT_LE(es.ulp, kMaxUlp) << "sin, worst at " << Show(es.worstArgument);
  EXPECT_LE(ec.ulp, kMaxUlp) << "cos, worst at " << Show(ec.worstArgument);
  EXPECT_LE(es.floatUlp, 1.0);
  EXPECT_LE(ec.floatUlp, 1.0);
}

TEST_P(tFastMath, PhaseIsWithinAFewUlpsOfTheReference) {
  // (re, im) pairs from magnitudes spread as a spectrum's are, in every quadrant,
  // and with one part far smaller than the other (near the axes).
  const struct {
    const char* name;
    double reLo, reHi, imLo, imHi;
  } sets[] = {
      {"spectrum bins", 1e-6, 1e3, 1e-6, 1e3},
      {"near the real axis", 1.0, 2.0, 1e-12, 1e-6},
      {"near the imaginary axis", 1e-12, 1e-6, 1.0, 2.0},
      {"near the diagonals", 1.0, 1.001, 1.0, 1.001},
      {"float extremes", 1e-45, 3e38, 1e-45, 3e38},
  };
  for (const auto& set : sets) {
    // The two parts need different seeds. With one seed, a set whose two ranges are equal would
    // give im == re for each sample, and the points would all fall on one diagonal. Independent
    // signs spread them over the four quadrants.
    const std::vector<double> re = Samples({"", set.reLo, set.reHi, true, true}, kSamples, 4u);
    const std::vector<double> im = Samples({"", set.imLo, set.imHi, true, true}, kSamples, 5u);
    std::vector<double> phase(kSamples);
    VectorPhase(re.data(), im.data(), phase.data(), kSamples);
    tErrors e;
    // tErrors keeps a single argument, so the pair is folded into one number for the failure
    // message: 1.5 and 1.25 show as 1500001.25. It is only a label and plays no part in the
    // distances.
    for (int i = 0; i < kSamples; ++i) e.Add(re[i] * 1e6 + im[i], phase[i], ReferencePhase(re[i], im[i]));
    ExpectClose(e, std::string("phase over ") + set.name);
  }
}

TEST_P(tFastMath, SpecialArgumentsGiveLibmsValues) {
  const double denormal = std::numeric_limits<double>::denorm_min();
  const double logs[] = {0.0,      -0.0,     -1.0,    -denormal, -kInf, kInf, kNaN, 1.0,
                         denormal, 2.2e-308, DBL_MAX, DBL_MIN,   2.0,   0.5,  1e-9, 0.5e-9};
  for (double x : logs) {
    double y;
    // A count of 1 is less than a vector of two or four doubles, so each special value is met here
    // as a tail. MixedArguments puts such values inside longer arrays.
    VectorLog(&x, &y, 1);
    const double want = std::log(x);
    // Zeros, infinities and NaN must match exactly, since UlpDistance would accept a zero of the
    // wrong sign. log(1) must therefore be +0, not -0.
    if (std::isfinite(want) && want != 0.0) {
      EXPECT_LE(UlpDistance(y, want), kMaxUlp) << "log " << Show(x);
    } else {
      EXPECT_TRUE(SameValue(y, want)) << "log " << Show(x) << " = " << Show(y);
    }
  }
  // Pairs straddle the limits: 709.78 is still finite and 709.79 overflows; -745.13 gives the
  // smallest denormal and -745.14 gives zero.
  const double exps[] = {0.0,    -0.0,   kInf,    -kInf,   kNaN,   709.78, 709.79, 710.0, 1e300,
                         -1e300, -708.4, -745.13, -745.14, -746.0, 1e-20,  -1e-20, 3e38,  -3e38};
  for (double x : exps) {
    double y;
    VectorExp(&x, &y, 1);
    const double want = std::exp(x);
    // A result of 1 is held to the exact bits too: exp of a zero or of 1e-20 rounds to 1 and may
    // not be one ulp off.
    if (std::isfinite(want) && want != 0.0 && want != 1.0) {
      EXPECT_LE(UlpDistance(y, want), kMaxUlp) << "exp " << Show(x);
    } else {
      EXPECT_TRUE(SameValue(y, want)) << "exp " << Show(x) << " = " << Show(y);
    }
  }
  // Zeros keep their sign; from the limit on (and for infinities and NaN) libm's
  // own bits come back.
  const double trig[] = {0.0,      -0.0, denormal, -denormal, 1e-300,  kPi / 2, kPi,   65536.0, -65536.0,
                         65536.01, -1e5, 1e22,     3e38,      DBL_MAX, kInf,    -kInf, kNaN};
  for (double x : trig) {
    double s, c;
    VectorSinCos(&x, &s, &c, 1);
    // Written as a negated comparison so that NaN, for which every ordering test is false, counts
    // as libm's case. 65536.0 itself falls on the ulp side and 65536.01 on the exact side.
    const bool libm = !(std::fabs(x) <= 65536.0) || x == 0.0;
    if (libm) {
      EXPECT_TRUE(SameValue(s, std::sin(x))) << "sin " << Show(x) << " = " << Show(s);
      EXPECT_TRUE(SameValue(c, std::cos(x))) << "cos " << Show(x) << " = " << Show(c);
    } else {
      EXPECT_LE(UlpDistance(s, std::sin(x)), kMaxUlp) << "sin " << Show(x);
      EXPECT_LE(UlpDistance(c, std::cos(x)), kMaxUlp) << "cos " << Show(x);
    }
  }
}

TEST_P(tFastMath, PhaseFollowsTheReferenceConventions) {
  // Each branch of the reference: the axes, signed zeros, infinities and NaNs.
  const struct {
    double re, im;
  } cases[] = {
      {1.0, 0.0},    {1.0, -0.0},     {-1.0, 0.0},   {-1.0, -0.0},   {0.0, 0.0},   {-0.0, -0.0}, {0.0, 2.0},
      {0.0, -2.0},   {-0.0, 2.0},     {0.0, kNaN},   {0.0, kInf},    {0.0, -kInf}, {kInf, 1.0},  {kInf, -1.0},
      {-kInf, 1.0},  {-kInf, -1.0},   {-kInf, 0.0},  {-kInf, -0.0},  {1.0, kInf},  {1.0, -kInf}, {-1.0, kInf},
      {-1.0, -kInf}, {kInf, kInf},    {-kInf, kInf}, {kNaN, 1.0},    {kNaN, 0.0},  {1.0, kNaN},  {-1.0, kNaN},
      {kNaN, kNaN},  {1.0, 1.0},      {-1.0, 1.0},   {-1.0, -1.0},   {1.0, -1.0},  {3.0, 4.0},   {-3.0, -4.0},
      {1e-45, 3e38}, {-1e-45, -3e38}, {3e38, 1e-45}, {-3e38, 1e-45},
  };
  for (const auto& c : cases) {
    double phase;
    VectorPhase(&c.re, &c.im, &phase, 1);
    const double want = ReferencePhase(c.re, c.im);
    const std::string where = "(" + Show(c.re) + ", " + Show(c.im) + ") gives " + Show(phase);
    // Where the answer is a convention rather than a computed angle, the bits must match,
    // including the sign of a zero: (0, 2) and (inf, 1) are such cases. An ordinary point such as
    // (3, 4) is held to the ulp bound. The test re == 0.0 takes in -0.0.
    if (std::isnan(want) || want == 0.0 || std::isinf(c.re) || std::isinf(c.im) || c.re == 0.0) {
      EXPECT_TRUE(SameValue(phase, want)) << where << ", want " << Show(want);
    } else {
      EXPECT_LE(UlpDistance(phase, want), kMaxUlp) << where << ", want " << Show(want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, tFastMath,
                         ::testing::Values(tVectorMathPath::Scalar, tVectorMathPath::Sse2, tVectorMathPath::Avx2),
                         [](const ::testing::TestParamInfo<tVectorMathPath>& info) {
                           // The name becomes part of the test's name, where googletest accepts
                           // only letters, digits and underscores. The Reference path is not in
                           // the list; it has a test of its own below.
                           return VectorMathPathName(info.param);
                         });

// ---------------------------------------------------------------------------
// The same bits on every path.

// Arguments of every kind in one array: ordinary values of each function's
// range, zeros, denormals, infinities, NaNs and values beyond the sine's limit.
std::vector<double> MixedArguments(int count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Besides the zeros, infinities and NaN: two denormals, 70000 for the sine's limit, 709.9 to
  // overflow exp and -746 to underflow it to zero.
  const double specials[] = {0.0, -0.0, 4.9e-324, -1e-310, kInf, -kInf, kNaN, 1e300, -1e300, 70000.0, 709.9, -746.0};
  std::vector<double> v(count);
  for (double& x : v) {
    // About one element in eight is special, so a vector often holds ordinary and special lanes
    // side by side and a path must treat each lane by itself.
    const uint64_t kind = gen() % 8;
    if (kind == 0) {
      x = specials[gen() % (sizeof specials / sizeof specials[0])];
    } else {
      // Magnitudes run from e^-30, about 1e-13, to e^10, about 22026, which stays under the sine's
      // limit. About half are negative, so log must also give NaN for them.
      x = std::exp(-30.0 + 40.0 * unit(gen)) * ((gen() & 1) ? 1.0 : -1.0);
    }
  }
  return v;
}

struct tResults {
  std::vector<double> log, exp, sine, cosine, phase;
};

// x is the argument of log, exp and sine/cosine and the real part of the phase; y is only the
// imaginary part. Both must hold at least count elements.
tResults RunAll(const std::vector<double>& x, const std::vector<double>& y, int count) {
  // The vectors are sized first because the batch functions write through bare pointers.
  tResults r{std::vector<double>(count), std::vector<double>(count), std::vector<double>(count),
             std::vector<double>(count), std::vector<double>(count)};
  VectorLog(x.data(), r.log.data(), count);
  VectorExp(x.data(), r.exp.data(), count);
  VectorSinCos(x.data(), r.sine.data(), r.cosine.data(), count);
  VectorPhase(x.data(), y.data(), r.phase.data(), count);
  return r;
}

// Empty when a and b hold the same bits, else the first difference.
std::string BitDifference(const char* what, const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    // Stricter than SameValue: two NaNs must also agree in sign and payload.
    if (Bits(a[i]) != Bits(b[i]))
      return std::string(what) + " element " + std::to_string(i) + ": " + Show(a[i]) + " against " + Show(b[i]);
  }
  return "";
}

class tMathPathsAgree : public ::testing::Test {
 protected:
  void TearDown() override { SetVectorMathPathForTesting(BestVectorMathPath()); }
};

TEST_F(tMathPathsAgree, SseAndAvxGiveTheScalarBitsForEveryLengthAndArgument) {
  // Every length up to a few vectors, so that each way a tail can fall is met.
  for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 64, 1001}) {
    // At count 0 the vectors are empty and data() may be null, so this also checks that a call
    // with nothing to do touches nothing.
    const std::vector<double> x = MixedArguments(count, 40u + count);
    const std::vector<double> y = MixedArguments(count, 90u + count);
    ASSERT_TRUE(SetVectorMathPathForTesting(tVectorMathPath::Scalar));
    const tResults scalar = RunAll(x, y, count);
    for (tVectorMathPath path : {tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
      // An unavailable path is passed over rather than skipping the test, so the other one is
      // still compared.
      if (!SetVectorMathPathForTesting(path)) continue;
      const tResults fast = RunAll(x, y, count);
      const std::string where = std::string(VectorMathPathName(path)) + ", count " + std::to_string(count);
      EXPECT_EQ(BitDifference("log", fast.log, scalar.log), "") << where;
      EXPECT_EQ(BitDifference("exp", fast.exp, scalar.exp), "") << where;
      EXPECT_EQ(BitDifference("sin", fast.sine, scalar.sine), "") << where;
      EXPECT_EQ(BitDifference("cos", fast.cosine, scalar.cosine), "") << where;
      EXPECT_EQ(BitDifference("phase", fast.phase, scalar.phase), "") << where;
    }
  }
}

TEST_F(tMathPathsAgree, OutputsMayBeTheirInputs) {
  // Nine vectors of four and one left over, or eighteen of two and one, so both whole vectors and
  // a tail run in place.
  const int count = 37;
  const std::vector<double> x = MixedArguments(count, 7u);
  const std::vector<double> y = MixedArguments(count, 8u);
  for (tVectorMathPath path :
       {tVectorMathPath::Reference, tVectorMathPath::Scalar, tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
    if (!SetVectorMathPathForTesting(path)) continue;
    const tResults apart = RunAll(x, y, count);
    // Each call overwrites its own copy, so an earlier result cannot become a later argument.
    std::vector<double> a = x, b = x, c = x, d = x, e = y;
    std::vector<double> cosine(count);
    VectorLog(a.data(), a.data(), count);
    VectorExp(b.data(), b.data(), count);
    VectorSinCos(c.data(), c.data(), cosine.data(), count);
    std::vector<double> sine(count);
    // The other half of the pair: here the cosine lands on the argument. A path that stored one
    // result before it had finished reading x would differ from the run with separate outputs.
    VectorSinCos(d.data(), sine.data(), d.data(), count);
    VectorPhase(x.data(), e.data(), e.data(), count);
    EXPECT_EQ(BitDifference("log", a, apart.log), "") << VectorMathPathName(path);
    EXPECT_EQ(BitDifference("exp", b, apart.exp), "") << VectorMathPathName(path);
    EXPECT_EQ(BitDifference("sin in place", c, apart.sine), "") << VectorMathPathName(path);
    EXPECT_EQ(BitDifference("cos in place", d, apart.cosine), "") << VectorMathPathName(path);
    EXPECT_EQ(BitDifference("phase in place", e, apart.phase), "") << VectorMathPathName(path);
  }
}

TEST_F(tMathPathsAgree, ReferenceIsLibmElementByElement) {
  ASSERT_TRUE(SetVectorMathPathForTesting(tVectorMathPath::Reference));
  const std::vector<double> x = MixedArguments(50, 3u);
  const std::vector<double> y = MixedArguments(50, 4u);
  const tResults r = RunAll(x, y, 50);
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(SameValue(r.log[i], std::log(x[i]))) << i;
    EXPECT_TRUE(SameValue(r.exp[i], std::exp(x[i]))) << i;
    EXPECT_TRUE(SameValue(r.sine[i], std::sin(x[i]))) << i;
    EXPECT_TRUE(SameValue(r.cosine[i], std::cos(x[i]))) << i;
    EXPECT_TRUE(SameValue(r.phase[i], ReferencePhase(x[i], y[i]))) << i;
  }
  EXPECT_EQ(VectorMathPath(), tVectorMathPath::Reference);
}

TEST(VectorMathPaths, TheBestPathRunsAndOnlyRunnablePathsAreTaken) {
  const tVectorMathPath best = BestVectorMathPath();
  EXPECT_TRUE(SetVectorMathPathForTesting(best));
  EXPECT_EQ(VectorMathPath(), best);
  EXPECT_TRUE(SetVectorMathPathForTesting(tVectorMathPath::Scalar));
  // When the best path is not AVX2, AVX2 cannot run here. The setter must refuse it and leave the
  // scalar path in force, not fall back to another.
  if (best != tVectorMathPath::Avx2) {
    EXPECT_FALSE(SetVectorMathPathForTesting(tVectorMathPath::Avx2));
    EXPECT_EQ(VectorMathPath(), tVectorMathPath::Scalar);
  }
  SetVectorMathPathForTesting(best);
}

}  // namespace
}  // namespace quellar
