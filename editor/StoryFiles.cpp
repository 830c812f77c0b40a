/*
 * Lists the files a story reads: its document, each model file, each model's textures, and the WAV
 * files in its sound folder. The lookups match names case-insensitively. InputAt and StoryFileAt
 * use that list to find whether an output path is the same file as any of these inputs.
 */
#include "editor/StoryFiles.h"

#include <string>
#include <system_error>

#include "editor/DocumentOpen.h"
#include "editor/ModelCopy.h"
#include "engine/audio/FindFiles.h"
#include "import/FileLookup.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace editor {

namespace fs = std::filesystem;

std::vector<fs::path> StoryInputFiles(const fs::path& documentPath,
                                      const scene::DOrezErodoz3O& scene) {
  std::vector<fs::path> files;
  // An unsaved story has no document and no sound folder, so neither is listed.
  if (!documentPath.empty()) files.push_back(documentPath);
  const fs::path folder = DocumentFolder(documentPath);
  for (std::size_t k = 0; k < scene.m_modelFiles.size(); ++k) {
    const fs::path model =
        importer::FindFileIgnoringCase(ModelFilePath(folder, k, scene.m_modelFiles[k]));
    files.push_back(model);
    for (const std::string& name : ModelTextureNames(model)) {
      // Names are UTF-8 when their bytes are, else CP932, as the model reader takes them.
      const std::u16string wide =
          platform::IsValidUtf8(name) ? platform::FromUtf8(name) : platform::FromCp932(name);
      files.push_back(importer::FindFileIgnoringCase(
          platform::ResolveStored(model.parent_path(), wide)));
    }
  }
  if (!documentPath.empty()) {
    // The sound bank's folder, as the bank forms it.
    const fs::path sounds =
        folder.string() + "/" + platform::NativePath(scene.m_soundFolder).string();
    std::vector<std::u16string> names;
    engine::audio::CFileOnlyFilter filter({u".wav"});
    engine::audio::FindFiles(sounds, names, filter);
    for (const std::u16string& name : names) files.push_back(sounds / platform::NativePath(name));
  }
  return files;
}

fs::path InputAt(const fs::path& output, const std::vector<fs::path>& inputs) {
  std::error_code ec;
  if (!fs::exists(output, ec)) return {};
  for (const fs::path& input : inputs) {
    // An input that does not exist sets ec, and equivalent returns false for it, so such an input
    // never matches.
    if (fs::equivalent(output, input, ec) && !ec) return input;
  }
  return {};
}

fs::path StoryFileAt(const fs::path& output, const fs::path& documentPath,
                     const scene::DOrezErodoz3O& scene) {
  std::error_code ec;
  // An output that does not exist yet cannot be an input, so the list is not built.
  if (!fs::exists(output, ec)) return {};
  return InputAt(output, StoryInputFiles(documentPath, scene));
}

}  // namespace editor
