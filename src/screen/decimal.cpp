#include "screen/decimal.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <string>

namespace tropf {

namespace {

// The C locale, whose decimal point is "." whatever setlocale chose.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
  const std::string copy(text);  // strtod wants a terminated string
  char* end = nullptr;
  // strtod rounds correctly; its ERANGE is not used, since it also flags
  // subnormal results, which are kept.
  const double value = strtod_l(copy.c_str(), &end, CLocale());
  if (copy.empty() || end != copy.c_str() + copy.size()) return std::nullopt;
  if (std::isinf(value)) return std::nullopt;
  if (value == 0.0 && copy.find_first_of("123456789") != std::string::npos) return std::nullopt;
  return value;
}

std::optional<double> ReadPlainDecimal(std::string_view text) {
  int digits = 0, points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  return ReadDecimal(text);
}

}  // namespace tropf
