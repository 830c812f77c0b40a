#pragma once
// Typed handles of graphics resources. Scene objects hold these, never backend names; a copy of a
// handle shares the resource, which is released when the last holder lets go (the scene reset
// drops the scene's holds). An empty handle means the resource does not exist.
#include <memory>

namespace gpu {

class Buffer {
 public:
  virtual ~Buffer() = default;
};

class Texture {
 public:
  virtual ~Texture() = default;
};

using BufferHandle = std::shared_ptr<Buffer>;
using TextureHandle = std::shared_ptr<Texture>;

}  // namespace gpu
