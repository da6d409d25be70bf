// libFuzzer target for the line reader of InputNumber (clang: -DTROPF_FUZZ=ON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/input_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = tropf::ParseNumberLine(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result.status != tropf::NumberParse::Status::Ok && result.value != 0) __builtin_trap();
  return 0;
}
