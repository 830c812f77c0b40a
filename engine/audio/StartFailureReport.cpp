/*
 * Sends the editor sound bank's start failures to one process-wide handler or, when none is
 * installed, to a message naming the failed stage.
 */
#include "engine/audio/StartFailureReport.h"

#include <utility>

#include "platform/Messages.h"

namespace engine::audio {

namespace {
StartFailureHandler& Handler() {
  static StartFailureHandler handler;
  return handler;
}
}  // namespace

StartFailureHandler SetStartFailureHandler(StartFailureHandler handler) {
  // std::exchange installs the new handler and hands back the old one, so a caller can restore it
  // later.
  return std::exchange(Handler(), std::move(handler));
}

void ReportStartFailure(StartStage stage) {
  if (Handler()) {
    Handler()(stage);
    return;
  }
  platform::ShowMessage(stage == StartStage::Engine ? u"Failed to init XAudio2 engine"
                                                    : u"Failed creating mastering voice");
}

}  // namespace engine::audio
