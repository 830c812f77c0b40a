#pragma once
// Result codes of the sound bank. Like the rest of the engine, operations return a signed 32-bit
// code: 0 is success, negative is failure. The failure values are the familiar HRESULT numbers,
// so the printed diagnostics ("Failed reading WAV file: 0X8007000D (...)") read the same way on
// every build.
#include <cstdint>

namespace engine::audio {

using Result = std::int32_t;

inline constexpr Result MakeResult(std::uint32_t bits) { return static_cast<Result>(bits); }

inline constexpr Result kOk = 0;
inline constexpr Result kFail = MakeResult(0x80004005);           // unspecified failure
inline constexpr Result kInvalidArg = MakeResult(0x80070057);     // index or argument out of range
inline constexpr Result kOutOfMemory = MakeResult(0x8007000E);
inline constexpr Result kFileNotFound = MakeResult(0x80070002);   // the file cannot be opened
inline constexpr Result kReadFault = MakeResult(0x8007001E);      // the file cannot be read
inline constexpr Result kInvalidData = MakeResult(0x8007000D);    // not a RIFF WAVE file, bad format chunk
inline constexpr Result kEndOfFile = MakeResult(0x80070026);      // a chunk claims more than the file holds
inline constexpr Result kNotFound = MakeResult(0x80070490);       // chunk or audio device not found
inline constexpr Result kNotSupported = MakeResult(0x80070032);   // a format the platform cannot play
inline constexpr Result kModuleNotFound = MakeResult(0x8007007E); // the audio library is missing

inline constexpr bool Failed(Result result) { return result < 0; }

}  // namespace engine::audio
