// The saver's model: particles' start state, angle tables, cube data.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "experiment/experiment.h"
#include "saver/saver.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"

namespace tropf {
namespace {

// Checks the saver's starting data without running a frame: the tests call InitParticles,
// BuildAngleTable and ReadCubeData directly and read what these leave in the global saverState.
// The fixture resets the program state and makes the particle table before each test. Randomness
// enters through screenState.randomState, so a test that sets it gets repeatable particles. Lcg
// repeats the generator's arithmetic on the test side, so expected values can be worked out draw
// by draw.
class SaverModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState(host_);
    CreateParticleTable(kParticleBound);
  }

  // Returns a copy, so one set of particles can still be compared after a later InitParticles has
  // overwritten the shared table.
  static std::vector<Particle> ParticlesFrom(std::uint32_t state) {
    screenState.randomState = state;
    InitParticles();
    return saverState.particles;
  }

  HeadlessHost host_;
};

// The generator on its own: x -> (x * 0xFD43FD + 0xC39EC3) mod 2^24.
std::uint32_t Lcg(std::uint32_t x) { return (x * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu; }

TEST_F(SaverModelTest, GroupsFollowTheIndex) {
  struct Case {
    int index;
    int color;
    std::size_t setField;  // 0 dx, 1 dy, 2 dz
  };
  // Colour and moving axis go by the index modulo 3: 0 gives colour 1 and dx, 1 gives 5 and dy, 2
  // gives 4 and dz. 99 leaves 0 and 100 leaves 1, so the cycle holds to the end.
  constexpr Case kCases[] = {{0, 1, 0}, {1, 5, 1}, {2, 4, 2}, {99, 1, 0}, {100, 5, 1}};
  // Two entries: the second must not leave the first one's velocities behind.
  for (const std::uint32_t state : {0x050000u, 0xABCDEFu}) {
    const std::vector<Particle> ps = ParticlesFrom(state);
    for (const Case& c : kCases) {
      SCOPED_TRACE(::testing::Message() << "state " << state << " particle " << c.index);
      const Particle& p = ps[static_cast<std::size_t>(c.index)];
      EXPECT_EQ(p.color, c.color);
      const std::array<int, 3> v = {p.dx, p.dy, p.dz};
      for (std::size_t f = 0; f < 3; ++f) {
        if (f == c.setField) {
          EXPECT_NE(v[f], 0);
        } else {
          EXPECT_EQ(v[f], 0);
        }
      }
    }
  }
}

TEST_F(SaverModelTest, EveryEntryKeepsVelocitiesAndStartsInRange) {
  // Many entries in a row on the same table: the ranges of every value, ends
  // included, and never a second non-zero velocity field.
  std::set<int> speeds;
  int xMin = 1000, xMax = -1000, yMin = 1000, yMax = -1000, zMin = 1000, zMax = -1000;
  screenState.randomState = 0x123456;
  for (int entry = 0; entry < 300; ++entry) {
    InitParticles();
    for (std::size_t i = 0; i < saverState.particles.size(); ++i) {
      const Particle& p = saverState.particles[i];
      const int nonZero = (p.dx != 0) + (p.dy != 0) + (p.dz != 0);
      ASSERT_EQ(nonZero, 1) << "entry " << entry << " particle " << i;
      const int v = p.dx + p.dy + p.dz;
      ASSERT_TRUE(v >= -3 && v <= 3 && v != 0) << v;
      speeds.insert(v);
      xMin = std::min<int>(xMin, p.x), xMax = std::max<int>(xMax, p.x);
      yMin = std::min<int>(yMin, p.y), yMax = std::max<int>(yMax, p.y);
      zMin = std::min<int>(zMin, p.z), zMax = std::max<int>(zMax, p.z);
    }
  }
  EXPECT_EQ(speeds, (std::set<int>{-3, -2, -1, 1, 2, 3}));
  // A draw of 0 to 98 plus 111 gives 111 to 209; plus 51 it gives 51 to 149. z is the difference
  // of two draws of 0 to 48, plus 2, so it runs from -46 to 50. Each z end needs one pair in 2401,
  // which a few entries could miss.
  EXPECT_EQ(xMin, 111);
  EXPECT_EQ(xMax, 209);
  EXPECT_EQ(yMin, 51);
  EXPECT_EQ(yMax, 149);
  EXPECT_EQ(zMin, -46);
  EXPECT_EQ(zMax, 50);  // on the upper z limit
}

TEST_F(SaverModelTest, SixRandomValuesPerParticleInOrder) {
  const std::uint32_t start = 0x3A5F01;
  const std::vector<Particle> ps = ParticlesFrom(start);

  std::uint32_t x = start;
  // Steps the generator once and scales the result to 0 to k - 1: x = 8388608 is half of 2^24, so
  // k = 99 gives floor(49.5) = 49. Each call moves x on, so the calls below must keep their order.
  const auto whole = [&](int k) {
    x = Lcg(x);
    return static_cast<int>(std::floor(static_cast<double>(x) / 16777216.0 * k));
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int px = whole(99) + 111;
    const int py = whole(99) + 51;
    const int a = whole(49);
    const int b = whole(49);
    const int sign = whole(2) + 1;
    const int size = whole(3);
    const int v = sign == 1 ? size + 1 : -(size + 1);
    const Particle& p = ps[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.x, px);
    EXPECT_EQ(p.y, py);
    EXPECT_EQ(p.z, a - b + 2);
    EXPECT_EQ(p.dx + p.dy + p.dz, v);
  }
  std::uint32_t after = start;
  // Six draws for each of 101 particles make 606 steps; a matching end state shows that
  // InitParticles drew exactly that many.
  for (int n = 0; n < 6 * 101; ++n) after = Lcg(after);
  EXPECT_EQ(screenState.randomState, after);
}

TEST_F(SaverModelTest, SameSeedRepeatsOnlyWithTheSameLowBits) {
  const double seed = 45296.25;  // 12:34:56.25 as TimerSeconds gives it
  const auto seeded = [&](std::uint32_t state) {
    // Must come before Randomize, since part of the old state survives the reseed.
    screenState.randomState = state;
    Randomize(seed);
    InitParticles();
    return saverState.particles;
  };
  const std::vector<Particle> first = seeded(0x7A1B2C);
  EXPECT_EQ(seeded(0x7A1B2C), first);
  EXPECT_EQ(seeded(0x00002C), first);  // the reseed replaces bits 8 to 23
  EXPECT_NE(seeded(0x7A1B2D), first);  // bits 0 to 7 carry over
}

TEST_F(SaverModelTest, AngleTableUsesTheShortPi) {
  BuildAngleTable();
  // Right angles miss their zeros by the constant's shortfall; the units are
  // exact as singles. A tolerance of 0 asks for the exact value.
  struct Case {
    int degrees;
    float cosine, cosTolerance, sine, sineTolerance;
  };
  constexpr float kNear = 1e-9f;
  // The near-zeros show how far pi falls short, about 6.278e-7: half of that at 90 degrees, all of
  // it at 180, one and a half times at 270, twice at 360. The matching units are off by less than
  // 1e-12, too little for a float to show. The 30 degree row's tolerance is wider than the
  // shortfall's effect there.
  constexpr Case kCases[] = {
      {0, 1.0f, 0, 0.0f, 0},
      {90, 3.139e-7f, kNear, 1.0f, 0},
      {180, -1.0f, 0, 6.278e-7f, kNear},
      {270, -9.417e-7f, kNear, -1.0f, 0},
      {360, 1.0f, 0, -1.256e-6f, kNear},
      {30, 0.8660254f, 1e-6f, 0.5f, 1e-6f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    const float cosine = saverState.cosTable[static_cast<std::size_t>(c.degrees)];
    const float sine = saverState.sinTable[static_cast<std::size_t>(c.degrees)];
    if (c.cosTolerance == 0) {
      EXPECT_EQ(cosine, c.cosine);
    } else {
      EXPECT_NEAR(cosine, c.cosine, c.cosTolerance);
    }
    if (c.sineTolerance == 0) {
      EXPECT_EQ(sine, c.sine);
    } else {
      EXPECT_NEAR(sine, c.sine, c.sineTolerance);
    }
  }
}

TEST_F(SaverModelTest, CubeDataReadEveryTime) {
  // The corner number is three bits: bit 0 picks x 110 or 210, bit 1 picks y 50 or 150, bit 2
  // picks z 50 or -50. Corner 6 is 4 + 2, so (110, 150, -50).
  constexpr std::array<std::array<int, 3>, 8> kCorners = {{{110, 50, 50},
                                                           {210, 50, 50},
                                                           {110, 150, 50},
                                                           {210, 150, 50},
                                                           {110, 50, -50},
                                                           {210, 50, -50},
                                                           {110, 150, -50},
                                                           {210, 150, -50}}};
  // Each edge joins two corners whose numbers differ in one bit: four edges at z 50, four at z
  // -50, then four between them.
  constexpr std::array<std::array<int, 2>, 12> kEdges = {
      {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    ReadCubeData();
    for (std::size_t c = 0; c < 8; ++c) {
      const CubeVertex& v = saverState.cubeVertices[c];
      EXPECT_EQ((std::array<int, 3>{v.x, v.y, v.z}), kCorners[c]) << "corner " << c;
    }
    std::array<int, 8> uses{};
    for (std::size_t e = 0; e < 12; ++e) {
      const CubeEdge& edge = saverState.cubeEdges[e];
      EXPECT_EQ((std::array<int, 2>{edge.from, edge.to}), kEdges[e]) << "edge " << e;
      // Stops the test before a bad corner number could index past the end of uses.
      ASSERT_TRUE(edge.from >= 0 && edge.from < 8 && edge.to >= 0 && edge.to < 8);
      ++uses[static_cast<std::size_t>(edge.from)];
      ++uses[static_cast<std::size_t>(edge.to)];
    }
    EXPECT_EQ(uses, (std::array<int, 8>{3, 3, 3, 3, 3, 3, 3, 3}));
    // Spoil the tables: the next call must read them afresh.
    saverState.cubeVertices.fill(CubeVertex{-1, -1, -1});
    saverState.cubeEdges.fill(CubeEdge{9, 9});
  }
}

}  // namespace
}  // namespace tropf
