#pragma once
// A script of timed input for a story video, read from JSON:
//
//   {
//     "answers": ["たろう"],             answers to the prompts, in order (then the pre-filled text)
//     "end": 20.5,                        length of the video in seconds (optional)
//     "events": [
//       {"at": 1.5, "click": [640, 360]},           left click at a point of the picture
//       {"at": 2.0, "rightClick": [10, 10]},
//       {"at": 3.0, "move": [700, 360]},            pointer move (drags while a button is held)
//       {"at": 3.0, "press": [640, 360], "hold": 1.0},  left button held, released after hold s
//       {"at": 4.0, "wheel": -120},                 one wheel step (120 a notch, negative towards the user)
//       {"at": 5.0, "key": "forward", "hold": 1.5}  a movement key (left, right, forward, back) held
//     ]
//   }
//
// Times are seconds from the start; an event happens at the first tick at or after its time.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "player/CPlayback.h"

namespace video {

struct ScriptEvent {
  enum class Kind { LeftDown, LeftUp, RightDown, RightUp, Move, Wheel, KeyDown, KeyUp };
  std::int64_t tick = 0;  // the tick it happens at
  Kind kind = Kind::Move;
  int x = 0, y = 0;
  int delta = 0;
  player::MoveKey key = player::MoveKey::Left;
};

struct ClickScript {
  std::vector<ScriptEvent> events;  // in tick order (stable for equal ticks)
  std::deque<std::u16string> answers;
  double endSeconds = 0;  // the length of the video
};

// Reads a script; throws std::runtime_error with the reason (file, entry and what is wrong).
ClickScript ReadClickScript(const std::filesystem::path& path);
// The same from JSON text.
ClickScript ParseClickScript(const std::string& json);

// The tick that happens at or after `seconds`.
std::int64_t TickAt(double seconds);

}  // namespace video
