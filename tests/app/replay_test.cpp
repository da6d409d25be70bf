// The replay tool: its script reader and its command line.
#include "app/replay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen/headless/script.h"
#include "screen/process.h"
#include "screen/quote.h"
#include "support/gif_reader.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using Kind = ScriptEvent::Kind;

// Events as text, for readable comparisons: "0.5 key 120", "5.5 key 0:59",
// "1 down", "12 shot a.png", "30 quit"; a typed text is a key per character.
void Describe(const ScriptEvent& e, std::vector<std::string>& out) {
  // Nanoseconds become seconds in the stream's default form, which drops trailing zeros: 500000000
  // gives "0.5 " and 2000000000 gives "2 ". It also rounds to six significant digits, so test
  // times should stay short.
  const auto at = [&] {
    std::ostringstream time;
    time << static_cast<double>(e.atNs) * 1e-9 << " ";
    return time.str();
  };
  switch (e.kind) {
    case Kind::Key:
      // A key without a character has ch 0 and is told apart by its scan code, hence the "0:"
      // form.
      out.push_back(at() + "key " + (e.key.ch != 0 ? std::to_string(e.key.ch) : "0:" + std::to_string(e.key.scan)));
      break;
    case Kind::Type:
      // The text holds code page 437 bytes. The cast keeps those above 127 positive where char is
      // signed: ö must read 148, not -108.
      for (const char c : e.text) out.push_back(at() + "key " + std::to_string(static_cast<std::uint8_t>(c)));
      break;
    case Kind::KeyDown: out.push_back(at() + "down"); break;
    case Kind::Shot: out.push_back(at() + "shot " + e.path + (e.asShown ? " 4:3" : "")); break;
    case Kind::Record: out.push_back(at() + "record " + e.path); break;
    case Kind::Stop: out.push_back(at() + "stop"); break;
    case Kind::Quit: out.push_back(at() + "quit"); break;
  }
}

// A parse error is reported as a failure with its line, and the comparison in the caller then
// fails too, since a refused script has no events.
std::vector<std::string> Events(std::string_view script) {
  const ScriptParse p = ParseScript(script);
  EXPECT_TRUE(p.ok()) << "line " << p.errorLine << ": " << p.error;
  std::vector<std::string> out;
  for (const ScriptEvent& e : p.events) Describe(e, out);
  return out;
}

TEST(ReplayScript, ReadsTheExampleScript) {
  const char* script =
      "# a line whose first non-blank character is # is a comment; blank lines are ignored\n"
      "0.5   key x\n"
      "5     key Enter\n"
      "\n"
      "   # an indented comment\n"
      "5.5   type 500\n"
      "5.7   key Enter\n"
      "12    shot board.png\n"
      "14    key Esc\n"
      "30    quit\n";
  // "type 500" is expected as three keys at the same instant, 5.5, in the order of its characters.
  EXPECT_EQ(Events(script),
            (std::vector<std::string>{"0.5 key 120", "5 key 13", "5.5 key 53", "5.5 key 48", "5.5 key 48", "5.7 key 13",
                                      "12 shot board.png", "14 key 27", "30 quit"}));
}

