#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "import/Numbers.h"

namespace importer {
namespace {

// Every token must read exactly as the C library reads it.
TEST(Numbers, ReadLikeAtofAndAtol) {
  const char* tokens[] = {
      "0", "1", "-1", "+1", "+-1", "-+1", "--1", "1.5", "-0.25", ".5", "-.5", "5.", ".", "-.", "+",
      "-", "", "abc", "12abc", "1e3", "1E-3", "1e", "1e+", "2.5e+2x", "0x1A", "0X1p3", "-0x10",
      "inf", "-inf", "INF", "infinity", "nan", "1e400", "-1e400", "1e-400", "00012",
      "123456789012345678901234567890", "-9223372036854775808", "9223372036854775807",
      "9223372036854775808", "4294967296", "2147483648", "-2147483649", " 7", "\v8", "\f-9",
      "0.1", "3.14159265358979323846", "100.000015", "-28.1565781", "1,5", "1_000",
  };
  for (const char* token : tokens) {
    const double expected = std::atof(token);
    const double actual = ParseDouble(token);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << token;
      EXPECT_TRUE(std::isnan(ParseFloat(token))) << token;
    } else {
      EXPECT_EQ(actual, expected) << token;
      EXPECT_EQ(ParseFloat(token), static_cast<float>(expected)) << token;
    }
    EXPECT_EQ(ParseLong(token), std::strtol(token, nullptr, 10)) << token;
    EXPECT_EQ(ParseInt(token), static_cast<std::int32_t>(std::atol(token))) << token;
  }
}

TEST(Numbers, PlainDecimalsReadExactlyAsAtof) {
  // Random decimals of every length the fast path takes, and some just beyond it.
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    std::string token = (random() % 3 == 0) ? "-" : "";
    const int whole = static_cast<int>(random() % 12);
    const int fraction = static_cast<int>(random() % 26);
    for (int k = 0; k < whole; ++k) token += static_cast<char>('0' + random() % 10);
    if (fraction > 0 || whole == 0) token += '.';
    for (int k = 0; k < fraction; ++k) token += static_cast<char>('0' + random() % 10);
    if (whole == 0 && fraction == 0) token += '5';
    const double expected = std::atof(token.c_str());
    ASSERT_EQ(ParseDouble(token), expected) << token;
    ASSERT_EQ(ParseFloat(token), static_cast<float>(expected)) << token;
  }
}

TEST(Numbers, PlainDecimalStopsWhereStrtodStops) {
  // The line readers take a number's end from ReadPlainDecimal as the end of its token: where it
  // reads a number, it must end where strtod ends and read strtod's value.
  const auto check = [](const std::string& text) {
    double value = 0.0;
    const char* end = ReadPlainDecimal(text.data(), text.data() + text.size(), value);
    if (end == nullptr) return false;
    char* strtodEnd = nullptr;
    const double expected = std::strtod(text.c_str(), &strtodEnd);
    EXPECT_EQ(end, strtodEnd) << text;
    EXPECT_EQ(value, expected) << text;
    return true;
  };
  const char* taken[] = {"0", "-0", "+7", "1.5", "-.5", "5.", "5.)", "1.5.2", "12abc", "1 2",
                         "-28.1565781\r\n", "0.0000000000000000000012", "1-2", "900719925474099"};
  for (const char* text : taken) EXPECT_TRUE(check(text)) << text;
  const char* declined[] = {"", ".", "-", "+", "-.", "1e3", "1E", "0x1A", "inf", "nan", "--1",
                            "0.12345678901234567890123", "90071992547409930", " 1", "\"1\""};
  for (const char* text : declined) EXPECT_FALSE(check(text)) << text;

  std::mt19937_64 random(54321);
  const std::string alphabet = "0123456789.-+eEx )";
  int taken_count = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) {
      // Mostly digits, so that long plain decimals come up often.
      text += random() % 3 ? static_cast<char>('0' + random() % 10)
                           : alphabet[random() % alphabet.size()];
    }
    if (check(text)) ++taken_count;
    if (HasFailure()) return;
  }
  EXPECT_GT(taken_count, 10000);
}

TEST(Numbers, ReadOnlyTheTokenGiven) {
  // Tokens are views into a line: the characters after them must not be read.
  const std::string line = "12 34";
  EXPECT_EQ(ParseDouble(std::string_view(line).substr(0, 1)), 1.0);
  EXPECT_EQ(ParseLong(std::string_view(line).substr(0, 1)), 1);
}

}  // namespace
}  // namespace importer
