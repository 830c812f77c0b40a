#pragma once
#include <cstdint>
#include <vector>

#include "platform/ByteBuffer.h"
#include "scene/InlineList.h"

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

// The faces meeting at a vertex or corner: six fit inline, as on a regular triangle mesh.
using FaceList = InlineList<std::int32_t, 6>;

// A face corner's smoothed normal and the faces that share it (derived, never stored).
struct CCorner {
  Float3 normal{};
  FaceList faces;
  bool operator==(const CCorner&) const = default;
};

// One polygon of a model. Faces of up to four corners keep their lists inline and allocate
// nothing; longer ones spill to the heap.
class CFace {
 public:
  std::int32_t m_material = 0;               // index into the scene's material list
  InlineList<std::int32_t, 4> m_indices;     // into the model's vertex list
  InlineList<CCorner, 4> m_corners;          // derived
  Float3 m_normal{};                         // derived
  InlineList<CUV, 4> m_uvs;                  // one per vertex index

  void Serialize(CArchive& ar);
  bool operator==(const CFace&) const = default;
};

// A model's faces, tens of megabytes for a large one: bulk memory, kept between packages and
// backed by huge pages, so that reading them faults in few pages. New faces are made by their
// constructor alone, without zeroing the whole array first.
using FaceVector = std::vector<CFace, platform::BulkAllocator<CFace>>;

}  // namespace scene
