// The window's command line.
#include "screen/sdl/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tropf::sdl {
namespace {

// Arguments as they stand after the program's name, and the full set of options they should lead
// to.
struct OptionCase {
  std::vector<std::string> args;
  Options expected;
};

TEST(CommandLine, OptionsTouchOnlyTheHost) {
  // Starts from the default options and applies one change, so that a case names just the fields
  // it expects to differ. The parameter is auto because each lambda has its own type.
  const auto with = [](auto set) {
    Options o;
    set(o);
    return o;
  };
  // The empty command line pins the defaults, and the last case shows that a repeated option takes
  // its later value. 16, 0.1 and 1000 are the outermost values accepted here; the next test
  // refuses 17, 0.09 and 1001.
  const OptionCase cases[] = {
      {{}, Options{}},
      {{"--fullscreen"}, with([](Options& o) { o.fullscreen = true; })},
      {{"--scale", "3"}, with([](Options& o) { o.scale = 3; })},
      {{"--scale=16"}, with([](Options& o) { o.scale = 16; })},
      {{"--turbo", "--square-pixels"}, with([](Options& o) {
         o.speed = kMaxSpeed;
         o.squarePixels = true;
       })},
      {{"--speed", "max"}, with([](Options& o) { o.speed = kMaxSpeed; })},
      {{"--speed", "4"}, with([](Options& o) { o.speed = 4; })},
      {{"--speed=0.1"}, with([](Options& o) { o.speed = 0.1; })},
      {{"--speed", "1000"}, with([](Options& o) { o.speed = 1000; })},
      {{"--help"}, with([](Options& o) { o.help = true; })},
      {{"--version"}, with([](Options& o) { o.version = true; })},
      {{"--scale", "1", "--scale", "2"}, with([](Options& o) { o.scale = 2; })},
  };
  for (const OptionCase& c : cases) {
    const ParsedOptions r = ParseOptions(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.error, "");
    // The fields are compared one by one, so a field added to Options goes unchecked until it gets
    // a line here.
    EXPECT_EQ(r.options.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(r.options.scale, c.expected.scale);
    // Compared exactly: "0.1" must parse to the very value that the literal gives.
    EXPECT_EQ(r.options.speed, c.expected.speed);
    EXPECT_EQ(r.options.squarePixels, c.expected.squarePixels);
    EXPECT_EQ(r.options.help, c.expected.help);
    EXPECT_EQ(r.options.version, c.expected.version);
  }
}

TEST(CommandLine, BadOptionOrValueIsNamedOnOneLine) {
  const struct {
    std::vector<std::string> args;
    // The part that the message must contain: the offending text in quotes, or the option itself
    // when its value was left out. Long text is cut, so 70 nines appear as 60 and an ellipsis.
    std::string named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"extra"}, "'extra'"},
      {{"--turbo", "-x"}, "'-x'"},
      {{"--scale"}, "--scale"},
      {{"--scale", "0"}, "'0'"},
      {{"--scale", "17"}, "'17'"},
      {{"--scale", "two"}, "'two'"},
      {{"--scale=2x"}, "'2x'"},
      {{"--scale", "-1"}, "'-1'"},
      {{"--speed"}, "--speed"},
      {{"--speed", "0"}, "'0'"},
      {{"--speed", "-1"}, "'-1'"},
      {{"--speed", "abc"}, "'abc'"},
      {{"--speed", "1e9"}, "'1e9'"},
      {{"--speed=0.09"}, "'0.09'"},
      {{"--speed", "1001"}, "'1001'"},
      {{"--\x1b]0;x\x07"}, "'--\\x1b]0;x\\x07'"},  // a terminal escape, shown but not sent
      {{"--scale", std::string(70, '9')}, "'" + std::string(60, '9') + "\xE2\x80\xA6'"},
  };
  for (const auto& c : cases) {
    const ParsedOptions r = ParseOptions(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    // The raw escape byte must not reach the terminal; the message spells it out as \x1b.
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  for (const char* o :
       {"--fullscreen", "--scale N", "--speed X", "--turbo", "--square-pixels", "--help", "--version"}) {
    // A plain substring search, so the value's placeholder, as in "--scale N", must match too.
    EXPECT_NE(usage.find(o), std::string::npos) << o;
  }
}

}  // namespace
}  // namespace tropf::sdl
