#pragma once
// The editor's export menu commands: "Nivolux3D書き出し(&B)", "Kestrum3D書き出し(&T)" and
// "Java書き出し(&J)". Each asks for the file with a save dialog and writes the export of the
// document's story. markModified is called once a browser export has started (the export marks
// the document as modified).
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "export/WebPackage.h"
#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

// The story an export writes: the document's scene and rows and the sounds of its bank.
struct ExportStory {
  const scene::DOrezErodoz3O& scene;
  const scene::RowList& rows;
  const std::vector<scene::CWavData>& sounds;
};

void ExportNivolux3D(QWidget* parent, const ExportStory& story,
                     const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
void ExportKestrum3D(QWidget* parent, const ExportStory& story,
                     const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
// Refuses an output the story reads (its document, a model, a texture, a sound) with a message
// naming it, as the video export does.
void ExportJava(QWidget* parent, const ExportStory& story,
                const std::filesystem::path& documentPath);

// The message for what a browser export could not do: the files not written, the images left
// out and the images not found, each list cut after a few names. Empty when nothing failed.
QString ExportFailureMessage(const exporter::WebExportReport& report);

// Shows ExportFailureMessage as a warning when the export left something out.
void ReportExportFailures(QWidget* parent, const exporter::WebExportReport& report);

}  // namespace editor
