// Line entry of a number: syntax, refusals, echo, editing and where the
// repeated prompt lands.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "screen/input_parse.h"
#include "screen/keys.h"
#include "support/screen_fixture.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::Cp;
using test::ReadText;

// The value column counts only in rows whose status is Ok. Refused rows carry 0 there as a filler
// that no check looks at.
struct LineCase {
  const char* line;
  NumberParse::Status status;
  std::int32_t value;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
};

class ParseNumberLineCases : public ::testing::TestWithParam<LineCase> {};

// Compares the status in every row but the value only after Ok, so the parser stays free to leave
// anything in value when it refuses a line.
TEST_P(ParseNumberLineCases, ReadsTheWholeNumberSyntax) {
  const LineCase c = GetParam();
  const NumberParse p = ParseNumberLine(c.line);
  EXPECT_EQ(p.status, c.status) << '"' << c.line << '"';
  if (c.status == NumberParse::Status::Ok) {
    EXPECT_EQ(p.value, c.value) << '"' << c.line << '"';
  }
}

constexpr auto kOk = NumberParse::Status::Ok;
constexpr auto kBad = NumberParse::Status::Malformed;
constexpr auto kOver = NumberParse::Status::Overflow;

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and .5 gives 0. That is also why
// 2147483647.5 overflows, since its even neighbour is 2147483648. An empty or blank line is a
// valid 0, while a lone sign, point or &H is malformed. &H80000000 overflows instead of wrapping
// to a negative number, and a tiny fraction with a very long row of zeros is 0, not an error. The
// lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseNumberLineCases,
    ::testing::Values(LineCase{"  42  ", kOk, 42}, LineCase{"", kOk, 0}, LineCase{"   ", kOk, 0},
                      LineCase{"\t7\t", kOk, 7}, LineCase{"2.5", kOk, 2}, LineCase{"3.5", kOk, 4},
                      LineCase{"-2.5", kOk, -2}, LineCase{"-7", kOk, -7}, LineCase{"+9", kOk, 9},
                      LineCase{".5", kOk, 0}, LineCase{"1.", kOk, 1}, LineCase{"&H10", kOk, 16},
                      LineCase{"&hff", kOk, 255}, LineCase{"&O17", kOk, 15}, LineCase{"&H7FFFFFFF", kOk, 2147483647},
                      LineCase{"2147483647", kOk, 2147483647}, LineCase{"-2147483648", kOk, -2147483647 - 1},
                      LineCase{"12abc", kBad, 0}, LineCase{"1,2", kBad, 0}, LineCase{"abc", kBad, 0},
                      LineCase{"1 2", kBad, 0}, LineCase{"-", kBad, 0}, LineCase{".", kBad, 0}, LineCase{"&H", kBad, 0},
                      LineCase{"&O8", kBad, 0}, LineCase{"&X1", kBad, 0}, LineCase{"1e3", kBad, 0},
                      LineCase{"3000000000", kOver, 0}, LineCase{"2147483647.5", kOver, 0},
                      LineCase{"&H80000000", kOver, 0},
                      LineCase{"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
                               kOk, 0}));

// Four hundred nines are about 1e400, beyond the 1.8e308 or so that a double holds. The second
// check fixes the precedence: a syntax error at the very end still wins over an overflow in the
// digits before it.
TEST(ParseNumberLine, FourHundredDigitsOverflowDoublePrecision) {
  EXPECT_EQ(ParseNumberLine(std::string(400, '9')).status, kOver);
  EXPECT_EQ(ParseNumberLine(std::string(400, '9') + "x").status, kBad);
}

TEST(ParseNumberLine, SurvivesRandomBytes) {
  // The constant seed gives the same lines in every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int i = 0; i < 100000; ++i) {
    std::string line(rng() % 300, '\0');
    for (char& c : line) c = static_cast<char>(rng() % 256);
    if (i % 3 == 0) {  // mostly number-like lines, to reach the deep paths
      static constexpr char kAlphabet[] = "0123456789+-.&HhOo \tE,x";
      // The 1 taken off sizeof leaves out the terminating zero of the literal.
      for (char& c : line) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    }
    const NumberParse p = ParseNumberLine(line);
    // There is no expected value for random bytes. The point is that the call returns at all, and
    // with one of the three known states.
    EXPECT_TRUE(p.status == kOk || p.status == kBad || p.status == kOver);
  }
}

