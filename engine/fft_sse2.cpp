// The fast FFT's kernels with SSE2, which every x86-64 processor has: two
// butterflies (or two b of the real pass) per step, in double.
#include "engine/fft_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>

namespace quellar::fft_detail {

namespace {

// Two complex floats (r0, i0, r1, i1) into re = (r0, r1) and im = (i0, i1) in double.
inline void Split(__m128 x, __m128d& re, __m128d& im) {
  const __m128d d0 = _mm_cvtps_pd(x);
  const __m128d d1 = _mm_cvtps_pd(_mm_movehl_ps(x, x));
  re = _mm_unpacklo_pd(d0, d1);
  im = _mm_unpackhi_pd(d0, d1);
}

// The inverse of Split, rounding to float.
inline __m128 Join(__m128d re, __m128d im) { return _mm_unpacklo_ps(_mm_cvtpd_ps(re), _mm_cvtpd_ps(im)); }

// One complex float (re, im) at p in double.
inline __m128d LoadComplex(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// The partners (br, bi) of two butterflies, at b, times their twiddles (entries of
// stageWr/stageWi), rounded to float as the reference rounds (tr, ti).
inline __m128 Twiddled(const float* b, __m128d wr0, __m128d wi0, __m128d wr1, __m128d wi1) {
  const __m128d b0 = LoadComplex(b);
  const __m128d b1 = LoadComplex(b + 2);
  const __m128d t0 = _mm_add_pd(_mm_mul_pd(wr0, b0), _mm_mul_pd(wi0, _mm_shuffle_pd(b0, b0, 1)));
  const __m128d t1 = _mm_add_pd(_mm_mul_pd(wr1, b1), _mm_mul_pd(wi1, _mm_shuffle_pd(b1, b1, 1)));
  return _mm_movelh_ps(_mm_cvtpd_ps(t0), _mm_cvtpd_ps(t1));
}

// The same for partners already in a register.
inline __m128 Twiddled(__m128 b, __m128d wr, __m128d wi) {
  const __m128d b0 = _mm_cvtps_pd(b);
  const __m128d b1 = _mm_cvtps_pd(_mm_movehl_ps(b, b));
  const __m128d t0 = _mm_add_pd(_mm_mul_pd(wr, b0), _mm_mul_pd(wi, _mm_shuffle_pd(b0, b0, 1)));
  const __m128d t1 = _mm_add_pd(_mm_mul_pd(wr, b1), _mm_mul_pd(wi, _mm_shuffle_pd(b1, b1, 1)));
  return _mm_movelh_ps(_mm_cvtpd_ps(t0), _mm_cvtpd_ps(t1));
}

// a <- a + t, b <- a - t, in float.
inline void Combine(__m128& a, __m128& b, __m128 t) {
  b = _mm_sub_ps(a, t);
  a = _mm_add_ps(a, t);
}

inline __m128 Lows(__m128 x, __m128 y) { return _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(x), _mm_castps_pd(y))); }
inline __m128 Highs(__m128 x, __m128 y) { return _mm_castpd_ps(_mm_unpackhi_pd(_mm_castps_pd(x), _mm_castps_pd(y))); }

// float -> double of the value rounded to float, as the reference's float temporaries.
inline __m128d ThroughFloat(__m128d x) { return _mm_cvtps_pd(_mm_cvtpd_ps(x)); }

}  // namespace

