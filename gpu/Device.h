#pragma once
// The graphics device: the one face through which the engine creates and fills device resources.
// Backends (OpenGL, headless) implement it; callers hold only the typed handles of Resources.h.
//
// Every creation returns a Result (kOk, or a negative failure code) and writes the new handle only
// on success. Handles are reference counted: a resource lives while any handle to it does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/Resources.h"
#include "gpu/Result.h"

namespace gpu {

// Pixel formats of textures. Only what the engine uses is listed.
enum class Format {
  B8G8R8A8Unorm,  // 32-bit, bytes in memory order blue, green, red, alpha
};

// A two-dimensional texture of one mip level and one array slice, sampled by shaders and written
// by the CPU through MapDiscard (the kind textures decoded from image files are uploaded into).
struct TextureDesc {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Format format = Format::B8G8R8A8Unorm;
};

// Where the CPU writes a mapped texture: rowPitch bytes from one row to the next, top row first.
struct MappedTexture {
  std::uint8_t* data = nullptr;
  std::size_t rowPitch = 0;
};

// Shader stages. A vertex program and a pixel program are compiled from one source file whose
// entry point is chosen by name (see Device::CompileShader).
enum class ShaderStage { Vertex, Pixel };

// One input of the vertex program: the attribute name the program declares, its float count
// (1 to 4) and its byte offset within the vertex.
struct VertexElement {
  const char* name = nullptr;
  std::uint32_t components = 0;
  std::uint32_t offset = 0;
};

enum class Topology { TriangleList, LineList };

// Rasterizer state: solid fill always; depth clipping on, scissor and multisampling off.
enum class CullMode { None, Front, Back };
struct RasterizerDesc {
  CullMode cull = CullMode::Back;
  bool frontCounterClockwise = false;  // as seen on the render target, rows top first
};

// Sampler state: linear filtering with wrap or clamp addressing, one mip level.
struct SamplerDesc {
  bool linear = true;
  bool wrap = true;
};

// Blend state for every target: colour = src * srcAlpha + dst * (1 - srcAlpha) when enabled,
// alpha = src * 1 + dst * 0; all channels written.
struct BlendDesc {
  bool enabled = true;
};

// The part of the target drawn into, in pixels from the top left, and the depth range.
struct Viewport {
  float left = 0, top = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

class Device {
 public:
  virtual ~Device() = default;

  // An immutable vertex buffer of exactly `bytes` bytes, filled from data; no CPU access after.
  virtual Result CreateVertexBuffer(const void* data, std::size_t bytes, BufferHandle& buffer) = 0;

  // A dynamic 2D texture with the given size and format; its contents are undefined until mapped.
  virtual Result CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) = 0;

  // Maps the whole texture for writing, discarding its previous contents. Unmap ends the write.
  virtual Result MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) = 0;
  virtual void Unmap(const Texture2DHandle& texture) = 0;

  // A shader-resource view of the whole texture (its format, most detailed mip 0, one level). The
  // view keeps the texture alive, so the caller may drop its texture handle afterwards.
  virtual Result CreateShaderResourceView(const Texture2DHandle& texture, TextureHandle& view) = 0;

  // --- Programs, constants and fixed states -------------------------------------------------

  // Compiles the entry point `entry` of a shader source for a stage: the source is compiled with
  // "#define <entry> 1" placed after its #version line (GLSL) so that one file holds every entry
  // point. On failure the compiler's messages go to `messages` (when not null).
  virtual Result CompileShader(ShaderStage stage, const std::string& source, const char* entry,
                               ShaderHandle& code, std::string* messages) = 0;
  // Makes the vertex or pixel program from compiled code of the matching stage.
  virtual Result CreateVertexShader(const ShaderHandle& code, ShaderHandle& shader) = 0;
  virtual Result CreatePixelShader(const ShaderHandle& code, ShaderHandle& shader) = 0;
  // The vertex input layout, validated against the vertex program's code: every element must be
  // an input of the program. The elements are read from one buffer of `stride` bytes a vertex.
  virtual Result CreateInputLayout(const VertexElement* elements, std::size_t count,
                                   std::uint32_t stride, const ShaderHandle& vertexCode,
                                   InputLayoutHandle& layout) = 0;

  // A dynamic constant buffer of `bytes` bytes (a multiple of 16) the CPU rewrites with
  // MapDiscard; it is shared by the vertex and pixel programs at a binding slot.
  virtual Result CreateConstantBuffer(std::size_t bytes, BufferHandle& buffer) = 0;
  virtual Result MapDiscard(const BufferHandle& buffer, void*& data) = 0;
  virtual void Unmap(const BufferHandle& buffer) = 0;

  virtual Result CreateRasterizerState(const RasterizerDesc& desc, StateHandle& state) = 0;
  virtual Result CreateSamplerState(const SamplerDesc& desc, StateHandle& state) = 0;
  virtual Result CreateBlendState(const BlendDesc& desc, StateHandle& state) = 0;

  // --- Targets ------------------------------------------------------------------------------

  // The colour buffer frames are drawn into (BGRA, 8 bits a channel) and a 32-bit float depth
  // buffer, both of the given size.
  virtual Result CreateRenderTarget(std::uint32_t width, std::uint32_t height,
                                    RenderTargetHandle& target) = 0;
  virtual Result CreateDepthBuffer(std::uint32_t width, std::uint32_t height,
                                   DepthBufferHandle& depth) = 0;
  // Binds the output; empty handles unbind.
  virtual void SetRenderTargets(const RenderTargetHandle& target,
                                const DepthBufferHandle& depth) = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  virtual void ClearRenderTarget(const RenderTargetHandle& target, const float rgba[4]) = 0;
  virtual void ClearDepth(const DepthBufferHandle& depth, float value) = 0;
  // Shows the target's image: copies it into the framebuffer the device presents to (the window
  // of the context); a device without a window keeps the image where it is.
  virtual Result Present(const RenderTargetHandle& target) = 0;
  // Where Present copies to: a framebuffer of the current context (0 is the window's own, a
  // widget's may change on every paint); negative keeps the image in the target only. A device
  // without a window always keeps it there.
  virtual void SetPresentFramebuffer(std::int64_t framebuffer) = 0;
  // The target's pixels: BGRA rows, top row first, width*4 bytes each.
  virtual Result ReadPixels(const RenderTargetHandle& target, std::vector<std::uint8_t>& bgra,
                            std::uint32_t& width, std::uint32_t& height) = 0;

  // --- Drawing ------------------------------------------------------------------------------

  virtual void SetVertexShader(const ShaderHandle& shader) = 0;
  virtual void SetPixelShader(const ShaderHandle& shader) = 0;
  virtual void SetInputLayout(const InputLayoutHandle& layout) = 0;
  virtual void SetVertexBuffer(const BufferHandle& buffer, std::uint32_t stride,
                               std::uint32_t offset) = 0;
  // Binds the constant buffer at `slot` for both stages.
  virtual void SetConstantBuffer(std::uint32_t slot, const BufferHandle& buffer) = 0;
  virtual void SetTexture(std::uint32_t slot, const TextureHandle& view) = 0;
  virtual void SetSampler(std::uint32_t slot, const StateHandle& sampler) = 0;
  virtual void SetRasterizerState(const StateHandle& state) = 0;
  virtual void SetBlendState(const StateHandle& state) = 0;
  virtual void SetTopology(Topology topology) = 0;
  // Draws `count` vertices from `first` with everything bound above.
  virtual void Draw(std::uint32_t count, std::uint32_t first) = 0;
};

}  // namespace gpu
