// The saver's animation: frames, keys, the help box and the way out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "saver/saver_run.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::Char;
using test::CountPixels;
using test::FrameShot;
using test::PageImage;
using test::PixelOf;
using test::SaverRun;
using test::Scan;

constexpr int kEsc = 27;
const std::string kHint = "Optionen-Einstellung mit ? - Taste"_cp437.str();

// Where a model point shows at the given angle: nearest pixel, halves to even.
std::pair<int, int> Project(int x, int y, int z, int angle) {
  const double c = saverState.cosTable[static_cast<std::size_t>(angle)];
  const double s = saverState.sinTable[static_cast<std::size_t>(angle)];
  return {static_cast<int>(std::nearbyint(x + c * z)), static_cast<int>(std::nearbyint(y + s * z))};
}

bool OnScreen(std::pair<int, int> p) { return p.first >= 0 && p.first < 320 && p.second >= 0 && p.second < 200; }

// The frame as built: every shown particle on its projected pixel unless a
// lower index got there first, the cube in 15 over them, nothing else.
void ExpectFrameBuilt(const FrameShot& f) {
  SCOPED_TRACE(::testing::Message() << "frame " << f.frame);
  std::map<std::pair<int, int>, int> want;
  for (const Particle& p : f.particles) {
    const bool shown =
        (p.color == 1 && f.hideX == 0) || (p.color == 5 && f.hideY == 0) || (p.color == 4 && f.hideZ == 0);
    const auto at = Project(p.x, p.y, p.z, f.cubeAngle);
    if (shown && OnScreen(at)) want.emplace(at, p.color);  // emplace keeps the first
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int got = PixelOf(f.drawn, x, y);
      if (got == 15) continue;
      const auto it = want.find({x, y});
      ASSERT_EQ(got, it == want.end() ? 0 : it->second) << "pixel " << x << "," << y;
    }
  }
  // The cube's corners are on the page at this frame's angle.
  for (const CubeVertex& v : saverState.cubeVertices) {
    const auto at = Project(v.x, v.y, v.z, f.cubeAngle);
    if (OnScreen(at)) {
      EXPECT_EQ(PixelOf(f.drawn, at.first, at.second), 15) << at.first << "," << at.second;
    }
  }
}

std::vector<bool> CubeMask(const PageImage& page) {
  std::vector<bool> mask(page.size());
  for (std::size_t i = 0; i < page.size(); ++i) mask[i] = page[i] == 15;
  return mask;
}

// Puts an image on a spare page of mode 7 so the text reader can read it.
constexpr int kSparePage = 5;
void PutOnSparePage(const PageImage& image) { std::copy(image.begin(), image.end(), screenState.Page(kSparePage)); }

TEST(SaverAngleTest, TurnsWithinZeroTo360) {
  struct Case {
    std::int16_t from, speed;
    std::vector<int> next;  // the angles of the frames that follow
  };
  const Case kCases[] = {
      {358, 2, {0, 2, 4}},     {360, 2, {0, 2}},       {358, -2, {356, 354}},
      {360, -2, {358, 356}},   {2, -2, {0, 360, 358}}, {358, 4, {0, 4}},  // no carry-over
      {360, 4, {0, 4}},        {100, 0, {100, 100}},   {0, 360, {0, 0}},
      {0, 1000, {0, 0}},       {0, -1, {360, 359}},    {360, 32767, {360, 360}},  // 16-bit wrap
      {0, -32768, {360, 360}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << " speed " << c.speed);
    std::int16_t angle = c.from;
    std::vector<int> got;
    for (std::size_t i = 0; i < c.next.size(); ++i) got.push_back(angle = NextCubeAngle(angle, c.speed));
    EXPECT_EQ(got, c.next);
  }
}

TEST(SaverRunTest, FramesFollowTheSpeedKeys) {
  SaverRun run;
  for (int i = 0; i < 4; ++i) run.KeyAtFrame(3, Char('-'));  // one taken per frame: 1, 0, -1, -2
  run.KeyAtFrame(11, Char(kEsc));
  EXPECT_EQ(run.Run(), 0);
  const std::vector<int> want = {0, 2, 4, 5, 5, 4, 2, 0, 360, 358, 356};
  ASSERT_EQ(run.frames.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(run.frames[i].cubeAngle, want[i]) << "frame " << i + 1;
    ExpectFrameBuilt(run.frames[i]);
  }
  EXPECT_EQ(saverState.rotationSpeed, -2);
  // Angles 0 and 360 give the same cube.
  EXPECT_EQ(CubeMask(run.frames[0].drawn), CubeMask(run.frames[8].drawn));
}

