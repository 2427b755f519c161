// Elementary functions on arrays of doubles, for the per-bin conversions of the
// lifter (log, phase, exp, sine and cosine) and the phases of the centre processor.
//
// Contract:
// - Each function reads `count` doubles per input array and writes `count` per
//   output array. An output may be one of the inputs (element for element); no
//   other overlap. count <= 0 does nothing.
// - They allocate nothing, lock nothing and never throw: safe on the audio thread.
//   They may raise floating-point status flags (inexact, and invalid, overflow or
//   underflow on the special inputs, as libm does); the callers mask them.
// - Paths, picked at run time as the FFT picks its own (one binary for every
//   x86-64 machine): Reference calls libm for every element; Scalar, Sse2 and Avx2
//   run one polynomial algorithm in double, one, two or four elements at a time,
//   with the same operations in the same order and no fused multiply-adds, so that
//   the three give the same bits. The default is the best this processor runs.
// - Accuracy of the polynomial paths: within a few units in the last place of the
//   double result (2 ulp of libm's over the ranges the tests sweep), so that a
//   result rounded to float is libm's rounded to float all but very rarely, and
//   then one float away.
// - Special inputs give libm's values: log(0) = -inf, log of a negative or NaN is
//   NaN, log(+inf) = +inf, denormals are exact inputs; exp overflows to +inf and
//   underflows through the denormals to 0; sine and cosine keep the sign of a zero
//   argument and hand arguments beyond 65536 in magnitude, infinities and NaNs to
//   libm.
#pragma once

namespace quellar {

// y = ln x.
void VectorLog(const double* x, double* y, int count);

// y = e^x.
void VectorExp(const double* x, double* y, int count);

// sine = sin x, cosine = cos x.
void VectorSinCos(const double* x, double* sine, double* cosine, int count);

// The four-quadrant phase of (re, im) in the lifter's convention, element by
// element as ReferencePhase gives it.
void VectorPhase(const double* re, const double* im, double* phase, int count);

// The lifter's phase with libm: atan(im / re) for re > 0; for re == 0, pi/2 or
// -pi/2 by the sign of im, 0 when im is a zero or NaN; otherwise (re < 0 or NaN)
// atan(im / re) + pi for im >= 0, atan(im / re) - pi for the rest. So it lies in
// [-pi, pi] and is NaN when re or im is (but for re == 0), or both are infinite.
double ReferencePhase(double re, double im);

// Which implementation the functions above run.
enum class tVectorMathPath : int { Reference, Scalar, Sse2, Avx2 };

// The path's name as QUELLAR_VECTOR_MATH takes it: reference, scalar, sse2, avx2.
const char* VectorMathPathName(tVectorMathPath path);

// The best this processor runs: Avx2, Sse2 (every x86-64), Scalar elsewhere.
tVectorMathPath BestVectorMathPath();
// The path in use now.
tVectorMathPath VectorMathPath();
// Picks the path, outside the audio thread: the best one, or the one named by the
// environment variable QUELLAR_VECTOR_MATH (reference, scalar, sse2 or avx2) when
// this processor runs it, for comparing renders. Only the first of PrepareVectorMath
// and VectorMathPath decides; without either, the first call of a function above
// takes the best path.
void PrepareVectorMath();
// For tests and benchmarks: makes every later call run `path`. Returns false, and
// changes nothing, when this processor cannot run it.
bool SetVectorMathPathForTesting(tVectorMathPath path);

}  // namespace quellar
