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

// Every 6-bit value: the six bits land on top, so the scale runs from black
// to full brightness without a step twice.
TEST(ConvertTest, EightBitComponentKeepsTheSixBitsOnTopAndSpansTheWholeRange) {
  EXPECT_EQ(EightBitComponent(0), 0);
  EXPECT_EQ(EightBitComponent(63), 255);
  for (int v = 0; v < 64; ++v) {
    const int eight = EightBitComponent(static_cast<std::uint8_t>(v));
    EXPECT_EQ(eight >> 2, v) << v;
    if (v > 0) {
      EXPECT_GT(eight, EightBitComponent(static_cast<std::uint8_t>(v - 1))) << v;
    }
  }
}

// A palette in which every entry differs, and a 16 x 16 frame that holds every
// colour number once, in a scrambled order.
struct EveryColorFrame {
  std::array<Rgb, 256> palette{};
  std::vector<std::uint8_t> pixels;
  FrameView frame;
  EveryColorFrame() {
    for (std::size_t i = 0; i < 256; ++i)
      palette[i] = {std::uint8_t(i & 63), std::uint8_t((i >> 2) & 63), std::uint8_t(63 - (i & 63))};
    for (int i = 0; i < 256; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 77 + 5));  // 77 is odd: all 256
    frame = FrameView{pixels.data(), 16, 16, palette.data(), 13};
  }
};

TEST(ConvertTest, MapsEveryPixelThroughThePalette) {
  const EveryColorFrame f;
  std::vector<std::uint32_t> out(257, 0x12345678u);
  ConvertPage(f.frame, out.data());
  for (std::size_t i = 0; i < f.pixels.size(); ++i)
    EXPECT_EQ(out[i], PackColor(f.palette[f.pixels[i]])) << "pixel " << i;
  EXPECT_EQ(out[256], 0x12345678u) << "wrote past the frame";
}

// The browser's byte order: R, G, B, 255, the same colours as 0xFFRRGGBB.
TEST(ConvertTest, RgbaBytesAreThePackedPixelsInReadingOrder) {
  const EveryColorFrame f;
  std::vector<std::uint8_t> out(4 * 256 + 1, 0x5A);
  ConvertPageRgba(f.frame, out.data());
  for (std::size_t i = 0; i < f.pixels.size(); ++i) {
    const std::uint32_t packed = PackColor(f.palette[f.pixels[i]]);
    const std::array<std::uint8_t, 4> expected = {std::uint8_t(packed >> 16), std::uint8_t(packed >> 8),
                                                  std::uint8_t(packed), 255};
    EXPECT_EQ((std::array<std::uint8_t, 4>{out[4 * i], out[4 * i + 1], out[4 * i + 2], out[4 * i + 3]}), expected)
        << "pixel " << i;
  }
  EXPECT_EQ(out[4 * 256], 0x5A) << "wrote past the frame";
}

TEST(ConvertTest, FrameWithNothingToShowWritesNothing) {
  std::uint32_t out = 0x12345678u;
  ConvertPage(FrameView{}, &out);
  EXPECT_EQ(out, 0x12345678u);
  std::array<std::uint8_t, 4> bytes = {1, 2, 3, 4};
  ConvertPageRgba(FrameView{}, bytes.data());
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tropf
