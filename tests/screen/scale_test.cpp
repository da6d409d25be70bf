// The picture's place in the window and the sharp-bilinear scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "screen/scale/geometry.h"
#include "screen/scale/scaler.h"
#include "support/scaler_oracle.h"

namespace tropf {
namespace {

struct PlaceCase {
  int outW, outH, pageW, pageH;
  bool square;
  Picture expected;
};

TEST(PicturePlace, FourThreeAreaAndWholeFactorsForWindowSizesAndModes) {
  const PlaceCase cases[] = {
      // Both page sizes fill the same 4:3 area.
      {1280, 960, 640, 480, false, {{0, 0, 1280, 960}, 2, 2}},
      {1280, 960, 320, 200, false, {{0, 0, 1280, 960}, 4, 4}},
      {640, 480, 640, 480, false, {{0, 0, 640, 480}, 1, 1}},
      // A wide window: bars left and right.
      {1920, 1080, 640, 480, false, {{240, 0, 1440, 1080}, 2, 2}},
      {1920, 1080, 320, 200, false, {{240, 0, 1440, 1080}, 4, 5}},
      // A tall window: bars above and below.
      {1000, 2000, 640, 480, false, {{0, 625, 1000, 750}, 1, 1}},
      // Smaller than the page: scaled down, no whole enlargement.
      {400, 300, 640, 480, false, {{0, 0, 400, 300}, 1, 1}},
      // Square pixels keep the page's own proportions.
      {1280, 960, 320, 200, true, {{0, 80, 1280, 800}, 4, 4}},
      {1280, 960, 640, 480, true, {{0, 0, 1280, 960}, 2, 2}},
      {1920, 1080, 320, 200, true, {{96, 0, 1728, 1080}, 5, 5}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << " page " << c.pageW << "x" << c.pageH
                                    << (c.square ? " square" : ""));
    const Picture p = PlacePicture(c.outW, c.outH, c.pageW, c.pageH, c.square);
    EXPECT_EQ(p.rect, c.expected.rect);
    EXPECT_EQ(p.factorX, c.expected.factorX);
    EXPECT_EQ(p.factorY, c.expected.factorY);
  }
}

TEST(PicturePlace, EmptyWindowGivesEmptyPicture) { EXPECT_EQ(PlacePicture(0, 0, 640, 480, false).rect.w, 0); }

struct AxisCase {
  int src, factor, dst;
};

// Output pixels in which each source pixel has the greater share.
std::vector<int> Coverage(const std::vector<AxisSample>& samples, int src) {
  std::vector<int> count(static_cast<std::size_t>(src), 0);
  for (const AxisSample& s : samples) ++count[static_cast<std::size_t>(s.weight >= 128 ? s.second : s.first)];
  return count;
}

TEST(SharpBilinear, NoSourceLineIsVisiblyWiderThanItsNeighbours) {
  const AxisCase cases[] = {{640, 2, 1280}, {200, 4, 960},  {200, 5, 1080}, {320, 4, 1440},
                            {480, 1, 750},  {320, 3, 1000}, {640, 1, 400}};
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src << " x" << c.factor << " -> " << c.dst);
    const auto samples = SharpBilinearAxis(c.src, c.factor, c.dst);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.dst));
    std::vector<int> mixedAt(static_cast<std::size_t>(c.src), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const AxisSample& s = samples[i];
      ASSERT_GE(s.first, 0);
      ASSERT_LT(s.second, c.src);
      ASSERT_GE(s.weight, 0);
      ASSERT_LT(s.weight, 256);
      if (s.weight != 0) {
        EXPECT_EQ(s.second, s.first + 1);  // only neighbours are mixed
        ++mixedAt[static_cast<std::size_t>(s.first)];
      }
      if (i > 0) {
        EXPECT_GE(s.first, samples[i - 1].first);
      }
    }
    if (c.dst >= c.src) {
      // Enlarged: at most two mixed output pixels at a boundary between two
      // source pixels, the rest of each source pixel sharp.
      EXPECT_LE(*std::max_element(mixedAt.begin(), mixedAt.end()), 2);
      EXPECT_EQ(mixedAt.back(), 0);
      const auto cover = Coverage(samples, c.src);
      const auto [lo, hi] = std::minmax_element(cover.begin(), cover.end());
      EXPECT_LE(*hi - *lo, 1);
    }
  }
}

TEST(SharpBilinear, WholeMultipleIsPureBlockEnlargement) {
  const auto samples = SharpBilinearAxis(320, 4, 1280);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].first, static_cast<int>(i / 4));
    EXPECT_EQ(samples[i].weight, 0);
  }
}

