#pragma once
// The run-time side of bone animation: the pose handed to the renderer each frame and the
// one-frame advance of a model's current animation. Neither allocates.
#include "scene/CModel.h"
#include "scene/Types.h"

namespace importer {

// The number of bone matrices the renderer takes.
inline constexpr int kBonePoseCount = 36;

// Writes the current animation's bone matrices at the animation frame into destination[0..35]:
// bone b gets its frame matrix when the frame exists for it, else the identity; slots from the
// animation's bone count on are left as they are. Without a valid current animation all 36 slots
// become the identity.
void GetBonePose(const scene::CModel& model, scene::Float4x4* destination);

// Moves the animation frame on by one. At the end of the first bone's frames it goes back to 0
// when the model loops and holds the last frame otherwise. Does nothing without a valid current
// animation with bones.
void AdvanceAnimation(scene::CModel& model);

}  // namespace importer
