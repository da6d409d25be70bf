// The reference for FormatFixed6: the value written out by snprintf to 16
// significant digits, then rounded half up at the sixth decimal from those
// digits, and laid out in the nine-character field.
#pragma once

#include <string>

namespace tropf::test {

std::string Fixed6Oracle(float value);

}  // namespace tropf::test
