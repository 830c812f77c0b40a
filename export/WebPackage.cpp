#include "export/WebPackage.h"

#include <system_error>

#include "export/ModelScript.h"
#include "export/StoryScript.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace exporter {
namespace fs = std::filesystem;

std::atomic<float>& ExportProgress() {
  static std::atomic<float> progress{0.0f};
  return progress;
}

fs::path StoryScriptPath(const fs::path& chosenPath) {
  fs::path script = chosenPath;
  script.replace_extension(".js");
  return script;
}

bool IsSafeFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"/\\", 0) == std::u16string_view::npos &&
         name.find(u'\0') == std::u16string_view::npos;
}

namespace {

void Copy(const fs::path& from, const fs::path& to) {
  std::error_code ignored;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored);
}

// The sound's file: the sound folder of the document's folder, the name as listed. Sound names
// may have been lower-cased by the bank, so a file whose name differs only in letter case is
// taken when the exact name does not exist.
fs::path SoundSource(const fs::path& folder, const std::u16string& name) {
  const fs::path exact = folder / platform::NativePath(name);
  std::error_code error;
  if (fs::exists(exact, error)) return exact;
  const std::u16string wanted = platform::AsciiLower(name);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (platform::AsciiLower(platform::FromUtf8(it->path().filename().string())) == wanted) {
      return it->path();
    }
  }
  return exact;
}

}  // namespace

void ExportWebPackage(const WebExportJob& job, const scene::DOrezErodoz3O& scene,
                      const scene::RowList& rows, const std::vector<scene::CWavData>& sounds,
                      SoundConverter& converter, std::atomic<float>& progress) {
  std::error_code ignored;
  fs::path folder = job.chosenPath.parent_path();
  if (folder.empty()) folder = ".";
  fs::create_directories(folder / "models", ignored);

  if (job.fileType == WebFileType::Html5) {
    fs::create_directories(folder / "lib", ignored);
    const fs::path library = LibraryFolder(job.programFolder, job.flavour);
    const auto files = LibraryFiles(job.flavour);
    for (std::size_t j = 0; j < files.size(); ++j) {
      Copy(library / "lib" / files[j], folder / "lib" / files[j]);
      progress = static_cast<float>(j);
    }
    progress = 10;
    Copy(library / "models" / "VarirerCamera.js", folder / "models" / "VarirerCamera.js");
    Copy(library / "fullScreen.css", folder / "fullScreen.css");
    progress = 15;
    WriteHtmlPage(job.flavour, job.chosenPath,
                  platform::ToUtf8(platform::FileTitle(platform::FromUtf8(job.chosenPath.string()))));
  }

  progress = 20;
  WriteStoryScript(scene, rows, sounds, StoryScriptPath(job.chosenPath));

  const std::size_t models = scene.m_models.size();
  for (std::size_t m = 1; m < models; ++m) {
    progress = static_cast<float>(m) / static_cast<float>(models) * 50 + 30;
    if (m >= rows.size() || !IsSafeFileName(rows[m].m_name)) continue;
    WriteModelScript(scene, rows,
                     folder / "models" / (platform::ToUtf8(rows[m].m_name) + ".js"),
                     static_cast<std::int32_t>(m));
  }

  progress = 80;
  fs::create_directories(folder / "sounds", ignored);
  const fs::path soundFolder = (job.documentPath.empty() ? fs::path() : job.documentPath.parent_path()) /
                               platform::NativePath(scene.m_soundFolder);
  const std::size_t n = sounds.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    progress = static_cast<float>(i) / static_cast<float>(n) * 10 + 80;
    const std::string name = platform::ToUtf8(platform::FileTitle(sounds[i].m_name));
    const fs::path source = SoundSource(soundFolder, sounds[i].m_name);
    converter.Start({source, folder / "sounds" / (name + ".mp3")});
    converter.Start({source, folder / "sounds" / (name + ".ogg")});
  }

  progress = 90;
  const std::size_t materials = scene.m_materials.size();
  for (std::size_t i = 0; i < materials; ++i) {
    const scene::CMaterial& material = scene.m_materials[i];
    // A texture embedded in its model has no file to copy: its pixels are written instead.
    if (!material.m_texture.empty() && !importer::CopyTextureFile(material, folder)) {
      importer::WriteTexturePixels(material, folder);
    }
    if (!material.m_toonTexture.empty()) importer::CopyToonTextureFile(material, folder);
    progress = static_cast<float>(i) / static_cast<float>(materials) * 10 + 90;
  }
  progress = 100;
}

}  // namespace exporter
