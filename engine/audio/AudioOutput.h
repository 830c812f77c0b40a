#pragma once
// The audio output of a sound bank: one OpenAL device and one context on it, the counterpart of
// a mastering voice. Sources and buffers of the sound bank's voices are created in this context.
//
// A process normally has one output. Several may exist at once (tests open loopback outputs
// beside each other), so every user of an output makes its context current before it calls
// OpenAL; all calls come from one thread.
#include <memory>

#include "engine/audio/AudioResult.h"
#include "engine/audio/OpenAl.h"

namespace engine::audio {

class AudioOutput;

// Which step of starting the sound engine failed.
enum class StartStage { None, Engine, MasteringVoice };

struct OutputStart {
  std::shared_ptr<AudioOutput> output;  // null on failure
  StartStage failedStage = StartStage::None;
  Result result = kOk;
};

class AudioOutput {
 public:
  // Loads OpenAL (failing in the Engine stage when it is missing) and opens the default playback
  // device with a context (failing in the MasteringVoice stage, e.g. on a machine without a
  // sound device).
  static OutputStart OpenDefault();

  // A loopback device that mixes into memory instead of a sound card: interleaved float32 stereo
  // at rate frames per second, produced by Render. Fails in the Engine stage when OpenAL or its
  // loopback extension is missing.
  static OutputStart OpenLoopback(int rate);

  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  const OpenAlApi& Api() const { return *api_; }
  // Makes this output's context the current one.
  void MakeCurrent() const;

  bool IsLoopback() const { return loopback_; }
  int Rate() const { return rate_; }
  // Loopback only: mixes the next frames into out (2 floats per frame). Returns false on an
  // output that is not a loopback device.
  bool Render(float* out, int frames);

 private:
  AudioOutput(const OpenAlApi& api, ALCdevice* device, ALCcontext* context, bool loopback, int rate);

  const OpenAlApi* api_;
  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  int rate_;
};

}  // namespace engine::audio
