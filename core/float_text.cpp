/*
 * Turns floats into text with snprintf's scientific form as the source of digits: FloatGeneralText
 * strips it to bare digits and an exponent, then lays them out again as fixed or E notation.
 * FloatToShortText cuts that result to eight characters. Both write through CopyBounded, so output
 * is truncated to the caller's buffer and terminated; a null or zero-sized buffer is left alone.
 */
#include "core/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quellar {

namespace {

void CopyBounded(const char* src, char* text, size_t size, size_t limit = static_cast<size_t>(-1)) {
  if (!text || size == 0) return;
  size_t n = std::strlen(src);
  if (n > limit) n = limit;
  if (n > size - 1) n = size - 1;
  std::memcpy(text, src, n);
  text[n] = 0;
}

}  // namespace

void FloatGeneralText(float value, char* text, size_t size) {
  if (!text || size == 0) return;
  const double v = value;
  if (std::isnan(v)) return CopyBounded("NAN", text, size);
  if (std::isinf(v)) return CopyBounded(v < 0 ? "-INF" : "INF", text, size);
  if (v == 0) return CopyBounded("0", text, size);

  // 15 significant digits, correctly rounded by the C library.
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.14e", v);
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The separator is picked up from snprintf's output, since the C locale decides which character
  // it prints.
  char separator = '.';
  char digits[16];
  int nd = 0;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (nd < 15) digits[nd++] = *p;
    } else {
      separator = *p;
    }
  }
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (nd > 1 && digits[nd - 1] == '0') --nd;  // trailing zeros

  char out[64];
  int n = 0;
  if (negative) out[n++] = '-';
  const double mag = std::fabs(v);
  if (mag >= 0.0001 && mag < 1e15) {
    // For 0.001953125 the digits are 1953125 and the exponent is -3, so two zeros follow the
    // separator.
    if (exponent < 0) {
      out[n++] = '0';
      out[n++] = separator;
      for (int i = 0; i < -exponent - 1; ++i) out[n++] = '0';
      for (int i = 0; i < nd; ++i) out[n++] = digits[i];
    } else {
      // Pads with the zeros stripped above: 1500 has digits 15 and exponent 3, giving 1500.
      for (int i = 0; i <= exponent; ++i) out[n++] = i < nd ? digits[i] : '0';
      if (nd > exponent + 1) {
        out[n++] = separator;
        for (int i = exponent + 1; i < nd; ++i) out[n++] = digits[i];
      }
    }
  } else {
    out[n++] = digits[0];
    if (nd > 1) {
      out[n++] = separator;
      for (int i = 1; i < nd; ++i) out[n++] = digits[i];
    }
    n += std::snprintf(out + n, sizeof out - n, "E%d", exponent);
  }
  out[n] = 0;
  CopyBounded(out, text, size);
}

void FloatToShortText(float value, char* text, size_t size) {
  if (!text || size == 0) return;
  // Beyond these bounds the integer part, with its minus sign, could need more than eight
  // characters; infinities land here too.
  if (std::isnan(value) || value >= 10000000.0f || value <= -1000000.0f) return CopyBounded("  Huge! ", text, size);
  if (value == 0.0f) return CopyBounded("0.000000", text, size);
  char general[64];
  FloatGeneralText(value, general, sizeof general);
  CopyBounded(general, text, size, 8);
}

}  // namespace quellar
