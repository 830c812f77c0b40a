#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Resources.h"
#include "platform/ByteBuffer.h"
#include "scene/Types.h"

namespace scene {

class CArchive;

// Decoded texture image: 8 bits per channel, rows top first, channels interleaved.
using PixelBuffer = platform::ByteBuffer;

// One material of the scene. Copies share the texture view and the pixel buffer; the shader
// number belongs to the object it was read into and is never copied.
class CMaterial {
 public:
  CMaterial() = default;
  CMaterial(const CMaterial& other);
  CMaterial& operator=(const CMaterial& other);
  CMaterial(CMaterial&&) = default;
  CMaterial& operator=(CMaterial&&) = default;

  std::u16string m_name;
  Float4 m_color{};
  std::int32_t m_shader = 0;
  float m_diffuse = 0, m_ambient = 0, m_emissive = 0, m_specular = 0, m_power = 0;
  std::u16string m_texture;
  std::u16string m_alphaPlane;
  std::u16string m_bump;
  gpu::TextureHandle m_textureView;
  std::shared_ptr<PixelBuffer> m_pixels;
  std::int32_t m_width = 0, m_height = 0, m_channels = 0;
  std::u16string m_textureFolder;
  Float3 m_toonColor{};
  std::u16string m_toonTexture;

  // Drops this material's hold on its texture view and pixels.
  void ReleaseTexture();

  void Serialize(CArchive& ar);

 private:
  void CopyFrom(const CMaterial& other);
};

}  // namespace scene
