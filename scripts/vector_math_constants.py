#!/usr/bin/env python3
"""Prints the split constants of engine/vector_math_kernels.h as C++ hex literals.

Everything is worked out here in 400-bit fixed point from plain series (Machin's
formula for pi, atanh for ln 2, the arctangent series), then rounded to double by
Python's correctly rounded Fraction-to-float conversion. No third-party module.
Usage: python3 scripts/vector_math_constants.py
"""
from fractions import Fraction

BITS = 400
ONE = 1 << BITS


def atan_inv(q):
    """atan(1/q) in fixed point, for an integer q >= 2."""
    total, term, k, q2 = 0, ONE // q, 0, q * q
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term //= q2
        k += 1
    return total


def atan_ratio(p, q):
    """atan(p/q) in fixed point, for 0 <= p < q (the plain alternating series)."""
    total, term, k = 0, ONE * p // q, 0
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term = term * p * p // (q * q)
        k += 1
    return total


def ln2():
    """2 atanh(1/3) = 2 * sum (1/3)^(2k+1) / (2k+1)."""
    total, term, k = 0, ONE // 3, 0
    while term:
        total += term // (2 * k + 1)
        term //= 9
        k += 1
    return 2 * total


def exact(fixed):
    return Fraction(fixed, ONE)


def split(value):
    """(hi, lo): hi the nearest double, lo the nearest double to the rest."""
    hi = float(value)
    return hi, float(value - Fraction(hi))


def truncated_to(value, frac_bits):
    """value rounded to a multiple of 2^-frac_bits, exactly."""
    return Fraction(round(value * (1 << frac_bits)), 1 << frac_bits)


def hexd(x):
    return float(x).hex()


PI = exact(16 * atan_inv(5) - 4 * atan_inv(239))
HALF_PI = PI / 2
LN2 = exact(ln2())


def main():
    print("// pi / 2 in three parts: 33 bits, the next 33 bits, the rest")
    p1 = truncated_to(HALF_PI, 32)
    p2 = truncated_to(HALF_PI - p1, 65)
    p3 = float(HALF_PI - p1 - p2)
    print(f"kHalfPi1 = {hexd(p1)}; kHalfPi2 = {hexd(p2)}; kHalfPi3 = {p3.hex()}")
    print(f"kTwoOverPi = {hexd(1 / HALF_PI)}")
    hi, lo = split(HALF_PI)
    print(f"kHalfPiHi = {hi.hex()}; kHalfPiLo = {lo.hex()}")
    print(f"kPi = {hexd(PI)}")

    print("// ln 2: 42 bits and the rest")
    l1 = truncated_to(LN2, 42)
    print(f"kLn2Hi = {hexd(l1)}; kLn2Lo = {hexd(LN2 - l1)}")
    print(f"kInvLn2 = {hexd(1 / LN2)}")

    print("// atan(j/8) and pi/2 - atan(j/8), j = 0 .. 8, as hi, lo")
    for j in range(9):
        a = exact(atan_ratio(j, 8)) if j < 8 else PI / 4
        ahi, alo = split(a)
        bhi, blo = split(HALF_PI - a)
        print(f"j={j}: {{{ahi.hex()}, {alo.hex()}}}  {{{bhi.hex()}, {blo.hex()}}}")


if __name__ == "__main__":
    main()
