// Reading a typed line as a whole number, as InputNumber does.
#pragma once

#include <cstdint>
#include <string_view>

namespace tropf {

struct NumberParse {
  enum class Status { Ok, Malformed, Overflow };
  Status status = Status::Ok;
  std::int32_t value = 0;
};

// Blanks, tabs and line feeds around the number are skipped; the number is an
// optional sign with decimal digits and an optional decimal point with more
// digits (rounded to a whole number, halves to even), or &H with hexadecimal
// digits, or &O with octal digits. An empty line is 0. Anything else is
// Malformed; a number too large for double precision or outside the signed
// 32-bit range is an Overflow.
NumberParse ParseNumberLine(std::string_view line);

}  // namespace tropf
