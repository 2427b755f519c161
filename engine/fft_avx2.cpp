// The fast FFT's kernels with AVX2: four butterflies (or four b of the real pass)
// per step, in double. Only these functions are compiled for AVX2 (a target
// attribute, not a flag for the file), so nothing shared with the rest of the
// engine can pick up AVX2 code; fft.cpp calls them only on processors that have it.
#include "engine/fft_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define QUELLAR_AVX2 __attribute__((target("avx2")))

namespace quellar::fft_detail {

namespace {

// Four complex floats into re = (r0, r1, r2, r3) and im = (i0, i1, i2, i3) in double.
QUELLAR_AVX2 inline void Split(__m256 x, __m256d& re, __m256d& im) {
  const __m256 planar = _mm256_permutevar8x32_ps(x, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  re = _mm256_cvtps_pd(_mm256_castps256_ps128(planar));
  im = _mm256_cvtps_pd(_mm256_extractf128_ps(planar, 1));
}

// The inverse of Split, rounding to float.
QUELLAR_AVX2 inline __m256 Join(__m256d re, __m256d im) {
  const __m256 planar = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(re)), _mm256_cvtpd_ps(im), 1);
  return _mm256_permutevar8x32_ps(planar, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The partners of two butterflies, (br0, bi0, br1, bi1), times their twiddles
// (entries of stageWr/stageWi), rounded to float as the reference rounds (tr, ti).
QUELLAR_AVX2 inline __m128 Twiddled(__m128 b, __m256d wr, __m256d wi) {
  const __m256d d = _mm256_cvtps_pd(b);
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(wr, d), _mm256_mul_pd(wi, _mm256_permute_pd(d, 5))));
}

// The same for four partners in one register, the first two with wr0/wi0.
QUELLAR_AVX2 inline __m256 Twiddled(__m256 b, __m256d wr0, __m256d wi0, __m256d wr1, __m256d wi1) {
  const __m128 t0 = Twiddled(_mm256_castps256_ps128(b), wr0, wi0);
  const __m128 t1 = Twiddled(_mm256_extractf128_ps(b, 1), wr1, wi1);
  return _mm256_insertf128_ps(_mm256_castps128_ps256(t0), t1, 1);
}

// a <- a + t, b <- a - t, in float.
QUELLAR_AVX2 inline void Combine(__m256& a, __m256& b, __m256 t) {
  b = _mm256_sub_ps(a, t);
  a = _mm256_add_ps(a, t);
}

// Complex values 0 and 2 of x and y, in the order x0 y0 x2 y2; Highs: x1 y1 x3 y3.
QUELLAR_AVX2 inline __m256 Lows(__m256 x, __m256 y) {
  return _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(x), _mm256_castps_pd(y)));
}
QUELLAR_AVX2 inline __m256 Highs(__m256 x, __m256 y) {
  return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(x), _mm256_castps_pd(y)));
}

// The four complex values in reverse order.
QUELLAR_AVX2 inline __m256 Reversed(__m256 x) {
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(x), 0x1B));
}

QUELLAR_AVX2 inline __m256d ThroughFloat(__m256d x) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(x)); }

// Bit reversal by tiles of 4 x 4 complex values. With nn = 2^k and quarter = nn/4,
// tile m (0 <= m < 2^(k-4)) has rows h = 0..3 of four values each, at
// h * quarter + 4m. Reversing all k bits of an index reverses its top two bits
// (the row), its middle k - 4 bits (the tile) and its bottom two (the column):
// value (h, c) of tile m goes to value (rev(c), rev(h)) of tile rev(m).
QUELLAR_AVX2 inline void LoadTile(const float* data, int quarter, int tile, __m256d (&rows)[4]) {
  for (int h = 0; h < 4; ++h) rows[h] = _mm256_castps_pd(_mm256_loadu_ps(data + 2 * (h * quarter + 4 * tile)));
}

