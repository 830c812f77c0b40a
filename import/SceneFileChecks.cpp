#include "import/SceneFileChecks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "import/PmxCheck.h"
#include "import/SceneFileBudget.h"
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

using nlohmann::json;

struct Fault {
  std::string what;
};

// A member that must be a non-negative whole number, or fallback when it is missing.
std::uint64_t Whole(const json& object, const char* key, std::uint64_t fallback, const char* what) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number_unsigned()) {
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
      return found->get<std::uint64_t>();
    }
    throw Fault{std::string(what) + " has a " + key + " that is not a whole number"};
  }
  return found->get<std::uint64_t>();
}

const json& List(const json& document, const char* key) {
  static const json empty = json::array();
  const auto found = document.find(key);
  if (found == document.end()) return empty;
  if (!found->is_array()) throw Fault{std::string("the ") + key + " are not a list"};
  return *found;
}

const json& Item(const json& list, std::uint64_t index, const char* what) {
  if (index >= list.size() || !list[index].is_object()) {
    throw Fault{std::string("a reference to ") + what + " that is not there"};
  }
  return list[index];
}

// The bytes of one element of an accessor, as laid out in a buffer view: columns of matrices of
// one- and two-byte numbers start on four bytes.
std::uint64_t ElementBytes(const json& accessor) {
  const std::uint64_t component = [&]() -> std::uint64_t {
    switch (Whole(accessor, "componentType", 0, "an accessor")) {
      case 5120: case 5121: return 1;
      case 5122: case 5123: return 2;
      case 5125: case 5126: return 4;
      default: throw Fault{"an accessor of an unknown component type"};
    }
  }();
  const auto type = accessor.find("type");
  const std::string name = type != accessor.end() && type->is_string() ? type->get<std::string>()
                                                                        : std::string();
  if (name == "SCALAR") return component;
  if (name == "VEC2") return 2 * component;
  if (name == "VEC3") return 3 * component;
  if (name == "VEC4") return 4 * component;
  if (name == "MAT2") return component == 1 ? 8 : 4 * component;
  if (name == "MAT3") return component == 1 ? 12 : component == 2 ? 24 : 36;
  if (name == "MAT4") return 16 * component;
  throw Fault{"an accessor of an unknown type"};
}

// The least indices (or vertices) a primitive of each mode needs: points, lines, line loops, line
// strips, triangles, triangle strips, triangle fans.
constexpr std::uint64_t kLeastOfMode[7] = {1, 2, 2, 2, 3, 3, 3};
constexpr const char* kModeName[7] = {"points",    "lines",          "a line loop", "a line strip",
                                      "triangles", "a triangle strip", "a triangle fan"};

// Assimp's glTF 2.0 reader follows accessors, buffer views and primitives as the document states
// them: an accessor running past its view, or a fan or strip of fewer indices than one triangle
// needs, makes it read or write past its own blocks. Every accessor must lie inside its view,
// every view inside its buffer (a binary file's buffer inside its binary chunk), every primitive
// name accessors that are there and hold what its mode needs.
void CheckGltf2(const json& document, std::uint64_t binBytes, std::uint64_t mostElements) {
  const json& buffers = List(document, "buffers");
  const json& views = List(document, "bufferViews");
  const json& accessors = List(document, "accessors");
  std::vector<std::uint64_t> bufferBytes;
  for (const json& buffer : buffers) {
    if (!buffer.is_object()) throw Fault{"a buffer that is not an object"};
    const std::uint64_t bytes = Whole(buffer, "byteLength", 0, "a buffer");
    if (!buffer.contains("uri") && bytes > binBytes) {
      throw Fault{"a buffer longer than the file's binary chunk"};
    }
    bufferBytes.push_back(bytes);
  }
  for (const json& view : views) {
    if (!view.is_object()) throw Fault{"a buffer view that is not an object"};
    const std::uint64_t buffer = Whole(view, "buffer", ~0ull, "a buffer view");
    if (buffer >= bufferBytes.size()) throw Fault{"a buffer view of a buffer that is not there"};
    const unsigned __int128 end = static_cast<unsigned __int128>(
                                      Whole(view, "byteOffset", 0, "a buffer view")) +
                                  Whole(view, "byteLength", 0, "a buffer view");
    if (end > bufferBytes[buffer]) throw Fault{"a buffer view runs past the end of its buffer"};
  }
  for (const json& accessor : accessors) {
    if (!accessor.is_object()) throw Fault{"an accessor that is not an object"};
    const std::uint64_t count = Whole(accessor, "count", 0, "an accessor");
    const std::uint64_t element = ElementBytes(accessor);
    if (count == 0) throw Fault{"an accessor of no elements"};
    if (count > mostElements) throw Fault{"an accessor of more elements than a model may have"};
    if (!accessor.contains("bufferView")) continue;  // zeros (and sparse values)
    const json& view = Item(views, Whole(accessor, "bufferView", 0, "an accessor"), "a buffer view");
    const std::uint64_t stride = Whole(view, "byteStride", element, "a buffer view");
    const unsigned __int128 end =
        static_cast<unsigned __int128>(Whole(accessor, "byteOffset", 0, "an accessor")) +
        static_cast<unsigned __int128>(count - 1) * std::max(stride, element) + element;
    if (end > Whole(view, "byteLength", 0, "a buffer view")) {
      throw Fault{"an accessor runs past the end of its buffer view"};
    }
  }
  for (const json& mesh : List(document, "meshes")) {
    if (!mesh.is_object()) throw Fault{"a mesh that is not an object"};
    for (const json& primitive : List(mesh, "primitives")) {
      if (!primitive.is_object()) throw Fault{"a primitive that is not an object"};
      const std::uint64_t mode = Whole(primitive, "mode", 4, "a primitive");
      if (mode > 6) throw Fault{"a primitive of an unknown mode"};
      const auto attributes = primitive.find("attributes");
      if (attributes == primitive.end() || !attributes->is_object()) {
        throw Fault{"a primitive without attributes"};
      }
      std::uint64_t vertices = 0;
      for (const auto& [name, index] : attributes->items()) {
        if (!index.is_number_unsigned()) throw Fault{"an attribute that names no accessor"};
        const json& accessor = Item(accessors, index.get<std::uint64_t>(), "an accessor");
        if (name == "POSITION") vertices = Whole(accessor, "count", 0, "an accessor");
      }
      std::uint64_t count = vertices;
      if (primitive.contains("indices")) {
        count = Whole(Item(accessors, Whole(primitive, "indices", 0, "a primitive"), "an accessor"),
                      "count", 0, "an accessor");
      }
      if (count < kLeastOfMode[mode]) {
        throw Fault{std::string(kModeName[mode]) + " (mode " + std::to_string(mode) + ") of " +
                    std::to_string(count) + (primitive.contains("indices") ? " indices" : " vertices") +
                    ", fewer than its least of " + std::to_string(kLeastOfMode[mode])};
      }
    }
  }
}

}  // namespace

