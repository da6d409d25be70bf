// The stop report: a service given an argument out of range ends the program
// with the German report, a key, and exit status 1.
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "screen/host.h"
#include "screen/png/write_png.h"
#include "support/screen_fixture.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::Cp;
using test::ReadText;

// The address itself is left out, since the tests check no more of it than its colon.
std::string ReportLine() { return Cp("Unzulässiger Funktionsaufruf in Modul TRPMSTR  an Adresse "); }

TEST(StopReport, SetPagesOutOfRangeInModeSevenReportsAndWaitsForAKey) {
  HeadlessHost host;
  StartScreenServices(host);
  host.Key(0.1, KeyCode{'a', 0});  // typed before the report's pause: discarded
  host.Key(5.0, KeyCode{'b', 0});
  double stoppedAt = 0;
  const int status = RunScreenProgram(host, [&] {
    SetScreenMode(7);
    Locate(3, 1);
    SetTextColor(14);
    stoppedAt = host.ProgramSeconds();
    SetPages(8, 0);
  });
  EXPECT_EQ(status, 1);
  // The clock stands at the time of 'b', which shows that the report waited for that key and not
  // for 'a'.
  EXPECT_NEAR(host.ProgramSeconds(), 5.0, 0.001);
  // On the 40-column grid the first line wraps; the prompt follows on its own row.
  const std::string line = ReportLine();
  EXPECT_EQ(ReadText(3, 1, 40).text, line.substr(0, 40));
  // Row 4 holds what is left after 40 characters. For a line of 58 that is columns 1 to 18, so the
  // address begins at column 58 - 39 = 19.
  const auto second = ReadText(4, 1, static_cast<int>(line.size()) - 40);
  EXPECT_EQ(second.text, line.substr(40));
  // The report keeps the text colour the program had set.
  EXPECT_EQ(second.colors[0], 14);
  const auto location = ReadText(4, static_cast<int>(line.size()) - 39, 9).text;
  EXPECT_EQ(location[4], ':');
  EXPECT_EQ(ReadText(5, 1, 38).text, Cp("Beliebige Taste zum Fortsetzen drücken"));
  EXPECT_EQ(screenState.keyCount, 1);  // 'a' discarded, 'b' ended the report
}

