// Radix-2 FFTs and the packed half-spectrum layout.
//
// Contract:
// - In place, no storage of their own, no tables, no allocation.
// - Sign: the forward direction uses the positive exponent,
//   F(k) = sum_j x(j) * exp(+2*pi*i*j*k/N).
// - Scaling: none. A forward ComplexFFT followed by the inverse returns nn times
//   the input; a forward RealFFT followed by the inverse returns n = N/2 times it.
// - Precision: data, angle, recurrence terms, running twiddle and butterfly
//   temporaries are 32-bit floats; each expression is evaluated in double and
//   rounded once when stored. Sines come from std::sin in double; the twiddles
//   come from the trigonometric recurrence.
// - Packing (RealFFT, N = 2n real samples): p[0] = F(0) (real DC),
//   p[1] = F(N/2) (real Nyquist), p[2k] = Re F(k), p[2k+1] = Im F(k) for
//   k = 1 .. N/2 - 1. UnpackNyquist moves the Nyquist value to p[N] (the array
//   needs N + 2 floats) so that bin k of 0 .. N/2 sits at (p[2k], p[2k+1]).
// - Sizes: nn and n are powers of two from 1 to 2^29; other sizes leave the data alone.
// - Latency: none.
#pragma once

namespace quellar {

// nn complex values interleaved as (re, im) in 2*nn floats.
// isign +1: forward (positive exponent); -1: inverse (negative exponent).
void ComplexFFT(float* data, int nn, int isign);

// 2n real values. isign +1: N = 2n samples in, packed half-spectrum out.
// isign -1: packed half-spectrum in, N samples times n out.
void RealFFT(float* data, int n, int isign);

// p[N] = p[1]; p[N+1] = 0; p[1] = 0. Needs N + 2 floats.
void UnpackNyquist(float* p, int N);

// p[1] = p[N]; p[N] and p[N+1] keep their values.
void PackNyquist(float* p, int N);

}  // namespace quellar
