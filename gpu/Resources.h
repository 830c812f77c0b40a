#pragma once
// Typed handles of graphics resources. Scene objects hold these, never backend names; a copy of a
// handle shares the resource, which is released when the last holder lets go (the scene reset
// drops the scene's holds). An empty handle means the resource does not exist.
#include <memory>

namespace gpu {

// A buffer on the device (vertex data).
class Buffer {
 public:
  virtual ~Buffer() = default;
};

// A view through which shaders read a texture; it keeps its texture alive. Materials hold these.
class Texture {
 public:
  virtual ~Texture() = default;
};

// A two-dimensional texture object itself, as created and filled before a view is made of it.
class Texture2D {
 public:
  virtual ~Texture2D() = default;
};

using BufferHandle = std::shared_ptr<Buffer>;
using TextureHandle = std::shared_ptr<Texture>;
using Texture2DHandle = std::shared_ptr<Texture2D>;

}  // namespace gpu
