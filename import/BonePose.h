#pragma once
// The run-time side of bone animation: the pose handed to the renderer each frame and the
// one-frame advance of a model's current animation. Neither allocates.
#include <cstdint>
#include <vector>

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

// The pose of one draw group: with an empty palette the same as above; otherwise slot k (below
// the palette's length, at most 36) gets the matrix of the model's bone palette[k] (the identity
// when the bone or its frame does not exist) and the other slots the identity.
void GetBonePose(const scene::CModel& model, const std::vector<std::int32_t>& palette,
                 scene::Float4x4* destination);

// Moves the animation frame on by one. At the end of the first bone's frames it goes back to 0
// when the model loops and holds the last frame otherwise. Does nothing without a valid current
// animation with bones.
void AdvanceAnimation(scene::CModel& model);

// Whether AdvanceAnimation would change the model's animation frame: a looping animation of more
// than one frame, or one that has not reached its last frame.
bool AnimationMoves(const scene::CModel& model);

}  // namespace importer
