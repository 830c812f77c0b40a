#pragma once
// The rasteriser's limit for the frame benchmark: the same vertex arrays drawn with the same
// transforms, culling and depth test by a bare OpenGL program with a pass-through shader (no
// lighting, no constants but one matrix, one draw per group), into a frame of the same size that
// is read back the same way. The renderer's frame time over this one is the engine's own cost.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/DrawGroup.h"
#include "scene/Types.h"

namespace bench {

struct BareModel {
  const scene::DrawVertexList* vertices;  // one draw group
  scene::Float4x4 worldViewProjection;   // row vectors, as the renderer's
};

class BareReference {
 public:
  // Needs a current OpenGL 3.3 context. False with why on failure.
  bool Create(std::uint32_t width, std::uint32_t height, const std::vector<BareModel>& models,
              std::string* why);
  ~BareReference();
  // Clears, draws every group and reads the frame back.
  void DrawFrame(std::vector<std::uint8_t>& pixels);

 private:
  std::uint32_t width_ = 0, height_ = 0;
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0, program_ = 0, vertexArray_ = 0;
  int matrixAt_ = -1;
  struct Draw {
    unsigned buffer;
    int count;
    scene::Float4x4 matrix;
  };
  std::vector<Draw> draws_;
};

}  // namespace bench
