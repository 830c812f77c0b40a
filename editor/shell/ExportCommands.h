#pragma once
// The editor's export menu commands: "Nivolux3D書き出し(&B)", "Kestrum3D書き出し(&T)" and
// "Java書き出し(&J)". Each asks for the file with a save dialog and writes the export of the
// process-wide scene, rows and sound bank. markModified is called once a browser export has
// started (the export marks the document as modified).
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "export/WebPackage.h"

namespace editor {

void ExportNivolux3D(QWidget* parent, const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
void ExportKestrum3D(QWidget* parent, const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
void ExportJava(QWidget* parent);

// The message for what a browser export could not do: the files not written, the images left
// out and the images not found, each list cut after a few names. Empty when nothing failed.
QString ExportFailureMessage(const exporter::WebExportReport& report);

// Shows ExportFailureMessage as a warning when the export left something out.
void ReportExportFailures(QWidget* parent, const exporter::WebExportReport& report);

}  // namespace editor