TEST(SaverRunTest, SpeedZeroHoldsTheCubeWhileParticlesMove) {
  SaverRun run;
  run.KeyAtFrame(1, Char('-'));
  run.KeyAtFrame(1, Char('-'));
  run.KeyAtFrame(9, Char(kEsc));
  run.Run();
  ASSERT_EQ(run.frames.size(), 9u);
  const std::vector<bool> cube = CubeMask(run.frames[2].drawn);
  for (std::size_t i = 2; i < run.frames.size(); ++i) {
    EXPECT_EQ(run.frames[i].cubeAngle, 1);
    EXPECT_EQ(CubeMask(run.frames[i].drawn), cube) << "frame " << i + 1;
    EXPECT_NE(run.frames[i].particles, run.frames[i - 1].particles);
  }
}

TEST(SaverRunTest, CommandKeysInEitherCase) {
  struct Case {
    char first, second;  // pressed at frames 2 and 3
    std::int16_t FrameShot::*field;
    int afterFirst, afterSecond;
  };
  const Case kCases[] = {
      {'p', 'P', &FrameShot::paused, 1, 0},        {'X', 'x', &FrameShot::hideX, 1, 0},
      {'y', 'Y', &FrameShot::hideY, 1, 0},         {'Z', 'z', &FrameShot::hideZ, 1, 0},
      {'+', '+', &FrameShot::rotationSpeed, 3, 4}, {'-', '+', &FrameShot::rotationSpeed, 1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.first << c.second);
    SaverRun run;
    run.keepPages = false;
    run.KeyAtFrame(2, Char(c.first));
    run.KeyAtFrame(3, Char(c.second));
    run.KeyAtFrame(5, Char(kEsc));
    run.Run();
    ASSERT_EQ(run.frames.size(), 5u);
    EXPECT_EQ(run.frames[2].*c.field, c.afterFirst);
    EXPECT_EQ(run.frames[3].*c.field, c.afterSecond);
    EXPECT_EQ(run.frames[4].*c.field, c.afterSecond);
  }
}

TEST(SaverRunTest, AnyOtherKeyLeavesWithoutShowingItsFrame) {
  // Extended keys whose scan code spells a command key never act as one.
  const KeyCode kKeys[] = {Char(kEsc),
                           Char(13),
                           Char(' '),
                           Char('='),
                           Char('5'),
                           Char('q'),
                           Char('A'),
                           Scan(60),
                           Scan(80) /* Down: 0 'P' */,
                           Scan(45) /* Alt+X: 0 '-' */,
                           Scan(88) /* Shift+F5: 0 'X' */,
                           Scan(43) /* 0 '+' */};
  for (const KeyCode& key : kKeys) {
    SCOPED_TRACE(::testing::Message() << "key " << int(key.ch) << "/" << int(key.scan));
    SaverRun run;
    run.KeyAtFrame(4, key);
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.frames.size(), 4u);
    EXPECT_EQ(saverState.framesBuilt, 4);
    EXPECT_EQ(screenState.mode, 7);
    EXPECT_EQ(screenState.activePage, 2);
    EXPECT_EQ(screenState.visiblePage, 0);
    EXPECT_EQ(test::CopyOfPage(0), run.frames[2].drawn);  // frame 3 still shows
    EXPECT_EQ(test::CopyOfPage(2), run.frames[3].drawn);
    EXPECT_EQ(saverState.cubeAngle, 6);  // frame 4's turn never came
    EXPECT_EQ(PollKey(), "");
  }
}

TEST(SaverRunTest, HiddenGroupGoesOnMovingAndComesBack) {
  SaverRun run;
  run.KeyAtFrame(5, Char('x'));
  run.KeyAtFrame(12, Char('X'));
  run.KeyAtFrame(14, Char(kEsc));
  run.Run();
  ASSERT_EQ(run.frames.size(), 14u);
  for (const FrameShot& f : run.frames) {
    ExpectFrameBuilt(f);
    const bool hidden = f.frame >= 6 && f.frame <= 12;
    EXPECT_EQ(f.hideX, hidden ? 1 : 0);
    EXPECT_EQ(CountPixels(f.drawn, 1) == 0, hidden) << "frame " << f.frame;
    EXPECT_GT(CountPixels(f.drawn, 5), 0);
    EXPECT_GT(CountPixels(f.drawn, 4), 0);
  }
  // The x-movers kept moving while hidden, one step a frame.
  const std::vector<Particle>& before = run.frames[5].particles;
  const std::vector<Particle>& after = run.frames[11].particles;
  int moved = 0;
  for (std::size_t i = 0; i < before.size(); i += 3) moved += before[i].x != after[i].x;
  EXPECT_GT(moved, 20);
}