TEST(SharpBilinear, ScalerDoublesPixelsExactlyAndMixesAtFractionalBoundaries) {
  // A 2 x 2 page of four colour numbers.
  std::uint32_t colors[256] = {};
  colors[1] = 0xFFFF0000u;
  colors[2] = 0xFF00FF00u;
  colors[3] = 0xFF0000FFu;
  colors[4] = 0xFFFFFFFFu;
  colors[5] = 0xFF000000u;
  colors[6] = 0xFFFEFEFEu;
  const std::uint8_t page[4] = {1, 2, 3, 4};
  Scaler scaler;
  std::vector<std::uint32_t> out(6 * 4, 0u);  // pitch 6, the picture at x 1..4
  const Picture twice{{1, 0, 4, 4}, 2, 2};
  scaler.Scale(page, colors, 2, 2, twice, out.data(), 6);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(out[static_cast<std::size_t>(y * 6)], 0u);  // outside the picture untouched
    EXPECT_EQ(out[static_cast<std::size_t>(y * 6 + 5)], 0u);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(out[static_cast<std::size_t>(y * 6 + 1 + x)], colors[page[(y / 2) * 2 + x / 2]]) << x << "," << y;
    }
  }
  // Three output columns of two source columns: the middle one is the even mix.
  std::vector<std::uint32_t> row(3, 0u);
  const std::uint8_t line[2] = {5, 6};
  scaler.Scale(line, colors, 2, 1, Picture{{0, 0, 3, 1}, 1, 1}, row.data(), 3);
  EXPECT_EQ(row[0], 0xFF000000u);
  EXPECT_EQ(row[1], 0xFF7F7F7Fu);
  EXPECT_EQ(row[2], 0xFFFEFEFEu);
}

TEST(SharpBilinear, ScalerMixesByUnequalWeightsEachWay) {
  // Two pixels into five: the middle three take 26, 128 and 230 of 256 from
  // the second, across and down.
  std::uint32_t colors[256] = {};
  colors[1] = 0xFF000000u;
  colors[2] = 0xFFFFFFFFu;
  const std::uint8_t pair[2] = {1, 2};
  const std::uint32_t expected[5] = {0xFF000000u, 0xFF191919u, 0xFF7F7F7Fu, 0xFFE5E5E5u, 0xFFFFFFFFu};
  Scaler scaler;
  std::vector<std::uint32_t> across(5, 0u), down(5, 0u);
  scaler.Scale(pair, colors, 2, 1, Picture{{0, 0, 5, 1}, 1, 1}, across.data(), 5);
  scaler.Scale(pair, colors, 1, 2, Picture{{0, 0, 1, 5}, 1, 1}, down.data(), 1);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(across[i], expected[i]) << "column " << i;
    EXPECT_EQ(down[i], expected[i]) << "row " << i;
  }
}

// Repeatable pseudo-random numbers for the test pages and their colours.
struct Lcg {
  std::uint32_t seed;
  std::uint32_t operator()() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  }
  std::uint32_t Color() { return 0xFF000000u | ((*this)() & 0xFFFFFFu); }  // opaque, as PackColor gives
};

// The instruction levels this processor has, each a scaler of its own.
std::vector<ScalerLevel> LevelsHere() {
  std::vector<ScalerLevel> levels;
  for (const ScalerLevel l : {ScalerLevel::kPlain, ScalerLevel::kSse2, ScalerLevel::kAvx2, ScalerLevel::kAvx512}) {
    if (l <= MachineScalerLevel()) levels.push_back(l);
  }
  return levels;
}

TEST(SharpBilinear, AScalerTakesTheLevelAskedForOrTheWidestThereIs) {
  EXPECT_EQ(Scaler(ScalerLevel::kPlain).Level(), ScalerLevel::kPlain);
  EXPECT_EQ(Scaler().Level(), MachineScalerLevel());
  for (const ScalerLevel l : LevelsHere()) EXPECT_EQ(Scaler(l).Level(), l);
}

