#pragma once
// Numbers of model files, read the way the C library's atof and atol read them: the leading
// numeric part counts (a leading '+', leading white space, trailing letters, hexadecimal, "inf"
// and "nan" included) and a token without one reads as 0. The common decimal forms take a fast
// path; everything else goes through the C library itself, so both paths agree.
#include <cstdint>
#include <string_view>

namespace importer {

// As atof: the token's leading floating-point number as a double.
double ParseDouble(std::string_view token);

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