// The keys are scripted with their times before InputNumber is called, because the call returns
// only once a line has been accepted. A test that expects refusals must therefore queue a good
// line after the bad ones.
class InputNumberTest : public test::Mode12Test {
 protected:
  // Types line and Enter at time t.
  void TypeLine(double t, std::string_view line) {
    host.Type(t, line);
    host.Key(t, KeyCode{13, 0});
  }
  std::int32_t Ask() {
    // The row and column numbers expected in the tests below are counted from this start. A
    // different position here would shift them all.
    Locate(28, 5);
    return InputNumber(Cp("Gib die Anzahl der Pixel ein (1...2 000 000 000): "));
  }
};

TEST_F(InputNumberTest, EchoesPromptAndLineThenReturnsTheNumber) {
  SetTextColor(11);
  TypeLine(1.0, "  42 ");
  EXPECT_EQ(Ask(), 42);
  // InputNumber adds the "? " itself; Ask passes the prompt without it.
  const std::string prompt = Cp("Gib die Anzahl der Pixel ein (1...2 000 000 000): ? ");
  const auto row = ReadText(28, 5, static_cast<int>(prompt.size()) + 5);
  EXPECT_EQ(row.text, prompt + "  42 ");
  EXPECT_EQ(row.colors[0], 11);
  EXPECT_EQ(screenState.cursorRow, 29);
  EXPECT_EQ(screenState.cursorColumn, 1);
}

// Each refusal costs three rows: Enter on row 28 leads to row 29, the message stands on row 30 and
// the new prompt on row 31. The second refusal repeats this from row 31, giving rows 33 and 34.
TEST_F(InputNumberTest, RefusalMovesThePromptThreeRowsDown) {
  TypeLine(1.0, "12abc");
  TypeLine(2.0, "1,2");
  TypeLine(3.0, "500");
  EXPECT_EQ(Ask(), 500);
  EXPECT_EQ(ReadText(30, 1, 27).text, Cp("Korrigieren Sie die Eingabe"));
  EXPECT_EQ(ReadText(31, 1, 3).text, "Gib");
  EXPECT_EQ(ReadText(33, 1, 27).text, Cp("Korrigieren Sie die Eingabe"));
  EXPECT_EQ(ReadText(34, 1, 3).text, "Gib");
  // The repeated prompt starts in column 1 and is 52 characters long with its "? ", so the echo
  // begins in column 53.
  EXPECT_EQ(ReadText(34, 53, 3).text, "500");  // prompt from column 1
}

// The overflow message takes the row where a plain refusal would stand and pushes the refusal and
// the new prompt down by one, to rows 31 and 32.
TEST_F(InputNumberTest, OverflowIsSaidBeforeTheRefusal) {
  TypeLine(1.0, "3000000000");
  TypeLine(2.0, "-7");
  EXPECT_EQ(Ask(), -7);
  EXPECT_EQ(ReadText(30, 1, 8).text, Cp("Überlauf"));
  EXPECT_EQ(ReadText(31, 1, 27).text, Cp("Korrigieren Sie die Eingabe"));
  EXPECT_EQ(ReadText(32, 1, 3).text, "Gib");
}

TEST_F(InputNumberTest, RefusalsNearTheBottomScrollButKeepTheLastRow) {
  Locate(60, 1);
  PrintText("last row", false);
  // Twelve refusals of three rows each would lead from row 28 to row 64, so the text has to scroll
  // on the way.
  for (int i = 0; i < 12; ++i) TypeLine(1.0 + i, "abc");
  TypeLine(20.0, "5");
  EXPECT_EQ(Ask(), 5);
  EXPECT_EQ(ReadText(60, 1, 8).text, "last row");
  // The last prompt was answered on row 58, and Enter moved the cursor to row 59, the lowest row
  // that scrolls. Row 60 stays outside the scrolled area.
  EXPECT_EQ(screenState.cursorRow, 59);
  EXPECT_EQ(ReadText(58, 1, 3).text, "Gib");
  EXPECT_EQ(ReadText(57, 1, 27).text, Cp("Korrigieren Sie die Eingabe"));
  EXPECT_GT(screenState.scrollCount, 0u);
}

TEST_F(InputNumberTest, BackspaceEscAndKeysWithoutCharacter) {
  host.Type(1.0, "19");
  host.Key(1.1, KeyCode{8, 0});          // Backspace: "1"
  host.Key(1.2, KeyCode{0, scan::kF1});  // ignored
  host.Type(1.3, "2");                   // "12"
  host.Key(1.4, KeyCode{27, 0});         // Esc clears the line
  host.Type(1.5, "34");
  host.Key(1.6, KeyCode{13, 0});
  EXPECT_EQ(Ask(), 34);
  const int col = 5 + 52;  // after the prompt and "? "
  // The 34 stands where the 19 and then the 12 began, so both Backspace and Esc took the cursor
  // back along with the text.
  EXPECT_EQ(ReadText(28, col, 4).text, "34  ");
}

