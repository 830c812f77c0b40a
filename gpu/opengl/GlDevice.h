#pragma once
// The OpenGL 3.3 core backend of the device, through libepoxy. It works on whichever context is
// current on the calling thread when it is created (the headless EGL context, or the widget's
// context in the GUI) and must be used and destroyed with that context current.
//
// Conventions that differ from OpenGL's own, kept here so that callers see the device's:
//   - images are top row first: render targets are read back and textures are addressed with
//     v = 0 at the top row, as the images are stored;
//   - viewports count from the top left of the target;
//   - front-face winding is judged on the image as read back (rows top first), so "counter-
//     clockwise" there is clockwise in OpenGL's bottom-up window coordinates.
//   - a vertex program maps depth to 0..1 (the projection matrices of engine/math do); the shader
//     file turns that into OpenGL's clip range itself.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "gpu/Device.h"

namespace gpu {

class GlDevice : public Device {
 public:
  // A device on the current context; null when there is none or it is older than OpenGL 3.3.
  static std::shared_ptr<GlDevice> CreateOnCurrentContext();
  ~GlDevice() override;

  // Negative (the default) until a window names its framebuffer.
  void SetPresentFramebuffer(std::int64_t framebuffer) override {
    presentFramebuffer_ = framebuffer;
  }

  Result CreateVertexBuffer(const void* data, std::size_t bytes, BufferHandle& buffer) override;
  Result CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) override;
  Result MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) override;
  void Unmap(const Texture2DHandle& texture) override;
  Result CreateShaderResourceView(const Texture2DHandle& texture, TextureHandle& view) override;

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

  Result CreateRenderTarget(std::uint32_t width, std::uint32_t height,
                            RenderTargetHandle& target) override;
  Result CreateDepthBuffer(std::uint32_t width, std::uint32_t height,
                           DepthBufferHandle& depth) override;
  void SetRenderTargets(const RenderTargetHandle& target, const DepthBufferHandle& depth) override;
  void SetViewport(const Viewport& viewport) override;
  void ClearRenderTarget(const RenderTargetHandle& target, const float rgba[4]) override;
  void ClearDepth(const DepthBufferHandle& depth, float value) override;
  Result Present(const RenderTargetHandle& target) override;
  Result ReadPixels(const RenderTargetHandle& target, std::vector<std::uint8_t>& bgra,
                    std::uint32_t& width, std::uint32_t& height) override;

  void SetVertexShader(const ShaderHandle& shader) override;
  void SetPixelShader(const ShaderHandle& shader) override;
  void SetInputLayout(const InputLayoutHandle& layout) override;
  void SetVertexBuffer(const BufferHandle& buffer, std::uint32_t stride,
                       std::uint32_t offset) override;
  void SetConstantBuffer(std::uint32_t slot, const BufferHandle& buffer) override;
  void SetTexture(std::uint32_t slot, const TextureHandle& view) override;
  void SetSampler(std::uint32_t slot, const StateHandle& sampler) override;
  void SetRasterizerState(const StateHandle& state) override;
  void SetBlendState(const StateHandle& state) override;
  void SetTopology(Topology topology) override;
  void Draw(std::uint32_t count, std::uint32_t first) override;

  // Draw calls made so far (a view that stands still makes none).
  std::uint64_t DrawCalls() const { return drawCalls_; }

 private:
  GlDevice() = default;
  struct Program;
  // The linked program of the bound vertex and pixel shaders and layout; null when they do not
  // link (the failure is written to the debug output once).
  Program* CurrentProgram();
  void ApplyViewport();
  void BindTargetFramebuffer();

  // Shared with every resource made here; false once the device is gone, so resources that
  // outlive it leave their GL names to the context instead of deleting without one.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  unsigned vertexArray_ = 0;
  std::int64_t presentFramebuffer_ = -1;
  std::vector<std::uint8_t> readBack_;  // ReadPixels' bottom-up rows, kept for the next read

  // What is bound, as the engine set it.
  ShaderHandle vertexShader_, pixelShader_;
  InputLayoutHandle layout_;
  BufferHandle vertexBuffer_;
  std::uint32_t vertexStride_ = 0, vertexOffset_ = 0;
  bool vertexInputsDirty_ = true;
  RenderTargetHandle target_;
  DepthBufferHandle depth_;
  Viewport viewport_;
  unsigned topology_ = 0;

  // Linked programs by (vertex shader, pixel shader, layout); the handles keep the keys alive.
  struct ProgramKey {
    const void* vertex;
    const void* pixel;
    const void* layout;
    bool operator<(const ProgramKey& o) const {
      return std::tie(vertex, pixel, layout) < std::tie(o.vertex, o.pixel, o.layout);
    }
  };
  std::map<ProgramKey, std::unique_ptr<Program>> programs_;
  Program* usedProgram_ = nullptr;
  std::uint64_t drawCalls_ = 0;
};

}  // namespace gpu