namespace {

// The permutation as a list of swaps of whole complex values.
void BitReverse(float* data, int nn, const tTables& t) {
  const int k = Log2(nn);
  for (int s = t.swapStart[k]; s < t.swapStart[k + 1]; ++s) {
    float* a = data + 2 * t.swapFirst[s];
    float* b = data + 2 * t.swapSecond[s];
    double x;  // one complex value, moved as bits
    double y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    std::memcpy(a, &y, sizeof y);
    std::memcpy(b, &x, sizeof x);
  }
}

void Stages(float* data, int nn, int direction, const tTables& t) {
  float* const end = data + 2 * nn;
  // Half-span 1: pairs of neighbours, two pairs per step.
  {
    const __m128d wr = _mm_load_pd(StageWr(t, direction, 1));
    const __m128d wi = _mm_load_pd(StageWi(t, direction, 1));
    for (float* p = data; p < end; p += 8) {
      const __m128 v0 = _mm_loadu_ps(p);
      const __m128 v1 = _mm_loadu_ps(p + 4);
      __m128 a = Lows(v0, v1);
      __m128 b = Highs(v0, v1);
      Combine(a, b, Twiddled(b, wr, wi));
      _mm_storeu_ps(p, Lows(a, b));
      _mm_storeu_ps(p + 4, Highs(a, b));
    }
  }
  // Half-span 2 and up: two neighbouring twiddles per step, each block in order.
  for (int half = 2; half < nn; half <<= 1) {
    const double* wrs = StageWr(t, direction, half);
    const double* wis = StageWi(t, direction, half);
    for (float* block = data; block < end; block += 4 * half) {
      for (int m = 0; m < half; m += 2) {
        float* p = block + 2 * m;
        float* q = p + 2 * half;
        const __m128 t2 = Twiddled(q, _mm_load_pd(wrs + 2 * m), _mm_load_pd(wis + 2 * m), _mm_load_pd(wrs + 2 * m + 2),
                                   _mm_load_pd(wis + 2 * m + 2));
        __m128 a = _mm_loadu_ps(p);
        __m128 b;
        Combine(a, b, t2);
        _mm_storeu_ps(p, a);
        _mm_storeu_ps(q, b);
      }
    }
  }
}

}  // namespace

void ComplexSse2(float* data, int nn, int direction, const tTables& t) {
  BitReverse(data, nn, t);
  Stages(data, nn, direction, t);
}

void RealPassSse2(float* data, int n, double c2, const double* wr, const double* wi) {
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d plusC2 = _mm_set1_pd(c2);
  const __m128d minusC2 = _mm_set1_pd(-c2);
  int b = 1;
  // b and b + 1 with their mirrors n - b and n - b - 1.
  for (; b + 1 < n / 2; b += 2) {
    float* lowP = data + 2 * b;
    float* highP = data + 2 * (n - b - 1);
    const __m128 hi = _mm_loadu_ps(highP);
    __m128d r1, i1, r3, i3;
    Split(_mm_loadu_ps(lowP), r1, i1);
    Split(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 0, 3, 2)), r3, i3);

    const __m128d h1r = ThroughFloat(_mm_mul_pd(half, _mm_add_pd(r1, r3)));
    const __m128d h1i = ThroughFloat(_mm_mul_pd(half, _mm_sub_pd(i1, i3)));
    const __m128d h2r = ThroughFloat(_mm_mul_pd(minusC2, _mm_add_pd(i1, i3)));
    const __m128d h2i = ThroughFloat(_mm_mul_pd(plusC2, _mm_sub_pd(r1, r3)));
    const __m128d w = _mm_loadu_pd(wr + b);
    const __m128d v = _mm_loadu_pd(wi + b);
    const __m128d wh2r = _mm_mul_pd(w, h2r);
    const __m128d wh2i = _mm_mul_pd(w, h2i);
    const __m128d vh2r = _mm_mul_pd(v, h2r);
    const __m128d vh2i = _mm_mul_pd(v, h2i);
    const __m128d o1r = _mm_sub_pd(_mm_add_pd(h1r, wh2r), vh2i);
    const __m128d o1i = _mm_add_pd(_mm_add_pd(h1i, wh2i), vh2r);
    const __m128d o3r = _mm_add_pd(_mm_sub_pd(h1r, wh2r), vh2i);
    // The reference's -h1i + wr*h2i as the compiler emits it, wr*h2i - h1i: the same
    // value, and a NaN h1i keeps its sign as it does there.
    const __m128d o3i = _mm_add_pd(_mm_sub_pd(wh2i, h1i), vh2r);
    _mm_storeu_ps(lowP, Join(o1r, o1i));
    const __m128 o3 = Join(o3r, o3i);
    _mm_storeu_ps(highP, _mm_shuffle_ps(o3, o3, _MM_SHUFFLE(1, 0, 3, 2)));
  }
  for (; b < n / 2; ++b) RealPassOne(data, n, b, c2, wr[b], wi[b]);
}

}  // namespace quellar::fft_detail

#endif  // __x86_64__
