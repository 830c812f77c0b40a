#pragma once
// The line ends of the multi-line boxes: the scene keeps "\r\n" between lines, the text boxes
// "\n". Plain scene strings go through ToQString and FromQString.
#include <QString>
#include <string>

#include "shell/QtText.h"

namespace editor::shell {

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
