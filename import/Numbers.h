#pragma once
// Numbers of model files, read the way the C library's atof and atol read them: the leading
// numeric part counts (a leading '+', leading white space, trailing letters, hexadecimal, "inf"
// and "nan" included) and a token without one reads as 0. The common decimal forms take a fast
// path; everything else goes through the C library itself, so both paths agree.
#include <cstdint>
#include <string_view>

namespace importer {

// Clinger's fast path for the plain decimals that fill model files ("-28.1565781"): with the
// digits as an integer m below 2^53 and at most 22 digits after the point, m and 10^k are exact
// doubles and one correctly rounded division gives the correctly rounded value, as strtod does.
// Reads [-+]?digits[.digits] at p and returns the end of what it read; returns nullptr for
// anything else (no digits, exponents, hexadecimal, long mantissas), which then takes the
// general path.
inline const char* ReadPlainDecimal(const char* p, const char* end, double& value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kLimit = (std::uint64_t{1} << 53) / 10 - 1;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t m = 0;
  bool digits = false;
  for (; p != end && (*p >= '0' && *p <= '9'); ++p) {
    if (m > kLimit) return nullptr;
    m = m * 10 + static_cast<unsigned>(*p - '0');
    digits = true;
  }
  int fraction = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && (*p >= '0' && *p <= '9'); ++p) {
      if (m > kLimit || fraction == 22) return nullptr;
      m = m * 10 + static_cast<unsigned>(*p - '0');
      ++fraction;
      digits = true;
    }
  }
  if (!digits) return nullptr;
  if (p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')) return nullptr;
  value = static_cast<double>(m) / kPow10[fraction];
  if (negative) value = -value;
  return p;
}

inline bool PlainDecimal(const char* p, const char* end, double& value) {
  return ReadPlainDecimal(p, end, value) != nullptr;
}

// As atof: the token's leading floating-point number as a double.
double ParseDoubleGeneral(std::string_view token);
inline double ParseDouble(std::string_view token) {
  if (double fast; PlainDecimal(token.data(), token.data() + token.size(), fast)) return fast;
  return ParseDoubleGeneral(token);
}

// As atof, then stored as a 32-bit float (how every numeric value of a model file is kept).
inline float ParseFloat(std::string_view token) { return static_cast<float>(ParseDouble(token)); }

// As atol (strtol base 10, saturating at the 64-bit range).
std::int64_t ParseLongGeneral(std::string_view token);
inline std::int64_t ParseLong(std::string_view token) {
  // Up to 18 plain digits cannot overflow; everything else goes the general way.
  if (token.empty() || token.size() > 18) return ParseLongGeneral(token);
  std::size_t i = 0;
  const bool negative = token[0] == '-';
  if (negative) i = 1;
  if (i == token.size() || token[i] < '0' || token[i] > '9') return ParseLongGeneral(token);
  std::int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
  }
  return negative ? -value : value;
}

// As atol, then narrowed to 32 bits with wrap-around, as storing atol's result in an int does.
inline std::int32_t ParseInt(std::string_view token) {
  return static_cast<std::int32_t>(ParseLong(token));
}

}  // namespace importer