QUELLAR_AVX2 inline void StoreTile(float* data, int quarter, int tile, const __m256d (&rows)[4]) {
  for (int h = 0; h < 4; ++h) _mm256_storeu_ps(data + 2 * (h * quarter + 4 * tile), _mm256_castpd_ps(rows[h]));
}

// Row R of the result is column rev(R) of the rows taken in the order 0 2 1 3.
// Whole complex values move as 64-bit lanes; no bit changes.
QUELLAR_AVX2 inline void ReverseTile(__m256d (&rows)[4]) {
  const __m256d t0 = _mm256_unpacklo_pd(rows[0], rows[2]);
  const __m256d t1 = _mm256_unpackhi_pd(rows[0], rows[2]);
  const __m256d t2 = _mm256_unpacklo_pd(rows[1], rows[3]);
  const __m256d t3 = _mm256_unpackhi_pd(rows[1], rows[3]);
  rows[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  rows[1] = _mm256_permute2f128_pd(t0, t2, 0x31);
  rows[2] = _mm256_permute2f128_pd(t1, t3, 0x20);
  rows[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// nn >= 16.
QUELLAR_AVX2 void BitReverse(float* data, int nn) {
  const int k = Log2(nn);
  const int quarter = nn / 4;
  const int tiles = 1 << (k - 4);
  int mirror = 0;  // the tile index with its k - 4 bits reversed
  for (int tile = 0; tile < tiles; ++tile) {
    if (mirror >= tile) {
      __m256d x[4];
      LoadTile(data, quarter, tile, x);
      ReverseTile(x);
      if (mirror == tile) {
        StoreTile(data, quarter, tile, x);
      } else {
        __m256d y[4];
        LoadTile(data, quarter, mirror, y);
        ReverseTile(y);
        StoreTile(data, quarter, mirror, x);
        StoreTile(data, quarter, tile, y);
      }
    }
    // Add one to the reversed index: carry from the top bit down.
    int bit = tiles >> 1;
    while (bit != 0 && (mirror & bit) != 0) {
      mirror ^= bit;
      bit >>= 1;
    }
    mirror |= bit;
  }
}

QUELLAR_AVX2 void Stages(float* data, int nn, int direction, const tTables& t) {
  float* const end = data + 2 * nn;
  // Half-span 1: pairs of neighbours, four pairs per step.
  {
    const __m256d wr = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(StageWr(t, direction, 1)));
    const __m256d wi = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(StageWi(t, direction, 1)));
    for (float* p = data; p < end; p += 16) {
      const __m256 v0 = _mm256_loadu_ps(p);
      const __m256 v1 = _mm256_loadu_ps(p + 8);
      __m256 a = Lows(v0, v1);
      __m256 b = Highs(v0, v1);
      Combine(a, b, Twiddled(b, wr, wi, wr, wi));
      _mm256_storeu_ps(p, Lows(a, b));
      _mm256_storeu_ps(p + 8, Highs(a, b));
    }
  }
  // Half-span 2: blocks of four, two blocks per step.
  {
    const __m256d wr = _mm256_load_pd(StageWr(t, direction, 2));
    const __m256d wi = _mm256_load_pd(StageWi(t, direction, 2));
    for (float* p = data; p < end; p += 16) {
      const __m256 v0 = _mm256_loadu_ps(p);
      const __m256 v1 = _mm256_loadu_ps(p + 8);
      __m256 a = _mm256_permute2f128_ps(v0, v1, 0x20);
      __m256 b = _mm256_permute2f128_ps(v0, v1, 0x31);
      Combine(a, b, Twiddled(b, wr, wi, wr, wi));
      _mm256_storeu_ps(p, _mm256_permute2f128_ps(a, b, 0x20));
      _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(a, b, 0x31));
    }
  }
  // Half-span 4 and up: four neighbouring twiddles per step, each block in order,
  // in halves of two butterflies (no shuffles between the halves).
  for (int half = 4; half < nn; half <<= 1) {
    const double* wrs = StageWr(t, direction, half);
    const double* wis = StageWi(t, direction, half);
    for (float* block = data; block < end; block += 4 * half) {
      for (int m = 0; m < half; m += 4) {
        float* p = block + 2 * m;
        float* q = p + 2 * half;
        const __m128 t0 = Twiddled(_mm_loadu_ps(q), _mm256_load_pd(wrs + 2 * m), _mm256_load_pd(wis + 2 * m));
        const __m128 t1 =
            Twiddled(_mm_loadu_ps(q + 4), _mm256_load_pd(wrs + 2 * m + 4), _mm256_load_pd(wis + 2 * m + 4));
        const __m128 a0 = _mm_loadu_ps(p);
        const __m128 a1 = _mm_loadu_ps(p + 4);
        _mm_storeu_ps(q, _mm_sub_ps(a0, t0));
        _mm_storeu_ps(q + 4, _mm_sub_ps(a1, t1));
        _mm_storeu_ps(p, _mm_add_ps(a0, t0));
        _mm_storeu_ps(p + 4, _mm_add_ps(a1, t1));
      }
    }
  }
}

}  // namespace

