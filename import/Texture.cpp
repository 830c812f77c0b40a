/*
 * Loads a material's image file into 8-bit pixels kept on the material, uploads those pixels to a
 * GPU texture, and copies or writes texture files into an export folder's "models" folder.
 * LoadTexture first clears the old pixels, finds the file ignoring case, decodes it with stb_image
 * and stores the result. It then always hands over to CreateTexture, which checks the pixels,
 * converts them row by row into a mapped BGRA texture and makes the shader view. Every GPU-side
 * failure shows a message and clears the material's texture name.
 */
#include "import/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "import/FileLookup.h"
#include "import/TextureRows.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

namespace importer {

namespace {

// Deleter for the unique_ptr below, so the stream is closed on every path out of LoadTexture;
// unique_ptr never calls it for a null stream.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// After the message, the texture name is cleared, so the material no longer names a texture.
void ReportFailure(scene::CMaterial& material) {
  platform::ShowMessage(material.m_texture + u"の読み込みに失敗しました。");
  material.m_texture.clear();
}

bool CopyImageFile(const std::u16string& folder, const std::u16string& name,
                   const std::filesystem::path& exportFolder) {
  // Keeps only the text after the last slash or backslash, so "tex/a.png" is copied to
  // models/a.png; a name without either separator is kept whole.
  const std::u16string base = name.substr(name.find_last_of(u"/\\") == std::u16string::npos
                                              ? 0
                                              : name.find_last_of(u"/\\") + 1);
  const std::filesystem::path destination = exportFolder / "models" / platform::NativePath(base);
  const std::filesystem::path source = FindFileIgnoringCase(platform::NativePath(folder + u"/" + name));
  // With an error_code, copy_file reports failure through ec instead of throwing, and any error
  // turns into false.
  std::error_code ec;
  std::filesystem::copy_file(source, destination,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

bool LoadTexture(scene::CMaterial& material, gpu::Device* device) {
  // The old pixels and sizes are cleared first, so a file that is missing or cannot be decoded
  // leaves no pixels, and CreateTexture then reports the failure.
  material.m_pixels.reset();
  material.m_width = material.m_height = material.m_channels = 0;
  const std::filesystem::path file = FindFileIgnoringCase(
      material.m_textureFolder.empty()
          ? platform::NativePath(material.m_texture)
          : platform::ResolveStored(platform::NativePath(material.m_textureFolder),
                                    material.m_texture));
  // Only regular files: a name from a model file must not make the reader wait on a device or a
  // pipe.
  std::unique_ptr<std::FILE, FileCloser> stream(
      IsRegularFile(file) ? std::fopen(file.c_str(), "rb") : nullptr);
  if (stream) {
    int width = 0, height = 0, channels = 0;
    // stbi_load_* reduces 16-bit images to 8 bits per channel and does not flip rows.
    stbi_uc* data = stbi_load_from_file(stream.get(), &width, &height, &channels, 0);
    if (data != nullptr) {
      // Multiplied in size_t, so large images cannot overflow int; for example, 4096 × 4096 × 4
      // gives 67,108,864 bytes. The channel count is the file's own, since 0 was asked for.
      const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(channels);
      try {
        material.m_pixels = std::make_shared<scene::PixelBuffer>(data, data + bytes);
        material.m_width = width;
        material.m_height = height;
        material.m_channels = channels;
      } catch (const std::bad_alloc&) {
        // When the copy cannot be allocated, the pixels stay empty; the stb buffer is still freed
        // below either way.
        material.m_pixels.reset();
      }
      stbi_image_free(data);
    }
  }
  return CreateTexture(material, device);
}

bool CreateTexture(scene::CMaterial& material, gpu::Device* device) {
  if (device == nullptr) return false;
  const int channels = material.m_channels;
  const std::size_t width = material.m_width > 0 ? std::size_t(material.m_width) : 0;
  const std::size_t height = material.m_height > 0 ? std::size_t(material.m_height) : 0;
  // Divides instead of multiplying, so the size check cannot overflow: 1000 bytes with 4 channels
  // and width 16 gives 1000/4/16 = 15, which is below a height of 16, so the load fails.
  if (!material.m_pixels || width == 0 || height == 0 || channels < 1 || channels > 4 ||
      material.m_pixels->size() / channels / width < height) {
    ReportFailure(material);
    return false;
  }
  gpu::TextureDesc desc;
  desc.width = static_cast<std::uint32_t>(width);
  desc.height = static_cast<std::uint32_t>(height);
  desc.format = gpu::Format::B8G8R8A8Unorm;
  gpu::Texture2DHandle texture;
  gpu::MappedTexture mapped;
  if (gpu::Failed(device->CreateTexture2D(desc, texture)) ||
      gpu::Failed(device->MapDiscard(texture, mapped))) {
    ReportFailure(material);
    return false;
  }
  const std::uint8_t* pixels = material.m_pixels->data();
  // Source rows are packed at width × channels bytes each, while destination rows follow the
  // mapped row pitch; each row is widened to BGRA, whatever its channel count.
  for (std::size_t y = 0; y < height; ++y) {
    ConvertRowToBgra(pixels + y * width * channels, mapped.data + y * mapped.rowPitch, width,
                     channels);
  }
  device->Unmap(texture);
  gpu::TextureHandle view;
  if (gpu::Failed(device->CreateShaderResourceView(texture, view))) {
    ReportFailure(material);
    return false;
  }
  material.m_textureView = std::move(view);
  return true;
}

bool CopyTextureFile(const scene::CMaterial& material, const std::filesystem::path& exportFolder) {
  return CopyImageFile(material.m_textureFolder, material.m_texture, exportFolder);
}

bool CopyToonTextureFile(const scene::CMaterial& material,
                         const std::filesystem::path& exportFolder) {
  return CopyImageFile(material.m_textureFolder, material.m_toonTexture, exportFolder);
}

// Checks the base name before looking at fileName, so a texture name ending in a separator returns
// false even when fileName is given.
bool WriteTexturePixels(const scene::CMaterial& material, const std::filesystem::path& exportFolder,
                        const std::string& fileName) {
  const std::u16string& name = material.m_texture;
  if (!material.m_pixels || material.m_width <= 0 || material.m_height <= 0 ||
      material.m_channels < 1 || material.m_channels > 4) {
    return false;
  }
  const std::size_t bytes = std::size_t(material.m_width) * std::size_t(material.m_height) *
                            std::size_t(material.m_channels);
  if (material.m_pixels->size() < bytes) return false;
  const std::size_t slash = name.find_last_of(u"/\\");
  const std::u16string base = slash == std::u16string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return false;
  const std::filesystem::path destination =
      exportFolder / "models" /
      (fileName.empty() ? platform::NativePath(base) : std::filesystem::path(fileName));
  return stbi_write_png(destination.c_str(), material.m_width, material.m_height,
                        material.m_channels, material.m_pixels->data(),
                        material.m_width * material.m_channels) != 0;
}

}  // namespace importer
