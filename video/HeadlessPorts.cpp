/*
 * Carries out the headless playback ports. MixSounds passes every play and stop on to the sound
 * bank. Alongside that, it keeps the mix sample at which each non-looping sound will end, keyed by
 * lower-cased name. AnswerPrompt hands out the scripted answers in order, and LinkOpener only
 * reports web addresses.
 */
#include "video/HeadlessPorts.h"

#include <algorithm>
#include <utility>

#include "platform/Encoding.h"
#include "scene/CWavData.h"
#include "video/VideoSettings.h"

namespace video {

namespace {

std::u16string Lower(const std::u16string& name) { return platform::AsciiLower(name); }

// The length of a sound in samples of the mix.
std::int64_t LengthInMix(const scene::CWavData& sound) {
  const auto& f = sound.m_format;
  if (f.blockAlign == 0 || f.samplesPerSec == 0 || sound.m_sampleSize <= 0) return 0;
  const std::int64_t frames = sound.m_sampleSize / f.blockAlign;
  // A 44100 Hz sound of 88200 frames (2 s) gives 88200 * 48000 / 44100 = 96000 mix samples; a
  // format with a zero field or no data gives 0.
  return frames * kSampleRate / f.samplesPerSec;
}

}  // namespace

void MixSounds::Play(const std::u16string& name, bool loop) {
  // The stop name forgets every recorded end; the bank still receives the call below.
  if (name == scene::kStopSoundName) {
    ends_.clear();
  } else {
    const std::u16string key = Lower(name);
    for (const auto& sound : bank_.m_sounds) {
      if (sound.m_voice == nullptr || Lower(sound.m_name) != key) continue;
      if (loop) {
        // A looping sound has no end, so it is dropped and never holds back LastVoiceEnd.
        ends_.erase(key);
      } else {
        ends_[key] = now_ + LengthInMix(sound);
      }
      break;
    }
  }
  bank_.Play(name, loop);
}

void MixSounds::Stop(const std::u16string& name) {
  if (bank_.IsPlaying()) ends_.erase(Lower(name));
  bank_.Stop(name);
}

std::int64_t MixSounds::LastVoiceEnd() const {
  std::int64_t last = 0;
  for (const auto& [name, end] : ends_) last = std::max(last, end);
  return last;
}

player::Prompt::Answer AnswerPrompt::Ask(const std::u16string& prefilled) {
  if (answers_.empty()) return {true, prefilled};
  Answer answer{true, answers_.front()};
  answers_.pop_front();
  return answer;
}

void LinkOpener::OpenAddress(const std::u16string& address) {
  if (note_) note_("web address skipped: " + platform::ToUtf8(address));
}

}  // namespace video