// The radius has the same size as the negative one in NegativeRadiusIsAnIllegalCallHoweverLarge,
// but being positive it gives the other message.
TEST(StopReport, CircleRadiusTooLargeIsAnOverflow) {
  HeadlessHost host;
  StartScreenServices(host);
  host.KeyDown(2.0);  // Shift alone ends the report too
  const int status = RunScreenProgram(host, [] {
    SetScreenMode(12);
    SetTextGrid(80, 60);
    Locate(10, 20);
    DrawCircle(100, 100, 40000.0f, 12);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadText(10, 20, 8).text, Cp("Überlauf"));
  // The first word fills columns 20 to 27, so the rest of the line is read from column 28.
  EXPECT_EQ(ReadText(10, 28, 20).text, Cp(" in Modul TRPMSTR  a"));
}

// No key is ever scripted, so the wait for one cannot be met; the run must still end, and with the
// report's status rather than 0.
TEST(StopReport, ScriptThatRunsOutDuringTheReportStillFails) {
  HeadlessHost host;
  StartScreenServices(host);
  EXPECT_EQ(RunScreenProgram(host, [] { SetScreenMode(5); }), 1);
}

TEST(RunScreenProgram, EndProgramIsStatusZero) {
  HeadlessHost host;
  StartScreenServices(host);
  EXPECT_EQ(RunScreenProgram(host,
                             [] {
                               SetScreenMode(12);
                               EndProgram();
                             }),
            0);
}

class HeadlessHostTest : public test::ScreenTest {};

// SleepSeconds(0) lasts until a key arrives, so the clock jumps to the key's time, 7.25 s. The
// time of day counts hundredths of a second from noon: 12 * 360000, plus 725.
TEST_F(HeadlessHostTest, ClockAdvancesOnlyByChargesAndWaits) {
  EXPECT_EQ(host.ProgramNs(), 0);
  SetScreenMode(12);
  const std::int64_t afterMode = host.ProgramNs();
  EXPECT_GT(afterMode, 0);
  host.Key(7.25, KeyCode{'q', 0});
  SleepSeconds(0);
  EXPECT_EQ(host.ProgramNs(), 7250000000);
  EXPECT_EQ(host.TimeOfDayCentis(), 12 * 360000 + 725);
}

// Polling itself must cost program time, or the first loop would never end. The key may be seen at
// most a millisecond after its time.
TEST_F(HeadlessHostTest, EventsArriveWhenTheProgramClockReachesThem) {
  SetScreenMode(12);
  host.Key(1.0, KeyCode{'x', 0});
  while (host.ProgramSeconds() < 0.999) EXPECT_EQ(PollKey(), "");
  std::string k;
  while (k.empty()) k = PollKey();
  EXPECT_EQ(k, "x");
  EXPECT_LT(host.ProgramSeconds(), 1.001);
}

// The loop has no exit of its own; the scripted quit has to end it from within PollKey, and that
// counts as a normal end.
TEST_F(HeadlessHostTest, QuitEndsTheProgram) {
  host.Quit(2.0);
  const int status = RunScreenProgram(host, [] {
    SetScreenMode(13);
    for (;;) PollKey();
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(host.ProgramSeconds(), 2.0, 0.001);
}

TEST_F(HeadlessHostTest, ReplayEndsAtTheFirstSyncAfterTheLastEvent) {
  // The loop ignores the key and no quit is scripted, so this setting is what ends the run at 3 s.
  host.EndWhenScriptRunsOut(true);
  host.Key(3.0, KeyCode{'x', 0});
  const int status = RunScreenProgram(host, [] {
    SetScreenMode(13);
    for (;;) PollKey();
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(host.ProgramSeconds(), 3.0, 0.001);
}

TEST_F(HeadlessHostTest, ShotsGoToTheShotWriterAtTheirTimeAndFailWithoutOne) {
  std::vector<std::pair<std::string, int>> written;  // path, mode of the frame
  host.Shot(1.0, "refused.png");
  host.Shot(2.0, "a.png");
  host.Quit(3.0);
  SetScreenMode(13);
  // The path is recorded before the refusal, so both shots appear in the list. The mode changes at
  // 1.5 s, between the two shots, which shows that each frame is taken at its own time.
  host.SetShotWriter([&](const ScriptEvent& shot, const FrameView& frame) {
    written.emplace_back(shot.path, frame.mode);
    return shot.path != "refused.png";
  });
  EXPECT_EQ(RunScreenProgram(host,
                             [&] {
                               while (host.ProgramSeconds() < 1.5) PollKey();
                               SetScreenMode(12);
                               for (;;) PollKey();
                             }),
            0);
  EXPECT_EQ(written, (std::vector<std::pair<std::string, int>>{{"refused.png", 13}, {"a.png", 12}}));
  EXPECT_EQ(host.FailedShots(), 1);

  // Without a writer a shot counts as failed but does not stop the program. The clock and the
  // failure count carry on from the first run, hence times after 3 s and a total of 2. The quit at
  // 5 s cuts the sleep short.
  host.SetShotWriter(nullptr);
  host.Shot(4.0, "nowhere.png");
  host.Quit(5.0);
  EXPECT_EQ(RunScreenProgram(host, [] { SleepSeconds(10); }), 0);
  EXPECT_EQ(host.FailedShots(), 2);
}

// The page stores colour numbers, not colours, so a palette change after drawing still alters the
// pixel in the picture.
TEST_F(HeadlessHostTest, PngShowsThePaletteAtTheTimeOfTheShot) {
  const auto dir = std::filesystem::temp_directory_path() / "tropf-png-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  SetScreenMode(13);
  SetPixel(3, 2, 40);
  SetDacColor(40, 63, 32, 1);  // after the pixel was drawn
  ASSERT_TRUE(WritePng(path, VisibleFrame()));

  png_image image{};
  // libpng's simplified API needs the version set and the other fields zeroed before reading
  // begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  // Rows are packed without padding, three bytes to a pixel, so the pixel at x 3, y 2 starts at
  // byte 643 * 3 = 1929.
  const png_byte* px = &rgb[(2 * 320 + 3) * 3];
  EXPECT_EQ(px[0], 255);  // 63 -> (63 << 2) | (63 >> 4)
  EXPECT_EQ(px[1], 130);  // 32 -> 128 | 2
  // 1 -> 4 | 0, as the two high bits of the six are zero.
  EXPECT_EQ(px[2], 4);
  EXPECT_EQ(rgb[0], 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tropf

namespace tropf {
namespace {

// Page 2 is drawn on while page 0 is shown, and copying from page 9 raises the report. The text is
// read back from page 0, where the user can see it.
TEST(StopReport, IsPrintedOnTheShownPage) {
  HeadlessHost host;
  StartScreenServices(host);
  host.Key(3.0, KeyCode{'k', 0});
  const int status = RunScreenProgram(host, [] {
    SetScreenMode(7);
    SetPages(2, 0);  // drawing on a hidden page, as the screen saver does
    CopyPage(9, 0);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(test::ReadText(1, 1, 12, 0).text, test::Cp("Unzulässiger"));
}

// The sign has to be judged before the size, or -40000 could be reported as an overflow. The calls
// are made outside RunScreenProgram so that the ServiceStop reaches the test instead of becoming a
// report.
TEST(StopReport, NegativeRadiusIsAnIllegalCallHoweverLarge) {
  HeadlessHost host;
  StartScreenServices(host);
  SetScreenMode(12);
  for (const float r : {-1.0f, -40000.0f}) {
    try {
      DrawCircle(100, 100, r, 12);
      // Reached only if the call returned normally; it records the failure and lets the next
      // radius be tried.
      ADD_FAILURE() << r;
    } catch (const ServiceStop& s) {
      EXPECT_EQ(s.message, test::Cp("Unzulässiger Funktionsaufruf")) << r;
    }
  }
}

}  // namespace
}  // namespace tropf
