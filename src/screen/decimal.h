// Reading a decimal number with a fraction, the same on every machine the
// program is built for.
#pragma once

#include <optional>
#include <string_view>

namespace tropf {

// Reads `text`, decimal digits with at most one point ("12", "0.25", ".5"),
// as the nearest double, halfway cases to even, whatever the process's locale.
// nullopt when the value does not fit a double: too large (it would be
// infinite), or too small to tell from zero although a digit is not 0. Values
// in the subnormal range are kept. The caller checks the syntax first.
std::optional<double> ReadDecimal(std::string_view text);

// ReadDecimal of a text that is nothing but decimal digits with at most one
// point, at least one digit (no sign, no blanks, no exponent); nullopt for any
// other text too.
std::optional<double> ReadPlainDecimal(std::string_view text);

}  // namespace tropf
