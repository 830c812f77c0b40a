#pragma once
// The files a program opened last, newest first, at most four, kept in its settings under
// "Recent File List". Entries are absolute paths, so that one opens whatever the current folder
// is. Each program shows them in its own File menu as "&1 path" and onwards.
#include <QSettings>
#include <QString>
#include <QStringList>

class RecentFiles {
 public:
  static constexpr int kCount = 4;

  // The list as the settings keep it (cut to four, should a longer one be stored).
  void Read(const QSettings& settings);
  void Write(QSettings& settings) const;
  // Puts path, made absolute, at the top; an entry of the same file moves up from where it was.
  void Add(const QString& path);

  const QStringList& Paths() const { return paths_; }
  // The menu text of entry index (from 0).
  static QString MenuText(int index, const QString& path);

 private:
  QStringList paths_;
};
