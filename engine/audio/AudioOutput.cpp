/*
 * Opens an OpenAL device with one context, either the default playback device or a loopback device
 * rendered into memory, and wraps both in an AudioOutput that closes them in reverse order. Each
 * opener loads the OpenAL entry points and reports the failing stage and a Result through
 * OutputStart. It closes the device again when the context cannot be created, and makes the new
 * context current before returning.
 */
#include "engine/audio/AudioOutput.h"

namespace engine::audio {

namespace {

// Every sound of a story holds a source for the whole run, so ask for far more than OpenAL's
// default of 256; an unused source costs little.
constexpr ALCint kVoices = 4096;

OutputStart Failure(StartStage stage, Result result) {
  OutputStart start;
  start.failedStage = stage;
  start.result = result;
  return start;
}

}  // namespace

AudioOutput::AudioOutput(const OpenAlApi& api, ALCdevice* device, ALCcontext* context,
                         bool loopback, int rate)
    : api_(&api), device_(device), context_(context), loopback_(loopback), rate_(rate) {}

AudioOutput::~AudioOutput() {
  // A context that is still current is released first. The context is destroyed before the device
  // it lives on is closed.
  if (api_->alcGetCurrentContext() == context_) api_->alcMakeContextCurrent(nullptr);
  api_->alcDestroyContext(context_);
  api_->alcCloseDevice(device_);
}

OutputStart AudioOutput::OpenDefault() {
  const OpenAlApi* api = LoadOpenAl();
  if (api == nullptr) return Failure(StartStage::Engine, kModuleNotFound);
  ALCdevice* device = api->alcOpenDevice(nullptr);
  if (device == nullptr) return Failure(StartStage::MasteringVoice, kNotFound);
  // ALC_MONO_SOURCES raises the source limit; the attribute list ends in 0.
  const ALCint attributes[] = {ALC_MONO_SOURCES, kVoices, 0};
  ALCcontext* context = api->alcCreateContext(device, attributes);
  if (context == nullptr) {
    api->alcCloseDevice(device);
    return Failure(StartStage::MasteringVoice, kFail);
  }
  OutputStart start;
  start.output.reset(new AudioOutput(*api, device, context, false, 0));
  start.output->MakeCurrent();
  return start;
}

OutputStart AudioOutput::OpenLoopback(int rate) {
  const OpenAlApi* api = LoadOpenAl();
  if (api == nullptr || api->alcLoopbackOpenDeviceSOFT == nullptr) {
    return Failure(StartStage::Engine, kModuleNotFound);
  }
  ALCdevice* device = api->alcLoopbackOpenDeviceSOFT(nullptr);
  if (device == nullptr) return Failure(StartStage::MasteringVoice, kNotFound);
  // The device must support float stereo at this rate before a context is requested, and the
  // context's attributes repeat that same format.
  if (!api->alcIsRenderFormatSupportedSOFT(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    api->alcCloseDevice(device);
    return Failure(StartStage::MasteringVoice, kNotSupported);
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate,
                               ALC_MONO_SOURCES, kVoices,
                               0};
  ALCcontext* context = api->alcCreateContext(device, attributes);
  if (context == nullptr) {
    api->alcCloseDevice(device);
    return Failure(StartStage::MasteringVoice, kFail);
  }
  OutputStart start;
  start.output.reset(new AudioOutput(*api, device, context, true, rate));
  start.output->MakeCurrent();
  return start;
}

void AudioOutput::MakeCurrent() const {
  // Switches only when another context is current, so repeated calls on one output cost a single
  // query.
  if (api_->alcGetCurrentContext() != context_) api_->alcMakeContextCurrent(context_);
}

bool AudioOutput::Render(float* out, int frames) {
  if (!loopback_ || frames < 0) return false;
  api_->alcRenderSamplesSOFT(device_, out, frames);
  return true;
}

}  // namespace engine::audio
