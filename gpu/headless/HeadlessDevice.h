#pragma once
// A device without a GPU: it keeps every vertex array and texture image in memory and hands out
// handles, so the readers, the command-line tool and the tests run without a GL context. What was
// uploaded can be read back through the static accessors below.
#include <cstddef>
#include <cstdint>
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
};

}  // namespace gpu
