#pragma once
#include <cstdint>
#include <vector>

#include "scene/Types.h"

namespace scene {

class CArchive;

// One texture coordinate of a face corner.
class CUV {
 public:
  float u = 0, v = 0;
  void Serialize(CArchive& ar);
  bool operator==(const CUV&) const = default;
};

// A face corner's smoothed normal and the faces that share it (derived, never stored).
struct CCorner {
  Float3 normal{};
  std::vector<std::int32_t> faces;
  bool operator==(const CCorner&) const = default;
};

// One polygon of a model.
class CFace {
 public:
  std::int32_t m_material = 0;        // index into the scene's material list
  std::vector<std::int32_t> m_indices;  // into the model's vertex list
  std::vector<CCorner> m_corners;     // derived
  Float3 m_normal{};                  // derived
  std::vector<CUV> m_uvs;             // one per vertex index

  void Serialize(CArchive& ar);
  bool operator==(const CFace&) const = default;
};

}  // namespace scene