TEST_F(InputNumberTest, LineStopsTakingCharactersAt255) {
  // The last of these keys is due at 3.99 seconds, well before the Enter at 5.0.
  for (int i = 0; i < 300; ++i) host.Key(1.0 + 0.01 * i, KeyCode{'1', 0});
  host.Key(5.0, KeyCode{13, 0});
  // 255 ones overflow, then the refusal; the second try gives 8.
  TypeLine(6.0, "8");
  EXPECT_EQ(Ask(), 8);
  // The echo of 255 characters from column 57 of row 28 ends on row 31.
  EXPECT_EQ(ReadText(31, 71, 2).text, "1 ");
  EXPECT_EQ(ReadText(33, 1, 8).text, Cp("Überlauf"));
}

}  // namespace
}  // namespace tropf

namespace tropf {
namespace {

// Random lines typed into the real dialog: it accepts exactly what the line
// reader accepts and refuses the rest, whatever the bytes.
TEST_F(InputNumberTest, SurvivesOneHundredThousandRandomLines) {
  std::mt19937 rng(2026);
  double t = host.ProgramSeconds();
  for (int i = 0; i < 100000; ++i) {
    std::string typed;
    std::vector<KeyCode> keys;
    // Every hundredth line may have up to 299 keys, to go past the limit of 255 characters. The
    // others stay below 24 to keep the run short.
    const std::size_t n = rng() % (i % 100 == 0 ? 300 : 24);
    for (std::size_t k = 0; k < n; ++k) {
      KeyCode key{static_cast<std::uint8_t>(rng() % 256), 0};
      if (i % 2 == 0) key.ch = static_cast<std::uint8_t>("0123456789 .-+&Hh,x\t"[rng() % 20]);
      // Backspace, Enter and Esc would edit or end the line, which the simple model in typed does
      // not follow, so they are turned into a plain letter.
      if (key.ch == 8 || key.ch == 13 || key.ch == 27) key.ch = 'q';
      if (key.ch == 0) key.scan = static_cast<std::uint8_t>(rng() % 256);
      keys.push_back(key);
      // This mirrors what the dialog takes into its line: tab and bytes from 32 up, until 255 are
      // held. Extended keys and other control codes leave no trace. If the dialog's rule changes,
      // this condition must change with it.
      if ((key.ch >= 32 || key.ch == 9) && typed.size() < 255) typed += static_cast<char>(key.ch);
    }
    keys.push_back(KeyCode{13, 0});
    const NumberParse want = ParseNumberLine(typed);
    // A refused line makes the dialog ask again, so a "0" and Enter follow to let the call return.
    // This is why 0 is the expected result for such lines below.
    if (want.status != NumberParse::Status::Ok) {
      keys.push_back(KeyCode{'0', 0});
      keys.push_back(KeyCode{13, 0});
    }
    // Typed at a person's pace, so that the 15-key buffer never overflows.
    t = std::max(t, host.ProgramSeconds());
    for (const KeyCode& key : keys) host.Key(t += 0.05, key);
    std::int32_t got = 0;
    try {
      got = InputNumber("? "_cp437);
    } catch (const ProgramExit&) {
      // The script ends early if the dialog refuses a line that the parser accepted, because no
      // second answer was queued for it.
      FAIL() << "ran out of keys at line " << i << " typed '" << typed << "'";
    }
    ASSERT_EQ(got, want.status == NumberParse::Status::Ok ? want.value : 0) << "line " << i;
  }
}

}  // namespace
}  // namespace tropf

