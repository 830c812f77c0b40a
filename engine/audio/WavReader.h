#pragma once
// Reading RIFF WAVE files.
//
// The reader walks chunks the way the sound bank has always read WAV files: the first chunk must
// be "RIFF" with form type "WAVE"; the first "fmt " chunk inside it (at least 16 bytes) gives the
// format; the "data" chunk is then searched again from the start of the RIFF data, so it may come
// before or after "fmt ". Only the 18-byte format record and the raw bytes of the data chunk are
// kept.
//
// Every length is checked against the bytes that remain before it is used: a chunk that claims
// more than its file (or its parent chunk) holds fails the read, so a damaged file never causes a
// read past its end or an allocation larger than the file.
//
// A WAVE_FORMAT_EXTENSIBLE file whose sub-format is PCM (or IEEE float) is returned as the plain
// PCM (or float) record with no extra bytes: its samples are laid out exactly the same way.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/audio/AudioResult.h"
#include "scene/CWavData.h"

namespace engine::audio {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// Where the reader takes its bytes from: a file or a memory block.
class WavSource {
 public:
  virtual ~WavSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly size bytes at offset (offset + size <= Size() is checked by the caller).
  // Returns false on an I/O error.
  virtual bool ReadAt(std::uint64_t offset, void* dest, std::size_t size) = 0;
};

// The stage a read failed in. Format and Data failures mean the file is not a usable WAV file;
// DataRead means the data chunk was found but its bytes could not be read.
enum class WavStage { None, Open, Format, DataRead };

struct WavFile {
  Result result = kOk;
  WavStage failedStage = WavStage::None;
  scene::WaveFormat format;
  scene::SampleBuffer data;
};

// Reads a WAV file from source. On failure result is negative, failedStage says where, and
// format and data are empty.
WavFile ReadWav(WavSource& source);

// Reads a WAV file from memory.
WavFile ReadWavBytes(std::span<const std::uint8_t> bytes);

// Opens and reads a WAV file from disk. A file that cannot be opened fails with kFileNotFound in
// the Open stage.
WavFile ReadWavFile(const std::filesystem::path& path);

}  // namespace engine::audio
