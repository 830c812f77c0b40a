#pragma once
// Textures of materials: decoding the image file a material names, turning stored pixels into a
// device texture, and copying the image files for an export.
#include <filesystem>

#include "gpu/Device.h"
#include "scene/CMaterial.h"

namespace importer {

// Decodes the material's texture file (relative names resolve against the material's texture
// folder, either separator) with the image's own channel count, 8 bits per channel, rows top
// first, then creates its texture. A file that cannot be opened or decoded leaves the material
// without pixels; the texture creation then fails with its message.
bool LoadTexture(scene::CMaterial& material, gpu::Device* device);

// Builds the material's texture view from its stored pixels: a BGRA texture, grey images shown
// with equal red, green and blue, images without alpha opaque. When a device call fails, or
// there are no usable pixels, shows "<texture>の読み込みに失敗しました。", empties the texture
// file name and returns false. Without a device it returns false and changes nothing.
bool CreateTexture(scene::CMaterial& material, gpu::Device* device);

// Copy the texture (or toon texture) file, found as texture folder + "/" + the name as written,
// to exportFolder/models/<file name>, replacing an existing file. Return whether the copy worked.
bool CopyTextureFile(const scene::CMaterial& material, const std::filesystem::path& exportFolder);
bool CopyToonTextureFile(const scene::CMaterial& material,
                         const std::filesystem::path& exportFolder);

// For a texture that has no file of its own (an image embedded in a glTF, VRM or FBX model):
// writes the material's decoded pixels as a PNG image to exportFolder/models/<fileName> (the
// file name of the texture name when fileName is empty), replacing an existing file. Returns
// whether it was written; false when the material has no pixels.
bool WriteTexturePixels(const scene::CMaterial& material, const std::filesystem::path& exportFolder,
                        const std::string& fileName = {});

}  // namespace importer
