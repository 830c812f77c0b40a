#include "gpu/headless/HeadlessDevice.h"

#include <cstring>
#include <new>

namespace gpu {

namespace {

class HeadlessBuffer : public Buffer {
 public:
  std::vector<std::byte> bytes;
};

class HeadlessTexture2D : public Texture2D {
 public:
  TextureDesc desc;
  std::vector<std::uint8_t> pixels;
  bool mapped = false;
};

class HeadlessView : public Texture {
 public:
  std::shared_ptr<HeadlessTexture2D> texture;
};

}  // namespace

bool HeadlessDevice::MayCreate() {
  if (creationsLeft_ == 0) return false;
  if (creationsLeft_ > 0) --creationsLeft_;
  ++creations_;
  return true;
}

Result HeadlessDevice::CreateVertexBuffer(const void* data, std::size_t bytes,
                                          BufferHandle& buffer) {
  if (bytes == 0 || data == nullptr) return kInvalidArg;
  if (!MayCreate()) return kOutOfMemory;
  try {
    auto created = std::make_shared<HeadlessBuffer>();
    created->bytes.resize(bytes);
    std::memcpy(created->bytes.data(), data, bytes);
    buffer = std::move(created);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

Result HeadlessDevice::CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) {
  // The largest 2D texture of the feature level the engine targets.
  constexpr std::uint32_t kMaxSize = 8192;
  if (desc.width == 0 || desc.height == 0 || desc.width > kMaxSize || desc.height > kMaxSize) {
    return kInvalidArg;
  }
  if (!MayCreate()) return kOutOfMemory;
  try {
    auto created = std::make_shared<HeadlessTexture2D>();
    created->desc = desc;
    created->pixels.assign(std::size_t{desc.width} * desc.height * 4, 0);
    texture = std::move(created);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

Result HeadlessDevice::MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) {
  auto* headless = dynamic_cast<HeadlessTexture2D*>(texture.get());
  if (headless == nullptr || headless->mapped) return kInvalidArg;
  headless->mapped = true;
  mapped.data = headless->pixels.data();
  mapped.rowPitch = std::size_t{headless->desc.width} * 4;
  return kOk;
}

void HeadlessDevice::Unmap(const Texture2DHandle& texture) {
  if (auto* headless = dynamic_cast<HeadlessTexture2D*>(texture.get())) headless->mapped = false;
}

Result HeadlessDevice::CreateShaderResourceView(const Texture2DHandle& texture,
                                                TextureHandle& view) {
  auto headless = std::dynamic_pointer_cast<HeadlessTexture2D>(texture);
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

HeadlessDevice::Image HeadlessDevice::ViewImage(const TextureHandle& view) {
  const auto* headless = dynamic_cast<const HeadlessView*>(view.get());
  if (headless == nullptr || !headless->texture) return {};
  const auto& texture = *headless->texture;
  return {texture.desc.width, texture.desc.height, &texture.pixels};
}

}  // namespace gpu
