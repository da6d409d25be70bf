// The page conversion that hosts use to show the visible page.
#include "screen/convert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tropf {
namespace {

TEST(ConvertTest, PacksSixBitComponentsToEightBits) {
  struct Case {
    Rgb in;
    std::uint32_t out;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0xFF000000u},   {{63, 63, 63}, 0xFFFFFFFFu}, {{42, 0, 0}, 0xFFAA0000u},  // 42 -> 168 | 2
      {{0, 21, 0}, 0xFF005500u},                                                           // 21 -> 84 | 1
      {{1, 16, 47}, 0xFF0441BEu},  // 1 -> 4, 16 -> 64 | 1, 47 -> 188 | 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackColor(c.in), c.out) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
}

TEST(ConvertTest, MapsEveryPixelThroughThePalette) {
  std::array<Rgb, 256> palette{};
  for (std::size_t i = 0; i < 256; ++i)
    palette[i] = {std::uint8_t(i & 63), std::uint8_t((i >> 2) & 63), std::uint8_t(63 - (i & 63))};
  // Three rows of five, every colour number somewhere, the last pixel 255.
  std::vector<std::uint8_t> pixels = {0, 1, 2, 15, 16, 63, 64, 128, 200, 240, 247, 248, 254, 7, 255};
  FrameView frame{pixels.data(), 5, 3, palette.data(), 13};
  std::vector<std::uint32_t> out(16, 0x12345678u);
  ConvertPage(frame, out.data());
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(out[i], PackColor(palette[pixels[i]])) << "pixel " << i;
  EXPECT_EQ(out[15], 0x12345678u) << "wrote past the frame";
}

TEST(ConvertTest, FrameWithNothingToShowWritesNothing) {
  std::uint32_t out = 0x12345678u;
  ConvertPage(FrameView{}, &out);
  EXPECT_EQ(out, 0x12345678u);
}

}  // namespace
}  // namespace tropf
