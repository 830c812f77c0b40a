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

TEST(Numbers, ReadOnlyTheTokenGiven) {
  // Tokens are views into a line: the characters after them must not be read.
  const std::string line = "12 34";
  EXPECT_EQ(ParseDouble(std::string_view(line).substr(0, 1)), 1.0);
  EXPECT_EQ(ParseLong(std::string_view(line).substr(0, 1)), 1);
}

}  // namespace
}  // namespace importer
