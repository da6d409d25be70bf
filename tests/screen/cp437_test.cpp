// Code page 437 conversions: the literal made while compiling and the run-time
// conversions in both directions.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tropf {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(Cp437Test, EveryByteSurvivesTheRoundTripThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Cp437ToUtf8(one);
    EXPECT_EQ(Utf8ToCp437(utf8), one) << "byte " << b;
  }
  // All at once, so that multi-byte sequences are read in a row.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437Test, ProgramCharactersHaveTheirBytes) {
  struct Case {
    std::string_view utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"ä", Bytes({0x84})},
      {"ö", Bytes({0x94})},
      {"ü", Bytes({0x81})},
      {"ß", Bytes({0xE1})},
      {"█▀▄│└─", Bytes({0xDB, 0xDF, 0xDC, 0xB3, 0xC0, 0xC4})},
      {"Ä Ö Ü", Bytes({0x8E, ' ', 0x99, ' ', 0x9A})},
      {"π≈3", Bytes({0xE3, 0xF7, '3'})},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
    EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8) << c.utf8;
  }
}

TEST(Cp437Test, RefusesCharactersWithoutAFormAndMalformedUtf8) {
  const std::string_view cases[] = {
      "€",                     // no code page 437 form
      "Preis: 5 €",            // ... also inside a text
      "\xC3",                  // sequence cut short at the end
      "\xC3x",                 // continuation byte missing
      "\x84",                  // lone continuation byte
      "\xC1\x81",              // overlong "A"
      "\xE0\x80\xA0",          // overlong blank
      "\xED\xA0\x80",          // surrogate
      "\xF8\x88\x80\x80\x80",  // five-byte form
  };
  for (const std::string_view c : cases) EXPECT_EQ(Utf8ToCp437(c), std::nullopt) << testing::PrintToString(c);
}

TEST(Cp437Test, LiteralEqualsTheRunTimeConversion) {
  constexpr auto kText = "Tschüß"_cp437;
  static_assert(kText.view().size() == 6);
  static_assert(kText.view()[4] == '\x81' && kText.view()[5] == '\xE1');
  EXPECT_EQ(Utf8ToCp437("Tschüß"), kText.str());
  EXPECT_EQ(std::string_view(kText), Bytes({'T', 's', 'c', 'h', 0x81, 0xE1}));
}

}  // namespace
}  // namespace tropf
