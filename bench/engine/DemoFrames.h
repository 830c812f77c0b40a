#pragma once
// The frame time of a real story: a package opened as the player opens it, every frame of its
// timeline drawn by the player's renderer and read back, in order, a few times over. Each frame is
// drawn once as the story arrives at it (new words are laid out then) and four times more, as the
// player's timer draws it again while the reader reads.
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct DemoFrameTimes {
  int frames = 0;            // frames of the story's timeline
  int draws = 0;             // frames drawn and timed
  double arrivalMedian = 0;  // milliseconds of wall time, first draws of a frame
  double median = 0;         // milliseconds of wall time, the draws after
  double slowest = 0;        // of all draws
};

// Needs a current OpenGL 3.3 context. False with why when the package cannot be opened or drawn.
bool TimeDemoFrames(const std::filesystem::path& package, const std::filesystem::path& shader,
                    std::int32_t width, std::int32_t height, int passes, DemoFrameTimes& times,
                    std::string* why);

}  // namespace bench
