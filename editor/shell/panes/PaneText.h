#pragma once
// Scene strings (UTF-16) to and from Qt strings, and the line ends of the multi-line boxes: the
// scene keeps "\r\n" between lines, the text boxes "\n".
#include <QString>
#include <string>

namespace editor::shell {

inline QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

inline QString ToEditLines(const std::u16string& text) {
  QString lines = ToQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

inline std::u16string FromEditLines(QString lines) {
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQString(lines);
}

}  // namespace editor::shell
