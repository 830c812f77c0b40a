#include "import/ModelFormats.h"

#include <array>
#include <string_view>

#include "platform/Paths.h"

namespace importer {

bool IsMqoFileName(const std::filesystem::path& file) {
  const std::string extension = platform::ExtensionLower(file);
  return extension == "mqo" || extension == "mrba";
}

bool IsSceneFileName(const std::filesystem::path& file) {
  static constexpr std::array<std::string_view, 7> kExtensions{"gltf", "glb", "vrm", "fbx",
                                                               "obj",  "dae", "pmx"};
  const std::string extension = platform::ExtensionLower(file);
  for (const auto candidate : kExtensions) {
    if (extension == candidate) return true;
  }
  return false;
}

bool IsModelFileName(const std::filesystem::path& file) {
  return IsMqoFileName(file) || IsSceneFileName(file);
}

}  // namespace importer