QUELLAR_AVX2 void ComplexAvx2(float* data, int nn, int direction, const tTables& t) {
  if (nn < 16) {
    ComplexSse2(data, nn, direction, t);
    return;
  }
  BitReverse(data, nn);
  Stages(data, nn, direction, t);
}

QUELLAR_AVX2 void RealPassAvx2(float* data, int n, double c2, const double* wr, const double* wi) {
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d plusC2 = _mm256_set1_pd(c2);
  const __m256d minusC2 = _mm256_set1_pd(-c2);
  int b = 1;
  // b .. b + 3 with their mirrors n - b .. n - b - 3.
  for (; b + 3 < n / 2; b += 4) {
    float* lowP = data + 2 * b;
    float* highP = data + 2 * (n - b - 3);
    __m256d r1, i1, r3, i3;
    Split(_mm256_loadu_ps(lowP), r1, i1);
    Split(Reversed(_mm256_loadu_ps(highP)), r3, i3);

    const __m256d h1r = ThroughFloat(_mm256_mul_pd(half, _mm256_add_pd(r1, r3)));
    const __m256d h1i = ThroughFloat(_mm256_mul_pd(half, _mm256_sub_pd(i1, i3)));
    const __m256d h2r = ThroughFloat(_mm256_mul_pd(minusC2, _mm256_add_pd(i1, i3)));
    const __m256d h2i = ThroughFloat(_mm256_mul_pd(plusC2, _mm256_sub_pd(r1, r3)));
    const __m256d w = _mm256_loadu_pd(wr + b);
    const __m256d v = _mm256_loadu_pd(wi + b);
    const __m256d wh2r = _mm256_mul_pd(w, h2r);
    const __m256d wh2i = _mm256_mul_pd(w, h2i);
    const __m256d vh2r = _mm256_mul_pd(v, h2r);
    const __m256d vh2i = _mm256_mul_pd(v, h2i);
    const __m256d o1r = _mm256_sub_pd(_mm256_add_pd(h1r, wh2r), vh2i);
    const __m256d o1i = _mm256_add_pd(_mm256_add_pd(h1i, wh2i), vh2r);
    const __m256d o3r = _mm256_add_pd(_mm256_sub_pd(h1r, wh2r), vh2i);
    // The reference's -h1i + wr*h2i as the compiler emits it, wr*h2i - h1i: the same
    // value, and a NaN h1i keeps its sign as it does there.
    const __m256d o3i = _mm256_add_pd(_mm256_sub_pd(wh2i, h1i), vh2r);
    _mm256_storeu_ps(lowP, Join(o1r, o1i));
    _mm256_storeu_ps(highP, Reversed(Join(o3r, o3i)));
  }
  for (; b < n / 2; ++b) RealPassOne(data, n, b, c2, wr[b], wi[b]);
}

}  // namespace quellar::fft_detail

#endif  // __x86_64__
