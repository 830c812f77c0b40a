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

}  // namespace

double ParseDoubleGeneral(std::string_view token) {
  const char* p = token.data();
  const char* end = p + token.size();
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
