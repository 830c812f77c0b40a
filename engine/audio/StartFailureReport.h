#pragma once
// Where the editor's sound bank tells that its output did not start (no OpenAL, or no sound
// device). The bank is rebuilt on every open, save and sound import, so a program that shows the
// failure decides itself how often; without a handler the failure is shown as a message, once
// for each bank that failed.
#include <functional>

#include "engine/audio/AudioOutput.h"

namespace engine::audio {

using StartFailureHandler = std::function<void(StartStage stage)>;

// Installs handler (an empty one restores the message) and returns the one it replaces.
StartFailureHandler SetStartFailureHandler(StartFailureHandler handler);

// Tells the handler, or shows "Failed to init XAudio2 engine" or "Failed creating mastering
// voice" when there is none.
void ReportStartFailure(StartStage stage);

}  // namespace engine::audio
