// The drawing services: viewport, pixels, lines, boxes, circles, pages and the
// palette, checked pixel by pixel on the headless host's pages.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screen/cp437.h"
#include "screen/headless/headless_host.h"
#include "screen/host.h"
#include "screen/internal.h"
#include "screen/screen.h"
#include "support/case_name.h"

namespace tropf {
namespace {

using Pixel = std::pair<int, int>;  // screen x, y
using PixelSet = std::set<Pixel>;

// Fixture for tests that draw through the public services and then read the result back from
// screenState. That state is global and outlives each test, while the host belongs to the fixture
// object, so Start ties the two together and TearDown separates them again.
class DrawingTest : public ::testing::Test {
 protected:
  // The services must have a host before a mode is set. StartScreenServices alone leaves no
  // graphics mode, which DrawingNeedsAGraphicsMode relies on. Tests that loop over modes call this
  // again for each case.
  void Start(int mode) {
    StartScreenServices(host_);
    SetScreenMode(mode);
  }
  // host_ is destroyed with the fixture, so the global pointer is cleared first; otherwise it
  // would dangle between tests.
  void TearDown() override { screenState.host = nullptr; }

  // Every pixel of a page that is not colour 0.
  static PixelSet Lit(int page = 0) {
    // Pixels lie row after row with no padding, so (x, y) is byte y * width + x. A pixel drawn in
    // colour 0 looks the same as an untouched one, so tests that compare with Lit draw in other
    // colours.
    const ScreenState& s = screenState;
    const std::uint8_t* p = s.Page(page);
    PixelSet out;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (p[y * s.width + x] != 0) out.insert({x, y});
      }
    }
    return out;
  }
  static int At(int x, int y, int page = 0) { return screenState.Page(page)[y * screenState.width + x]; }
  // Writes the page bytes directly, so the viewport, the last point and the palette stay as the
  // test set them.
  static void ClearPage(int page = 0) {
    std::memset(screenState.Page(page), 0,
                static_cast<std::size_t>(screenState.width) * static_cast<std::size_t>(screenState.height));
  }
  // Both edges belong to the rectangle: (100, 100, 102, 103) gives 3 x 4 = 12 pixels. If right <
  // left or bottom < top the set is empty.
  static PixelSet Rectangle(int left, int top, int right, int bottom) {
    PixelSet out;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) out.insert({x, y});
    }
    return out;
  }

  HeadlessHost host_;
};

// Turns a stop into a value that can be compared. Other exception types pass through to the test
// framework, and a call that returns normally yields a marker text that differs from both messages
// below.
std::string StopMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const ServiceStop& stop) {
    return stop.message;
  }
  return "(no stop)";
}

// Kept as code page 437 bytes, the form in which a stop carries its message, so they compare
// directly with what StopMessage returns.
const std::string kIllegalCall = "Unzulässiger Funktionsaufruf"_cp437.str();
const std::string kOverflow = "Überlauf"_cp437.str();

// ---- Coordinates -----------------------------------------------------------

