// The animations of a scene file sampled at the playback rate: at every frame each animated node
// takes its keys' interpolated position, rotation and scale, the hierarchy is placed, and each
// bone gets its skinning matrix (model space at rest to model space at that frame).
#include <algorithm>
#include <cmath>
#include <utility>

#include "import/SceneConversion.h"
#include "platform/Encoding.h"

namespace importer::scenefile {

namespace {

// Key interpolation of one animation channel at a time in ticks.
template <typename Key>
std::pair<const Key*, const Key*> Around(const Key* keys, unsigned count, double time, double& t) {
  t = 0.0;
  if (count == 1 || time <= keys[0].mTime) return {&keys[0], &keys[0]};
  if (time >= keys[count - 1].mTime) return {&keys[count - 1], &keys[count - 1]};
  const Key* next = std::upper_bound(keys, keys + count, time,
                                     [](double value, const Key& k) { return value < k.mTime; });
  const Key* previous = next - 1;
  const double span = next->mTime - previous->mTime;
  t = span > 0.0 ? (time - previous->mTime) / span : 0.0;
  return {previous, next};
}

Matrix ChannelAt(const aiNodeAnim& channel, const Matrix& rest, double time) {
  aiVector3D restScale, restPosition;
  aiQuaternion restRotation;
  rest.Decompose(restScale, restRotation, restPosition);
  double t = 0.0;
  aiVector3D position = restPosition, scale = restScale;
  aiQuaternion rotation = restRotation;
  if (channel.mNumPositionKeys > 0 && channel.mPositionKeys != nullptr) {
    auto [a, b] = Around(channel.mPositionKeys, channel.mNumPositionKeys, time, t);
    position = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  if (channel.mNumRotationKeys > 0 && channel.mRotationKeys != nullptr) {
    auto [a, b] = Around(channel.mRotationKeys, channel.mNumRotationKeys, time, t);
    aiQuaternion::Interpolate(rotation, a->mValue, b->mValue, static_cast<float>(t));
    rotation.Normalize();
  }
  if (channel.mNumScalingKeys > 0 && channel.mScalingKeys != nullptr) {
    auto [a, b] = Around(channel.mScalingKeys, channel.mNumScalingKeys, time, t);
    scale = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  return Matrix(scale, rotation, position);
}

}  // namespace

void ReadAnimations(SceneConversion& c, scene::CModel& model) {
  if (c.bones.empty()) return;
  const std::size_t boneCount = c.bones.size();
  std::uint64_t matrices = 0;
  struct Plan {
    const aiAnimation* animation;
    double ticksPerSecond;
    std::uint64_t frames;
  };
  std::vector<Plan> plans;
  for (unsigned a = 0; a < c.file.mNumAnimations; ++a) {
    const aiAnimation* animation = c.file.mAnimations[a];
    if (animation == nullptr) continue;
    const double tps = animation->mTicksPerSecond > 0.0 && std::isfinite(animation->mTicksPerSecond)
                           ? animation->mTicksPerSecond
                           : 25.0;
    const double seconds = std::isfinite(animation->mDuration) && animation->mDuration > 0.0
                               ? animation->mDuration / tps
                               : 0.0;
    const double frames = std::floor(seconds * kAnimationFramesPerSecond + 1e-6) + 1.0;
    if (!(frames <= static_cast<double>(c.limits.framesPerAnimation))) {
      throw TooLarge{"animation frames"};
    }
    const auto count = static_cast<std::uint64_t>(frames);
    matrices += count * boneCount;
    if (matrices > c.limits.animationMatrices) throw TooLarge{"animation frames"};
    plans.push_back({animation, tps, count});
  }

  const std::vector<Matrix>& restLocals = c.restLocals;
  std::vector<Matrix> locals(restLocals.size()), globals;
  for (std::size_t p = 0; p < plans.size(); ++p) {
    const aiAnimation& animation = *plans[p].animation;
    std::vector<std::pair<std::int32_t, const aiNodeAnim*>> channels;
    for (unsigned k = 0; k < animation.mNumChannels; ++k) {
      const aiNodeAnim* channel = animation.mChannels[k];
      if (channel == nullptr) continue;
      const auto node = c.nodeIndex.find(channel->mNodeName.C_Str());
      if (node != c.nodeIndex.end()) channels.emplace_back(node->second, channel);
    }
    scene::BoneAnimation frames(boneCount);
    for (auto& bone : frames) bone.reserve(plans[p].frames);
    for (std::uint64_t f = 0; f < plans[p].frames; ++f) {
      const double ticks =
          static_cast<double>(f) / kAnimationFramesPerSecond * plans[p].ticksPerSecond;
      locals = restLocals;
      for (const auto& [node, channel] : channels) {
        locals[node] = ChannelAt(*channel, restLocals[node], ticks);
      }
      Globals(c.nodes, locals, globals);
      for (std::size_t b = 0; b < boneCount; ++b) {
        const Bone& bone = c.bones[b];
        if (bone.node < 0) {
          frames[b].push_back(scene::Float4x4::Identity());
          continue;
        }
        const Matrix skin = c.convert * globals[bone.node] * bone.inverseBind;
        frames[b].push_back(Finite(skin) ? Stored(skin) : scene::Float4x4::Identity());
      }
    }
    std::string name = animation.mName.C_Str();
    if (name.empty()) name = "Animation" + std::to_string(p + 1);
    model.m_animationNames.push_back(platform::FromUtf8(name));
    model.m_animations.push_back(std::move(frames));
  }
}

}  // namespace importer::scenefile
