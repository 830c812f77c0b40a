#pragma once
// The editor's export menu commands: "Nivolux3D書き出し(&B)", "Kestrum3D書き出し(&T)" and
// "Java書き出し(&J)". Each asks for the file with a save dialog and writes the export of the
// process-wide scene, rows and sound bank. markModified is called once a browser export has
// started (the export marks the document as modified).
#include <QWidget>
#include <filesystem>
#include <functional>

namespace editor {

void ExportNivolux3D(QWidget* parent, const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
void ExportKestrum3D(QWidget* parent, const std::filesystem::path& documentPath,
                     const std::function<void()>& markModified = {});
void ExportJava(QWidget* parent);

}  // namespace editor
