#pragma once
#include <cstdint>
#include <vector>

#include "gpu/Resources.h"
#include "platform/ByteBuffer.h"

namespace scene {

// The 64-byte vertex the shaders read: position, normal, texture coordinate, bone indices and
// bone weights. The layout is fixed: the vertex input layout addresses these offsets.
struct DrawVertex {
  float position[3];   // offset 0
  float normal[3];     // offset 12
  float uv[2];         // offset 24
  float bones[4];      // offset 32, -1 for no bone
  float weights[4];    // offset 48
};
static_assert(sizeof(DrawVertex) == 64, "the draw vertex is 64 bytes");

// Whether the vertex program may move this vertex with a bone: some slot names a bone (an index
// not below -0.5, or not a number) with a weight other than 0. Vertices without are left where
// they are by the skinning.
inline bool WeightedToBone(const DrawVertex& v) {
  for (int k = 0; k < 4; ++k) {
    if (!(v.bones[k] < -0.5f) && v.weights[k] != 0.0f) return true;
  }
  return false;
}

// A group's vertices, megabytes for a large model: bulk memory, which is kept between packages
// and backed by huge pages, so that making them on any thread faults in few pages.
using DrawVertexList = std::vector<DrawVertex, platform::BulkAllocator<DrawVertex>>;

// The triangles of one model drawn with one scene material. Copies share the vertex buffer.
struct CDrawGroup {
  std::int32_t material = 0;
  DrawVertexList vertices;
  gpu::BufferHandle vertexBuffer;
  // False only when no vertex is WeightedToBone: the group may then be drawn with the vertex
  // program that leaves out the skinning, which gives the same result.
  bool weighted = true;
  // The model's bones this group's vertices name, for models with more bones than one draw takes:
  // a vertex's bone index k means the model's bone palette[k]. Empty: bone index k is bone k.
  std::vector<std::int32_t> palette;
};

}  // namespace scene
