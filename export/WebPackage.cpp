/*
 * Writes the browser package into the folder of the chosen path. For HTML5 it first writes the
 * library files, the camera script, the stylesheet and the page, then for either type the story
 * script, one model script per named row, the sound conversions and the material images. Each copy
 * or write that fails becomes a report entry, and the export carries on. Progress moves in bands:
 * library 0–15, story 20, models 30–80, sounds 80–90, images 90–100. Sounds are only handed to the
 * converter through Start.
 */
#include "export/WebPackage.h"

#include <system_error>

#include "export/ImageCopy.h"
#include "export/ImageNames.h"
#include "export/ModelFileName.h"
#include "export/ModelScript.h"
#include "export/StoryScript.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

namespace exporter {
namespace fs = std::filesystem;

fs::path StoryScriptPath(const fs::path& chosenPath) {
  fs::path script = chosenPath;
  // For example, "story.html" gives "story.js".
  script.replace_extension(".js");
  return script;
}

namespace {

void Copy(const fs::path& from, const fs::path& to, WebExportReport& report) {
  std::error_code error;
  // The error_code overload reports failure instead of throwing, and an existing target is
  // replaced.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) report.unwritten.emplace_back(to, "cannot copy " + from.string() + ": " + error.message());
}

void Written(bool ok, const fs::path& path, WebExportReport& report) {
  if (!ok) report.unwritten.emplace_back(path, "cannot be written");
}

void CopyImage(const scene::CMaterial& material, const std::u16string& name, const fs::path& folder,
               const PublishedImages& images, WebExportReport& report) {
  const std::string published = images.NameOf(material, name);
  switch (CopyModelImage(material.m_textureFolder, name, folder, published)) {
    case ImageCopy::Copied: break;
    case ImageCopy::Missing:
      // A texture embedded in its model has no file to copy: its decoded pixels are written.
      if (name != material.m_texture || !importer::WriteTexturePixels(material, folder, published)) {
        report.missingImages.push_back(name);
      }
      break;
    case ImageCopy::Refused: report.refusedImages.push_back(name); break;
    case ImageCopy::Failed:
      // The entry names the target under models with its published name, where the image would
      // have gone.
      report.unwritten.emplace_back(folder / "models" / published, "cannot be written");
      break;
  }
}

// The sound's file: the sound folder of the document's folder, the name as listed. Sound names
// may have been lower-cased by the bank, so a file whose name differs only in letter case is
// taken when the exact name does not exist.
fs::path SoundSource(const fs::path& folder, const std::u16string& name) {
  const fs::path exact = folder / platform::NativePath(name);
  std::error_code error;
  // The exact name is tried first, and the scan below runs only when that file is absent.
  if (fs::exists(exact, error)) return exact;
  const std::u16string wanted = platform::AsciiLower(name);
  // The comparison is ASCII-only lower case. The first match wins, and a directory error ends the
  // scan.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (platform::AsciiLower(platform::FromUtf8(it->path().filename().string())) == wanted) {
      return it->path();
    }
  }
  // With no match, the exact path is still returned, so the conversion is given the missing file.
  return exact;
}

}  // namespace

WebExportReport ExportWebPackage(const WebExportJob& job, const scene::DOrezErodoz3O& scene,
                      const scene::RowList& rows, const std::vector<scene::CWavData>& sounds,
                      SoundConverter& converter, std::atomic<float>& progress) {
  WebExportReport report;
  std::error_code ignored;
  fs::path folder = job.chosenPath.parent_path();
  // A chosen path that is a bare file name has an empty parent, so the current directory is used.
  if (folder.empty()) folder = ".";
  // Errors are ignored here. Copy records its own failures in the report.
  fs::create_directories(folder / "models", ignored);

  if (job.fileType == WebFileType::Html5) {
    fs::create_directories(folder / "lib", ignored);
    const fs::path library = LibraryFolder(job.programFolder, job.flavour);
    const auto files = LibraryFiles(job.flavour);
    for (std::size_t j = 0; j < files.size(); ++j) {
      Copy(library / "lib" / files[j], folder / "lib" / files[j], report);
      progress = static_cast<float>(j);
    }
    progress = 10;
    Copy(library / "models" / "VarirerCamera.js", folder / "models" / "VarirerCamera.js", report);
    Copy(library / "fullScreen.css", folder / "fullScreen.css", report);
    progress = 15;
    // The page names the story script by the name it is written under (a page ".html" has the
    // script ".html.js").
    Written(WriteHtmlPage(job.flavour, job.chosenPath,
                          StoryScriptPath(job.chosenPath).stem().string()),
            job.chosenPath, report);
  }

  progress = 20;
  const fs::path story = StoryScriptPath(job.chosenPath);
  Written(WriteStoryScript(scene, rows, sounds, story), story, report);

  // Every distinct image gets a name of its own, the same in the scripts and in the folder.
  const PublishedImages images(scene);
  const std::size_t models = scene.m_models.size();
  // Model 0 gets no script. A model without a matching row, or whose row name gives no file name,
  // is skipped with no report entry.
  for (std::size_t m = 1; m < models; ++m) {
    // For example, model 2 of 4 gives 2 / 4 * 50 + 30 = 55.
    progress = static_cast<float>(m) / static_cast<float>(models) * 50 + 30;
    if (m >= rows.size()) continue;
    const auto file = ModelScriptFileName(rows[m].m_name);
    if (!file) continue;
    const fs::path path = folder / "models" / *file;
    Written(WriteModelScript(scene, rows, path, static_cast<std::int32_t>(m), images), path, report);
  }

  progress = 80;
  fs::create_directories(folder / "sounds", ignored);
  // Without a document path, the scene's sound folder is taken as it stands.
  const fs::path soundFolder = (job.documentPath.empty() ? fs::path() : job.documentPath.parent_path()) /
                               platform::NativePath(scene.m_soundFolder);
  const std::size_t n = sounds.size();
  // i + 1 < n leaves out the last entry, the stop entry, and with n of 0 the loop never runs, so
  // the unsigned subtraction never wraps.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    progress = static_cast<float>(i) / static_cast<float>(n) * 10 + 80;
    const std::string name = platform::ToUtf8(platform::FileTitle(sounds[i].m_name));
    const fs::path source = SoundSource(soundFolder, sounds[i].m_name);
    // Each sound is started twice from one source, once for the MP3 target and once for the Ogg
    // target, both named after the sound's file title.
    converter.Start({source, folder / "sounds" / (name + ".mp3")});
    converter.Start({source, folder / "sounds" / (name + ".ogg")});
  }

  progress = 90;
  const std::size_t materials = scene.m_materials.size();
  for (std::size_t i = 0; i < materials; ++i) {
    const scene::CMaterial& material = scene.m_materials[i];
    // A material can send both its texture and its toon texture through CopyImage, each reported
    // on its own.
    if (!material.m_texture.empty()) CopyImage(material, material.m_texture, folder, images, report);
    if (!material.m_toonTexture.empty()) {
      CopyImage(material, material.m_toonTexture, folder, images, report);
    }
    progress = static_cast<float>(i) / static_cast<float>(materials) * 10 + 90;
  }
  progress = 100;
  return report;
}

}  // namespace exporter
