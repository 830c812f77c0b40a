#pragma once
// A sound's voice on OpenAL: one source with one buffer that holds the sound's samples.
//
// Starting a voice always plays its buffer from the beginning; stopping drops what was left to
// play. The voice keeps its output alive, so a copy that outlives the sound bank still releases
// its source and buffer in the right context.
#include <memory>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioResult.h"
#include "scene/CWavData.h"

namespace engine::audio {

// The OpenAL buffer format for a wave format, or 0 when output cannot play it: 8- and 16-bit PCM
// and (where the output offers it) 32-bit float, mono or stereo, with a consistent block
// alignment and a sample rate above 0.
ALenum AlFormatFor(const AudioOutput& output, const scene::WaveFormat& format);

class AlVoice final : public scene::CVoice {
 public:
  // Creates a voice for samples (which may be null for an empty sound) in format: a buffer that
  // holds a copy of the whole frames of the samples, and a source that plays it. Fails with
  // kNotSupported for a format OpenAL cannot play, kFail when OpenAL refuses the source or buffer.
  static Result Create(const std::shared_ptr<AudioOutput>& output, const scene::WaveFormat& format,
                       const scene::SampleBuffer* samples, std::shared_ptr<AlVoice>& voice);

  ~AlVoice() override;
  AlVoice(const AlVoice&) = delete;
  AlVoice& operator=(const AlVoice&) = delete;

  // Restarts the voice from the beginning, looping endlessly when loop is true.
  Result Start(bool loop);
  // Stops the voice and drops what was left to play.
  void Stop();
  // True while the voice has data left to play.
  bool IsPlaying() const;

 private:
  AlVoice(std::shared_ptr<AudioOutput> output, ALuint source, ALuint buffer);

  std::shared_ptr<AudioOutput> output_;
  ALuint source_;
  ALuint buffer_;
};

}  // namespace engine::audio