// Assimp 5.2 follows a skin's inverse bind matrices without looking whether the skin names any
// (glTF lets it leave them out, meaning identities), and crashes on one that does not; such a
// skin is refused with a reason instead. A glTF 2.0 document's accessors, buffer views and
// primitives are checked as well (glTF 1.0 documents are left to Assimp).
bool CheckGltfJson(std::string_view jsonText, std::string& reason, std::uint64_t binBytes,
                   std::uint64_t mostElements) {
  const json document = json::parse(jsonText, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    // Assimp's own reader takes more than JSON allows (such as text that is not UTF-8) and then
    // goes on to the same faults: what is not JSON is not handed over.
    reason = "glTF: the document is not JSON";
    return false;
  }
  const auto skins = document.find("skins");
  if (skins != document.end() && skins->is_array()) {
    for (const auto& skin : *skins) {
      if (!skin.is_object() || !skin.contains("inverseBindMatrices")) {
        reason = "glTF: a skin without inverse bind matrices, which Assimp cannot read";
        return false;
      }
    }
  }
  const auto asset = document.find("asset");
  const bool version2 = asset != document.end() && asset->is_object() && asset->contains("version") &&
                        (*asset)["version"].is_string() &&
                        (*asset)["version"].get<std::string>().starts_with("2");
  if (!version2) return true;
  try {
    CheckGltf2(document, binBytes, mostElements);
  } catch (const Fault& fault) {
    reason = "glTF: " + fault.what;
    return false;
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

std::uint64_t GlbBinBytes(const std::vector<char>& bytes) {
  const std::string_view json = GlbJson(bytes);
  if (json.empty()) return 0;
  const std::size_t at = 20 + json.size();
  if (bytes.size() < 8 || at > bytes.size() - 8) return 0;
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + at, 4);
  std::memcpy(&type, bytes.data() + at + 4, 4);
  if (type != 0x004E4942u) return 0;
  return std::min<std::uint64_t>(length, bytes.size() - at - 8);
}

// What Assimp makes of a PMX file, counted before it reads it: a mesh for each material with a
// vertex for each of its indices, and in each mesh a bone for each of the file's bones.
void CheckPmxCounts(const PmxCounts& counts, const SceneFileLimits& limits) {
  const auto materials = static_cast<std::uint64_t>(counts.materials);
  const auto bones = static_cast<std::uint64_t>(counts.bones);
  const auto indices = static_cast<std::uint64_t>(counts.indices);
  CheckLimit("bones", bones, limits.bones);
  const std::uint64_t materialBones = Times(materials, bones);
  CheckLimit("materials × bones", materialBones, limits.pmxMaterialBones);
  constexpr std::uint64_t kVertexBytes = 3 * sizeof(aiVector3D) + 4 * sizeof(aiVertexWeight);
  CheckMemory("materials × bones", materialBones,
              Times(materialBones, sizeof(aiBone)) + Times(indices, kVertexBytes), limits);
}

const aiScene* ReadCheckedScene(Assimp::Importer& importer, const std::filesystem::path& file,
                                const std::string& extension, unsigned steps,
                                const SceneFileLimits& limits, std::vector<char>& bytes,
                                std::string& reason) {
  const bool gltf = extension == "gltf", glb = extension == "glb" || extension == "vrm";
  if (gltf || glb || extension == "pmx") {
    if (!ReadWholeFile(file, bytes)) {
      reason = "the file cannot be read";
      return nullptr;
    }
    if (extension == "pmx") {
      PmxCounts counts;
      if (!CheckPmx(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &reason,
                    &counts)) {
        return nullptr;
      }
      CheckPmxCounts(counts, limits);
    } else {
      const std::uint64_t mostElements = std::max(limits.vertices, Times(limits.faces, 3));
      const bool checked =
          gltf ? CheckGltfJson(std::string_view(bytes.data(), bytes.size()), reason,
                               ~std::uint64_t{0}, mostElements)
               : CheckGltfJson(GlbJson(bytes), reason, GlbBinBytes(bytes), mostElements);
      if (!checked) return nullptr;
    }
    if (extension == "vrm") {
      return importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, "glb");
    }
  }
  return importer.ReadFile(file.string(), steps);
}

}  // namespace importer::scenefile