TEST(SaverRunTest, PauseOnALimitSwingsBeyondIt) {
  SaverRun run;
  std::int64_t pausedAt = 0;
  std::size_t who = 0;
  run.onFrame = [&](FrameShot& f) {
    if (pausedAt != 0 || f.frame < 2) return;
    const std::vector<Particle>& prev = run.frames[static_cast<std::size_t>(f.frame - 2)].particles;
    for (std::size_t i = 0; i < f.particles.size(); i += 3) {  // x-movers
      if (f.particles[i].x >= 210 && prev[i].x < 210) {        // just turned back at the right face
        pausedAt = f.frame;
        who = i;
        run.KeyAtFrame(f.frame, Char('p'));      // paused from the next frame on ...
        run.KeyAtFrame(f.frame + 1, Char('P'));  // ... for one frame
        run.KeyAtFrame(f.frame + 14, Char(kEsc));
        return;
      }
    }
  };
  run.keepPages = false;
  run.Run();
  ASSERT_NE(pausedAt, 0) << "no particle reached the right face";
  const auto at = [&](std::int64_t frame) -> const Particle& {
    return run.frames[static_cast<std::size_t>(frame - 1)].particles[who];
  };
  const int edge = at(pausedAt).x;
  const int speed = std::abs(at(pausedAt).dx);
  EXPECT_EQ(at(pausedAt).dx, -speed);
  // The paused frame moves nobody but turns the velocity back outwards.
  EXPECT_EQ(at(pausedAt + 1).x, edge);
  EXPECT_EQ(at(pausedAt + 1).dx, speed);
  for (std::size_t i = 0; i < 101; ++i) {
    const Particle& a = run.frames[static_cast<std::size_t>(pausedAt - 1)].particles[i];
    const Particle& b = run.frames[static_cast<std::size_t>(pausedAt)].particles[i];
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "particle " << i;
  }
  for (std::int64_t f = pausedAt + 2; f <= pausedAt + 14; ++f) {
    const bool out = (f - pausedAt) % 2 == 0;
    EXPECT_EQ(at(f).x, out ? edge + speed : edge) << "frame " << f;
    EXPECT_EQ(std::abs(at(f).dx), speed);
    EXPECT_EQ(at(f).dy, 0);
    EXPECT_EQ(at(f).dz, 0);
  }
}

// A particle's place and velocity along one axis.
std::pair<std::int16_t Particle::*, std::int16_t Particle::*> AxisOf(char axis) {
  if (axis == 'x') return {&Particle::x, &Particle::dx};
  if (axis == 'y') return {&Particle::y, &Particle::dy};
  return {&Particle::z, &Particle::dz};
}

// A particle that lands on a face of the cube turns back at once; one a step
// inside goes on. Each case moves along one axis and lands on `landsAt`.
TEST(SaverRunTest, ParticlesTurnBackOnTheFacesAndNotBefore) {
  struct Case {
    char axis;
    int landsAt, velocity;
    bool turns;
  };
  const Case cases[] = {
      {'x', 210, 1, true}, {'x', 209, 1, false}, {'x', 110, -2, true}, {'x', 111, -2, false},
      {'y', 150, 3, true}, {'y', 149, 3, false}, {'y', 50, -1, true},  {'y', 51, -1, false},
      {'z', 50, 2, true},  {'z', 49, 2, false},  {'z', -50, -3, true}, {'z', -49, -3, false},
  };
  SaverRun run;
  run.onFrame = [&](FrameShot& f) {
    if (f.frame != 1) return;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      Particle& p = saverState.particles[i];
      p = Particle{160, 100, 0, 0, 0, 0, 1};
      const auto [at, velocity] = AxisOf(c.axis);
      p.*at = static_cast<std::int16_t>(c.landsAt - c.velocity);
      p.*velocity = static_cast<std::int16_t>(c.velocity);
    }
  };
  run.KeyAtFrame(2, Char(kEsc));
  run.keepPages = false;
  run.Run();
  ASSERT_EQ(run.frames.size(), 2u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << c.axis << " lands on " << c.landsAt);
    const Particle& p = run.frames[1].particles[i];
    const auto [at, velocity] = AxisOf(c.axis);
    EXPECT_EQ(p.*at, c.landsAt);
    EXPECT_EQ(p.*velocity, c.turns ? -c.velocity : c.velocity);
  }
}

