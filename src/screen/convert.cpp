#include "screen/convert.h"

#include <array>
#include <cstddef>

namespace tropf {

void ConvertPage(const FrameView& frame, std::uint32_t* out) {
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return;
  std::array<std::uint32_t, 256> table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = PackColor(frame.palette[i]);
  const std::size_t n = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  const std::uint8_t* in = frame.pixels;
  for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

}  // namespace tropf