TEST(ReplayScript, KeyNamesAndTexts) {
  struct Case {
    std::string line;
    std::vector<std::string> events;
  };
  // Commands and key names are matched whatever their case. Blanks after a shot's name are
  // dropped, but a tab at the end of a typed text is a key of its own (9). The last row is "#" and
  // kMaxScriptLine - 1 more bytes, which is exactly the limit. The byte-order mark is a separate
  // literal because a hex escape would swallow the digit "1" after it.
  const Case cases[] = {
      {"1 key #", {"1 key 35"}},
      {"1 key +", {"1 key 43"}},
      {"1 key ä", {"1 key 132"}},
      {"1 key Space", {"1 key 32"}},
      {"1 key space", {"1 key 32"}},
      {"1 key Backspace", {"1 key 8"}},
      {"1 key Tab", {"1 key 9"}},
      {"1 key F1", {"1 key 0:59"}},
      {"1 key F12", {"1 key 0:134"}},
      {"1 key Up", {"1 key 0:72"}},
      {"1 key PgDn", {"1 key 0:81"}},
      {"1 key Del", {"1 key 0:83"}},
      {"1 key Shift+F1", {"1 key 0:84"}},
      {"1 key Alt+F2", {"1 key 0:105"}},
      {"1 key Shift+a", {"1 key 65"}},
      {"1 key Shift", {"1 down"}},
      {"1 key Ctrl", {"1 down"}},
      {"1 key Alt", {"1 down"}},
      {"1 type a#b", {"1 key 97", "1 key 35", "1 key 98"}},
      {"1 type Größe", {"1 key 71", "1 key 114", "1 key 148", "1 key 225", "1 key 101"}},
      {"1 type 5 0", {"1 key 53", "1 key 32", "1 key 48"}},
      {"1 shot a b.png  ", {"1 shot a b.png"}},
      {"1 shot a.png 4:3", {"1 shot a.png 4:3"}},
      {"1 shot a.png\t4:3 ", {"1 shot a.png 4:3"}},
      {"1 shot a4:3", {"1 shot a4:3"}},  // a name that ends so
      {"1 record run.GIF\n2 stop\n3 record b.gif", {"1 record run.GIF", "2 stop", "3 record b.gif"}},
      {"1 key x\r\n2 quit\r\n", {"1 key 120", "2 quit"}},
      {"2 key a\n2 key b\n2.000 key c", {"2 key 97", "2 key 98", "2 key 99"}},
      {"0 key x\n.5 key y\n7. key z", {"0 key 120", "0.5 key 121", "7 key 122"}},
      {"1 KEY x\n2 Quit", {"1 key 120", "2 quit"}},
      {"\xEF\xBB\xBF"
       "1 key x",
       {"1 key 120"}},  // a byte-order mark
      {"1 type a\tb", {"1 key 97", "1 key 9", "1 key 98"}},
      {"1 type x\t", {"1 key 120", "1 key 9"}},
      {"#" + std::string(kMaxScriptLine - 1, 'x') + "\n1 key x", {"1 key 120"}},  // the longest line
  };
  for (const Case& c : cases) {
    // Some of these lines hold control bytes or are very long, so the trace shows them quoted.
    SCOPED_TRACE(QuoteInput(c.line));
    EXPECT_EQ(Events(c.line), c.events);
  }
}

TEST(ReplayScript, LinesThatCannotBeReadAreReportedWithTheirNumber) {
  struct Case {
    std::string script;
    int line;
    std::string says;  // part of the message
  };
  const Case cases[] = {
      {"abc key x", 1, "not a number"},
      {"# comment\n\n-1 key x", 3, "not a number"},
      {"1e3 key x", 1, "not a number"},
      {"1.2.3 key x", 1, "not a number"},
      {"5", 1, "command"},
      {"5 jump", 1, "unknown command"},
      {"5 key", 1, "key name"},
      {"5 key Foo", 1, "Foo"},
      {"5 key Shift+Foo", 1, "Shift+Foo"},
      {"5 key x y", 1, "x y"},
      {"3 key x\n2 key y", 2, "earlier"},
      {"5 type", 1, "type"},
      {"5 type \xE2\x82\xAC", 1, "code page 437"},  // the euro sign
      {"5 shot", 1, "file"},
      {"5 quit now", 1, "quit"},
      {"99999999999 quit", 1, "too large"},
      {"1 key x\n2 key y\n3 key nothing\n4 quit", 3, "nothing"},
      {"1 key x\n#" + std::string(kMaxScriptLine, 'x') + "\n3 quit", 2, "longer than 65536 bytes"},
      {std::string(10 * kMaxScriptLine, '\0'), 1, "longer than 65536 bytes"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "1 key x",
       1, "not a number"},  // one mark is skipped, not two
      {"1 type a\x1b"
       "b",
       1, "\"\\x1b\" has no code page 437 form"},
      {"1 type a\xff", 1, "\"a\\xff\" is not UTF-8"},
      {"1 key x\n2 stop", 2, "no recording is running"},
      {"1 record a.gif\n2 stop\n3 stop", 3, "no recording is running"},
      {"1 record a.gif\n2 record b.gif", 2, "running already"},
      {"1 record a.png", 1, ".gif"},
      {"1 record", 1, ".gif"},
      {"1 record a.gif\n2 stop now", 2, "stop takes nothing"},
      // A shot's or a recording's name is a plain file name in the out folder.
      {"5 shot ../x.png", 1, "\"../x.png\" is not a plain file name"},
      {"5 shot /x.png", 1, "\"/x.png\" is not a plain file name"},
      {"5 shot a/b.png", 1, "\"a/b.png\" is not a plain file name"},
      {"5 record ../x.gif", 1, "\"../x.gif\" is not a plain file name"},
      {"5 shot .", 1, "\".\" is a folder"},
      {"5 shot ..", 1, "\"..\" is a folder"},
      {std::string("5 shot a\0b.png", 14), 1, "\"a\\x00b.png\" holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QuoteInput(c.script));
    const ScriptParse p = ParseScript(c.script);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.errorLine, c.line);
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    // Parsing is all or nothing: even when two good lines come before the bad one, no event is
    // handed out.
    EXPECT_TRUE(p.events.empty());
  }
}