TEST(DrawingRoundCoordinate, NearestWithHalvesToEven) {
  // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The same rule keeps -32768.5 in
  // range, because its even neighbour is -32768, the lowest 16-bit value.
  const struct {
    float v;
    int want;
  } cases[] = {
      {2.5f, 2},   {3.5f, 4}, {-0.5f, 0},  {-1.5f, -2},       {0.49f, 0},          {0.51f, 1},
      {-2.6f, -3}, {7.0f, 7}, {-7.0f, -7}, {32767.4f, 32767}, {-32768.5f, -32768}, {1e-30f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::RoundCoordinate(c.v), c.want) << c.v;
}

TEST(DrawingRoundCoordinate, OutsideSixteenBitsIsAnOverflow) {
  // The range is tested after rounding: 32767.5 lies between 32767 and 32768, goes to the even
  // 32768 and is then too large, whereas 32767.4 still passes. A NaN has to end in the same stop
  // as a value that is too large.
  for (const float v : {32767.5f, -32768.6f, 40000.0f, -1e30f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(StopMessage([v] { detail::RoundCoordinate(v); }), kOverflow) << v;
  }
}

TEST_F(DrawingTest, RealPointsAreRoundedBeforeDrawing) {
  Start(12);
  SetPixel(2.5f, 3.5f, 9);                // (2, 4)
  DrawLine(10.5f, 0.4f, 12.5f, 0.6f, 9);  // (10, 0) to (12, 1)
  // Each coordinate is rounded by itself before the line is stepped: 10.5 becomes 10, 0.4 becomes
  // 0, 12.5 becomes 12 and 0.6 becomes 1. Stepping along the unrounded line could light other
  // pixels.
  EXPECT_EQ(Lit(), (PixelSet{{2, 4}, {10, 0}, {11, 1}, {12, 1}}));
}

// ---- Viewport ----------------------------------------------------------------

TEST_F(DrawingTest, ViewportOffsetsAndClipsPoints) {
  Start(12);
  // Coordinates from here on count from screen pixel (10, 74). The viewport is 630 columns by 406
  // rows, so the last point inside is (629, 405).
  SetViewport(10, 74, 639, 479);
  SetPixel(0, 0, 14);
  SetPixel(400, 400, 12);
  SetPixel(630, 0, 15);  // screen column 640: off the screen
  // Lands on screen column 9, which exists but lies left of the viewport, so this checks clipping
  // to the viewport and not just to the screen.
  SetPixel(-1, 0, 15);
  EXPECT_EQ(Lit(), (PixelSet{{10, 74}, {410, 474}}));
  EXPECT_EQ(GetPixel(0, 0), 14);
  EXPECT_EQ(GetPixel(400, 400), 12);
  // Outside the viewport the answer is -1, which keeps it apart from 0, the colour of a blank
  // pixel inside.
  EXPECT_EQ(GetPixel(-1, 0), -1);
  EXPECT_EQ(GetPixel(0, -1), -1);
  EXPECT_EQ(GetPixel(630, 0), -1);
  EXPECT_EQ(GetPixel(629, 405), 0);  // the bottom-right corner, inside
  EXPECT_EQ(GetPixel(629, 406), -1);
}

TEST_F(DrawingTest, ViewportCornersInEitherOrderAndItsCentre) {
  Start(12);
  for (const auto& corners :
       {std::vector<int>{10, 74, 639, 479}, std::vector<int>{639, 479, 10, 74}, std::vector<int>{10, 479, 639, 74}}) {
    SetViewport(corners[0], corners[1], corners[2], corners[3]);
    const ScreenState& s = screenState;
    EXPECT_TRUE(s.viewportSet);
    // The viewport is stored in screen coordinates with left < right and top < bottom, whichever
    // two opposite corners were given.
    EXPECT_EQ((std::vector<int>{s.viewLeft, s.viewTop, s.viewRight, s.viewBottom}),
              (std::vector<int>{10, 74, 639, 479}));
    EXPECT_EQ(Pixel(s.originX, s.originY), Pixel(10, 74));
    // Setting a viewport moves the last point to its centre, taken from the number of columns and
    // rows and not from the difference of the edges: 630 / 2 = 315 and 406 / 2 = 203. Halving the
    // differences 629 and 405 would give 314 and 202.
    EXPECT_EQ(Pixel(s.lastX, s.lastY), Pixel(10 + 315, 74 + 203));
  }
}

TEST_F(DrawingTest, ResetViewportRestoresTheWholeScreen) {
  Start(12);
  SetViewport(10, 74, 639, 479);
  ResetViewport();
  const ScreenState& s = screenState;
  EXPECT_FALSE(s.viewportSet);
  EXPECT_EQ((std::vector<int>{s.viewLeft, s.viewTop, s.viewRight, s.viewBottom}), (std::vector<int>{0, 0, 639, 479}));
  // The last point returns to the centre of the whole screen, 640 / 2 and 480 / 2.
  EXPECT_EQ(Pixel(s.lastX, s.lastY), Pixel(320, 240));
  SetPixel(0, 0, 5);
  SetPixel(639, 479, 5);
  EXPECT_EQ(Lit(), (PixelSet{{0, 0}, {639, 479}}));
}

TEST_F(DrawingTest, LastPointOfEachOperation) {
  Start(12);
  SetViewport(10, 74, 639, 479);
  // The last point is kept in screen coordinates and is not clipped: (-50, 900) becomes (-50 + 10,
  // 900 + 74) = (-40, 974). Lines and boxes leave their second point, even where that is the upper
  // left corner as in FillBox, and a circle leaves its centre.
  const struct {
    const char* name;
    std::function<void()> call;
    Pixel want;
  } cases[] = {
      {"SetPixel", [] { SetPixel(5, 6, 1); }, {15, 80}},
      {"SetPixelOutside", [] { SetPixel(-50, 900, 1); }, {-40, 974}},
      {"DrawLine", [] { DrawLine(1, 2, 300, 900, 1); }, {310, 974}},
      {"DrawBox", [] { DrawBox(1, 2, 3, 4, 1); }, {13, 78}},
      {"FillBox", [] { FillBox(7, 8, 1, 2, 1); }, {11, 76}},
      {"DrawCircle", [] { DrawCircle(100, 50, 20.0f, 1); }, {110, 124}},
  };
  for (const auto& c : cases) {
    // A position that no case expects, so an operation that fails to set the last point cannot
    // pass on the value left by the case before it.
    screenState.lastX = screenState.lastY = -12345;
    c.call();
    EXPECT_EQ(Pixel(screenState.lastX, screenState.lastY), c.want) << c.name;
  }
  GetPixel(1, 1);  // reading leaves the last point alone
  // This is the point DrawCircle left, so that case has to stay last in the table.
  EXPECT_EQ(Pixel(screenState.lastX, screenState.lastY), Pixel(110, 124));
}

// ---- Lines -------------------------------------------------------------------

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<Pixel> want;
  // Makes a failing parameterised test print the case name instead of the raw bytes of the struct.
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

// The minor step comes earlier than the middle of the line, counted from the left end: from (0, 0)
// to (8, 1) the row changes at column 2, not 4. SteepFalling changes column after two rows from
// (0, 8), its left end, although y runs downwards there. A routine that started from whichever end
// comes first in the call would place these steps differently.
const LineCase kLines[] = {
    {"ShallowEight", 0, 0, 8, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
    {"ShallowFour", 0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {"ShallowSixByTwo", 0, 0, 6, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}}},
    {"ShallowFalling", 0, 1, 8, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
    {"SteepRising", 0, 0, 1, 8, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}}},
    {"SteepFalling", 0, 8, 1, 0, {{0, 8}, {0, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
    {"Diagonal", 0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    {"AntiDiagonal", 0, 5, 5, 0, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}},
    {"Point", 7, 9, 7, 9, {{7, 9}}},
    {"Vertical",
     5,
     5,
     5,
     15,
     {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 14}, {5, 15}}},
    {"Horizontal", 3, 7, 8, 7, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}}},
};

class DrawingLineTest : public DrawingTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawingLineTest, SetsExactlyTheseFromEitherEnd) {
  const LineCase& c = GetParam();
  const PixelSet want(c.want.begin(), c.want.end());
  // The set would silently swallow a pixel listed twice in the table, so the sizes are compared
  // first.
  ASSERT_EQ(want.size(), c.want.size());
  Start(12);
  DrawLine(c.x1, c.y1, c.x2, c.y2, 10);
  EXPECT_EQ(Lit(), want) << "forwards";
  // Without this the forward pixels would still be lit and would hide any pixel the backward line
  // misses.
  ClearPage();
  DrawLine(c.x2, c.y2, c.x1, c.y1, 10);
  EXPECT_EQ(Lit(), want) << "backwards";
  // After the backward call the second point is (x1, y1), so the last point follows the order of
  // the arguments even though the pixels do not.
  EXPECT_EQ(Pixel(screenState.lastX, screenState.lastY), Pixel(c.x1, c.y1));
}

