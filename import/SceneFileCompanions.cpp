// The files a scene file needs beside it: what Assimp opens while reading it, and the image
// files its materials name inside its folder.
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <system_error>

#include "import/FileLookup.h"
#include "import/FolderFiles.h"
#include "import/SceneFileBudget.h"
#include "import/SceneFileChecks.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace importer {

// Reads the file once with an importer whose file access is bound to its folder, collecting every
// path Assimp opens. It then adds the images named by each material's first base colour or diffuse
// texture. Names are relative to the folder and listed in first-seen order.
std::vector<std::string> SceneFileCompanions(const std::filesystem::path& file) {
  std::vector<std::string> names;
  std::error_code ec;
  if (!IsRegularFile(file)) return names;
  // The file itself, symbolic links followed: what it names lies beside it.
  const std::filesystem::path absolute = std::filesystem::canonical(file, ec);
  if (ec) return names;
  const std::filesystem::path folder = absolute.parent_path();
  std::vector<std::filesystem::path> opened;
  Assimp::Importer importer;
  // The importer owns this handler, which records each path Assimp opens into opened.
  importer.SetIOHandler(new FolderFiles(folder, &opened));
  std::vector<char> bytes;
  std::string reason;
  const aiScene* read = nullptr;
  try {
    // Steps 0 asks for no post-processing, and {} gives the default limits; a file that passes
    // them yields an empty list.
    read = scenefile::ReadCheckedScene(importer, absolute, platform::ExtensionLower(file), 0, {},
                                       bytes, reason);
  } catch (const scenefile::TooLarge&) {
    return names;
  }
  if (read == nullptr) return names;
  auto add = [&](const std::filesystem::path& path) {
    // Paths outside the folder are dropped, and the name is made lexically, so a path like
    // "a/../b.png" becomes "b.png".
    if (!IsInsideFolder(path, folder)) return;
    const std::string name = std::filesystem::absolute(path, ec)
                                 .lexically_normal()
                                 .lexically_relative(folder)
                                 .generic_string();
    // The scene file itself is not its own companion.
    if (name.empty() || name == absolute.filename().generic_string()) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& path : opened) add(path);
  for (unsigned m = 0; m < read->mNumMaterials; ++m) {
    const aiMaterial* material = read->mMaterials[m];
    if (material == nullptr) continue;
    for (const aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
      aiString texture;
      if (material->GetTexture(type, 0, &texture) != AI_SUCCESS || texture.length == 0) continue;
      // Embedded images live inside the scene file, so they name nothing beside it.
      if (read->GetEmbeddedTexture(texture.C_Str()) != nullptr) continue;
      const std::u16string stored = platform::FromUtf8(texture.C_Str());
      // Absolute names are skipped, as ReadTextureFile refuses them.
      if (platform::IsAbsoluteStored(stored)) continue;
      add(platform::ResolveStored(folder, stored));
    }
  }
  return names;
}

}  // namespace importer
