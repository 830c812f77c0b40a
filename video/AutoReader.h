#pragma once
// Advances a story the way an unhurried reader would: a balloon is clicked once its voice line
// has finished and a reading pause for its words has passed; prompts take their pre-filled text
// (the prompt port), check boxes are left as they are. In the wheel mode the wheel is turned
// instead. The story has ended when nothing is left to click, or when going on would return to a
// frame already shown (a story that starts over).
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "player/CPlayback.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"
#include "video/HeadlessPorts.h"

namespace video {

// The pause for reading a frame's words, in samples of the mix: a base plus a share per character.
std::int64_t ReadingPause(std::size_t characters);

class AutoReader {
 public:
  AutoReader(scene::DOrezErodoz3O& scene, scene::RowList& rows, player::CPlayback& playback,
             const MixSounds& sounds)
      : scene_(scene), rows_(rows), playback_(playback), sounds_(sounds) {}

  // Called after each tick with the mix position in samples; clicks or turns the wheel when the
  // time has come. False once the story has ended.
  bool Act(std::int64_t now);

  // A client point that picks balloon row `row` (the frame as drawn last), if any.
  std::optional<std::pair<int, int>> PointOnBalloon(std::size_t row);

 private:
  void Enter(std::int64_t now);
  // The balloon rows keyed at the current frame that a click would advance from.
  std::optional<std::size_t> BalloonToClick() const;
  bool Keyed(std::int32_t frame) const;

  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  player::CPlayback& playback_;
  const MixSounds& sounds_;

  bool started_ = false;
  std::int32_t frame_ = -1;
  std::int64_t enteredAt_ = 0;
  std::set<std::int32_t> shown_;
};

}  // namespace video