INSTANTIATE_TEST_SUITE_P(Lines, DrawingLineTest, ::testing::ValuesIn(kLines), test::CaseName());

TEST_F(DrawingTest, VerticalLineOfLengthNSetsNPlusOnePixels) {
  Start(12);
  // Both ends are drawn: length 0 is one pixel, and 479 fills the whole column of 480.
  for (const int n : {0, 1, 2, 17, 479}) {
    ClearPage();
    DrawLine(33, 479 - n, 33, 479, 3);
    EXPECT_EQ(Lit(), Rectangle(33, 479 - n, 33, 479)) << n;
  }
}

// Lines through the viewport (100, 100)-(199, 149), in screen pixels, drawn
// from the first end and from the second. The visible part is where the
// clipping rule puts the ends.
struct Segment {
  // When false, nothing of the line may appear and the coordinates are not used.
  bool visible;
  int x1, y1, x2, y2;
};
constexpr Segment kNothing{false, 0, 0, 0, 0};

struct ClipCase {
  const char* name;
  int x1, y1, x2, y2;
  // Both are written with the same end first, whatever the drawing direction, because an unclipped
  // line sets the same pixels from either end. They differ only where clipping itself depends on
  // the order.
  Segment forwards, backwards;
  friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

// Right: y = 120 - 49 * 20 / 80 = 107.75, so 108. Bottom: x = 150 + 9 * 11 / 30 = 153.3, so 153.
// MissesTheCorner has its ends on different outer sides, so neither side alone rules it out: at x
// = 100 it is at y = 90, already above the top edge 100, and nothing is drawn.
const ClipCase kClips[] = {
    // y at x = 100 is 113.5 exactly: the half goes up.
    {"Left", 80, 110, 120, 117, {true, 100, 114, 120, 117}, {true, 100, 114, 120, 117}},
    // quotient 2, remainder 9: 100 + 2 * 10 + 5.
    {"LeftSteep", 90, 100, 110, 149, {true, 100, 125, 110, 149}, {true, 100, 125, 110, 149}},
    {"Right", 150, 120, 230, 100, {true, 150, 120, 199, 108}, {true, 150, 120, 199, 108}},
    // negative remainder: x = 120 - 5.2 becomes 115.
    {"Top", 120, 80, 107, 130, {true, 115, 100, 107, 130}, {true, 115, 100, 107, 130}},
    {"Bottom", 150, 140, 161, 170, {true, 150, 140, 153, 149}, {true, 150, 140, 153, 149}},
    // both ends outside; the second end lands at 149.5, rounded down.
    {"CornerToCorner", 80, 90, 220, 160, {true, 100, 100, 199, 149}, {true, 100, 100, 199, 149}},
    // both ends outside; which end moves first changes where the line meets
    // the bottom edge (the quotient 4 with remainder -8, or -7).
    {"OrderOfTheEnds", 260, 180, 99, 143, {true, 125, 149, 100, 143}, {true, 126, 149, 100, 143}},
    {"WhollyLeft", 70, 105, 95, 140, kNothing, kNothing},
    {"WhollyBelow", 120, 150, 180, 400, kNothing, kNothing},
    {"WhollyAbove", 90, 20, 300, 99, kNothing, kNothing},
    {"MissesTheCorner", 50, 130, 150, 50, kNothing, kNothing},
};

// A clipped line must equal a fresh line drawn between the two edge pixels. That is stricter than
// cutting pixels off the full line, since the steps are counted anew from the clipped ends.
class DrawingClipTest : public DrawingTest, public ::testing::WithParamInterface<ClipCase> {
 protected:
  // The pixels of a segment drawn without a viewport.
  static PixelSet Unclipped(const Segment& part) {
    // Leaves the page and the viewport alone. In the table a line that is hidden in one direction
    // is hidden in the other too, so the page is still blank at this point.
    if (!part.visible) return {};
    ResetViewport();
    ClearPage();
    DrawLine(part.x1, part.y1, part.x2, part.y2, 11);
    PixelSet out = Lit();
    // Checks the reference itself: a point off the screen is dropped without a stop, so a wrong
    // table entry would otherwise just give a shorter line to compare with.
    EXPECT_TRUE(out.count({part.x1, part.y1}) && out.count({part.x2, part.y2}));
    ClearPage();
    return out;
  }
};

TEST_P(DrawingClipTest, EndsAtTheEdgePixelOfTheClippingRule) {
  const ClipCase& c = GetParam();
  Start(12);
  const struct {
    const char* way;
    int x1, y1, x2, y2;
    Segment part;
  } ways[] = {{"forwards", c.x1, c.y1, c.x2, c.y2, c.forwards}, {"backwards", c.x2, c.y2, c.x1, c.y1, c.backwards}};
  for (const auto& w : ways) {
    // Has to come before SetViewport, because drawing the reference resets the viewport. It also
    // clears the page, so that what Lit finds below comes from the clipped call.
    const PixelSet want = Unclipped(w.part);
    SetViewport(100, 100, 199, 149);
    // The table holds screen pixels while the services count from the viewport's corner, hence the
    // 100 taken off each coordinate.
    DrawLine(w.x1 - 100, w.y1 - 100, w.x2 - 100, w.y2 - 100, 11);
    EXPECT_EQ(Lit(), want) << w.way;
  }
}

INSTANTIATE_TEST_SUITE_P(Clipping, DrawingClipTest, ::testing::ValuesIn(kClips), test::CaseName());

TEST_F(DrawingTest, LinesWithFarEndsAreClippedToTheScreen) {
  Start(7);
  // The ends are the limits of a 16-bit coordinate. Their distance is 65535, which does not fit in
  // 16 signed bits, so the clipping arithmetic needs wider numbers.
  DrawLine(-32768, 100, 32767, 100, 2);
  DrawLine(160, -32768, 160, 32767, 2);
  PixelSet want = Rectangle(0, 100, 319, 100);
  const PixelSet column = Rectangle(160, 0, 160, 199);
  want.insert(column.begin(), column.end());
  EXPECT_EQ(Lit(), want);
}

// ---- Colours -----------------------------------------------------------------

TEST_F(DrawingTest, ColourNumbersAsTheModeHoldsThem) {
  // The low byte is taken first and then limited to the mode's highest colour. In mode 12, 260
  // becomes 260 - 256 = 4, while 16 is above 15 and becomes 15. In mode 13, 300 becomes 44 and -2
  // becomes 254. The value -1 is special: it selects the text colour, 15 after a mode change.
  const struct {
    int mode, color, want;
  } cases[] = {
      {7, 31, 15},    {7, 15, 15},   {7, 9, 9},      {12, 16, 15}, {12, 260, 4},  {12, -1, 15},
      {13, 200, 200}, {13, 300, 44}, {13, 255, 255}, {13, -1, 15}, {13, -2, 254},
  };
  for (const auto& c : cases) {
    Start(c.mode);
    DrawLine(0, 0, 20, 3, c.color);
    SetPixel(30, 30, c.color);
    FillBox(40, 40, 41, 41, c.color);
    const PixelSet lit = Lit();
    // 21 pixels of the line, one per column from 0 to 20, one single pixel and a 2 x 2 box. The
    // shapes do not overlap, so an exact count shows that each of them was drawn.
    ASSERT_EQ(lit.size(), 21u + 1u + 4u) << c.mode << " " << c.color;
    for (const auto& [x, y] : lit) ASSERT_EQ(At(x, y), c.want) << c.mode << " " << c.color;
    EXPECT_EQ(GetPixel(30, 30), c.want);
  }
}

TEST_F(DrawingTest, MinusOneIsTheCurrentTextColour) {
  Start(13);
  SetTextColor(77);
  DrawCircle(50, 50, 3.0f, -1);
  DrawBox(0, 0, 2, 2, -1);
  for (const auto& [x, y] : Lit()) ASSERT_EQ(At(x, y), 77);
  // The vertical radius is (213 * 3 + 128) / 256 = 767 / 256 = 2, so the top of the circle is row
  // 48 and row 47 stays blank.
  EXPECT_EQ(At(50, 47), 0);  // the aspect shortens the vertical radius to 2
  EXPECT_EQ(At(50, 48), 77);
}

// ---- Boxes -------------------------------------------------------------------

TEST_F(DrawingTest, BoxOutlineIsTheSameForEveryCornerOrder) {
  Start(12);
  PixelSet want;
  for (int i = 0; i <= 400; ++i) {
    want.insert({i, 0});
    want.insert({i, 400});
    want.insert({0, i});
    want.insert({400, i});
  }
  // Four sides of 401 pixels less the four corners counted twice: 1604 - 4 = 1600.
  ASSERT_EQ(want.size(), 1600u);
  const int corners[][4] = {{0, 0, 400, 400}, {400, 400, 0, 0}, {0, 400, 400, 0}, {400, 0, 0, 400}};
  for (const auto& k : corners) {
    ClearPage();
    DrawBox(k[0], k[1], k[2], k[3], 14);
    EXPECT_EQ(Lit(), want) << k[0] << "," << k[1] << " " << k[2] << "," << k[3];
  }
}

TEST_F(DrawingTest, BoxEdgesAreClippedOneByOne) {
  Start(12);
  SetViewport(100, 100, 199, 149);
  DrawBox(-10, -10, 50, 20, 14);  // screen (90, 90)-(150, 120)
  // Only the bottom and right sides cross the viewport. Clipping the box as a rectangle and
  // outlining the rest would wrongly add lines along the viewport's left and top edges.
  PixelSet want = Rectangle(100, 120, 150, 120);
  const PixelSet right = Rectangle(150, 100, 150, 120);
  want.insert(right.begin(), right.end());
  EXPECT_EQ(Lit(), want);
}

TEST_F(DrawingTest, FilledBoxWithinTheViewport) {
  // WhollyRight starts at relative column 100, one past the last column 99, and so tests the edge
  // exactly. PartlyOutside keeps relative columns 0 to 2 and rows 0 to 3.
  const struct {
    const char* name;
    int x1, y1, x2, y2;  // relative to the viewport (100, 100)-(199, 149)
    PixelSet want;       // screen pixels
  } cases[] = {
      {"EqualCorners", 5, 5, 5, 5, {{105, 105}}},
      {"CornersReversed", 10, 20, 3, 4, Rectangle(103, 104, 110, 120)},
      {"PartlyOutside", -5, -5, 2, 3, Rectangle(100, 100, 102, 103)},
      {"WhollyOutside", -20, -20, -1, -1, {}},
      {"WhollyRight", 100, 0, 300, 49, {}},
      {"CoversTheViewport", -50, -50, 500, 500, Rectangle(100, 100, 199, 149)},
  };
  Start(12);
  SetViewport(100, 100, 199, 149);
  for (const auto& c : cases) {
    ClearPage();
    FillBox(c.x1, c.y1, c.x2, c.y2, 6);
    EXPECT_EQ(Lit(), c.want) << c.name;
  }
}

// ---- Circles -----------------------------------------------------------------

// The midpoint circle as the textbook gives it: y steps down when the midpoint
// between the two candidate pixels lies outside the circle. v -> cy + vertical(v).
PixelSet MidpointCircle(int cx, int cy, int r, const std::function<int(int)>& vertical) {
  // Works out one eighth of the circle and mirrors it. With r = 2: (0, 2) has its midpoint at 1 +
  // 2.25 = 3.25 <= 4, so y stays 2; (1, 2) gives 4 + 2.25 = 6.25 > 4, so y drops to 1; (2, 1) is
  // added and ends the loop.
  PixelSet out;
  const auto add = [&](int px, int py) { out.insert({cx + px, cy + py}); };
  for (int x = 0, y = r;; ++x) {
    for (const int sx : {1, -1}) {
      for (const int sy : {1, -1}) {
        // The scaling is applied to the distance before the sign, so the upper and lower halves
        // round alike. Points that coincide, such as those on the axes, merge in the set.
        add(sx * x, sy * vertical(y));
        add(sx * y, sy * vertical(x));
      }
    }
    // Tested after the points are added, so the pixel where the eighths meet is included and
    // radius 0 still gives its one pixel.
    if (x >= y) break;
    const double mx = x + 1.0, my = y - 0.5;
    // For whole x, y and r the left side always ends in .25, so it cannot equal r * r and the
    // choice between > and >= makes no difference.
    if (mx * mx + my * my > static_cast<double>(r) * r) --y;
  }
  return out;
}
int Unscaled(int v) { return v; }
// Multiplies by 213/256, about 0.83, and adds 128 to round to nearest. The distances passed in are
// not negative, so the division needs no care for signs. A radius of 90 becomes 19298 / 256 = 75.
int Squashed(int v) { return (213 * v + 128) / 256; }

TEST_F(DrawingTest, SmallCirclesInFull) {
  const struct {
    float radius;
    // The whole radius that is left after rounding, which is what the reference circle takes.
    int drawn;
    PixelSet want;  // around the centre
  } cases[] = {
      {0.0f, 0, {{0, 0}}},
      {-0.5f, 0, {{0, 0}}},  // rounds to 0
      {1.0f, 1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
      {2.0f,
       2,
       {{0, 2}, {0, -2}, {2, 0}, {-2, 0}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}}},
  };
  Start(12);
  for (const auto& c : cases) {
    ClearPage();
    DrawCircle(100, 50, c.radius, 12);
    PixelSet want;
    for (const auto& [x, y] : c.want) want.insert({100 + x, 50 + y});
    EXPECT_EQ(Lit(), want) << c.radius;
    // Holds the reference against the hand-written pixels as well, since the larger circles below
    // are checked against the reference alone.
    EXPECT_EQ(MidpointCircle(100, 50, c.drawn, Unscaled), want) << c.radius;
  }
}

TEST_F(DrawingTest, LargeCirclesRoundTheRadiusHalfToEven) {
  const struct {
    // Halves go to the even neighbour as with coordinates: 200.5 is drawn as 200, but 201.5 as
    // 202.
    float radius;
    int drawn;
  } cases[] = {{200.0f, 200}, {200.5f, 200}, {201.5f, 202}, {202.0f, 202}};
  Start(12);
  for (const auto& c : cases) {
    ClearPage();
    DrawCircle(320, 240, c.radius, 12);
    const PixelSet lit = Lit();
    EXPECT_EQ(lit, MidpointCircle(320, 240, c.drawn, Unscaled)) << c.radius;
    for (const Pixel& p :
         {Pixel(320 + c.drawn, 240), Pixel(320 - c.drawn, 240), Pixel(320, 240 + c.drawn), Pixel(320, 240 - c.drawn)}) {
      EXPECT_TRUE(lit.count(p)) << c.radius;
    }
    for (const auto& [x, y] : lit) {
      // Mirrors each pixel left to right, top to bottom and across the diagonal through the centre
      // (320, 240). The diagonal holds only because mode 12 does not scale the vertical direction.
      ASSERT_TRUE(lit.count({640 - x, y}) && lit.count({x, 480 - y}) && lit.count({320 + (y - 240), 240 + (x - 320)}));
    }
  }
}

TEST_F(DrawingTest, CircleAspectOfTheMode) {
  const struct {
    int mode;
    std::function<int(int)> vertical;
    // The squashed radius is 75, so the top is 100 - 75 = 25 and the bottom 200 - 25 = 175.
    // Unscaled, the top is 100 - 90 = 10.
    int top;  // the topmost pixel's row, centre (160, 100), radius 90
  } cases[] = {{7, Squashed, 25}, {13, Squashed, 25}, {12, Unscaled, 10}};
  for (const auto& c : cases) {
    Start(c.mode);
    DrawCircle(160, 100, 90.0f, 4);
    const PixelSet lit = Lit();
    EXPECT_EQ(lit, MidpointCircle(160, 100, 90, c.vertical)) << c.mode;
    EXPECT_TRUE(lit.count({160, c.top}) && lit.count({160, 200 - c.top}) && !lit.count({160, c.top - 1}));
    // The horizontal radius is 90 in each mode: 160 + 90 and 160 - 90.
    EXPECT_TRUE(lit.count({250, 100}) && lit.count({70, 100}));
  }
}

TEST_F(DrawingTest, CircleIsClippedToTheViewport) {
  Start(12);
  SetViewport(100, 100, 199, 149);
  // The centre is the viewport's corner, so just the lower right quarter remains. Radius 30 fits
  // within the 50 rows, so the right and bottom edges cut nothing.
  DrawCircle(0, 0, 30.0f, 12);
  PixelSet want;
  for (const auto& [x, y] : MidpointCircle(100, 100, 30, Unscaled)) {
    if (x >= 100 && y >= 100) want.insert({x, y});
  }
  // An empty reference would let a routine that draws nothing pass.
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(Lit(), want);
}

// ---- Pages -------------------------------------------------------------------

TEST_F(DrawingTest, DrawingOnAHiddenPageShowsOnlyAfterTheCopy) {
  Start(7);
  // The first number is the page drawn on, the second the page shown.
  SetPages(2, 0);
  DrawLine(0, 0, 319, 199, 14);
  SetPixel(5, 100, 3);
  EXPECT_TRUE(Lit(0).empty());
  // One pixel for each of the 320 columns of the line, plus the single pixel, which lies well
  // below the line at column 5.
  EXPECT_EQ(Lit(2).size(), 321u);
  // Reading uses the active page, although that page is hidden here.
  EXPECT_EQ(GetPixel(5, 100), 3);
  const FrameView before = VisibleFrame();
  // The frame points into the page memory itself and is not a copy.
  EXPECT_EQ(before.pixels, screenState.Page(0));

  CopyPage(2, 0);
  EXPECT_EQ(std::memcmp(screenState.Page(0), screenState.Page(2), 320 * 200), 0);
  const FrameView after = VisibleFrame();
  EXPECT_EQ(after.pixels[100 * 320 + 5], 3);
}

TEST_F(DrawingTest, CopyOfTheUntouchedPageThreeClearsPageTwo) {
  Start(7);
  SetPages(2, 0);
  FillBox(0, 0, 319, 199, 9);
  // If this cleared or altered the page, the count of 320 * 200 = 64000 below would fall short.
  CopyPage(2, 2);  // equal pages: nothing happens
  EXPECT_EQ(Lit(2).size(), 64000u);
  // Nothing has drawn on page 3 since the mode was set, so it serves as a blank source that wipes
  // page 2.
  CopyPage(3, 2);
  EXPECT_TRUE(Lit(2).empty());
  EXPECT_TRUE(Lit(3).empty());
}

// ---- Palette -----------------------------------------------------------------

TEST_F(DrawingTest, DacWriteRecoloursPixelsAlreadyDrawn) {
  Start(13);
  FillBox(10, 10, 19, 19, 5);
  // The version has to grow with a palette write, so that whoever shows the page can notice a
  // change of colour that leaves the pixels as they were.
  const std::uint64_t version = screenState.paletteVersion;
  SetDacColor(5, 63, 0, 0);
  EXPECT_GT(screenState.paletteVersion, version);
  FillBox(30, 30, 31, 31, 5);
  const FrameView frame = VisibleFrame();
  int red = 0;
  for (int i = 0; i < frame.width * frame.height; ++i) {
    if (frame.pixels[i] == 5) {
      ASSERT_EQ(frame.palette[frame.pixels[i]], (Rgb{63, 0, 0}));
      ++red;
    }
  }
  // 10 x 10 pixels drawn before the write and 2 x 2 after it. Pixels store the colour number, so
  // both boxes show the new colour without being redrawn.
  EXPECT_EQ(red, 104);
  EXPECT_EQ(frame.palette[6], DefaultPalette(13)[6]);

  // Goes through another mode and back, after which the changed entry must hold its default again.
  SetScreenMode(12);
  SetScreenMode(13);
  EXPECT_EQ(screenState.palette, DefaultPalette(13));
}

TEST(DrawingDefaultPalette, StandardColoursGreysRingsAndBlack) {
  const std::array<Rgb, 256> p13 = DefaultPalette(13);
  // Entries 16 to 31 are greys. From 32 on, rings of 24 colours follow, starting at 32, 56, 80 and
  // so on up to 224: nine rings, 9 * 24 = 216, which end at 247. The samples at 248 and 255 are
  // black.
  const struct {
    int index;
    Rgb want;
  } cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},   {8, {21, 21, 21}},   {14, {63, 63, 21}},
      {15, {63, 63, 63}},  {16, {0, 0, 0}},     {17, {5, 5, 5}},    {23, {24, 24, 24}},  {31, {63, 63, 63}},
      {32, {0, 0, 63}},    {33, {16, 0, 63}},   {36, {63, 0, 63}},  {37, {63, 0, 47}},   {40, {63, 0, 0}},
      {42, {63, 31, 0}},   {44, {63, 63, 0}},   {47, {16, 63, 0}},  {48, {0, 63, 0}},    {52, {0, 63, 63}},
      {55, {0, 16, 63}},   {56, {31, 31, 63}},  {80, {45, 45, 63}}, {103, {45, 49, 63}}, {104, {0, 0, 28}},
      {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},   {224, {11, 11, 16}},
      {236, {16, 16, 11}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(p13[static_cast<std::size_t>(c.index)], c.want) << c.index;
  for (const int mode : {7, 12}) {
    const std::array<Rgb, 256> p = DefaultPalette(mode);
    // The 16-colour modes share just these first entries with mode 13; the test says nothing about
    // the rest of their palette.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(p[i], p13[i]) << mode << " " << i;
  }
}

// ---- Stop reports --------------------------------------------------------------

TEST_F(DrawingTest, ArgumentsOutOfRangeStopTheProgram) {
  const struct {
    const char* name;
    int mode;
    std::function<void()> call;
    // Refers to one of the two message strings at namespace scope, which outlive the table.
    const std::string& message;
  } cases[] = {
      {"ActivePage8", 7, [] { SetPages(8, 0); }, kIllegalCall},
      {"VisiblePage8", 7, [] { SetPages(0, 8); }, kIllegalCall},
      {"NegativePage", 7, [] { SetPages(-1, 0); }, kIllegalCall},
      {"CopyFrom8", 7, [] { CopyPage(8, 0); }, kIllegalCall},
      {"CopyToNegative", 7, [] { CopyPage(0, -1); }, kIllegalCall},
      {"Page1Mode12", 12, [] { SetPages(1, 0); }, kIllegalCall},
      {"CopyPage1Mode12", 12, [] { CopyPage(0, 1); }, kIllegalCall},
      {"Page1Mode13", 13, [] { SetPages(0, 1); }, kIllegalCall},
      {"Radius40000", 12, [] { DrawCircle(10, 10, 40000.0f, 1); }, kOverflow},
      {"Radius32768", 12, [] { DrawCircle(10, 10, 32768.0f, 1); }, kOverflow},
      {"Radius32767.5", 12, [] { DrawCircle(10, 10, 32767.5f, 1); }, kOverflow},
      {"NegativeRadius", 12, [] { DrawCircle(10, 10, -1.0f, 1); }, kIllegalCall},
      {"CircleColourBelowMinusOne", 12, [] { DrawCircle(10, 10, 5.0f, -2); }, kIllegalCall},
      {"ViewportPastLastColumn", 12, [] { SetViewport(10, 74, 640, 479); }, kIllegalCall},
      {"ViewportPastLastRow", 13, [] { SetViewport(0, 0, 319, 200); }, kIllegalCall},
      {"ViewportOneColumn", 12, [] { SetViewport(10, 74, 10, 479); }, kIllegalCall},
      {"ViewportOneRow", 12, [] { SetViewport(10, 74, 639, 74); }, kIllegalCall},
      {"ViewportLeftOfScreen", 12, [] { SetViewport(-1, 0, 100, 100); }, kIllegalCall},
      {"ViewportAboveScreen", 7, [] { SetViewport(0, -5, 100, 100); }, kIllegalCall},
      {"DacIndex256", 13, [] { SetDacColor(256, 0, 0, 0); }, kIllegalCall},
      {"DacIndexNegative", 13, [] { SetDacColor(-1, 0, 0, 0); }, kIllegalCall},
      {"DacRed64", 13, [] { SetDacColor(1, 64, 0, 0); }, kIllegalCall},
      {"DacBlueNegative", 13, [] { SetDacColor(1, 0, 0, -1); }, kIllegalCall},
      {"PointPast16Bits", 12, [] { SetPixel(32768, 0, 1); }, kOverflow},
      {"LineEndPast16Bits", 12, [] { DrawLine(0, 0, 0, -32769, 1); }, kOverflow},
      {"RealPointPast16Bits", 12, [] { SetPixel(0.0f, 1e9f, 1); }, kOverflow},
  };
  for (const auto& c : cases) {
    Start(c.mode);
    // Both sides are converted to UTF-8 so that a failure prints readable umlauts.
    EXPECT_EQ(Cp437ToUtf8(StopMessage(c.call)), Cp437ToUtf8(c.message)) << c.name;
    // Arguments must be checked before the first pixel is set, so a call that stops leaves the
    // page blank.
    EXPECT_TRUE(Lit(0).empty()) << c.name;
  }
}

TEST_F(DrawingTest, DrawingNeedsAGraphicsMode) {
  // Deliberately not Start: the services are running but no graphics mode has been set.
  StartScreenServices(host_);
  const std::function<void()> calls[] = {
      [] { SetPixel(0, 0, 1); },
      [] { GetPixel(0, 0); },
      [] { DrawLine(0, 0, 1, 1, 1); },
      [] { DrawBox(0, 0, 1, 1, 1); },
      [] { FillBox(0, 0, 1, 1, 1); },
      [] { DrawCircle(5, 5, 2.0f, 1); },
      [] { SetViewport(0, 0, 10, 10); },
      [] { ResetViewport(); },
      [] { SetPages(0, 0); },
      [] { CopyPage(0, 0); },
      [] { SetDacColor(1, 1, 1, 1); },
  };
  // Asks just for a stop of some kind; the wording of the message is left open here.
  for (const auto& call : calls) EXPECT_NE(StopMessage(call), "(no stop)");
}

// ---- Nothing outside the pages -------------------------------------------------

// Random arguments, sensible and wild, to every drawing routine: each call
// either draws inside the viewport of the active page (or copies a whole page)
// or stops; no byte outside the mode's pages changes.
TEST_F(DrawingTest, RandomArgumentsNeverWriteOutsideThePages) {
  // The fixed seed makes a failure repeatable with the same standard library. Another library may
  // turn the same engine output into other numbers, because the distribution's method is not laid
  // down by the standard.
  std::mt19937 rng(424242);
  const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Three quarters of the values lie around the screen, so that many calls draw something. The
  // rest go slightly beyond 16 bits or sit exactly on a limit.
  const auto anyInt = [&]() -> int {
    static const int wild[] = {INT_MIN, INT_MAX, -32769, 32768, -32768, 32767, -1, 0, 639, 640, 479, 480};
    switch (pick(0, 7)) {
      case 0: return pick(-33000, 33000);
      // The upper bound is the last index of the array above and must follow it when a value is
      // added; the same goes for the array of floats below.
      case 1: return wild[pick(0, 11)];
      default: return pick(-40, 700);
    }
  };
  const auto anyReal = [&]() -> float {
    static const float wild[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 32767.5f,
                                 -32768.5f,
                                 1e30f,
                                 -0.5f,
                                 0.5f};
    switch (pick(0, 7)) {
      case 0: return static_cast<float>(pick(-40000, 40000));
      case 1: return wild[pick(0, 7)];
      // Hundredths from -40.00 to 700.00, so that fractions and exact halves reach the rounding.
      default: return static_cast<float>(pick(-4000, 70000)) / 100.0f;
    }
  };
  const auto anyColor = [&]() { return pick(0, 5) == 0 ? anyInt() : pick(-3, 300); };
  const auto anyRadius = [&]() { return pick(0, 5) == 0 ? anyReal() : static_cast<float>(pick(-10, 4000)) / 10.0f; };

  for (const int mode : {7, 12, 13}) {
    Start(mode);
    ScreenState& s = screenState;
    const std::size_t pageBytes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    // Mark every byte that belongs to no page of the mode.
    for (int p = 0; p < kMaxPages; ++p) {
      // A page of the mode keeps its pixels and is marked only from their end up to the stride. A
      // page the mode does not have is marked from its first byte.
      const std::size_t from = p < s.pageCount ? pageBytes : 0;
      std::memset(s.Page(p) + from, 0xA5, kPageStride - from);
    }
    std::vector<std::uint8_t> before(static_cast<std::size_t>(s.pageCount) * pageBytes);
    int viewportsSet = 0, drawingsSeen = 0;  // the run must reach both

    for (int i = 0; i < 600; ++i) {
      for (int p = 0; p < s.pageCount; ++p) {
        std::memcpy(before.data() + static_cast<std::size_t>(p) * pageBytes, s.Page(p), pageBytes);
      }
      // The active page and the viewport are noted before the call, because the call may change
      // them and any drawing must be judged by the values it started with.
      const int active = s.activePage;
      const int left = s.viewLeft, top = s.viewTop, right = s.viewRight, bottom = s.viewBottom;
      const int op = pick(0, 12);
      int copiedOnto = -1;
      try {
        switch (op) {
          case 0:
            if (pick(0, 1) == 0) {
              SetViewport(anyInt(), anyInt(), anyInt(), anyInt());
            } else {
              // Reaches at most three pixels past the screen, so that valid viewports turn up
              // often; four wild numbers rarely make one.
              SetViewport(pick(-3, s.width + 2), pick(-3, s.height + 2), pick(-3, s.width + 2), pick(-3, s.height + 2));
              // Skipped when SetViewport stops, so it counts the viewports that were accepted.
              viewportsSet += s.viewportSet;
            }
            break;
          case 1: ResetViewport(); break;
          case 2: SetPixel(anyInt(), anyInt(), anyColor()); break;
          case 3: SetPixel(anyReal(), anyReal(), anyColor()); break;
          case 4: {
            const int v = GetPixel(anyInt(), anyInt());
            ASSERT_TRUE(v == -1 || (v >= 0 && v <= s.colorMax)) << v;
            break;
          }
          case 5: DrawLine(anyInt(), anyInt(), anyInt(), anyInt(), anyColor()); break;
          case 6: DrawLine(anyReal(), anyReal(), anyReal(), anyReal(), anyColor()); break;
          case 7: DrawBox(anyInt(), anyInt(), anyInt(), anyInt(), anyColor()); break;
          case 8: FillBox(anyInt(), anyInt(), anyInt(), anyInt(), anyColor()); break;
          case 9: DrawCircle(anyInt(), anyInt(), anyRadius(), anyColor()); break;
          case 10: SetPages(pick(-1, 8), pick(-1, 8)); break;
          case 11: {
            const int to = pick(-1, 8);
            // Recorded before the call because that page may change as a whole and is exempt from
            // the checks below. The values -1 and 8 match no page, so a refused copy to them
            // exempts nothing.
            copiedOnto = to;
            CopyPage(pick(-1, 8), to);
            break;
          }
          default: SetDacColor(pick(-2, 257), pick(-1, 64), pick(-1, 64), pick(-1, 64)); break;
        }
      } catch (const ServiceStop&) {
      }
      // Checked after a stop as well: a refused call must leave a valid viewport behind. The
      // strict comparison reflects the rule that a viewport has at least two columns and two rows.
      ASSERT_TRUE(s.viewLeft >= 0 && s.viewLeft < s.viewRight && s.viewRight < s.width) << "op " << op;
      ASSERT_TRUE(s.viewTop >= 0 && s.viewTop < s.viewBottom && s.viewBottom < s.height) << "op " << op;
      ASSERT_TRUE(s.activePage >= 0 && s.activePage < s.pageCount && s.visiblePage >= 0 && s.visiblePage < s.pageCount);
      const bool draws = op >= 2 && op <= 9;
      for (int p = 0; p < s.pageCount; ++p) {
        const std::uint8_t* was = before.data() + static_cast<std::size_t>(p) * pageBytes;
        const std::uint8_t* now = s.Page(p);
        if (p == copiedOnto || std::memcmp(was, now, pageBytes) == 0) continue;
        // A change is allowed in one place only, the page that was active before a drawing call.
        // Setting pages, the viewport or the palette must not touch a pixel.
        ASSERT_TRUE(draws && p == active) << "op " << op << " changed page " << p;
        ++drawingsSeen;
        const auto width = static_cast<std::size_t>(s.width);
        // As byte counts within a row: the columns before the viewport, and the first column after
        // it. With the viewport at the full width both compared stretches are empty.
        const auto outsideLeft = static_cast<std::size_t>(left), outsideRightFrom = static_cast<std::size_t>(right + 1);
        for (int y = 0; y < s.height; ++y) {
          const std::size_t row = static_cast<std::size_t>(y) * width;
          // Rows above and below the viewport must be unchanged over their whole width; the rows
          // inside are compared left and right of it only.
          if (y < top || y > bottom) {
            ASSERT_EQ(std::memcmp(was + row, now + row, width), 0) << "op " << op << " row " << y;
          } else {
            ASSERT_EQ(std::memcmp(was + row, now + row, outsideLeft), 0) << "op " << op << " row " << y;
            ASSERT_EQ(std::memcmp(was + row + outsideRightFrom, now + row + outsideRightFrom, width - outsideRightFrom),
                      0)
                << "op " << op << " row " << y;
          }
        }
      }
    }
    // If the random calls nearly all stopped, the checks above would pass without testing
    // anything. These two limits make such a run fail.
    EXPECT_GT(viewportsSet, 5) << "mode " << mode;
    EXPECT_GT(drawingsSeen, 20) << "mode " << mode;
    for (int p = 0; p < kMaxPages; ++p) {
      const std::size_t from = p < s.pageCount ? pageBytes : 0;
      // The marks are checked once per mode, after the 600 calls, so a failure here names the byte
      // but not the call that changed it.
      for (std::size_t b = from; b < kPageStride; ++b) ASSERT_EQ(s.Page(p)[b], 0xA5) << "page " << p << " byte " << b;
    }
  }
}

}  // namespace
}  // namespace tropf
