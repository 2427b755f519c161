// Radix-2 FFTs and the packed half-spectrum layout.
//
// Contract:
// - In place. ComplexFFT and RealFFT allocate nothing, lock nothing and never
//   block: they are safe on the audio thread.
// - Two implementations with bit-identical results. ReferenceComplexFFT and
//   ReferenceRealFFT are the plain loops (no storage of their own, no tables).
//   ComplexFFT and RealFFT run a fast path: twiddles from tables and the
//   butterflies vectorised in double (SSE2, or AVX2 where the processor has it,
//   picked at run time), doing per element exactly the reference's operations in
//   the reference's order, with the reference's twiddle values. The fast path
//   needs PrepareFFT to have run, and covers nn (ComplexFFT) and n (RealFFT) from
//   8 to 8192, i.e. frames of up to N = 16384 samples. Any other call, including
//   every call before PrepareFFT, runs the reference code.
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

// Fills the fast path's tables (static storage, about 0.8 MB, built once per
// process whichever thread comes first; later calls return at once). Call it
// outside the audio thread, e.g. when an engine is constructed. Returns whether
// frames of maxN samples (RealFFT with n = maxN/2) are covered: maxN <= 16384.
bool PrepareFFT(int maxN);

// The plain loops, for tests and benchmarks; same contract.
void ReferenceComplexFFT(float* data, int nn, int isign);
void ReferenceRealFFT(float* data, int n, int isign);

// Which implementation the fast path runs.
enum class tFFTPath : int { Reference, Sse2, Avx2 };

// The best this processor runs: Avx2, Sse2 (every x86-64), Reference elsewhere.
tFFTPath BestFFTPath();
// What ComplexFFT with nn = count, or RealFFT with n = count, runs now.
tFFTPath FFTPathFor(int count);
// For tests and benchmarks: prepares the tables and makes every later call run
// `path`. Returns false, and changes nothing, when this processor cannot run it.
bool SetFFTPathForTesting(tFFTPath path);

}  // namespace quellar
