#pragma once
// Helpers of the audio tests: WAV files built byte by byte, temporary sound folders, and
// measurements of what a loopback output mixed.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/CAudio.h"

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void PutId(Bytes& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// A chunk: id, size (the real one unless given) and body, padded to an even length.
inline Bytes Chunk(const char* id, const Bytes& body, std::int64_t claimedSize = -1) {
  Bytes out;
  PutId(out, id);
  Put32(out, claimedSize >= 0 ? static_cast<std::uint32_t>(claimedSize)
                              : static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}

// The 16-byte fixed part of a format chunk.
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits) {
  Bytes out;
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  Put16(out, tag);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * align);
  Put16(out, align);
  Put16(out, bits);
  return out;
}

// A RIFF WAVE file of the given chunks; the RIFF size is the real one unless given.
inline Bytes Riff(const std::vector<Bytes>& chunks, std::int64_t claimedSize = -1,
                  const char* form = "WAVE", const char* id = "RIFF") {
  Bytes body;
  PutId(body, form);
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  Bytes out;
  PutId(out, id);
  Put32(out, claimedSize >= 0 ? static_cast<std::uint32_t>(claimedSize)
                              : static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A plain PCM file with the given samples.
inline Bytes PcmWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    const Bytes& samples) {
  return Riff({Chunk("fmt ", FormatBody(1, channels, rate, bits)), Chunk("data", samples)});
}

// 16-bit mono samples: a sine of frequency hz at amplitude (0..1) for seconds, then silence for
// silentSeconds.
inline Bytes Tone16(double hz, double amplitude, double seconds, std::uint32_t rate,
                    double silentSeconds = 0) {
  Bytes out;
  const auto frames = static_cast<std::size_t>(seconds * rate);
  const auto silent = static_cast<std::size_t>(silentSeconds * rate);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
  }
  for (std::size_t i = 0; i < silent; ++i) Put16(out, 0);
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// A folder that is removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varirer-audio-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline constexpr int kMixRate = 44100;

inline engine::audio::OutputOpener Loopback(int rate = kMixRate) {
  return [rate] { return engine::audio::AudioOutput::OpenLoopback(rate); };
}

// Renders seconds of the mix; interleaved stereo.
inline std::vector<float> Render(engine::audio::AudioOutput& output, double seconds) {
  const int frames = static_cast<int>(seconds * output.Rate());
  std::vector<float> mix(static_cast<std::size_t>(frames) * 2);
  output.Render(mix.data(), frames);
  return mix;
}

// The amplitude of frequency hz in the left channel of the last `seconds` of an interleaved
// stereo mix (Goertzel); a full-scale sine measures 1.
inline double ToneLevel(const std::vector<float>& mix, double hz, int rate, double seconds) {
  const std::size_t frames = mix.size() / 2;
  const std::size_t count = std::min(frames, static_cast<std::size_t>(seconds * rate));
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = frames - count; i < frames; ++i) {
    const double s0 = mix[2 * i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// The largest absolute sample of the last `seconds` of a mix.
inline float Peak(const std::vector<float>& mix, int rate, double seconds) {
  const std::size_t count = std::min(mix.size(), static_cast<std::size_t>(seconds * rate) * 2);
  float peak = 0;
  for (std::size_t i = mix.size() - count; i < mix.size(); ++i) peak = std::max(peak, std::fabs(mix[i]));
  return peak;
}

}  // namespace audio_test
