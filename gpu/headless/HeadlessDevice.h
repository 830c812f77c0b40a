#pragma once
// A device without a GPU: it keeps every vertex array and texture image in memory and hands out
// handles, so the readers, the command-line tool and the tests run without a GL context. What was
// uploaded can be read back through the static accessors below.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/Device.h"

namespace gpu {

class HeadlessDevice : public Device {
 public:
  Result CreateVertexBuffer(const void* data, std::size_t bytes, BufferHandle& buffer) override;
  Result CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) override;
  Result MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) override;
  void Unmap(const Texture2DHandle& texture) override;
  Result CreateShaderResourceView(const Texture2DHandle& texture, TextureHandle& view) override;

  // Programs are accepted without compiling; states and layouts are kept as empty objects.
  Result CompileShader(ShaderStage stage, const std::string& source, const char* entry,
                       ShaderHandle& code, std::string* messages) override;
  Result CreateVertexShader(const ShaderHandle& code, ShaderHandle& shader) override;
  Result CreatePixelShader(const ShaderHandle& code, ShaderHandle& shader) override;
  Result CreateInputLayout(const VertexElement* elements, std::size_t count, std::uint32_t stride,
                           const ShaderHandle& vertexCode, InputLayoutHandle& layout) override;
  Result CreateConstantBuffer(std::size_t bytes, BufferHandle& buffer) override;
  Result MapDiscard(const BufferHandle& buffer, void*& data) override;
  void Unmap(const BufferHandle& buffer) override;
  Result CreateRasterizerState(const RasterizerDesc& desc, StateHandle& state) override;
  Result CreateSamplerState(const SamplerDesc& desc, StateHandle& state) override;
  Result CreateBlendState(const BlendDesc& desc, StateHandle& state) override;

  // Targets keep an image that clears fill; draws leave it unchanged.
  Result CreateRenderTarget(std::uint32_t width, std::uint32_t height,
                            RenderTargetHandle& target) override;
  Result CreateDepthBuffer(std::uint32_t width, std::uint32_t height,
                           DepthBufferHandle& depth) override;
  void SetRenderTargets(const RenderTargetHandle& target, const DepthBufferHandle& depth) override;
  void SetViewport(const Viewport& viewport) override;
  void ClearRenderTarget(const RenderTargetHandle& target, const float rgba[4]) override;
  void ClearDepth(const DepthBufferHandle& depth, float value) override;
  Result Present(const RenderTargetHandle& target) override;
  void SetPresentFramebuffer(std::int64_t) override {}
  Result ReadPixels(const RenderTargetHandle& target, std::vector<std::uint8_t>& bgra,
                    std::uint32_t& width, std::uint32_t& height) override;

  // Binding calls are remembered only as far as Draws() needs them.
  void SetVertexShader(const ShaderHandle&) override {}
  void SetPixelShader(const ShaderHandle&) override {}
  void SetInputLayout(const InputLayoutHandle&) override {}
  void SetVertexBuffer(const BufferHandle&, std::uint32_t, std::uint32_t) override {}
  void SetConstantBuffer(std::uint32_t, const BufferHandle&) override {}
  void SetTexture(std::uint32_t, const TextureHandle&) override {}
  void SetSampler(std::uint32_t, const StateHandle&) override {}
  void SetRasterizerState(const StateHandle&) override {}
  void SetBlendState(const StateHandle&) override {}
  void SetTopology(Topology) override {}
  void Draw(std::uint32_t count, std::uint32_t first) override;

  // Number of draw calls and of vertices drawn so far.
  int Draws() const { return draws_; }
  std::uint64_t DrawnVertices() const { return drawnVertices_; }

  // Lets the next `count` creations (buffers, textures, views) succeed and every later one fail
  // with kOutOfMemory; a negative count (the default) never fails. For tests of failure paths.
  void FailCreationsAfter(int count) { creationsLeft_ = count; }

  // Number of successful creations so far.
  int Creations() const { return creations_; }

  // The bytes of a buffer made by a headless device; null for an empty or foreign handle.
  static const std::vector<std::byte>* BufferBytes(const BufferHandle& buffer);

  // The image behind a view made by a headless device: BGRA rows, top first, width*4 bytes each.
  struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::vector<std::uint8_t>* bgra = nullptr;
  };
  static Image ViewImage(const TextureHandle& view);

 private:
  bool MayCreate();

  int creationsLeft_ = -1;
  int creations_ = 0;
  int draws_ = 0;
  std::uint64_t drawnVertices_ = 0;
};

}  // namespace gpu
