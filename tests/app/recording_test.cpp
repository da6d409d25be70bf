// Recordings read back with giflib: every frame is the replay's picture at
// its time, on screens whose palette drifts, across a mode change, and in runs
// where only a few pixels change from one frame to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/gif/gif_recording.h"
#include "screen/headless/headless_host.h"
#include "support/gif_reader.h"

namespace tropf {
namespace {

TEST(Recording, EveryFrameIsTheReplaysPictureAtItsTime) {
  const auto path = std::filesystem::temp_directory_path() / ("tropf-recording-" + std::to_string(::getpid()) + ".gif");
  // From the title screen (320 x 200, its palette drifting) over the key that
  // leaves it to the board being drawn and the first drops.
  constexpr std::int64_t kStart = 200'000'000, kStop = 3'000'000'000;
  constexpr std::int64_t kSteps = (kStop - kStart) / kRecordStepNs;
  HeadlessHost host;
  struct : Recording {
    GifEncoder gif;
    std::vector<std::uint8_t> bytes;
    bool Start(const std::string&) override {
      gif.Start();
      return true;
    }
    void Add(const FrameView& frame, std::int64_t steps) override { gif.Add(frame, steps); }
    bool Finish() override {
      bytes = gif.Finish();
      return !bytes.empty();
    }
  } recording;
  host.SetRecording(&recording);
  std::vector<std::vector<std::uint32_t>> pictures;  // the screen at every step, as shots see it
  host.SetShotWriter([&](const ScriptEvent&, const FrameView& frame) {
    pictures.push_back(RecordedPicture(frame));
    return true;
  });
  ResetProgramState(host);
  ScriptEvent record;
  record.kind = ScriptEvent::Kind::Record;
  record.atNs = kStart;
  record.path = "recording.gif";
  host.AddEvent(record);
  for (std::int64_t k = 0; k < kSteps; ++k) {
    ScriptEvent shot;
    shot.kind = ScriptEvent::Kind::Shot;
    shot.atNs = kStart + k * kRecordStepNs;
    host.AddEvent(shot);
    if (shot.atNs == 500'000'000) {
      ScriptEvent key;
      key.kind = ScriptEvent::Kind::Key;
      key.atNs = shot.atNs;
      key.key = {'x', 0};
      host.AddEvent(key);
    }
  }
  ScriptEvent stop;
  stop.kind = ScriptEvent::Kind::Stop;
  stop.atNs = kStop;
  host.AddEvent(stop);
  host.EndWhenScriptRunsOut(true);
  EXPECT_EQ(RunProgram(host), 0);
  ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kSteps));

  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(recording.bytes.data()),
             static_cast<std::streamsize>(recording.bytes.size()));
  const test::Gif gif = test::ReadGif(path);
  std::filesystem::remove(path);
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_TRUE(gif.loops);
  EXPECT_EQ(gif.TotalCentis(), kSteps * 2);
  std::size_t step = 0;
  bool localPalettes = false, smallRectangles = false;
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    const test::GifFrame& f = gif.frames[i];
    EXPECT_EQ(f.delayCentis % 2, 0) << "frame " << i;
    localPalettes = localPalettes || f.localPalette;
    smallRectangles = smallRectangles || (f.w * f.h < 640 * 480 / 10);
    for (int k = 0; k < f.delayCentis / 2 && step < pictures.size(); ++k, ++step) {
      EXPECT_TRUE(f.picture == pictures[step]) << "frame " << i << ", step " << step;
    }
  }
  EXPECT_EQ(step, pictures.size());
  EXPECT_TRUE(localPalettes);                     // the title screen's drifting colours
  EXPECT_TRUE(smallRectangles);                   // drops: only what changed is stored
  EXPECT_LT(gif.frames.size(), pictures.size());  // unchanged steps lengthen a frame
}

TEST(Recording, APageOf320By200IsShownAt4To3) {
  std::vector<std::uint8_t> page(320 * 200, 0);
  page[0] = 1;              // the top left pixel: a block of 2 x 3
  page[1 * 320 + 319] = 2;  // row 1, last column: a block of 2 x 2
  Rgb palette[256] = {};
  palette[1] = {63, 0, 0};
  palette[2] = {0, 63, 0};
  const std::vector<std::uint32_t> picture = RecordedPicture({page.data(), 320, 200, palette, 13});
  ASSERT_EQ(picture.size(), 640u * 480u);
  const auto at = [&](int x, int y) {
    return picture[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(1, 2), 0xFF0000u);
  EXPECT_EQ(at(2, 0), 0u);
  EXPECT_EQ(at(0, 3), 0u);
  EXPECT_EQ(at(639, 3), 0x00FF00u);
  EXPECT_EQ(at(638, 4), 0x00FF00u);
  EXPECT_EQ(at(639, 5), 0u);
  EXPECT_EQ(RecordedPicture({}), std::vector<std::uint32_t>(640u * 480u, 0u));  // nothing to show: black
}

}  // namespace
}  // namespace tropf
