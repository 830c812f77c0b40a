#pragma once
// The browser package: the page, the player library of the flavour, the story script, one model
// script per row, the textures and the sounds converted to MP3 and Ogg, written in a fixed order
// with the export progress (0 to 100) in one atomic value.
#include <atomic>
#include <filesystem>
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

// The progress value the export progress window polls; written by the export only.
std::atomic<float>& ExportProgress();

// The story script's path: the chosen path with its extension replaced by ".js" (appended when
// it has none).
std::filesystem::path StoryScriptPath(const std::filesystem::path& chosenPath);

// Runs the export; every failure leaves the package without that item and the export goes on to
// 100. The scene, rows and sounds (the sound bank's list, stop entry last) are only read. The
// caller marks the document modified afterwards.
void ExportWebPackage(const WebExportJob& job, const scene::DOrezErodoz3O& scene,
                      const scene::RowList& rows, const std::vector<scene::CWavData>& sounds,
                      SoundConverter& converter, std::atomic<float>& progress);

// A row name that can name a file in the folder models: not empty, no separator, not "." or "..".
bool IsSafeFileName(std::u16string_view name);

}  // namespace exporter