namespace tropf {
namespace {

// The echo starts in column 74 behind "? ? ", so seven of the twelve digits fit before column 80
// and five go past the edge. Twelve Backspaces must take back exactly these.
TEST_F(InputNumberTest, BackspaceOnTheLastRowAfterTheLineWrapped) {
  Locate(60, 70);
  for (int i = 0; i < 12; ++i) host.Key(1.0 + 0.1 * i, KeyCode{static_cast<std::uint8_t>('1' + i % 9), 0});
  for (int i = 0; i < 12; ++i) host.Key(3.0 + 0.1 * i, KeyCode{8, 0});
  TypeLine(5.0, "7");
  EXPECT_EQ(InputNumber("? "_cp437), 7);
  // Every echo on the last row was taken back; the 7 stands where the 1 stood.
  EXPECT_EQ(ReadText(60, 70, 11).text, "? ? 7      ");
}

// The echo wraps from row 59 and scrolls the text area: Backspace must blank
// each character where it stands now, one row higher, not where it was typed.
TEST_F(InputNumberTest, BackspaceFindsAnEchoThatScrolledUp) {
  Locate(59, 70);                  // "? ? " in columns 70 to 73, the echo from column 74
  host.Type(1.0, "123456789012");  // 1234567 to column 80, then 89012 from column 1 of a fresh row 59
  for (int i = 0; i < 12; ++i) host.Key(2.0 + 0.1 * i, KeyCode{8, 0});
  TypeLine(4.0, "7");
  EXPECT_EQ(InputNumber("? "_cp437), 7);
  // The one scroll comes from the wrap. After it the prompt is on row 58, so the final Enter moves
  // to row 59 without scrolling again.
  EXPECT_EQ(screenState.scrollCount, 1u);
  EXPECT_EQ(ReadText(58, 70, 11).text, "? ? 7      ");  // the 7 stands where the 1 stood
  EXPECT_EQ(ReadText(59, 1, 6).text, "      ");
  // These are the cells in which the first seven digits were typed before the scroll; the row that
  // came in from below must be blank there.
  EXPECT_EQ(ReadText(59, 74, 7).text, "       ");
}

// Text and Enter are all due at the same moment and are more than the 15 keys the buffer holds. If
// the surplus were dropped, the 500 at the end and the Enter would be lost.
TEST_F(InputNumberTest, TypedTextLongerThanTheKeyBufferGoesInWhole) {
  host.Type(1.0, "0000000000000000000000000500");
  host.Key(1.0, KeyCode{13, 0});
  EXPECT_EQ(Ask(), 500);
}

// A host that notes when it is told that line entry starts and ends.
class LineEntryHost : public HeadlessHost {
 public:
  // Stores the program time of each call, so that the tests can check the moment as well as the
  // order.
  struct Told {
    bool starts;
    std::int64_t atNs;
  };
  std::vector<Told> told;
  void LineEntryStarts() override { told.push_back({true, ProgramNs()}); }
  void LineEntryEnds() override { told.push_back({false, ProgramNs()}); }
};

// Starts the services on its own host type, as the overridden hooks are reached only through the
// host given to StartScreenServices.
class LineEntryHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenServices(host);
    SetScreenMode(12);
    SetTextGrid(80, 60);
  }
  LineEntryHost host;
};

TEST_F(LineEntryHookTest, OneEntryLastsFromThePromptOverRefusalsToTheNumber) {
  host.Key(0.0, KeyCode{'a', 0});
  EXPECT_EQ(PollKey(), "a");
  EXPECT_TRUE(host.told.empty()) << "a key poll is no line entry";
  // All three lines are queued for a single InputNumber call, which refuses the first two and
  // returns on the third.
  host.Type(1.0, "abc");
  host.Key(1.0, KeyCode{13, 0});
  host.Type(2.0, "1,2");
  host.Key(2.0, KeyCode{13, 0});
  host.Type(3.0, "12");
  host.Key(3.0, KeyCode{13, 0});
  const std::int64_t asked = host.ProgramNs();
  EXPECT_EQ(InputNumber("? "_cp437), 12);
  ASSERT_EQ(host.told.size(), 2u) << "two refused lines neither end nor restart the entry";
  EXPECT_TRUE(host.told[0].starts);
  EXPECT_EQ(host.told[0].atNs, asked) << "told before the prompt is printed";
  EXPECT_FALSE(host.told[1].starts);
  EXPECT_GE(host.told[1].atNs, 3'000'000'000);  // after the Enter that gave the number
  EXPECT_EQ(host.told[1].atNs, host.ProgramNs()) << "told as the number is returned";
}

TEST_F(LineEntryHookTest, EndsWhenTheProgramEndsDuringIt) {
  host.Type(1.0, "12");  // no Enter: the script runs out while the line is read
  // Running out of script ends the program with result 0. The end hook must still be called on
  // this way out, although InputNumber never returns a number.
  EXPECT_EQ(RunScreenProgram(host, [] { InputNumber("? "_cp437); }), 0);
  ASSERT_EQ(host.told.size(), 2u);
  EXPECT_TRUE(host.told[0].starts);
  EXPECT_FALSE(host.told[1].starts);
  EXPECT_GE(host.told[1].atNs, 1'000'000'000);
}

}  // namespace
}  // namespace tropf
