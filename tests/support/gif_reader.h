// Animated GIFs read back with giflib, frame by frame as a viewer shows them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tropf::test {

struct GifFrame {
  std::vector<std::uint32_t> picture;  // the whole screen after this frame, 0xRRGGBB
  int delayCentis = 0;
  bool localPalette = false;
  int x = 0, y = 0, w = 0, h = 0;  // the rectangle the frame stores
};

struct Gif {
  int width = 0, height = 0;
  bool loops = false;            // the application extension that repeats the animation
  std::vector<GifFrame> frames;  // empty when the file cannot be read
  int TotalCentis() const;
};

Gif ReadGif(const std::filesystem::path& path);

}  // namespace tropf::test
