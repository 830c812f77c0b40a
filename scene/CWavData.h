#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ByteBuffer.h"

namespace scene {

class CArchive;

// The PCM format record of a sound, field for field as the 18-byte WAVEFORMATEX.
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
  bool operator==(const WaveFormat&) const = default;
};

// A playing voice of the audio platform; the sound bank owns the concrete kind.
class CVoice {
 public:
  virtual ~CVoice() = default;
};

using SampleBuffer = platform::ByteBuffer;

// One sound. Copies share the sample buffer and the voice.
class CWavData {
 public:
  WaveFormat m_format;
  std::u16string m_name;
  std::shared_ptr<SampleBuffer> m_samples;
  std::int32_t m_sampleSize = 0;
  std::shared_ptr<CVoice> m_voice;

  void Serialize(CArchive& ar);
};

// The stored form of the sound bank's list: every entry but the last one (the stop entry the
// editor appends), and on reading exactly the stored entries.
void SerializeSounds(CArchive& ar, std::vector<CWavData>& sounds);

// The name of the sound-list entry that stands for "stop sounds".
inline constexpr char16_t kStopSoundName[] = u"停止";

}  // namespace scene
