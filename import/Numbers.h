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
std::int64_t ParseLong(std::string_view token);

// As atol, then narrowed to 32 bits with wrap-around, as storing atol's result in an int does.
inline std::int32_t ParseInt(std::string_view token) {
  return static_cast<std::int32_t>(ParseLong(token));
}

}  // namespace importer
