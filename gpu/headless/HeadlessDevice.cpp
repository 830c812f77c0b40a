/*
 * Implements the device on the CPU. Buffers and textures are plain objects holding byte vectors,
 * and a mapped flag lets each be mapped once until Unmap. Creating vertex buffers, textures, views
 * and constant buffers passes through MayCreate, which counts successes and can be set to start
 * failing. Render targets keep a BGRA image that only clears change. Draws are counted and draw
 * nothing, and the static accessors downcast handles to read back what was uploaded.
 */
#include "gpu/headless/HeadlessDevice.h"

#include <cstring>
#include <new>

namespace gpu {

namespace {

// The vertex bytes as uploaded, returned by BufferBytes.
class HeadlessBuffer : public Buffer {
 public:
  std::vector<std::byte> bytes;
};

// Pixels are 4 bytes each, rows tight and zero-filled at creation; `mapped` refuses a second map
// or a view while mapping is open.
class HeadlessTexture2D : public Texture2D {
 public:
  TextureDesc desc;
  std::vector<std::uint8_t> pixels;
  bool mapped = false;
};

// Holding the texture keeps its pixels alive for as long as any view exists, which ViewImage
// relies on.
class HeadlessView : public Texture {
 public:
  std::shared_ptr<HeadlessTexture2D> texture;
};

// A type of its own, so the buffer MapDiscard accepts only these and rejects a vertex buffer with
// kInvalidArg.
class HeadlessConstantBuffer : public Buffer {
 public:
  std::vector<std::byte> bytes;
  bool mapped = false;
};

// Checked by CreateVertexShader and CreatePixelShader against the stage they make.
class HeadlessShader : public Shader {
 public:
  ShaderStage stage = ShaderStage::Vertex;
};

class HeadlessLayout : public InputLayout {};
class HeadlessState : public State {};

// The image that ClearRenderTarget fills and ReadPixels copies, width*height*4 bytes.
class HeadlessTarget : public RenderTarget {
 public:
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bgra;
};

class HeadlessDepth : public DepthBuffer {};

}  // namespace

// creationsLeft_ below 0 means no limit and 0 means fail; a positive value counts down. After
// FailCreationsAfter(2) two creations succeed (2 to 1 to 0) and the third fails.
bool HeadlessDevice::MayCreate() {
  if (creationsLeft_ == 0) return false;
  if (creationsLeft_ > 0) --creationsLeft_;
  ++creations_;
  return true;
}

Result HeadlessDevice::CreateVertexBuffer(const void* data, std::size_t bytes,
                                          BufferHandle& buffer) {
  // Arguments are checked before MayCreate, so a rejected call uses up none of the allowed
  // creations.
  if (bytes == 0 || data == nullptr) return kInvalidArg;
  if (!MayCreate()) return kOutOfMemory;
  try {
    auto created = std::make_shared<HeadlessBuffer>();
    const auto* from = static_cast<const std::byte*>(data);
    created->bytes.assign(from, from + bytes);  // one pass: no zero fill before the copy
    buffer = std::move(created);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

Result HeadlessDevice::CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) {
  // The largest 2D texture of the feature level the engine targets.
  constexpr std::uint32_t kMaxSize = 8192;
  // Zero and oversized sides are rejected alike; 8192 by 8192 passes.
  if (desc.width == 0 || desc.height == 0 || desc.width > kMaxSize || desc.height > kMaxSize) {
    return kInvalidArg;
  }
  if (!MayCreate()) return kOutOfMemory;
  try {
    auto created = std::make_shared<HeadlessTexture2D>();
    created->desc = desc;
    // Four bytes per pixel, so a 2 by 3 texture holds 24 zero bytes.
    created->pixels.assign(std::size_t{desc.width} * desc.height * 4, 0);
    texture = std::move(created);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

Result HeadlessDevice::MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) {
  auto* headless = dynamic_cast<HeadlessTexture2D*>(texture.get());
  // A foreign or empty handle fails the cast, and a texture already mapped is refused.
  if (headless == nullptr || headless->mapped) return kInvalidArg;
  headless->mapped = true;
  mapped.data = headless->pixels.data();
  // Rows are packed with no padding, so the pitch is exactly width*4.
  mapped.rowPitch = std::size_t{headless->desc.width} * 4;
  return kOk;
}

void HeadlessDevice::Unmap(const Texture2DHandle& texture) {
  // Unmapping an unmapped or foreign texture does nothing.
  if (auto* headless = dynamic_cast<HeadlessTexture2D*>(texture.get())) headless->mapped = false;
}

Result HeadlessDevice::CreateShaderResourceView(const Texture2DHandle& texture,
                                                TextureHandle& view) {
  auto headless = std::dynamic_pointer_cast<HeadlessTexture2D>(texture);
  // A view of a texture still mapped is refused.
  if (!headless || headless->mapped) return kInvalidArg;
  if (!MayCreate()) return kOutOfMemory;
  auto created = std::make_shared<HeadlessView>();
  created->texture = std::move(headless);
  view = std::move(created);
  return kOk;
}

const std::vector<std::byte>* HeadlessDevice::BufferBytes(const BufferHandle& buffer) {
  const auto* headless = dynamic_cast<const HeadlessBuffer*>(buffer.get());
  return headless ? &headless->bytes : nullptr;
}

// The returned pointer aims into the texture's pixels and stays valid while the texture lives.
HeadlessDevice::Image HeadlessDevice::ViewImage(const TextureHandle& view) {
  const auto* headless = dynamic_cast<const HeadlessView*>(view.get());
  if (headless == nullptr || !headless->texture) return {};
  const auto& texture = *headless->texture;
  return {texture.desc.width, texture.desc.height, &texture.pixels};
}

Result HeadlessDevice::CompileShader(ShaderStage stage, const std::string& source,
                                     const char* entry, ShaderHandle& code, std::string* messages) {
  // The only check is a substring search: the entry name counts when it appears anywhere in the
  // source text.
  if (entry == nullptr || source.find(entry) == std::string::npos) {
    if (messages) *messages = "entry point not found";
    return kFail;
  }
  auto created = std::make_shared<HeadlessShader>();
  created->stage = stage;
  code = std::move(created);
  return kOk;
}

Result HeadlessDevice::CreateVertexShader(const ShaderHandle& code, ShaderHandle& shader) {
  const auto* compiled = dynamic_cast<const HeadlessShader*>(code.get());
  if (compiled == nullptr || compiled->stage != ShaderStage::Vertex) return kInvalidArg;
  // The created shader is the compiled object itself, shared by both handles.
  shader = code;
  return kOk;
}

Result HeadlessDevice::CreatePixelShader(const ShaderHandle& code, ShaderHandle& shader) {
  const auto* compiled = dynamic_cast<const HeadlessShader*>(code.get());
  if (compiled == nullptr || compiled->stage != ShaderStage::Pixel) return kInvalidArg;
  shader = code;
  return kOk;
}

Result HeadlessDevice::CreateInputLayout(const VertexElement* elements, std::size_t count,
                                         std::uint32_t stride, const ShaderHandle& vertexCode,
                                         InputLayoutHandle& layout) {
  if (elements == nullptr || count == 0 || stride == 0 || !vertexCode) return kInvalidArg;
  layout = std::make_shared<HeadlessLayout>();
  return kOk;
}

Result HeadlessDevice::CreateConstantBuffer(std::size_t bytes, BufferHandle& buffer) {
  // Sizes must be multiples of 16: 64 passes, 72 fails.
  if (bytes == 0 || bytes % 16 != 0) return kInvalidArg;
  if (!MayCreate()) return kOutOfMemory;
  auto created = std::make_shared<HeadlessConstantBuffer>();
  created->bytes.resize(bytes);
  buffer = std::move(created);
  return kOk;
}

Result HeadlessDevice::MapDiscard(const BufferHandle& buffer, void*& data) {
  auto* constants = dynamic_cast<HeadlessConstantBuffer*>(buffer.get());
  if (constants == nullptr || constants->mapped) return kInvalidArg;
  constants->mapped = true;
  // The bytes of the previous write are still present; nothing is cleared on a discard map.
  data = constants->bytes.data();
  return kOk;
}

void HeadlessDevice::Unmap(const BufferHandle& buffer) {
  if (auto* constants = dynamic_cast<HeadlessConstantBuffer*>(buffer.get())) {
    constants->mapped = false;
  }
}

Result HeadlessDevice::CreateRasterizerState(const RasterizerDesc&, StateHandle& state) {
  state = std::make_shared<HeadlessState>();
  return kOk;
}

Result HeadlessDevice::CreateSamplerState(const SamplerDesc&, StateHandle& state) {
  state = std::make_shared<HeadlessState>();
  return kOk;
}

Result HeadlessDevice::CreateBlendState(const BlendDesc&, StateHandle& state) {
  state = std::make_shared<HeadlessState>();
  return kOk;
}

Result HeadlessDevice::CreateRenderTarget(std::uint32_t width, std::uint32_t height,
                                          RenderTargetHandle& target) {
  constexpr std::uint32_t kMaxSize = 8192;
  // The same size cap as textures.
  if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) return kInvalidArg;
  auto created = std::make_shared<HeadlessTarget>();
  created->width = width;
  created->height = height;
  created->bgra.assign(std::size_t{width} * height * 4, 0);
  target = std::move(created);
  return kOk;
}

Result HeadlessDevice::CreateDepthBuffer(std::uint32_t width, std::uint32_t height,
                                         DepthBufferHandle& depth) {
  // Keeps no data, so ClearDepth has nothing to do.
  if (width == 0 || height == 0) return kInvalidArg;
  depth = std::make_shared<HeadlessDepth>();
  return kOk;
}

void HeadlessDevice::SetRenderTargets(const RenderTargetHandle&, const DepthBufferHandle&) {}
void HeadlessDevice::SetViewport(const Viewport&) {}

void HeadlessDevice::ClearRenderTarget(const RenderTargetHandle& target, const float rgba[4]) {
  auto* headless = dynamic_cast<HeadlessTarget*>(target.get());
  if (headless == nullptr) return;
  // Clamps to [0, 1] and rounds to nearest: 0.5 gives 128 and 1.2 gives 255.
  auto byte = [](float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  };
  // The colour arrives as RGBA and is stored as BGRA.
  const std::uint8_t pixel[4] = {byte(rgba[2]), byte(rgba[1]), byte(rgba[0]), byte(rgba[3])};
  for (std::size_t i = 0; i < headless->bgra.size(); i += 4) {
    std::memcpy(&headless->bgra[i], pixel, 4);
  }
}

void HeadlessDevice::ClearDepth(const DepthBufferHandle&, float) {}

Result HeadlessDevice::Present(const RenderTargetHandle& target) {
  // Only an empty handle fails; there is nothing to show.
  return target ? kOk : kInvalidArg;
}

Result HeadlessDevice::ReadPixels(const RenderTargetHandle& target,
                                  std::vector<std::uint8_t>& bgra, std::uint32_t& width,
                                  std::uint32_t& height) {
  const auto* headless = dynamic_cast<const HeadlessTarget*>(target.get());
  if (headless == nullptr) return kInvalidArg;
  // A full copy of the image, so later clears do not change what the caller holds.
  bgra = headless->bgra;
  width = headless->width;
  height = headless->height;
  return kOk;
}

void HeadlessDevice::Draw(std::uint32_t count, std::uint32_t) {
  // Every call counts, whatever is bound and whether count is 0 or not.
  ++draws_;
  drawnVertices_ += count;
}

}  // namespace gpu
