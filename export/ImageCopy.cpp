/*
 * Copies one material image into the package's models folder after resolving it the way the
 * texture reader does and checking that it stays inside the texture folder. Each outcome maps to
 * one ImageCopy value, checked in this order: refused names, missing files, refused targets, then
 * the copy itself.
 */
#include "export/ImageCopy.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "import/FileLookup.h"
#include "platform/Paths.h"

namespace exporter {
namespace fs = std::filesystem;
namespace {

// The extensions of the image formats the texture reader decodes.
bool HasImageExtension(const fs::path& path) {
  static constexpr std::array<std::string_view, 11> kImages = {
      "png", "jpg", "jpeg", "bmp", "gif", "psd", "hdr", "pnm", "ppm", "pgm", "tga"};
  const std::string ext = platform::ExtensionLower(path);
  return std::find(kImages.begin(), kImages.end(), ext) != kImages.end();
}

// Whether inner names folder itself or something below it; both are canonical.
bool IsInside(const fs::path& inner, const fs::path& folder) {
  auto i = inner.begin();
  // Compares whole components, so /a/bc is not taken as inside /a/b as a string prefix test would
  // take it.
  for (auto f = folder.begin(); f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // the trailing separator of a folder path
    if (i == inner.end() || *i != *f) return false;
  }
  return true;
}

}  // namespace

ImageCopy CopyModelImage(const std::u16string& textureFolder, const std::u16string& name,
                         const fs::path& exportFolder, const std::string& publishedName) {
  if (name.empty() || platform::IsAbsoluteStored(name)) return ImageCopy::Refused;
  std::error_code error;
  const fs::path folder = fs::canonical(textureFolder.empty() ? fs::path(".")
                                                              : platform::NativePath(textureFolder),
                                        error);
  if (error) return ImageCopy::Missing;
  const fs::path source = importer::FindFileIgnoringCase(folder / platform::NativePath(name));
  if (!fs::exists(source, error)) return ImageCopy::Missing;
  // Resolving the source's links before the inside test means a link in the folder that points
  // elsewhere is refused; "../private.png", when it exists, resolves into the parent folder and is
  // refused too.
  const fs::path real = fs::canonical(source, error);
  if (error || !IsInside(real, folder) || !importer::IsRegularFile(real) || !HasImageExtension(real)) {
    return ImageCopy::Refused;
  }
  const fs::path target = exportFolder / "models" / publishedName;
  // An existing file of the same name in the models folder is replaced.
  fs::copy_file(real, target, fs::copy_options::overwrite_existing, error);
  return error ? ImageCopy::Failed : ImageCopy::Copied;
}

}  // namespace exporter
