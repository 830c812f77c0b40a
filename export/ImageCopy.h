#pragma once
// Copying a material's texture and toon texture files into the package.
#include <filesystem>
#include <string>

namespace exporter {

enum class ImageCopy {
  Copied,
  Missing,  // no such file
  Refused,  // outside the model's folder, not a regular file or not an image file
  Failed,   // the copy could not be written
};

// Copies the image a material names (relative to its texture folder, either separator, letter
// case ignored as the texture reader does) to exportFolder/models/<publishedName>. Only a
// regular file with an image extension that lies in the texture folder or below it is copied:
// a name such as "../private.png" or an absolute path is refused, also through symbolic links.
ImageCopy CopyModelImage(const std::u16string& textureFolder, const std::u16string& name,
                         const std::filesystem::path& exportFolder,
                         const std::string& publishedName);

}  // namespace exporter
