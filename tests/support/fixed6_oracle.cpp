/*
 * Writes a float with six decimals by working on its decimal digits, as a reference to compare
 * other output with. snprintf supplies 16 significant digits, which are laid out around the point,
 * rounded half up by hand and given their sign and mark: 12.5 becomes " %12.500000" and -0.5
 * becomes " -.500000".
 */
#include "support/fixed6_oracle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tropf::test {

std::string Fixed6Oracle(float value) {
  const double v = value;
  if (!std::isfinite(v)) return std::isnan(v) ? " %NAN" : (v < 0 ? " %-INF" : " %INF");
  const bool negative = v < 0;
  char sci[40];
  std::snprintf(sci, sizeof sci, "%.15e", std::fabs(v));
  char digits[16];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 15);
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  // Places outside the 16 digits read as zero, which fills in both the zeros after the point of
  // 0.001 and the tail of very large values.
  const auto digitAt = [&](int index) { return index >= 0 && index < 16 ? digits[index] : '0'; };
  // A float has at most 39 digits before the point, so with six decimals and a carry 46 characters
  // are enough.
  char number[64];
  std::size_t length = 0;
  if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) number[length++] = digitAt(i);
  } else {
    number[length++] = '0';
  }
  for (int k = 1; k <= 6; ++k) number[length++] = digitAt(exponent + k);
  if (digitAt(exponent + 7) >= '5') {
    std::size_t i = length;
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    if (i > 0) {
      ++number[i - 1];
    } else {
      std::memmove(number + 1, number, length++);
      number[0] = '1';
    }
  }
  // Taken after rounding, because a carry can make the whole part one digit longer.
  const std::size_t whole = length - 6;
  std::string out(" ");
  if (negative) {
    // A negative value with a whole part of 0 drops that zero and the % mark as well.
    if (whole == 1 && number[0] == '0') {
      out.append("-");
    } else {
      out.append("%-").append(number, whole);
    }
  } else {
    if (whole > 1) out.append("%");
    out.append(number, whole);
  }
  out.append(".").append(number + whole, 6);
  return out;
}

}  // namespace tropf::test
