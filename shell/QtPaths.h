#pragma once
// File paths to and from Qt strings, through the encoding Qt itself uses for file names
// (QFile::encodeName and decodeName), so that a path makes the round trip as Qt's own file
// dialogs, drops and file calls see it.
#include <QFile>
#include <QString>

#include <filesystem>

inline std::filesystem::path ToPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

inline QString ToQPath(const std::filesystem::path& path) {
  return QFile::decodeName(path.native().c_str());
}
