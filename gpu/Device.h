#pragma once
// The graphics device: the one face through which the engine creates and fills device resources.
// Backends (OpenGL, headless) implement it; callers hold only the typed handles of Resources.h.
//
// Every creation returns a Result (kOk, or a negative failure code) and writes the new handle only
// on success. Handles are reference counted: a resource lives while any handle to it does.
#include <cstddef>
#include <cstdint>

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
};

}  // namespace gpu
