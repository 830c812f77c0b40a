#include "import/Numbers.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace importer {

namespace {

// The white space that strtod and strtol skip in the "C" locale.
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double SlowDouble(std::string_view token) {
  const std::string copy(token);  // strtod needs a terminated string
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

namespace {

// Clinger's fast path for the plain decimals that fill model files ("-28.1565781"): with the
// digits as an integer m below 2^53 and at most 22 digits after the point, m and 10^k are exact
// doubles and one correctly rounded division gives the correctly rounded value, as strtod does.
// Returns false for anything else (exponents, hexadecimal, long mantissas), which then takes the
// general path.
bool PlainDecimal(const char* p, const char* end, double& value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kLimit = (std::uint64_t{1} << 53) / 10 - 1;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t m = 0;
  bool digits = false;
  for (; p != end && IsDigit(*p); ++p) {
    if (m > kLimit) return false;
    m = m * 10 + static_cast<unsigned>(*p - '0');
    digits = true;
  }
  int fraction = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && IsDigit(*p); ++p) {
      if (m > kLimit || fraction == 22) return false;
      m = m * 10 + static_cast<unsigned>(*p - '0');
      ++fraction;
      digits = true;
    }
  }
  if (!digits) return false;
  if (p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')) return false;
  value = static_cast<double>(m) / kPow10[fraction];
  if (negative) value = -value;
  return true;
}

}  // namespace

double ParseDouble(std::string_view token) {
  const char* p = token.data();
  const char* end = p + token.size();
  if (double fast; PlainDecimal(p, end, fast)) return fast;
  // Fast path: [-+]? followed by a digit or a '.', and not a hexadecimal "0x".
  const char* q = p;
  if (q != end && (*q == '+' || *q == '-')) ++q;
  if (q == end || !(IsDigit(*q) || *q == '.')) return SlowDouble(token);
  if (*q == '0' && q + 1 != end && (q[1] == 'x' || q[1] == 'X')) return SlowDouble(token);
  // from_chars takes no '+', but a '-' straight after it would then read as a sign of its own.
  const char* start = (*p == '+') ? p + 1 : p;
  if (start != p && start != end && *start == '-') return 0.0;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(start, end, value, std::chars_format::general);
  if (ec == std::errc{}) return value;
  if (ec == std::errc::invalid_argument) return 0.0;  // "." or "-." alone
  return SlowDouble(token);                           // out of range: strtod's HUGE_VAL or 0
}

std::int64_t ParseLongGeneral(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && IsCSpace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // Accumulate negatively so that the most negative value is reachable without overflow.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  bool saturated = false;
  for (; i < token.size() && IsDigit(token[i]); ++i) {
    const int digit = token[i] - '0';
    if (saturated) continue;
    if (value < (kMin + digit) / 10) {
      saturated = true;
      continue;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? kMin : kMax;
  if (negative) return value;
  return value == kMin ? kMax : -value;
}

}  // namespace importer
