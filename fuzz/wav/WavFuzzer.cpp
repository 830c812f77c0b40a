// Feeds arbitrary bytes to the WAV reader. Besides memory errors it checks what callers rely on:
// a successful read never yields more sample bytes than the input held, and a failed one yields
// nothing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine::audio;
  const WavFile file = ReadWavBytes(std::span<const std::uint8_t>(data, size));
  if (Failed(file.result)) {
    if (!file.data.empty() || file.failedStage == WavStage::None) __builtin_trap();
  } else {
    // The RIFF header (12 bytes), a format chunk (at least 24) and the data chunk's header (8).
    if (file.data.size() + 44 > size) __builtin_trap();
    if (file.format.formatTag == kWaveFormatPcm && file.format.extraSize != 0) __builtin_trap();
  }
  return 0;
}
