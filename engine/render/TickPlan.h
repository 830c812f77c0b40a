#pragma once
// What a view does after its tick's work. A picture is drawn only when it would differ from the
// one on screen; the tick goes on while it draws or the view still moves without input, and
// stops otherwise until the next input or change wakes it.
#include <cstdint>

#include "engine/render/CRenderer.h"

namespace engine {

struct TickPlan {
  bool draw = false;
  bool keepTicking = false;
};

// framesPainted is the renderer's frame count when the view last put a frame on screen: a frame
// drawn during the tick (the player's focus test draws one) has not reached the screen yet.
inline TickPlan PlanAfterTick(const CRenderer& renderer, std::uint64_t framesPainted,
                              bool inMotion) {
  const bool draw = renderer.PictureChanged() || renderer.FramesDrawn() != framesPainted;
  return {draw, draw || inMotion};
}

}  // namespace engine
