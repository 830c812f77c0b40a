/*
 * Reports a finished export in an information box that names the written path. An extra button
 * opens the folder that holds the path, or the path itself when it is a folder.
 */
#include "editor/shell/ExportDone.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <system_error>

#include "shell/QtPaths.h"

namespace editor {

void SayExported(QWidget* parent, const QString& heading, const std::filesystem::path& written) {
  std::error_code error;
  // The error_code overload keeps is_directory from throwing; on error it returns false, so the
  // parent folder is used.
  const std::filesystem::path folder =
      std::filesystem::is_directory(written, error) ? written : written.parent_path();
  QMessageBox box(QMessageBox::Information, QStringLiteral("書き出し完了"),
                  heading + QStringLiteral("\n") + ToQPath(written), QMessageBox::Ok, parent);
  QPushButton* open = box.addButton(QStringLiteral("フォルダーを開く"), QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  if (box.clickedButton() == open) QDesktopServices::openUrl(QUrl::fromLocalFile(ToQPath(folder)));
}

}  // namespace editor
