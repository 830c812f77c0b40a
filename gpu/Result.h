#pragma once
// Result codes of device calls. Zero is success and every failure is negative, so callers can test
// `result < 0` and pass the code on unchanged. The failure values are those of the original
// platform's result codes, so codes written to logs read the same on every build.
#include <cstdint>

namespace gpu {

using Result = std::int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);

inline constexpr bool Failed(Result result) { return result < 0; }

}  // namespace gpu
