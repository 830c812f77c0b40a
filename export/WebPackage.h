#pragma once
// The browser package: the page, the player library of the flavour, the story script, one model
// script per row, the textures and the sounds converted to MP3 and Ogg, written in a fixed order
// with the export's progress (0 to 100) in an atomic value the caller owns for that export.
#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export/Flavour.h"
#include "export/SoundConverter.h"
#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporter {

// The file type chosen in the save dialog (its filter index).
enum class WebFileType { Html5 = 1, JavaScript = 2 };

struct WebExportJob {
  std::filesystem::path chosenPath;  // the page (HTML5) or the story script (JavaScript)
  WebFileType fileType = WebFileType::Html5;
  Flavour flavour = Flavour::Nivolux3D;
  std::filesystem::path documentPath;  // empty for a document without a path
  std::filesystem::path programFolder;  // holds DoNotTouch
};

// What an export could not do. The export still runs to its end; a caller reports these.
struct WebExportReport {
  // Files of the package that could not be copied or written, with the reason.
  std::vector<std::pair<std::filesystem::path, std::string>> unwritten;
  // Texture and toon texture names left out: outside the model's folder or not image files.
  std::vector<std::u16string> refusedImages;
  // Texture and toon texture names whose files do not exist.
  std::vector<std::u16string> missingImages;
  // Sounds that could not be converted (each target with the reason); the caller fills this in
  // once it has waited for its converter.
  std::vector<std::pair<std::filesystem::path, std::string>> failedConversions;
};

// The story script's path: the chosen path with its extension replaced by ".js" (appended when
// it has none).
std::filesystem::path StoryScriptPath(const std::filesystem::path& chosenPath);

// Runs the export; every failure leaves the package without that item, is named in the report,
// and the export goes on to 100. The scene, rows and sounds (the sound bank's list, stop entry
// last) are only read. The caller marks the document modified afterwards.
WebExportReport ExportWebPackage(const WebExportJob& job, const scene::DOrezErodoz3O& scene,
                      const scene::RowList& rows, const std::vector<scene::CWavData>& sounds,
                      SoundConverter& converter, std::atomic<float>& progress);

}  // namespace exporter
