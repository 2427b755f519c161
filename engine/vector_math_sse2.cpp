// vector_math's algorithms with SSE2, which every x86-64 processor has: two
// doubles per step.
#include <cmath>

#include "engine/vector_math_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

namespace quellar::vector_math_detail {

namespace {

// The lane type the array templates below are instantiated with. Comparisons give masks that
// Select, And, Or and Not combine bit by bit, so a mask must be uniform within a lane: a partial
// one would mix the bits of two numbers.
struct tSse2Lanes {
  using V = __m128d;
  using M = __m128d;  // all ones or all zeros per lane
  static constexpr int kWidth = 2;

  static V Set(double x) { return _mm_set1_pd(x); }
  // The unaligned forms let arrays start at any double.
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm_div_pd(a, b); }
  static M Lt(V a, V b) { return _mm_cmplt_pd(a, b); }
  static M Le(V a, V b) { return _mm_cmple_pd(a, b); }
  static M Gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static M Ge(V a, V b) { return _mm_cmpge_pd(a, b); }
  static M Eq(V a, V b) { return _mm_cmpeq_pd(a, b); }
  // Only NaN is unordered with itself.
  static M IsNan(V a) { return _mm_cmpunord_pd(a, a); }
  static M And(M a, M b) { return _mm_and_pd(a, b); }
  static M Or(M a, M b) { return _mm_or_pd(a, b); }
  static M Not(M a) { return _mm_xor_pd(a, _mm_castsi128_pd(_mm_set1_epi32(-1))); }
  static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
  static V BitAnd(V a, V b) { return _mm_and_pd(a, b); }
  static V BitOr(V a, V b) { return _mm_or_pd(a, b); }
  static V BitXor(V a, V b) { return _mm_xor_pd(a, b); }
  template <int n>
  static V ShiftLeft(V a) {
    return _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(a), n));
  }
  template <int n>
  static V ShiftRight(V a) {
    // Shifts the raw 64 bits and fills with zeros from the top, so a sign bit moves down like any
    // other.
    return _mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(a), n));
  }
  static V Lookup(const double* table, V j) {
    // Truncates both indices to 32-bit integers; shuffle 1 then brings the second to the bottom.
    // For j = (3, 5) the result is (table[3], table[5]). The range is not checked, so j must lie
    // inside the table.
    const __m128i i = _mm_cvttpd_epi32(j);
    return _mm_setr_pd(table[_mm_cvtsi128_si32(i)], table[_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1))]);
  }
  // One bit per lane: a mask set in the second lane alone gives 2.
  static bool Any(M m) { return _mm_movemask_pd(m) != 0; }
};

}  // namespace

void LogSse2(const double* x, double* y, int count) { LogArray<tPairedLanes<tSse2Lanes>>(x, y, count); }
void ExpSse2(const double* x, double* y, int count) { ExpArray<tPairedLanes<tSse2Lanes>>(x, y, count); }
void SinCosSse2(const double* x, double* sine, double* cosine, int count) {
  SinCosArray<tPairedLanes<tSse2Lanes>>(x, sine, cosine, count);
}
void PhaseSse2(const double* re, const double* im, double* phase, int count) {
  PhaseArray<tPairedLanes<tSse2Lanes>>(re, im, phase, count);
}

}  // namespace quellar::vector_math_detail

#endif
