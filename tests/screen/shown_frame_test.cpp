// The hosts' memory of their last picture: a picture is skipped only when the
// page, its palette and its size are all as they were.
#include "screen/shown_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tropf {
namespace {

struct Page {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(4 * 3, 7);
  std::array<Rgb, 256> palette{};
  FrameView View(int width = 4, int height = 3) const { return {pixels.data(), width, height, palette.data(), 13}; }
};

TEST(ShownFrame, OnlyAnUnchangedPageIsSkipped) {
  ShownFrame shown;
  Page page;
  EXPECT_TRUE(FrameDiffers(shown, page.View())) << "nothing shown yet";
  EXPECT_TRUE(FrameDiffers(shown, FrameView{})) << "nothing shown yet, not even an empty screen";
  NoteShown(shown, page.View());
  EXPECT_FALSE(FrameDiffers(shown, page.View()));

  Page pixel = page;
  pixel.pixels[11] = 8;  // the last pixel
  Page color = page;
  color.palette[255].b = 1;  // the last palette entry
  EXPECT_TRUE(FrameDiffers(shown, pixel.View()));
  EXPECT_TRUE(FrameDiffers(shown, color.View()));
  EXPECT_TRUE(FrameDiffers(shown, page.View(3, 4))) << "the same bytes in another shape";
  EXPECT_TRUE(FrameDiffers(shown, FrameView{}));

  NoteShown(shown, FrameView{});
  EXPECT_FALSE(FrameDiffers(shown, FrameView{}));
  EXPECT_TRUE(FrameDiffers(shown, page.View()));
}

}  // namespace
}  // namespace tropf
