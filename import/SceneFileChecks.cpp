#include "import/SceneFileChecks.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

#include "import/PmxCheck.h"
#include "platform/Paths.h"

namespace importer::scenefile {

namespace {

bool ReadWholeFile(const std::filesystem::path& file, std::vector<char>& bytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(std::fopen(file.c_str(), "rb"),
                                                            &std::fclose);
  if (!stream) return false;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) return std::ferror(stream.get()) == 0 && !bytes.empty();
  }
}

}  // namespace

// Assimp 5.2 follows a skin's inverse bind matrices without looking whether the skin names any
// (glTF lets it leave them out, meaning identities), and crashes on one that does not; such a
// skin is refused with a reason instead.
bool CheckGltfJson(std::string_view json, std::string& reason) {
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    // Assimp's own reader takes more than JSON allows (such as text that is not UTF-8) and then
    // goes on to the same faults: what is not JSON is not handed over.
    reason = "glTF: the document is not JSON";
    return false;
  }
  const auto skins = document.find("skins");
  if (skins == document.end() || !skins->is_array()) return true;
  for (const auto& skin : *skins) {
    if (!skin.is_object() || !skin.contains("inverseBindMatrices")) {
      reason = "glTF: a skin without inverse bind matrices, which Assimp cannot read";
      return false;
    }
  }
  return true;
}

std::string_view GlbJson(const std::vector<char>& bytes) {
  if (bytes.size() < 20) return {};
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  std::memcpy(&type, bytes.data() + 16, 4);
  if (type != 0x4E4F534Au || length > bytes.size() - 20) return {};
  return {bytes.data() + 20, length};
}

const aiScene* ReadCheckedScene(Assimp::Importer& importer, const std::filesystem::path& file,
                                unsigned steps, std::vector<char>& bytes, std::string& reason) {
  const std::string extension = platform::ExtensionLower(file);
  const bool gltf = extension == "gltf", glb = extension == "glb" || extension == "vrm";
  if (gltf || glb || extension == "pmx") {
    if (!ReadWholeFile(file, bytes)) {
      reason = "the file cannot be read";
      return nullptr;
    }
    if (extension == "pmx") {
      if (!CheckPmx(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &reason)) {
        return nullptr;
      }
    } else if (!CheckGltfJson(gltf ? std::string_view(bytes.data(), bytes.size()) : GlbJson(bytes),
                              reason)) {
      return nullptr;
    }
    if (extension == "vrm") {
      return importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, "glb");
    }
  }
  return importer.ReadFile(file.string(), steps);
}

}  // namespace importer::scenefile
