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

// The keys of one channel that can be sampled: those at a finite time, in time order (a file's
// keys are meant to be in order; a key at NaN or at an infinite time has no place among them).
template <typename Key>
std::vector<Key> UsableKeys(const Key* keys, unsigned count) {
  std::vector<Key> usable;
  if (keys == nullptr) return usable;
  usable.reserve(count);
  for (unsigned k = 0; k < count; ++k) {
    if (std::isfinite(keys[k].mTime)) usable.push_back(keys[k]);
  }
  std::stable_sort(usable.begin(), usable.end(),
                   [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
  return usable;
}

struct Channel {
  std::int32_t node;  // among the sampled nodes
  std::vector<aiVectorKey> positions;
  std::vector<aiQuatKey> rotations;
  std::vector<aiVectorKey> scales;
};

// Key interpolation of one channel at a time in ticks; keys is not empty.
template <typename Key>
std::pair<const Key*, const Key*> Around(const std::vector<Key>& keys, double time, double& t) {
  t = 0.0;
  const Key* first = keys.data();
  const Key* last = first + keys.size() - 1;
  if (keys.size() == 1 || time <= first->mTime) return {first, first};
  if (time >= last->mTime) return {last, last};
  const Key* next = std::upper_bound(first, last + 1, time,
                                     [](double value, const Key& k) { return value < k.mTime; });
  const Key* previous = next - 1;
  const double span = next->mTime - previous->mTime;
  t = span > 0.0 ? (time - previous->mTime) / span : 0.0;
  return {previous, next};
}

Matrix ChannelAt(const Channel& channel, const Matrix& rest, double time) {
  aiVector3D restScale, restPosition;
  aiQuaternion restRotation;
  rest.Decompose(restScale, restRotation, restPosition);
  double t = 0.0;
  aiVector3D position = restPosition, scale = restScale;
  aiQuaternion rotation = restRotation;
  if (!channel.positions.empty()) {
    auto [a, b] = Around(channel.positions, time, t);
    position = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  if (!channel.rotations.empty()) {
    auto [a, b] = Around(channel.rotations, time, t);
    aiQuaternion::Interpolate(rotation, a->mValue, b->mValue, static_cast<float>(t));
    rotation.Normalize();
  }
  if (!channel.scales.empty()) {
    auto [a, b] = Around(channel.scales, time, t);
    scale = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  return Matrix(scale, rotation, position);
}

// The nodes whose placement moves a bone: the bones' nodes and their ancestors, parents first,
// each with its parent among them. Only these are placed at every frame.
struct Sampled {
  std::vector<FlatNode> nodes;
  std::vector<Matrix> restLocals;
  std::vector<std::int32_t> of;  // per node of the file: its index here, -1 when not sampled
};

Sampled SampledNodes(const SceneConversion& c) {
  std::vector<char> needed(c.nodes.size(), 0);
  for (const Bone& bone : c.bones) {
    for (std::int32_t n = bone.node; n >= 0 && !needed[n]; n = c.nodes[n].parent) needed[n] = 1;
  }
  Sampled s;
  s.of.assign(c.nodes.size(), -1);
  for (std::size_t n = 0; n < c.nodes.size(); ++n) {
    if (!needed[n]) continue;
    const std::int32_t parent = c.nodes[n].parent;
    s.of[n] = static_cast<std::int32_t>(s.nodes.size());
    s.nodes.push_back({c.nodes[n].node, parent < 0 ? -1 : s.of[parent]});
    s.restLocals.push_back(c.restLocals[n]);
  }
  return s;
}

}  // namespace

void ReadAnimations(SceneConversion& c, scene::CModel& model) {
  if (c.bones.empty()) return;
  const std::size_t boneCount = c.bones.size();
  const Sampled sampled = SampledNodes(c);

  // Every animation's frames counted, and the work and memory they take, before any is made.
  struct Plan {
    const aiAnimation* animation;
    double ticksPerSecond;
    std::uint64_t frames;
  };
  std::vector<Plan> plans;
  std::uint64_t matrices = 0, placed = 0;
  for (unsigned a = 0; a < c.file.mNumAnimations; ++a) {
    const aiAnimation* animation = c.file.mAnimations[a];
    if (animation == nullptr) continue;
    const double tps = animation->mTicksPerSecond > 0.0 && std::isfinite(animation->mTicksPerSecond)
                           ? animation->mTicksPerSecond
                           : 25.0;
    // An animation of no finite length has no frames; one of no length holds its first pose.
    std::uint64_t count = 0;
    if (std::isfinite(animation->mDuration)) {
      const double seconds = animation->mDuration > 0.0 ? animation->mDuration / tps : 0.0;
      const double frames = std::floor(seconds * kAnimationFramesPerSecond + 1e-6) + 1.0;
      if (!(frames <= static_cast<double>(c.limits.framesPerAnimation))) {
        throw TooLarge{"animation frames " +
                       (std::isfinite(frames) ? std::to_string(static_cast<std::uint64_t>(
                                                    std::min(frames, 1e19)))
                                              : std::string("without end")) +
                       " pass the limit of " + std::to_string(c.limits.framesPerAnimation) +
                       " in one animation"};
      }
      count = static_cast<std::uint64_t>(frames);
    }
    matrices += count * boneCount;
    placed += count * sampled.nodes.size();
    CheckLimit("bone matrices (bones × frames over all animations)", matrices,
               c.limits.animationMatrices);
    CheckLimit("node placements (nodes moving bones × frames over all animations)", placed,
               c.limits.nodeSamples);
    plans.push_back({animation, tps, count});
  }
  CheckMemory("bone matrices (bones × frames over all animations)", matrices,
              Times(matrices, sizeof(scene::Float4x4)), c.limits);

  std::vector<Matrix> locals, globals;
  for (std::size_t p = 0; p < plans.size(); ++p) {
    const aiAnimation& animation = *plans[p].animation;
    std::vector<Channel> channels;
    for (unsigned k = 0; k < animation.mNumChannels; ++k) {
      const aiNodeAnim* channel = animation.mChannels[k];
      if (channel == nullptr) continue;
      const auto node = c.nodeIndex.find(channel->mNodeName.C_Str());
      if (node == c.nodeIndex.end() || sampled.of[node->second] < 0) continue;
      channels.push_back({sampled.of[node->second],
                          UsableKeys(channel->mPositionKeys, channel->mNumPositionKeys),
                          UsableKeys(channel->mRotationKeys, channel->mNumRotationKeys),
                          UsableKeys(channel->mScalingKeys, channel->mNumScalingKeys)});
    }
    scene::BoneAnimation frames(boneCount);
    for (auto& bone : frames) bone.reserve(plans[p].frames);
    for (std::uint64_t f = 0; f < plans[p].frames; ++f) {
      const double ticks =
          static_cast<double>(f) / kAnimationFramesPerSecond * plans[p].ticksPerSecond;
      locals = sampled.restLocals;
      for (const Channel& channel : channels) {
        locals[channel.node] = ChannelAt(channel, sampled.restLocals[channel.node], ticks);
      }
      Globals(sampled.nodes, locals, globals);
      for (std::size_t b = 0; b < boneCount; ++b) {
        const Bone& bone = c.bones[b];
        if (bone.node < 0) {
          frames[b].push_back(scene::Float4x4::Identity());
          continue;
        }
        const Matrix skin = c.convert * globals[sampled.of[bone.node]] * bone.inverseBind;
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