// Every window size from 640 x 480 to 1920 x 1440 in steps, both page sizes,
// both pixel shapes, one scaler for all of them (as a window being resized),
// at every instruction level the processor has: the same pixels as the
// pixel-by-pixel scaling, and nothing outside the picture touched.
TEST(SharpBilinear, ScalerGivesThePixelByPixelResultForEveryWindowSize) {
  Lcg random{12345};
  std::uint32_t colors[256];
  for (std::uint32_t& c : colors) c = random.Color();
  struct Page {
    int w, h;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Page> pages;
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{320, 200}}) {
    Page p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h))};
    for (std::uint8_t& px : p.pixels) px = static_cast<std::uint8_t>(random());
    pages.push_back(std::move(p));
  }
  std::vector<std::pair<int, int>> sizes;
  for (int w = 640; w <= 1920; w += 64) sizes.emplace_back(w, w * 3 / 4);
  for (int w = 640; w <= 1920; w += 160) {
    for (int h = 480; h <= 1440; h += 160) sizes.emplace_back(w, h);
  }
  sizes.emplace_back(1600, 1200);
  for (const ScalerLevel level : LevelsHere()) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
    Scaler scaler(level);
    std::vector<std::uint32_t> got, want;
    for (const auto& [outW, outH] : sizes) {
      for (const Page& page : pages) {
        for (const bool square : {false, true}) {
          const Picture picture = PlacePicture(outW, outH, page.w, page.h, square);
          got.assign(static_cast<std::size_t>(outW * outH), 0x12345678u);
          want = got;
          scaler.Scale(page.pixels.data(), colors, page.w, page.h, picture, got.data(), outW);
          test::ScaleOracle(page.pixels.data(), colors, page.w, page.h, picture, want.data(), outW);
          ASSERT_TRUE(got == want) << outW << "x" << outH << " page " << page.w << "x" << page.h
                                   << (square ? " square" : "");
        }
      }
    }
  }
}

// A page changed only in some rows: scaling just those rows over the last
// picture gives the whole new picture, and the rows said to be written are
// the only ones that differ from the last picture.
TEST(SharpBilinear, ScalingOnlyTheChangedRowsGivesTheWholeNewPicture) {
  Lcg random{777};
  std::uint32_t colors[256];
  for (std::uint32_t& c : colors) c = random.Color();
  const struct {
    int outW, outH, pageW, pageH;
  } sizes[] = {{1600, 1200, 640, 480}, {1280, 960, 640, 480}, {1000, 750, 320, 200}, {1920, 1080, 320, 200}};
  for (const ScalerLevel level : LevelsHere()) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
    Scaler scaler(level);
    for (const auto& z : sizes) {
      const int h = z.pageH;
      const std::pair<int, int> ranges[] = {{0, 0}, {h - 1, h - 1}, {h / 2, h / 2}, {7, 40}, {1, h - 2}, {0, h - 1}};
      for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(testing::Message() << z.outW << "x" << z.outH << " page " << z.pageW << "x" << h << " rows "
                                        << first << ".." << last);
        std::vector<std::uint8_t> before(static_cast<std::size_t>(z.pageW * h));
        for (std::uint8_t& px : before) px = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> after = before;
        for (int y = first; y <= last; ++y) {
          for (int x = 0; x < z.pageW; ++x) after[static_cast<std::size_t>(y * z.pageW + x)] ^= 0x55;
        }
        const Picture picture = PlacePicture(z.outW, z.outH, z.pageW, h, false);
        const auto size = static_cast<std::size_t>(z.outW * z.outH);
        std::vector<std::uint32_t> got(size, 0x12345678u), old(size, 0x12345678u), want(size, 0x12345678u);
        scaler.Scale(before.data(), colors, z.pageW, h, picture, got.data(), z.outW);
        test::ScaleOracle(before.data(), colors, z.pageW, h, picture, old.data(), z.outW);
        const Scaler::Rows rows =
            scaler.ScaleRows(after.data(), colors, z.pageW, h, picture, got.data(), z.outW, first, last);
        test::ScaleOracle(after.data(), colors, z.pageW, h, picture, want.data(), z.outW);
        ASSERT_TRUE(got == want);
        ASSERT_LE(rows.first, rows.last);
        for (int y = 0; y < picture.rect.h; ++y) {
          const auto at = static_cast<std::size_t>((picture.rect.y + y) * z.outW);
          const bool differs = !std::equal(old.begin() + static_cast<std::ptrdiff_t>(at),
                                           old.begin() + static_cast<std::ptrdiff_t>(at) + z.outW,
                                           want.begin() + static_cast<std::ptrdiff_t>(at));
          if (differs) {
            EXPECT_GE(y, rows.first);
            EXPECT_LE(y, rows.last);
          }
        }
      }
    }
  }
}

TEST(WindowSize, LargestWholeMultipleThatFitsTheDesktop) {
  const struct {
    int w, h, scale;
  } cases[] = {{1280, 1024, 2}, {1920, 1050, 2}, {1366, 728, 1}, {3840, 2120, 4},
               {2560, 1400, 2}, {800, 600, 1},   {320, 200, 1}};
  for (const auto& c : cases) EXPECT_EQ(DefaultWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace tropf
