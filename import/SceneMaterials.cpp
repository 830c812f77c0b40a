// The materials of a scene file and their images: colours from the file's material, the image of
// its base colour (or diffuse) texture decoded, whether embedded in the file or a file of its own
// inside the model's folder.
#include <assimp/material.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "import/FileLookup.h"
#include "import/FolderFiles.h"
#include "import/SceneConversion.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "scene/RowRoles.h"

namespace importer::scenefile {

namespace {

using Image = SceneConversion::Image;

void Use(const Image& image, scene::CMaterial& material) {
  material.m_pixels = image.pixels;
  material.m_width = image.pixels ? image.width : 0;
  material.m_height = image.pixels ? image.height : 0;
  material.m_channels = image.pixels ? image.channels : 0;
}

// Before an image of width × height × channels is decoded: refused when it, with the images
// decoded before it, passes the limit, or when decoding it (the decoder's pixels and the copy
// kept, side by side) would pass the memory budget.
void CheckImage(SceneConversion& c, int width, int height, int channels) {
  const std::uint64_t bytes = Times(Times(static_cast<std::uint64_t>(std::max(width, 0)),
                                          static_cast<std::uint64_t>(std::max(height, 0))),
                                    static_cast<std::uint64_t>(std::max(channels, 0)));
  const std::string what = "an image of " + std::to_string(width) + " × " +
                           std::to_string(height) + " pixels, decoded bytes";
  CheckLimit(what + " (with the images before it)", c.imageBytes + bytes, c.limits.imageBytes);
  CheckMemory(what, bytes, c.imageBytes + Times(bytes, 2), c.limits);
  c.imageBytes += bytes;
}

// stb_image's pixels as the material's pixel buffer (freed either way).
std::shared_ptr<scene::PixelBuffer> Kept(stbi_uc* data, int width, int height, int channels) {
  if (data == nullptr) return nullptr;
  const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(channels);
  std::shared_ptr<scene::PixelBuffer> pixels;
  try {
    pixels = std::make_shared<scene::PixelBuffer>(data, data + size);
  } catch (...) {
    stbi_image_free(data);
    throw;
  }
  stbi_image_free(data);
  return pixels;
}

Image DecodeEmbedded(SceneConversion& c, const aiTexture& texture) {
  Image image;
  if (texture.pcData == nullptr) return image;
  if (texture.mHeight == 0) {
    const auto* bytes = reinterpret_cast<const stbi_uc*>(texture.pcData);
    const auto size = static_cast<int>(std::min<unsigned>(texture.mWidth, 0x7fffffff));
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, size, &width, &height, &channels)) return image;
    CheckImage(c, width, height, channels);
    stbi_uc* data = stbi_load_from_memory(bytes, size, &width, &height, &channels, 0);
    image.pixels = Kept(data, width, height, channels);
    image.width = width;
    image.height = height;
    image.channels = channels;
  } else if (texture.mWidth <= 16384 && texture.mHeight <= 16384) {
    // Raw texels: blue, green, red, alpha each.
    CheckImage(c, static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight), 4);
    const std::size_t count = std::size_t(texture.mWidth) * texture.mHeight;
    auto pixels = std::make_shared<scene::PixelBuffer>(count * 4);
    std::uint8_t* out = pixels->data();
    for (std::size_t p = 0; p < count; ++p) {
      const aiTexel& t = texture.pcData[p];
      out[p * 4 + 0] = t.r;
      out[p * 4 + 1] = t.g;
      out[p * 4 + 2] = t.b;
      out[p * 4 + 3] = t.a;
    }
    image.pixels = std::move(pixels);
    image.width = static_cast<std::int32_t>(texture.mWidth);
    image.height = static_cast<std::int32_t>(texture.mHeight);
    image.channels = 4;
  }
  return image;
}

// An image inside the model file: decoded like an image file, and named after the model and the
// material so that an export can write it out under that name.
void ReadEmbeddedTexture(SceneConversion& c, const aiTexture& texture, unsigned index,
                         scene::CMaterial& material) {
  const bool compressed = texture.mHeight == 0;
  std::string hint(texture.achFormatHint, strnlen(texture.achFormatHint, HINTMAXTEXTURELEN));
  for (char& ch : hint) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  if (!compressed || hint.empty()) hint = "png";
  if (hint == "jpeg") hint = "jpg";
  material.m_texture = c.title + u"_" + platform::FromUtf8(std::to_string(index)) + u"." +
                       platform::FromUtf8(platform::AsciiLower(std::string_view(hint)));
  material.m_textureFolder = platform::FromUtf8(c.folder.string());
  auto found = c.embeddedImages.find(&texture);
  if (found == c.embeddedImages.end()) {
    found = c.embeddedImages.emplace(&texture, DecodeEmbedded(c, texture)).first;
  }
  Use(found->second, material);
}