TEST(SaverRunTest, LowerIndexWinsAPixelAndTheCubeCoversAll) {
  SaverRun run;
  const auto place = [](Particle& p, int x, int y, int z) {
    p.x = static_cast<std::int16_t>(x), p.y = static_cast<std::int16_t>(y), p.z = static_cast<std::int16_t>(z);
    p.dx = p.dy = p.dz = 0;
  };
  run.onFrame = [&](FrameShot& f) {
    if (f.frame != 1) return;
    std::vector<Particle>& ps = saverState.particles;
    place(ps[0], 150, 100, 0);  // blue over magenta
    place(ps[1], 150, 100, 0);
    place(ps[4], 170, 110, 0);  // magenta over blue
    place(ps[6], 170, 110, 0);
    place(ps[2], 110, 50, 50);  // on corner 0, under the cube
  };
  run.KeyAtFrame(2, Char(kEsc));
  run.Run();
  ASSERT_EQ(run.frames.size(), 2u);
  const FrameShot& f = run.frames[1];
  ExpectFrameBuilt(f);
  EXPECT_EQ(PixelOf(f.drawn, 150, 100), 1);
  EXPECT_EQ(PixelOf(f.drawn, 170, 110), 5);
  const auto corner = Project(110, 50, 50, f.cubeAngle);
  EXPECT_EQ(PixelOf(f.drawn, corner.first, corner.second), 15);
}

TEST(SaverRunTest, NonCommandKeyDuringTheHintEndsBeforeAnyFrameShows) {
  SaverRun run;
  run.host.Key(0.5, Char('q'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(saverState.framesBuilt, 1);
  EXPECT_LT(run.host.ProgramSeconds(), 1.0);  // the two-second wait was cut short
  const PageImage shown = test::CopyOfPage(0);
  // The hint, crossed only where the cube's upright edges pass (x = 60, 160, 260).
  const test::ReadBack hint = test::ReadText(14, 3, static_cast<int>(kHint.size()), 0);
  for (std::size_t i = 0; i < kHint.size(); ++i) {
    const int column = 3 + static_cast<int>(i);
    if (column == 8 || column == 21 || column == 33) continue;
    EXPECT_EQ(hint.text[i], kHint[i]) << "column " << column;
    if (kHint[i] != ' ') {
      EXPECT_EQ(hint.colors[i], 1) << "column " << column;
    }
  }
  for (const CubeVertex& v : saverState.cubeVertices) {
    const auto at = Project(v.x, v.y, v.z, 0);
    EXPECT_EQ(PixelOf(shown, at.first, at.second), 15);
  }
  EXPECT_EQ(CountPixels(shown, 4) + CountPixels(shown, 5), 0);  // no particle was ever shown
  EXPECT_GT(CountPixels(test::CopyOfPage(2), 4), 0);            // though the frame was built
}

TEST(SaverRunTest, QuestionMarkDuringTheHintOpensTheHelpAtOnce) {
  SaverRun run;
  run.host.Key(0.5, Char('?'));
  run.host.Key(1.5, Char('q'));  // closes the box, consumed
  run.KeyAtFrame(3, Char(kEsc));
  run.Run();
  ASSERT_EQ(run.frames.size(), 3u);
  EXPECT_LT(run.frames[0].seconds, 1.0);
  EXPECT_GE(run.frames[1].seconds, 1.5);  // the box held frame 1
  // Page 0 at frame 2 holds frame 1 with the box over it.
  PutOnSparePage(run.frames[1].shown);
  EXPECT_EQ(test::ReadText(6, 3, 23, kSparePage).text, "  Key            Effect");
}

TEST(SaverRunTest, HelpBoxOverAFrameKeepsEverything) {
  SaverRun run;
  run.onFrame = [&](FrameShot& f) {
    if (f.frame == 3) run.host.Key(f.seconds + 0.5, Char('x'));  // closes the box, consumed
  };
  run.KeyAtFrame(2, Char('+'));
  run.KeyAtFrame(2, Char('?'));  // taken by frame 3
  run.KeyAtFrame(6, Char(kEsc));
  run.Run();
  ASSERT_EQ(run.frames.size(), 6u);
  const FrameShot& third = run.frames[2];
  const FrameShot& fourth = run.frames[3];
  EXPECT_GE(fourth.seconds, third.seconds + 0.5);
  EXPECT_EQ(fourth.rotationSpeed, 3);
  EXPECT_EQ(fourth.hideX, 0);
  EXPECT_EQ(fourth.cubeAngle, third.cubeAngle + 3);
  for (std::size_t i = 0; i < 101; ++i) {  // one step between the two frames, none during the box
    const Particle& a = third.particles[i];
    const Particle& b = fourth.particles[i];
    EXPECT_EQ(std::abs(b.x - a.x) + std::abs(b.y - a.y) + std::abs(b.z - a.z),
              std::abs(a.dx) + std::abs(a.dy) + std::abs(a.dz))
        << "particle " << i;
  }
  // Frame 3 was shown with the box; outside the box the frame is untouched.
  const PageImage& shown = fourth.shown;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x >= 10 && x <= 280 && y >= 30 && y <= 130) continue;
      ASSERT_EQ(PixelOf(shown, x, y), PixelOf(third.drawn, x, y)) << x << "," << y;
    }
  }
  PutOnSparePage(shown);
  EXPECT_EQ(test::ReadText(8, 3, 27, kSparePage).text, "+ or -  : Increase/Decrease");
  ExpectFrameBuilt(fourth);  // the next frame draws over the box
}

class ShowKeyHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenServices(host_);
    SetScreenMode(7);
    SetPages(2, 0);
    FillBox(0, 0, 319, 199, 2);  // a green frame under the box
  }
  HeadlessHost host_;
};

TEST_F(ShowKeyHelpTest, BoxTextsAndColours) {
  host_.Key(1.0, Char('z'));
  ShowKeyHelp();
  EXPECT_GE(host_.ProgramSeconds(), 1.0);
  EXPECT_EQ(PollKey(), "");  // the key that closed it is gone
  EXPECT_EQ(screenState.activePage, 2);
  EXPECT_EQ(screenState.visiblePage, 0);
  const PageImage shown = test::CopyOfPage(0);
  EXPECT_EQ(shown, test::CopyOfPage(2));

  // Rows 5 to 16, columns 3 to 35: inside the box, clear of its outline.
  struct Row {
    int row;
    std::string text;  // from column 3
    int color;
  };
  const Row kRows[] = {
      {5, "", 0},
      {6, "  Key            Effect", 4},
      {7, "", 0},
      {8, "+ or -  : Increase/Decrease", 15},
      {9, "          cube rotation speed", 15},
      {10, "", 0},
      {11, "   P    : Toggle paused pixels.", 15},
      {12, "   X    : Toggle X-Axis bouncing", 15},
      {13, "   Y    : Toggle Y-Axix bouncing", 15},
      {14, "   Z    : Toggle Z-Axis bouncing", 15},
      {15, "", 0},
      {16, "", 0},
  };
  constexpr int kCells = 33;
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::Message() << "row " << r.row);
    const test::ReadBack got = test::ReadText(r.row, 3, kCells, 0);
    EXPECT_EQ(got.text, r.text + std::string(kCells - r.text.size(), ' '));
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      if (r.text[i] != ' ') {
        EXPECT_EQ(got.colors[i], r.color) << "column " << 3 + i;
      }
    }
  }
  // The outline in 15, the frame around it untouched, the inside blank.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {10, 30}, {280, 30}, {10, 130}, {280, 130}, {150, 30}, {150, 130}, {10, 80}, {280, 80}}) {
    EXPECT_EQ(PixelOf(shown, x, y), 15) << x << "," << y;
  }
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{9, 30}, {281, 80}, {150, 29}, {150, 131}, {0, 0}}) {
    EXPECT_EQ(PixelOf(shown, x, y), 2) << x << "," << y;
  }
  EXPECT_EQ(PixelOf(shown, 11, 31), 0);
  EXPECT_EQ(PixelOf(shown, 279, 129), 0);
}

}  // namespace
}  // namespace tropf
