// What a host showed last, so that it can skip a picture that would show the
// same: the visible page's pixels, palette and size at the last picture.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/host.h"

namespace tropf {

struct ShownFrame {
  std::vector<std::uint8_t> pixels;
  std::array<Rgb, 256> palette{};
  int width = -1, height = -1;  // -1 before the first picture; 0 after one with nothing to show
};

// True when the frame would show something else than the last picture.
inline bool FrameDiffers(const ShownFrame& shown, const FrameView& f) {
  if (f.pixels == nullptr) return shown.width != 0;
  if (f.width != shown.width || f.height != shown.height) return true;
  if (std::memcmp(f.palette, shown.palette.data(), sizeof(Rgb) * shown.palette.size()) != 0) return true;
  return std::memcmp(f.pixels, shown.pixels.data(), shown.pixels.size()) != 0;
}

// The first and last rows of the frame that differ from the last picture: the
// whole frame when its size or palette changed. False when none differs.
inline bool ChangedRows(const ShownFrame& shown, const FrameView& f, int& first, int& last) {
  first = 0;
  last = f.height - 1;
  if (f.pixels == nullptr || f.width != shown.width || f.height != shown.height) return f.pixels != nullptr;
  if (std::memcmp(f.palette, shown.palette.data(), sizeof(Rgb) * shown.palette.size()) != 0) return true;
  const auto row = [&](int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width); };
  const auto same = [&](int y) { return std::memcmp(f.pixels + row(y), shown.pixels.data() + row(y), row(1)) == 0; };
  while (first <= last && same(first)) ++first;
  while (last >= first && same(last)) --last;
  return first <= last;
}

// Notes the frame as the last picture.
inline void NoteShown(ShownFrame& shown, const FrameView& f) {
  if (f.pixels == nullptr) {
    shown.pixels.clear();
    shown.width = shown.height = 0;
    return;
  }
  shown.pixels.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  std::copy(f.palette, f.palette + shown.palette.size(), shown.palette.begin());
  shown.width = f.width;
  shown.height = f.height;
}

}  // namespace tropf
