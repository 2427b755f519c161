// vector_math's algorithms with AVX2: four doubles per step. Only the functions
// of this file are compiled for AVX2 (a target attribute on each, not a flag for
// the file), so nothing shared with the rest of the engine can pick up AVX2 code;
// vector_math.cpp calls them only on processors that have it. No fused
// multiply-adds: the results are the SSE2 and scalar paths' bits.
#include <cmath>

#if defined(__x86_64__)

#include <immintrin.h>

#define QUELLAR_LANES_TARGET __attribute__((target("avx2")))
#include "engine/vector_math_kernels.h"

namespace quellar::vector_math_detail {

namespace {

struct tAvx2Lanes {
  using V = __m256d;
  using M = __m256d;  // all ones or all zeros per lane
  static constexpr int kWidth = 4;

  QUELLAR_LANES_TARGET static V Set(double x) { return _mm256_set1_pd(x); }
  QUELLAR_LANES_TARGET static V Load(const double* p) { return _mm256_loadu_pd(p); }
  QUELLAR_LANES_TARGET static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  QUELLAR_LANES_TARGET static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  QUELLAR_LANES_TARGET static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  QUELLAR_LANES_TARGET static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  QUELLAR_LANES_TARGET static V Div(V a, V b) { return _mm256_div_pd(a, b); }
  QUELLAR_LANES_TARGET static M Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  QUELLAR_LANES_TARGET static M Le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  QUELLAR_LANES_TARGET static M Gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  QUELLAR_LANES_TARGET static M Ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  QUELLAR_LANES_TARGET static M Eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  QUELLAR_LANES_TARGET static M IsNan(V a) { return _mm256_cmp_pd(a, a, _CMP_UNORD_Q); }
  QUELLAR_LANES_TARGET static M And(M a, M b) { return _mm256_and_pd(a, b); }
  QUELLAR_LANES_TARGET static M Or(M a, M b) { return _mm256_or_pd(a, b); }
  QUELLAR_LANES_TARGET static M Not(M a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi32(-1))); }
  QUELLAR_LANES_TARGET static V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
  QUELLAR_LANES_TARGET static V BitAnd(V a, V b) { return _mm256_and_pd(a, b); }
  QUELLAR_LANES_TARGET static V BitOr(V a, V b) { return _mm256_or_pd(a, b); }
  QUELLAR_LANES_TARGET static V BitXor(V a, V b) { return _mm256_xor_pd(a, b); }
  template <int n>
  QUELLAR_LANES_TARGET static V ShiftLeft(V a) {
    return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(a), n));
  }
  template <int n>
  QUELLAR_LANES_TARGET static V ShiftRight(V a) {
    return _mm256_castsi256_pd(_mm256_srli_epi64(_mm256_castpd_si256(a), n));
  }
  QUELLAR_LANES_TARGET static V Lookup(const double* table, V j) {
    // The masked form, with every lane on: the plain one reads an unset register.
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, _mm256_cvttpd_epi32(j), all, 8);
  }
  QUELLAR_LANES_TARGET static bool Any(M m) { return _mm256_movemask_pd(m) != 0; }
};

}  // namespace

QUELLAR_LANES_TARGET void LogAvx2(const double* x, double* y, int count) {
  LogArray<tPairedLanes<tAvx2Lanes>>(x, y, count);
}
QUELLAR_LANES_TARGET void ExpAvx2(const double* x, double* y, int count) {
  ExpArray<tPairedLanes<tAvx2Lanes>>(x, y, count);
}
QUELLAR_LANES_TARGET void SinCosAvx2(const double* x, double* sine, double* cosine, int count) {
  SinCosArray<tPairedLanes<tAvx2Lanes>>(x, sine, cosine, count);
}
QUELLAR_LANES_TARGET void PhaseAvx2(const double* re, const double* im, double* phase, int count) {
  PhaseArray<tPairedLanes<tAvx2Lanes>>(re, im, phase, count);
}

}  // namespace quellar::vector_math_detail

#endif
