// The decimal reader behind the drop-count entry and the replay script's
// times: correctly rounded, and out of range exactly where the standard
// library's own reader of the native build says so.
#include "screen/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace tropf {
namespace {

struct DecimalCase {
  std::string text;
  std::optional<double> want;
  friend void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << '"' << c.text.substr(0, 40) << (c.text.size() > 40 ? "...\"" : "\"") << " (" << c.text.size() << " chars)";
  }
};

std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '0'); }

class ReadDecimalCases : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalCases, GivesTheNearestDoubleOrNothing) {
  const DecimalCase& c = GetParam();
  const std::optional<double> got = ReadDecimal(c.text);
  ASSERT_EQ(got.has_value(), c.want.has_value());
  if (c.want) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*c.want)) << *got;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadDecimalCases,
    ::testing::Values(
        DecimalCase{"0.0", 0.0}, DecimalCase{"2.5", 2.5}, DecimalCase{".5", 0.5}, DecimalCase{"7.", 7.0},
        DecimalCase{"0.1", 0x1.999999999999ap-4}, DecimalCase{"123456789.5", 0x1.d6f3456p+26},
        DecimalCase{"2147483647.5", 0x1.fffffffep+30},
        // 2^53 + 1 lies halfway between two doubles: to even; any further
        // digit decides upwards, however far behind it comes.
        DecimalCase{"9007199254740993.0", 0x1p53},
        DecimalCase{"9007199254740993.00000000000000000000001", 0x1.0000000000001p53},
        DecimalCase{"9007199254740995.0", 0x1.0000000000002p53},
        // The largest double, and the first value that rounds to infinity.
        DecimalCase{
            "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633"
            "02864166928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302"
            "70069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497"
            "791.9",
            0x1.fffffffffffffp+1023},
        DecimalCase{
            "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633"
            "02864166928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302"
            "70069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497"
            "792.0",
            std::nullopt},
        DecimalCase{"1" + Zeros(308) + ".0", 0x1.1ccf385ebc8ap+1023}, DecimalCase{"18" + Zeros(307), std::nullopt},
        DecimalCase{"1" + Zeros(400) + ".0", std::nullopt},
        // Small values: normal, subnormal (kept), the smallest subnormal, and
        // below half of it (nothing, though a digit is not 0).
        DecimalCase{"0." + Zeros(300) + "1", 0x1.124e63593f5e1p-1000},
        DecimalCase{"0." + Zeros(310) + "1", 0x0.001d74124e3d1p-1022},
        DecimalCase{"0." + Zeros(322) + "1", 0x0.0000000000002p-1022},
        DecimalCase{"0." + Zeros(323) + "1", std::nullopt}, DecimalCase{"0." + Zeros(330) + "1", std::nullopt},
        DecimalCase{"0." + Zeros(400), 0.0},
        // Not wholly a number.
        DecimalCase{"1.5x", std::nullopt}, DecimalCase{"", std::nullopt}));

// Only digits and one point are a plain decimal: no sign, blank, exponent,
// comma or second point, and at least one digit.
TEST(ReadPlainDecimal, TakesDigitsWithOnePointAndNothingElse) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12", 12.0},          {"0.25", 0.25},        {".5", 0.5},           {"7.", 7.0},
      {"007", 7.0},          {"", std::nullopt},    {".", std::nullopt},   {"1.2.3", std::nullopt},
      {"-1", std::nullopt},  {"+1", std::nullopt},  {" 1", std::nullopt},  {"1 ", std::nullopt},
      {"1e3", std::nullopt}, {"1,5", std::nullopt}, {"0x1", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt},
  };

  for (const auto& [text, want] : cases) EXPECT_EQ(ReadPlainDecimal(text), want) << '"' << text << '"';
  EXPECT_EQ(ReadPlainDecimal("1" + std::string(400, '0')), std::nullopt);  // the syntax holds, the double does not
}

// Random digit strings of every length class: the same double as the native
// standard library's correctly rounded reader, and out of range for the same
// texts (it reports underflow to zero and infinity as out of range).
TEST(ReadDecimal, AgreesWithTheStandardReaderOnRandomTexts) {
  std::mt19937_64 rng(20261224);
  for (int trial = 0; trial < 20000; ++trial) {
    const int wholeDigits = static_cast<int>(rng() % (trial % 3 == 0 ? 330 : 20));
    const int fractionDigits = static_cast<int>(rng() % (trial % 5 == 0 ? 340 : 20));
    std::string text;
    for (int i = 0; i < wholeDigits; ++i) text += static_cast<char>('0' + rng() % 10);
    if (trial % 4 == 0 && wholeDigits == 0) text += Zeros(static_cast<int>(rng() % 330));
    text += '.';
    for (int i = 0; i < fractionDigits; ++i) text += static_cast<char>('0' + (rng() % 7 == 0 ? rng() % 10 : 0));
    if (text == ".") text = "0.";
    double want = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), want);
    ASSERT_EQ(end, text.data() + text.size()) << text;
    const std::optional<double> got = ReadDecimal(text);
    ASSERT_EQ(got.has_value(), ec == std::errc{}) << text;
    if (got) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << text;
    }
  }
}

}  // namespace
}  // namespace tropf
