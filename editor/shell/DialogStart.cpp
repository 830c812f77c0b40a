/*
 * Fills the folder choices from the story, the profile's remembered folder, the documents location
 * and home, and lets DialogFolder pick the start; each folder the author chooses is saved back to
 * the profile.
 */
#include "editor/shell/DialogStart.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "editor/DialogFolder.h"
#include "editor/shell/EditorProfile.h"
#include "shell/QtPaths.h"

namespace editor::shell {

namespace {
const QString kLastFolderKey = QStringLiteral("Settings/LastFolder");
}  // namespace

QString DialogStartFolder(const std::filesystem::path& storyFolder) {
  editor::DialogFolderChoices choices;
  choices.story = storyFolder;
  // An unset key gives an empty string, and so an empty path.
  choices.lastUsed = ToPath(EditorProfile().value(kLastFolderKey).toString());
  choices.documents =
      ToPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  choices.home = ToPath(QDir::homePath());
  return ToQPath(editor::DialogFolder(choices));
}

void RememberDialogChoice(const QString& chosen) {
  // A cancelled dialog gives an empty name and changes nothing.
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  // A chosen folder is kept as it is, a chosen file by its folder, both made absolute.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  EditorProfile().setValue(kLastFolderKey, folder);
}

}  // namespace editor::shell