TEST(ReplayScript, MessagesShowInputEscapedAndShortened) {
  // Script bytes reach a terminal only as escapes, and at most 60 characters of them.
  struct Case {
    std::string script;
    std::string says;
  };
  // The limit of 60 counts characters of the input, not of the message: 100 bytes of C3 show as 60
  // escapes of four characters, 240 in all, and then the ellipsis.
  const auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {"5 key \x1b]0;x\x07", "unknown key name \"\\x1b]0;x\\x07\""},
      {"5 key \xC2\x9B"
       "31m",
       "\"\\u009b31m\""},
      {"5 key a\xE2\x80\xAE"
       "b",
       "\"a\\u202eb\""},
      {"5 \x1b[2J", "unknown command \"\\x1b[2J\""},
      {"\x1b[2J key x", "the time \"\\x1b[2J\""},
      {"5 key " + std::string(100, 'a'), "\"" + std::string(60, 'a') + "\xE2\x80\xA6\""},
      {"5 key " + std::string(100, '\xC3'), "\"" + repeat("\\xc3", 60) + "\xE2\x80\xA6\""},
      {"5 key " + std::string(80, 'x') + "\xff", "xx\xE2\x80\xA6\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QuoteInput(c.script));
    const ScriptParse p = ParseScript(c.script);
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    for (const char byte : p.error) {
      // Bytes from 0x80 up must pass, since the ellipsis itself is UTF-8. As a signed char they
      // would be negative and fail the test against 0x20.
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "a control byte " << int{b} << " in " << QuoteInput(p.error);
    }
  }
}

TEST(ReplayScript, TimeOfDay) {
  struct Case {
    const char* text;
    // Hundredths of a second since midnight. 7:05:09.5 is 25509.5 s, so 2550950; a single digit
    // after the point means tenths, not hundredths.
    std::int64_t centis;  // -1: refused
  };
  const Case cases[] = {
      {"12:00:00.00", 4320000}, {"00:00:00.00", 0},    {"23:59:59.99", 8639999},
      {"7:05:09.5", 2550950},   {"23:59:59", 8639900}, {"24:00:00.00", -1},
      {"12:60:00.00", -1},      {"12:00:60.00", -1},   {"12:00", -1},
      {"12:00:00.123", -1},     {"noon", -1},          {"", -1},
      {"12::00.00", -1},        {"12:00:00.", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = ParseTimeOfDay(c.text);
    if (c.centis < 0) {
      EXPECT_FALSE(got.has_value());
    } else {
      // ASSERT, not EXPECT, because the next line reads the value and must not run when there is
      // none.
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.centis);
    }
  }
}

