#include "import/SceneFileReader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <filesystem>
#include <new>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "import/DrawLists.h"
#include "import/FileLookup.h"
#include "import/FolderFiles.h"
#include "import/LoaderMQO.h"
#include "import/Normals.h"
#include "import/SceneConversion.h"
#include "import/SceneFileChecks.h"
#include "import/Texture.h"
#include "platform/Paths.h"

namespace importer {

namespace {

// The modeller's own smoothing angle, for files that carry no normals.
constexpr float kDefaultFacet = 59.5f;
// For files with normals: faces meet smoothly wherever they share a vertex, and they share one
// only where the file's normals agree, so recomputing the normals (as a package's player does)
// keeps the file's hard and soft edges.
constexpr float kSharedVertexFacet = 180.0f;

}  // namespace

unsigned ScenePostProcessing() {
  return aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;
}

int ConvertSceneFile(std::u16string_view path, ModelData& data, std::string* reason,
                     const SceneFileLimits& limits) {
  const std::filesystem::path chosen = FindFileIgnoringCase(platform::NativePath(path));
  if (!IsRegularFile(chosen)) return kLoadCannotOpen;
  // The file itself, symbolic links followed: what it names is looked for beside it. Its format
  // is the one its chosen name says.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::canonical(chosen, ec);
  if (ec) return kLoadCannotOpen;
  const std::filesystem::path folder = file.parent_path();
  const std::string extension = platform::ExtensionLower(chosen);

  std::vector<char> bytes;
  Assimp::Importer importer;
  importer.SetIOHandler(new FolderFiles(folder));  // the importer owns it
  // Left as written in the file: the conversion reads the unit scale factor itself.
  importer.SetPropertyBool(AI_CONFIG_FBX_CONVERT_TO_M, false);
  std::string refused;
  const aiScene* read = nullptr;
  try {
    read = scenefile::ReadCheckedScene(importer, file, extension, ScenePostProcessing(), limits,
                                       bytes, refused);
  } catch (const scenefile::TooLarge& tooLarge) {
    if (reason != nullptr) *reason = tooLarge.what;
    return kLoadTooLarge;
  }
  if (read == nullptr || read->mRootNode == nullptr ||
      (read->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
    if (reason != nullptr) {
      *reason = refused.empty() ? importer.GetErrorString() : refused;
      if (reason->empty()) *reason = "the file holds no scene";
    }
    return kLoadSceneUnreadable;
  }

  ModelData made;
  scenefile::SceneConversion conversion(*read, limits, folder, platform::FileTitle(path),
                                        scenefile::ConversionOf(extension, *read));
  try {
    made.model.m_name = conversion.title;
    made.model.m_firstMaterial = 0;
    scenefile::ReadNodes(conversion);
    scenefile::ReadMaterials(conversion, made.model, made.materials);
    scenefile::ReadMeshes(conversion, made.model);
    scenefile::ReadAnimations(conversion, made.model);
    made.fileNormals = conversion.fileNormals;
    if (made.fileNormals) {
      made.model.m_facet = kSharedVertexFacet;
      scenefile::FileNormals(made.model, conversion.vertexNormals);
    } else {
      made.model.m_facet = kDefaultFacet;
    }
  } catch (const scenefile::TooLarge& tooLarge) {
    if (reason != nullptr) *reason = tooLarge.what;
    return kLoadTooLarge;
  } catch (const std::bad_alloc&) {
    if (reason != nullptr) *reason = "out of memory";
    return kLoadTooLarge;
  }
  data = std::move(made);
  return kLoadOk;
}

int ReadSceneFile(scene::DOrezErodoz3O& scene, std::u16string_view path, scene::CModel& model,
                  std::string* reason, const SceneFileLimits& limits) {
  ModelData data;
  const int result = ConvertSceneFile(path, data, reason, limits);
  if (result != kLoadOk) return result;

  // Material indices move to the model's place in the scene's list.
  scene::CModel& made = data.model;
  const auto first = static_cast<std::int32_t>(scene.m_materials.size());
  made.m_firstMaterial = first;
  for (auto& face : made.m_faces) face.m_material += first;
  if (made.m_collisionMaterial >= 0) made.m_collisionMaterial += first;
  // Materials that share an image share its texture.
  std::unordered_map<const scene::PixelBuffer*, const scene::CMaterial*> textures;
  for (auto& material : data.materials) {
    if (material.m_texture.empty()) continue;
    const auto shared =
        material.m_pixels ? textures.find(material.m_pixels.get()) : textures.end();
    if (shared != textures.end()) {
      material.m_textureView = shared->second->m_textureView;
    } else if (CreateTexture(material, scene.m_device.get()) && material.m_pixels) {
      textures.emplace(material.m_pixels.get(), &material);
    }
  }
  if (!data.fileNormals) ComputeNormals(made);
  for (auto& material : data.materials) scene.m_materials.push_back(std::move(material));
  if (gpu::Failed(BuildDrawLists(made, scene.m_device.get()))) {
    made.ReleaseGraphics();
    for (std::size_t m = static_cast<std::size_t>(first); m < scene.m_materials.size(); ++m) {
      scene.m_materials[m].ReleaseTexture();
    }
    scene.m_materials.resize(static_cast<std::size_t>(first));
    if (reason != nullptr) *reason = "the draw lists could not be made";
    return kLoadMalformed;
  }
  model = std::move(made);
  return kLoadOk;
}

}  // namespace importer
