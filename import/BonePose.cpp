/*
 * Turns a model's current animation and frame into the renderer's bone matrices, and moves that
 * frame on by one. Each function checks the animation index against m_animations before reading
 * it. Every bone's frame list is indexed by the one shared frame number and checked against its
 * own length. AdvanceAnimation and AnimationMoves share NextAnimationFrame, so they agree on where
 * the frame goes.
 */
#include "import/BonePose.h"

#include <optional>

namespace importer {

void GetBonePose(const scene::CModel& model, scene::Float4x4* destination) {
  const std::int32_t a = model.m_currentAnimation;
  if (a < 0 || static_cast<std::size_t>(a) >= model.m_animations.size()) {
    for (int b = 0; b < kBonePoseCount; ++b) destination[b] = scene::Float4x4::Identity();
    return;
  }
  const auto& bones = model.m_animations[a];
  const std::int32_t frame = model.m_animationFrame;
  // Each bone checks the frame against its own frame count: at frame 5, a bone with 3 frames gets
  // the identity and a bone with 10 gets its sixth matrix.
  for (std::size_t b = 0; b < bones.size() && b < kBonePoseCount; ++b) {
    const auto& frames = bones[b];
    destination[b] = (frame >= 0 && static_cast<std::size_t>(frame) < frames.size())
                         ? frames[frame]
                         : scene::Float4x4::Identity();
  }
}

void GetBonePose(const scene::CModel& model, const std::vector<std::int32_t>& palette,
                 scene::Float4x4* destination) {
  if (palette.empty()) {
    GetBonePose(model, destination);
    return;
  }
  const std::int32_t a = model.m_currentAnimation;
  const bool valid = a >= 0 && static_cast<std::size_t>(a) < model.m_animations.size();
  const std::int32_t frame = model.m_animationFrame;
  for (std::size_t k = 0; k < std::size_t{kBonePoseCount}; ++k) {
    // Every slot is reset to the identity first, so unlike the other overload this one leaves no
    // slot as it was. Example: palette {40, 2} puts bone 40's matrix in slot 0, bone 2's in slot 1
    // and the identity in slots 2 to 35.
    destination[k] = scene::Float4x4::Identity();
    if (!valid || k >= palette.size()) continue;
    const auto& bones = model.m_animations[a];
    const std::int32_t b = palette[k];
    if (b < 0 || static_cast<std::size_t>(b) >= bones.size()) continue;
    const auto& frames = bones[b];
    if (frame >= 0 && static_cast<std::size_t>(frame) < frames.size()) destination[k] = frames[frame];
  }
}

namespace {

// The animation frame AdvanceAnimation moves to; nothing without a valid animation with bones.
std::optional<std::int32_t> NextAnimationFrame(const scene::CModel& model) {
  const std::int32_t a = model.m_currentAnimation;
  if (a < 0 || static_cast<std::size_t>(a) >= model.m_animations.size()) return std::nullopt;
  const auto& bones = model.m_animations[a];
  if (bones.empty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(bones.front().size());
  // Computed in 64 bits: a frame at the top of the int range must not overflow.
  std::int64_t frame = std::int64_t{model.m_animationFrame} + 1;
  // With 10 frames, frame 9 becomes 0 when looping and stays 9 otherwise. Frame -1 becomes 0,
  // while a frame below -1 jumps to 9. If the first bone has no frames, the result is 0 when
  // looping and -1 otherwise.
  if (frame >= 0) {
    if (frame >= n) frame = model.m_loop ? 0 : n - 1;
  } else {
    frame = n - 1;
  }
  return static_cast<std::int32_t>(frame);
}

}  // namespace

void AdvanceAnimation(scene::CModel& model) {
  if (const auto next = NextAnimationFrame(model)) model.m_animationFrame = *next;
}

bool AnimationMoves(const scene::CModel& model) {
  const auto next = NextAnimationFrame(model);
  return next && *next != model.m_animationFrame;
}

}  // namespace importer
