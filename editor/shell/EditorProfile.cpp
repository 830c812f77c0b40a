/*
 * Opens the editor's QSettings store under one fixed organization and application name.
 */
#include "editor/shell/EditorProfile.h"

namespace editor::shell {

QSettings EditorProfile() {
  return QSettings(QStringLiteral("Vurur Varirer MFC Application"), QStringLiteral("Varirer"));
}

}  // namespace editor::shell
