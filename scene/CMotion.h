#pragma once
#include "scene/Types.h"

namespace scene {

class CArchive;

// A transform key: position, rotation in degrees and scale.
class CMotion {
 public:
  // Orbit centre of the player's camera; runtime only, never stored.
  Float3 m_pivot{};
  Float3 m_position{};
  Float3 m_rotation{};
  Float3 m_scale{1.0f, 1.0f, 1.0f};

  void Serialize(CArchive& ar);
  bool operator==(const CMotion&) const = default;
};

}  // namespace scene
