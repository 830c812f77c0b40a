/*
 * Copy construction and assignment both run CopyFrom, which assigns every field except m_shader in
 * turn; assignment skips a self-copy. ReleaseTexture resets only this object's two texture handles
 * and leaves other copies holding theirs.
 */
#include "scene/CMaterial.h"

namespace scene {

CMaterial::CMaterial(const CMaterial& other) { CopyFrom(other); }

CMaterial& CMaterial::operator=(const CMaterial& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void CMaterial::CopyFrom(const CMaterial& o) {
  m_name = o.m_name;
  m_color = o.m_color;
  m_diffuse = o.m_diffuse;
  m_ambient = o.m_ambient;
  m_emissive = o.m_emissive;
  m_specular = o.m_specular;
  m_power = o.m_power;
  m_texture = o.m_texture;
  m_alphaPlane = o.m_alphaPlane;
  m_bump = o.m_bump;
  m_textureView = o.m_textureView;
  m_pixels = o.m_pixels;
  m_width = o.m_width;
  m_height = o.m_height;
  m_channels = o.m_channels;
  m_textureFolder = o.m_textureFolder;
  m_toonColor = o.m_toonColor;
  m_toonTexture = o.m_toonTexture;
}

void CMaterial::ReleaseTexture() {
  m_textureView.reset();
  m_pixels.reset();
}

}  // namespace scene