// An image file the model names: read only when it lies inside the model's folder.
void ReadTextureFile(SceneConversion& c, const std::string& name, scene::CMaterial& material) {
  const std::u16string stored = platform::FromUtf8(name);
  const std::filesystem::path file = platform::ResolveStored(c.folder, stored);
  if (platform::IsAbsoluteStored(stored) || !IsInsideFolder(file, c.folder)) {
    platform::ShowMessage(stored + u"の読み込みに失敗しました。");
    return;
  }
  material.m_texture = stored;
  material.m_textureFolder = platform::FromUtf8(c.folder.string());
  // Found as LoadTexture finds it.
  const std::filesystem::path found = FindFileIgnoringCase(file);
  auto known = c.imageFiles.find(found.string());
  if (known == c.imageFiles.end()) {
    int width = 0, height = 0, channels = 0;
    if (IsRegularFile(found) && stbi_info(found.c_str(), &width, &height, &channels)) {
      CheckImage(c, width, height, channels);
    }
    LoadTexture(material, nullptr);  // decodes the pixels; the texture is made on the device later
    Image image;
    image.pixels = material.m_pixels;
    image.width = material.m_width;
    image.height = material.m_height;
    image.channels = material.m_channels;
    known = c.imageFiles.emplace(found.string(), std::move(image)).first;
  }
  Use(known->second, material);
}

void ReadMaterial(SceneConversion& c, const aiMaterial& source, unsigned index,
                  scene::CMaterial& material) {
  aiString name;
  if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) {
    material.m_name = platform::FromUtf8(name.C_Str());
  }
  // glTF's base colour carries its alpha (which Assimp repeats as the opacity); the other formats
  // give a diffuse colour and an opacity.
  aiColor4D colour(1, 1, 1, 1);
  float opacity = 1.0f;
  if (source.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) {
    if (source.Get(AI_MATKEY_COLOR_DIFFUSE, colour) != AI_SUCCESS) colour = {1, 1, 1, 1};
    if (source.Get(AI_MATKEY_OPACITY, opacity) != AI_SUCCESS || !std::isfinite(opacity)) {
      opacity = 1.0f;
    }
  }
  material.m_color = {colour.r, colour.g, colour.b, std::clamp(colour.a * opacity, 0.0f, 1.0f)};
  aiColor3D emissive(0, 0, 0);
  if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS) {
    material.m_emissive = std::clamp(std::max({emissive.r, emissive.g, emissive.b}), 0.0f, 1.0f);
  }

  aiString texture;
  if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &texture) != AI_SUCCESS &&
      source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) != AI_SUCCESS) {
    return;
  }
  if (texture.length == 0) return;
  if (const aiTexture* embedded = c.file.GetEmbeddedTexture(texture.C_Str())) {
    ReadEmbeddedTexture(c, *embedded, index, material);
  } else {
    ReadTextureFile(c, texture.C_Str(), material);
  }
}

}  // namespace

// The importers add a default material of their own that no mesh may use: it is left out.
void ReadMaterials(SceneConversion& c, scene::CModel& model,
                   std::vector<scene::CMaterial>& materials) {
  c.materialSlot.assign(c.file.mNumMaterials, -1);
  for (const auto& flat : c.nodes) {
    for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
      const unsigned m = flat.node->mMeshes[k];
      if (m >= c.file.mNumMeshes || c.file.mMeshes[m] == nullptr) continue;
      const unsigned material = c.file.mMeshes[m]->mMaterialIndex;
      if (material < c.file.mNumMaterials) c.materialSlot[material] = 0;
    }
  }
  bool balloon = false;
  for (unsigned i = 0; i < c.file.mNumMaterials; ++i) {
    if (c.materialSlot[i] < 0) continue;
    const auto slot = static_cast<std::int32_t>(materials.size());
    c.materialSlot[i] = slot;
    const aiMaterial* source = c.file.mMaterials[i];
    scene::CMaterial material;
    material.m_diffuse = 0.8f;
    material.m_ambient = 0.6f;
    material.m_power = 5.0f;
    material.m_color = {1, 1, 1, 1};
    if (source != nullptr) ReadMaterial(c, *source, static_cast<unsigned>(slot), material);
    if (material.m_name == scene::kBalloonMaterial) balloon = true;
    if (balloon) material.m_toonColor = {0.8f, 0.8f, 0.8f};
    if (platform::AsciiLower(material.m_name) == u"collision") model.m_collisionMaterial = slot;
    materials.push_back(std::move(material));
  }
}

}  // namespace importer::scenefile
