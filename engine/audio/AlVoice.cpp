/*
 * Wraps one OpenAL source playing one buffer as a scene voice. AlFormatFor picks the buffer
 * format, and Create copies whole frames of the samples into a new buffer and attaches it to a new
 * source; the voice then owns both. Start, Stop, IsPlaying and the destructor each make the
 * output's context current before calling OpenAL, since several outputs can exist at once.
 */
#include "engine/audio/AlVoice.h"

#include <limits>

#include "engine/audio/WavReader.h"

namespace engine::audio {

ALenum AlFormatFor(const AudioOutput& output, const scene::WaveFormat& format) {
  // alBufferData takes the rate as an ALsizei, so a rate of 0 or one beyond that type's range is
  // refused.
  if (format.samplesPerSec == 0 ||
      format.samplesPerSec > static_cast<std::uint32_t>(std::numeric_limits<ALsizei>::max())) {
    return 0;
  }
  if (format.channels != 1 && format.channels != 2) return 0;
  // Stereo 16-bit needs 2 * 16 / 8 = 4 bytes per frame. With the channel and bit checks, this also
  // keeps blockAlign above 0 for the modulo in Create.
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) return 0;
  const bool mono = format.channels == 1;
  if (format.formatTag == kWaveFormatPcm) {
    if (format.bitsPerSample == 8) return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    if (format.bitsPerSample == 16) return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  } else if (format.formatTag == kWaveFormatIeeeFloat && format.bitsPerSample == 32) {
    output.MakeCurrent();  // extensions belong to a context
    if (output.Api().alIsExtensionPresent("AL_EXT_FLOAT32")) {
      return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    }
  }
  return 0;
}

AlVoice::AlVoice(std::shared_ptr<AudioOutput> output, ALuint source, ALuint buffer)
    : output_(std::move(output)), source_(source), buffer_(buffer) {}

AlVoice::~AlVoice() {
  output_->MakeCurrent();
  const OpenAlApi& al = output_->Api();
  al.alSourceStop(source_);
  // The buffer can be deleted only once no source holds it.
  al.alDeleteSources(1, &source_);
  al.alDeleteBuffers(1, &buffer_);
}

Result AlVoice::Create(const std::shared_ptr<AudioOutput>& output, const scene::WaveFormat& format,
                       const scene::SampleBuffer* samples, std::shared_ptr<AlVoice>& voice) {
  // Cleared first, so every failure below leaves the caller with a null voice.
  voice.reset();
  if (!output) return kFail;
  output->MakeCurrent();
  const OpenAlApi& al = output->Api();
  const ALenum alFormat = AlFormatFor(*output, format);
  if (alFormat == 0) return kNotSupported;

  // OpenAL takes whole frames only; a trailing partial frame cannot be heard anyway.
  std::size_t bytes = samples ? samples->size() : 0;
  // For example, 1003 bytes at a block alignment of 4 leave 1000.
  bytes -= bytes % format.blockAlign;
  if (bytes > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max())) return kNotSupported;

  // Clears any earlier error so that each check below reports only these calls.
  al.alGetError();
  ALuint buffer = 0;
  al.alGenBuffers(1, &buffer);
  if (al.alGetError() != AL_NO_ERROR) return kOutOfMemory;
  al.alBufferData(buffer, alFormat, bytes > 0 ? samples->data() : nullptr,
                  static_cast<ALsizei>(bytes), static_cast<ALsizei>(format.samplesPerSec));
  if (al.alGetError() != AL_NO_ERROR) {
    al.alDeleteBuffers(1, &buffer);
    return kFail;
  }
  ALuint source = 0;
  al.alGenSources(1, &source);
  if (al.alGetError() != AL_NO_ERROR) {
    al.alDeleteBuffers(1, &buffer);
    return kOutOfMemory;
  }
  // Sounds play as they are, not placed in space around the listener.
  al.alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  if (al.alGetError() != AL_NO_ERROR) {
    al.alDeleteSources(1, &source);
    al.alDeleteBuffers(1, &buffer);
    return kFail;
  }
  // Uses new rather than make_shared because the constructor is private.
  voice.reset(new AlVoice(output, source, buffer));
  return kOk;
}

Result AlVoice::Start(bool loop) {
  output_->MakeCurrent();
  const OpenAlApi& al = output_->Api();
  // Stopping and rewinding before playing makes every start begin at the first sample. The single
  // error check at the end covers all four calls.
  al.alGetError();
  al.alSourceStop(source_);
  al.alSourceRewind(source_);
  al.alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  al.alSourcePlay(source_);
  return al.alGetError() == AL_NO_ERROR ? kOk : kFail;
}

void AlVoice::Stop() {
  output_->MakeCurrent();
  output_->Api().alSourceStop(source_);
}

bool AlVoice::IsPlaying() const {
  output_->MakeCurrent();
  ALint state = AL_INITIAL;
  output_->Api().alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace engine::audio
