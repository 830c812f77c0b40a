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

namespace gpu {

// A compiled shader stage (vertex or pixel program) as made by Device::CompileShader or
// Device::CreateVertexShader / CreatePixelShader.
class Shader {
 public:
  virtual ~Shader() = default;
};

// How vertex buffer bytes feed the vertex program's inputs.
class InputLayout {
 public:
  virtual ~InputLayout() = default;
};

// Fixed pipeline states: rasterizer, sampler, blend.
class State {
 public:
  virtual ~State() = default;
};

// A colour target that can be drawn into, read back and presented (the back buffer).
class RenderTarget {
 public:
  virtual ~RenderTarget() = default;
};

// A depth buffer of 32-bit floats.
class DepthBuffer {
 public:
  virtual ~DepthBuffer() = default;
};

using ShaderHandle = std::shared_ptr<Shader>;
using InputLayoutHandle = std::shared_ptr<InputLayout>;
using StateHandle = std::shared_ptr<State>;
using RenderTargetHandle = std::shared_ptr<RenderTarget>;
using DepthBufferHandle = std::shared_ptr<DepthBuffer>;

}  // namespace gpu
