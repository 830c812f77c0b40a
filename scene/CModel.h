#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scene/CFace.h"
#include "scene/DrawGroup.h"
#include "scene/Types.h"

namespace scene {

class CArchive;

// A vertex's smoothed normal and the faces that use it (derived, never stored).
struct CVertexFaces {
  Float3 normal{};
  FaceList faces;
  bool operator==(const CVertexFaces&) const = default;
};

// One bone-animation: per bone, per animation frame, a 4x4 matrix.
using BoneAnimation = std::vector<std::vector<Float4x4>>;

// One model of the scene. Copies are deep, except that draw groups share their vertex buffers.
class CModel {
 public:
  std::vector<CDrawGroup> m_drawGroups;
  std::vector<std::int32_t> m_vertexPairBones;
  std::vector<Float4> m_vertexWeights;
  bool m_loop = false;
  std::u16string m_name;
  std::int32_t m_depth = 0;
  float m_facet = 0;
  std::int32_t m_mirrorAxis = 0;
  std::vector<Float3> m_vertices;
  std::vector<Float4> m_vertexBones;
  std::vector<CVertexFaces> m_vertexFaces;
  FaceVector m_faces;
  std::vector<BoneAnimation> m_animations;
  std::vector<std::u16string> m_animationNames;
  bool m_visible = true;
  std::int32_t m_currentAnimation = -1;
  std::int32_t m_animationFrame = 0;
  std::int32_t m_collisionMaterial = -1;
  std::vector<std::vector<std::int32_t>> m_animationMaterials;
  std::int32_t m_firstMaterial = 0;

  // Drops this model's holds on its vertex buffers.
  void ReleaseGraphics();

  void Serialize(CArchive& ar);
};

}  // namespace scene
