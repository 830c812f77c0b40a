/*
 * Keeps a program's recent-file list in its settings: Read loads it and trims it to kCount, Add
 * puts a path at the front and trims again, Write stores it, and MenuText numbers the entries from
 * 1.
 */
#include "shell/RecentFiles.h"

#include <QFileInfo>

namespace {
const QString kKey = QStringLiteral("Recent File List");
}  // namespace

void RecentFiles::Read(const QSettings& settings) {
  paths_ = settings.value(kKey).toStringList();
  while (paths_.size() > kCount) paths_.removeLast();
}

void RecentFiles::Write(QSettings& settings) const { settings.setValue(kKey, paths_); }

void RecentFiles::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Every equal entry is removed first, so a reopened file moves up rather than appearing twice.
  paths_.removeAll(absolute);
  paths_.prepend(absolute);
  while (paths_.size() > kCount) paths_.removeLast();
}

QString RecentFiles::MenuText(int index, const QString& path) {
  return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}