// ---- The command line ----------------------------------------------------

class ReplayTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture that run side by side
    // do not remove each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("tropf-replay-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Returns the full path, ready to be passed as the script argument. Binary mode keeps line ends
  // and marks exactly as given. A name with a folder in it, such as "out/old.png", needs that
  // folder to exist already. The temporary stream closes the file before the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // For tests whose whole input is known beforehand; without a second argument, standard input is
  // empty.
  int Replay(std::vector<std::string> args, const std::string& stdinText = "") {
    std::istringstream in(stdinText);
    return Replay(std::move(args), in);
  }
  // Runs the tool inside the test process and returns its exit status. The program name goes in
  // first, and the pointers are collected after that, because the insertion may move the strings.
  // Both output streams are emptied, so after several calls they hold the text of the last one.
  int Replay(std::vector<std::string> args, std::istream& in) {
    args.insert(args.begin(), "tropfmeister-replay");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    out_.str("");
    err_.str("");
    return ReplayMain(static_cast<int>(argv.size()), argv.data(), in, out_, err_);
  }

  // Width and height from a PNG's header, or {0, 0}.
  static std::pair<int, int> PngSize(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    unsigned char h[24] = {};
    // A missing or short file gives {0, 0}, so a shot that was never written shows up as a wrong
    // size.
    if (!f.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
    if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG numbers are big-endian. The width is at byte 16 and the height at byte 20, after the
    // signature and the first chunk's length and type: 00 00 02 80 is 640.
    const auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
  }

  // Scratch folder of the running test: its scripts go here, and its shots wherever the test
  // passes this path, or one below it, as --out.
  std::filesystem::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(ReplayTool, HelpPrintsTheUsage) {
  // --help needs no script, and the usage goes to standard output, not to the error stream.
  EXPECT_EQ(Replay({"--help"}), 0);
  EXPECT_NE(out_.str().find("--clock HH:MM:SS.cc"), std::string::npos);
  EXPECT_NE(out_.str().find("--out DIR"), std::string::npos);
  EXPECT_NE(out_.str().find("shot"), std::string::npos);
}

TEST_F(ReplayTool, ShotsGoToTheOutFolderAndEscEndsTheReplay) {
  const std::string script = Write("run.replay",
                                   "0.5 key x\n"
                                   "5 shot board.png\n"
                                   "6 key F1\n"
                                   "7 shot help.png\n"
                                   "8 key x\n"
                                   "12 key Esc\n"
                                   "14 shot farewell.png\n"
                                   "30 shot never.png\n"
                                   "40 quit\n");
  // The folder "shots" does not exist yet, as SetUp makes only its parent, so the tool has to
  // create it.
  EXPECT_EQ(Replay({"--out", (dir_ / "shots").string(), "--clock", "08:15:00.00", script}), 0);
  EXPECT_EQ(err_.str(), "");
  for (const char* name : {"board.png", "help.png", "farewell.png"}) {
    EXPECT_EQ(PngSize(dir_ / "shots" / name), (std::pair{640, 480})) << name;
  }
  // The program ended with the farewell; later lines were not acted on.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shots" / "never.png"));
}

TEST_F(ReplayTool, AScriptWithAByteOrderMarkRuns) {
  // As many editors save it: the mark before the first line, and CRLF.
  const std::string script = Write("marked.replay",
                                   "\xEF\xBB\xBF"
                                   "0.5 key x\r\n4 shot a.png\r\n5 quit\r\n");
  EXPECT_EQ(Replay({"--out", dir_.string(), script}), 0) << err_.str();
  // The carriage return must not become part of the file's name, or "a.png" would not be found
  // here.
  EXPECT_EQ(PngSize(dir_ / "a.png"), (std::pair{640, 480}));
}

TEST_F(ReplayTool, ScriptFromStandardInputEndsWhenItRunsOut) {
  // "-" stands for standard input. There is no quit line: the end of the input ends the replay
  // after its last shot, with status 0.
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"}, "0.5 key x\n4 shot a.png\n"), 0);
  EXPECT_EQ(PngSize(dir_ / "a.png"), (std::pair{640, 480}));
}

TEST_F(ReplayTool, RefusesBadInputBeforeAnythingRuns) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  // Two good lines come before the bad one, so a tool that ran the file while reading it would
  // already have written first.png.
  const std::string shotFirst = Write("bad.replay", "1 shot first.png\n2 key x\n3 key Nokey\n");
  const Case cases[] = {
      {"a line that cannot be read", {"--out", dir_.string(), shotFirst}, "bad.replay:3: unknown key name"},
      {"no script", {}, "no script"},
      {"two scripts", {shotFirst, shotFirst}, "one script"},
      {"a missing script", {(dir_ / "none.replay").string()}, "cannot read"},
      {"a folder for a script", {dir_.string()}, "cannot read"},
      {"an unknown option", {"--fast", shotFirst}, "unknown option \"--fast\""},
      {"an option holding a terminal escape", {"--\x1b]0;x\x07", shotFirst}, "unknown option \"--\\x1b]0;x\\x07\""},
      {"a missing script, and why", {(dir_ / "none.replay").string()}, "none.replay: No such file or directory"},
      {"a bad clock", {"--clock", "25:00:00.00", shotFirst}, "--clock"},
      {"a clock without value", {"--clock"}, "--clock needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Status 2 means the command line or the script was refused; a replay that ran but could not
    // write a picture ends with 1, as tests below show.
    EXPECT_EQ(Replay(c.args), 2);
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
  // A script file is checked to its end before the program starts, unlike standard input. The
  // first case is the one that would write its shot into this folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "first.png"));
}

// Standard input that goes on and on: a head, then one line again and again
// (up to `total` bytes); counts the bytes the reader took.
class LongInput : public std::streambuf {
 public:
  // The line is repeated until a block has at least 4096 bytes: "2 type abc\n" has 11, so 373
  // copies make 4103. Blocks hold whole lines, so they can follow one another. An empty line would
  // never fill the block.
  LongInput(std::string head, const std::string& line, std::size_t total) : chunk_(std::move(head)), total_(total) {
    while (more_.size() < 4096) more_ += line;
  }
  // Counts bytes when a block is handed over, not when they are used, so it runs ahead of the
  // reader by up to one block.
  std::size_t Taken() const { return taken_; }

 protected:
  // Called when the reader has used up the current block. The first call serves the head, which
  // must not be empty, since its first byte is returned and its size marks it as served. Later
  // calls serve the repeated lines until the total is reached; the last block may go past it.
  int_type underflow() override {
    if (taken_ >= total_) return traits_type::eof();
    // The buffer pointers refer to chunk_, so it may be replaced here, where the old block is used
    // up, and nowhere else.
    if (taken_ > 0) chunk_ = more_;
    taken_ += chunk_.size();
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    // The conversion keeps a byte FF from being taken for the end of the input.
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::string chunk_, more_;
  std::size_t total_, taken_ = 0;
};

TEST_F(ReplayTool, ReadsTheScriptAsTheProgramReachesIt) {
  // The program quits at 1 s: the megabytes of lines after that are never read.
  LongInput endless("0.5 key x\n1 quit\n", "2 type abc\n", 4 << 20);
  std::istream in(&endless);
  EXPECT_EQ(Replay({"-"}, in), 0);
  // The head has 17 bytes and a block 4103, so three blocks more (12326 bytes) still pass and a
  // fourth (16429) does not. That leaves room for buffering, yet is far below the 4 MiB on offer.
  EXPECT_LT(endless.Taken(), std::size_t{16384});
}

TEST_F(ReplayTool, ALineThatCannotBeReadFromStandardInputEndsTheReplayWhenReached) {
  // Standard input is not read ahead: the shot before the bad line is written.
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"}, "0.5 key x\n4 shot a.png\n5 key Nokey\n9 shot b.png\n"), 2);
  EXPECT_NE(err_.str().find("-:3: unknown key name \"Nokey\""), std::string::npos) << err_.str();
  EXPECT_EQ(PngSize(dir_ / "a.png"), (std::pair{640, 480}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.png"));
}

TEST_F(ReplayTool, AShotReplacesARegularFileButNeverALinkOrAFolder) {
  // In the out folder: a file of an earlier run, a link to a file outside, a
  // dangling link, a folder. Refused shots are said on stderr; the replay goes
  // on and ends with status 1.
  namespace fs = std::filesystem;
  const fs::path out = dir_ / "out";
  // This creates `out` as well, which the files and links below need.
  fs::create_directories(out / "folder.png");
  Write("out/old.png", "an earlier shot");
  Write("victim.txt", "keep me");
  fs::create_symlink(dir_ / "victim.txt", out / "link.png");
  fs::create_symlink(dir_ / "nowhere.png", out / "dangling.png");
  // The five shots fall on the same instant, with the refused ones in the middle: new.png, the
  // last, shows that a refusal does not stop the shots after it.
  EXPECT_EQ(Replay({"--out", out.string(), "-"},
                   "0.5 key x\n4 shot old.png\n4 shot link.png\n4 shot dangling.png\n4 shot folder.png\n"
                   "4 shot new.png\n5 quit\n"),
            1);
  EXPECT_EQ(PngSize(out / "old.png"), (std::pair{640, 480}));
  EXPECT_EQ(PngSize(out / "new.png"), (std::pair{640, 480}));
  std::ostringstream victim;
  victim << std::ifstream(dir_ / "victim.txt").rdbuf();
  // Writing through the link would have changed this file, which lies outside the out folder.
  EXPECT_EQ(victim.str(), "keep me");
  // Renaming a finished picture over the link would spare its target but remove the link, so the
  // links themselves are checked too.
  EXPECT_TRUE(fs::is_symlink(out / "link.png"));
  EXPECT_TRUE(fs::is_symlink(out / "dangling.png"));
  // Opening a dangling link for writing would create the file it points to.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.png"));
  EXPECT_TRUE(fs::is_directory(out / "folder.png"));
  // One line for each, naming the file and why.
  const std::pair<const char*, const char*> refusals[] = {{"\"link.png\" in \"", ": it is a symbolic link\n"},
                                                          {"\"dangling.png\" in \"", ": it is a symbolic link\n"},
                                                          {"\"folder.png\" in \"", ": it is not a regular file\n"}};
  for (const auto& [file, why] : refusals) {
    const std::size_t at = err_.str().find(file);
    ASSERT_NE(at, std::string::npos) << file << " not in " << err_.str();
    // Cuts out the rest of the line that names the file, with its line break, because each reason
    // ends in one. A reason given for another file therefore does not count.
    EXPECT_EQ(err_.str().substr(at, err_.str().find('\n', at) + 1 - at).find(why) == std::string::npos, false)
        << err_.str();
  }
  // Nothing else is left in the folder: no temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++entries;
  // The five are old.png, new.png, the two links and the folder.
  EXPECT_EQ(entries, 5);
}

TEST_F(ReplayTool, AShotThatCannotBeWrittenSaysWhy) {
  // The system's reason, and the name shortened.
  const std::string name = std::string(300, 'a') + ".png";
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"}, "0.5 key x\n4 shot " + name + "\n5 quit\n"), 1);
  EXPECT_NE(err_.str().find("cannot write \"" + std::string(60, 'a') + "\xE2\x80\xA6\""), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find(std::strerror(ENAMETOOLONG)), std::string::npos) << err_.str();
}

TEST_F(ReplayTool, SignalsEndARunningReplayWithTheirStatus) {
  // 128 + the signal, as an exit status of its own (not a death by the signal).
  const std::string script = Write("long.replay", "0.5 key x\n1000000000 quit\n");
  // SIGINT is 2, SIGTERM 15 and SIGHUP 1, which gives 130, 143 and 129.
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    // The block runs in a child process, so the signal does not hit the test program. The handlers
    // are installed before the thread starts, and the 200 ms give the replay time to get going.
    // std::exit turns the value Replay returns into the child's status; a child killed by the
    // signal would not match ExitedWithCode.
    EXPECT_EXIT(
        {
          CatchEndSignals();
          std::thread([signal = c.signal] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(getpid(), signal);
          }).detach();
          std::exit(Replay({script}));
        },
        ::testing::ExitedWithCode(c.status), "");
  }
}

TEST_F(ReplayTool, A4To3ShotIsThePictureAsTheWindowShowsIt) {
  // The title screen's 320 x 200 page becomes 640 x 480; the board's page is
  // that already, so its 4:3 shot is its plain one.
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"},
                   "0.3 shot title.png\n0.3 shot title-4x3.png 4:3\n0.5 key x\n5 shot board.png\n"
                   "5 shot board-4x3.png 4:3\n"),
            0);
  EXPECT_EQ(PngSize(dir_ / "title.png"), (std::pair{320, 200}));
  // The width is doubled, but the height grows by 2.4, from 200 to 480, because the page's pixels
  // are taller than wide on a 4:3 screen.
  EXPECT_EQ(PngSize(dir_ / "title-4x3.png"), (std::pair{640, 480}));
  const auto bytes = [](const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
  };
  // The files are compared byte for byte, so the encoding has to agree as well as the pixels.
  EXPECT_EQ(bytes(dir_ / "board-4x3.png"), bytes(dir_ / "board.png"));
}

TEST_F(ReplayTool, RecordingsAreWrittenAtTheirStopAndAtTheEnd) {
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"}, "0.5 key x\n1 record a.gif\n3 stop\n4 record b.gif\n5.5 quit\n"), 0);
  EXPECT_EQ(err_.str(), "");
  const test::Gif a = test::ReadGif(dir_ / "a.gif"), b = test::ReadGif(dir_ / "b.gif");
  // Lengths are in hundredths of a second: from 1 s to 3 s is 200, and from 4 s to 5.5 s is 150.
  EXPECT_EQ(a.TotalCentis(), 200);
  EXPECT_EQ(b.TotalCentis(), 150);  // still running when the replay quit
}

TEST_F(ReplayTool, ARecordingThatCannotBeWrittenIsOneLineAndTheReplayGoesOn) {
  std::filesystem::create_directories(dir_ / "taken.gif");  // a folder where the file would go
  // The status tells of the failed recording, although the replay runs on to the end of its input
  // and takes the later shot.
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"}, "0.5 key x\n1 record taken.gif\n2 stop\n3 shot after.png\n"), 1);
  const std::string said = err_.str();
  // A single line break means a single message for the recording, not one at its start and another
  // at its stop.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("tropfmeister-replay: cannot write the recording \"taken.gif\""), std::string::npos) << said;
  EXPECT_EQ(PngSize(dir_ / "after.png"), (std::pair{640, 480}));
}

TEST_F(ReplayTool, TypedCountLongerThanTheKeyBufferGoesInWhole) {
  // 22 characters and Enter at one instant; the run that follows has 500 drops.
  EXPECT_EQ(Replay({"--out", dir_.string(), "-"},
                   "0.5 key x\n5 key Enter\n6 type 0000000000000000000500\n6 key Enter\n12 shot dialog.png\n13 quit\n"),
            0);
  // The tool ran in this process, so the text of its last screen can still be read below after it
  // has returned. The zeros in front do not change the number, but a lost digit at the end would:
  // "50" or "5" instead of 500.
  EXPECT_EQ(PngSize(dir_ / "dialog.png"), (std::pair{640, 480}));
  EXPECT_NE(test::ReadRowUtf8(16).find("von 500 Tropfen"), std::string::npos) << test::ReadRowUtf8(16);
}

}  // namespace
}  // namespace tropf
