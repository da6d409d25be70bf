// The program's icon at every size of the icon theme: the square's outline
// whole and bright, the circle inscribed and round, drops inside.
#include "icongen/icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <stdexcept>

#include "screen/colors.h"
#include "support/screen_fixture.h"

namespace tropf {
namespace {

class IconTest : public test::ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  static int At(const icon::Icon& i, int x, int y) {
    return i.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(i.size) + static_cast<std::size_t>(x)];
  }
  // Pixels of the icon per pixel drawn: the sizes above 64 are enlargements.
  static int DrawnPixel(const icon::Icon& i) { return i.size > 64 ? i.size / 64 : 1; }
};

TEST_P(IconTest, OutlineIsWholeAndBrightOnEverySide) {
  const icon::Icon i = icon::DrawIcon(GetParam());
  ASSERT_EQ(i.size, GetParam());
  ASSERT_EQ(i.pixels.size(), static_cast<std::size_t>(i.size * i.size));
  const int last = i.size - 1;
  for (int k = 0; k <= last; ++k) {
    for (const auto& [x, y] : {std::pair{k, 0}, std::pair{k, last}, std::pair{0, k}, std::pair{last, k}}) {
      ASSERT_EQ(At(i, x, y), kLightGreen) << "outline pixel " << x << "," << y;
    }
  }
  // Light green against the black board: bright in every view of it.
  EXPECT_EQ(i.palette[kLightGreen], (Rgb{21, 63, 21}));
  EXPECT_EQ(i.palette[kBlack], (Rgb{0, 0, 0}));
  // The pixel inside each corner is no part of the circle.
  const int in = DrawnPixel(i);
  for (const auto& [x, y] :
       {std::pair{in, in}, std::pair{last - in, in}, std::pair{in, last - in}, std::pair{last - in, last - in}}) {
    EXPECT_NE(At(i, x, y), kLightRed) << x << "," << y;
  }
}

TEST_P(IconTest, CircleIsInscribedAndMirrorSymmetric) {
  const icon::Icon i = icon::DrawIcon(GetParam());
  const int last = i.size - 1;
  int red = 0, leftmostOnMiddleRow = i.size, topmostOnMiddleColumn = i.size;
  for (int y = 0; y <= last; ++y) {
    for (int x = 0; x <= last; ++x) {
      if (At(i, x, y) != kLightRed) continue;
      ++red;
      EXPECT_EQ(At(i, last - x, y), kLightRed) << "no mirror across the middle column of " << x << "," << y;
      EXPECT_EQ(At(i, x, last - y), kLightRed) << "no mirror across the middle row of " << x << "," << y;
      if (y == i.size / 2) leftmostOnMiddleRow = std::min(leftmostOnMiddleRow, x);
      if (x == i.size / 2) topmostOnMiddleColumn = std::min(topmostOnMiddleColumn, y);
    }
  }
  EXPECT_GT(red, 4 * i.size / 2) << "a circle round the whole board";
  // The circle touches the square from inside at the middle of its sides.
  const int drawnPixel = DrawnPixel(i);
  EXPECT_EQ(leftmostOnMiddleRow, drawnPixel);
  EXPECT_EQ(topmostOnMiddleColumn, drawnPixel);
}

TEST_P(IconTest, DropsInManyColoursFallInside) {
  const icon::Icon i = icon::DrawIcon(GetParam());
  std::set<int> colours;
  int drops = 0;
  const int in = DrawnPixel(i);
  for (int y = in; y < i.size - in; ++y) {
    for (int x = in; x < i.size - in; ++x) {
      const int c = At(i, x, y);
      if (c != 0 && c != kLightRed) {
        ++drops;
        colours.insert(c);
      }
    }
  }
  EXPECT_GE(drops, i.size * i.size / 50);
  EXPECT_GE(colours.size(), i.size >= 32 ? 13u : 8u);
  EXPECT_FALSE(colours.count(kLightGreen)) << "a drop the colour of the square";
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconTest, ::testing::ValuesIn(icon::kSizes));

TEST(Icon, RefusesSizesItCannotDraw) {
  HeadlessHost host;
  StartScreenServices(host);
  for (const int size : {0, 8, 17, 130, 482}) EXPECT_THROW(icon::DrawIcon(size), std::invalid_argument) << size;
}

}  // namespace
}  // namespace tropf
