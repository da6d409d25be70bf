/*
 * Turns a page of colour numbers into true-colour pixels. Both converters check the frame, build a
 * 256-entry table from its palette, then look each pixel up there, so the colour arithmetic runs
 * once per palette entry, not per pixel.
 */
#include "screen/convert.h"

#include <array>
#include <cstddef>

namespace tropf {

namespace {

bool HasPicture(const FrameView& frame) {
  return frame.pixels != nullptr && frame.palette != nullptr && frame.width > 0 && frame.height > 0;
}

std::size_t PixelCount(const FrameView& frame) {
  // Both sides are widened before multiplying, so the product is not limited to int; HasPicture
  // has already ruled out negative sizes.
  return static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

}  // namespace

void ConvertPage(const FrameView& frame, std::uint32_t* out) {
  if (!HasPicture(frame)) return;
  std::array<std::uint32_t, 256> table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = PackColor(frame.palette[i]);
  const std::size_t n = PixelCount(frame);
  const std::uint8_t* in = frame.pixels;
  for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

void ConvertPageRgba(const FrameView& frame, std::uint8_t* out) {
  if (!HasPicture(frame)) return;
  std::array<std::array<std::uint8_t, 4>, 256> table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Rgb& c = frame.palette[i];
    table[i] = {EightBitComponent(c.r), EightBitComponent(c.g), EightBitComponent(c.b), 255};
  }
  const std::size_t n = PixelCount(frame);
  const std::uint8_t* in = frame.pixels;
  // Counting from 0, pixel 5 lands at bytes 20 to 23.
  for (std::size_t i = 0; i < n; ++i, out += 4) {
    const auto& rgba = table[in[i]];
    out[0] = rgba[0];
    out[1] = rgba[1];
    out[2] = rgba[2];
    out[3] = rgba[3];
  }
}

}  // namespace tropf
