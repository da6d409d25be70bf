// The bell: one beep is one tone of the right length and pitch, played through
// SDL's disk audio driver, which writes the samples to a file.
#include "screen/sdl/beep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tropf::sdl {
namespace {

struct ToneShape {
  std::size_t first = 0, last = 0;  // first and last sample that is not silence
  double hz = 0;
  int peak = 0;
};

ToneShape Measure(const std::vector<std::int16_t>& s, int rate) {
  ToneShape t;
  std::size_t i = 0;
  while (i < s.size() && s[i] == 0) ++i;
  t.first = i;
  std::size_t j = s.size();
  while (j > i && s[j - 1] == 0) --j;
  t.last = j;
  int changes = 0;
  for (std::size_t k = t.first + 1; k < t.last; ++k) {
    if ((s[k] < 0) != (s[k - 1] < 0)) ++changes;
    t.peak = std::max(t.peak, std::abs(static_cast<int>(s[k])));
  }
  const double seconds = static_cast<double>(t.last - t.first) / rate;
  t.hz = seconds > 0 ? changes / 2.0 / seconds : 0;
  return t;
}

TEST(BeepTone, SquareWaveOfAQuarterSecondWithSoftEdges) {
  for (const int rate : {44100, 48000, 22050}) {
    SCOPED_TRACE(rate);
    const auto s = BeepSamples(rate);
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::lround(kBeepSeconds * rate)));
    const ToneShape t = Measure(s, rate);
    EXPECT_NEAR(t.hz, kBeepHz, kBeepHz * 0.02);
    // The ramps: the edges start and end small; the middle is at full level.
    EXPECT_LT(std::abs(s.front()), t.peak / 10);
    EXPECT_LT(std::abs(s.back()), t.peak / 10);
    EXPECT_EQ(std::abs(s[s.size() / 2]), t.peak);
  }
}

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("tropf-beep-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(file_);
  }
  std::vector<std::int16_t> Samples() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  std::filesystem::path file_;
};

TEST_F(DiskAudio, OneBeepIsOneToneOfTheRightLengthAndPitch) {
  int rate = 0;
  {
    Beeper beeper;
    ASSERT_TRUE(beeper.Audible());
    rate = beeper.Rate();
    beeper.Beep();
    SDL_Delay(700);  // the disk driver plays in real time
  }
  const auto s = Samples();
  const ToneShape t = Measure(s, rate);
  ASSERT_GT(t.last, t.first);
  EXPECT_NEAR(static_cast<double>(t.last - t.first) / rate, kBeepSeconds, 0.01);
  EXPECT_NEAR(t.hz, kBeepHz, kBeepHz * 0.02);
}

TEST_F(DiskAudio, NoAudioDeviceMeansASilentBeep) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Beeper beeper;
  EXPECT_FALSE(beeper.Audible());
  beeper.Beep();  // nothing happens, nothing breaks
}

}  // namespace
}  // namespace tropf::sdl
