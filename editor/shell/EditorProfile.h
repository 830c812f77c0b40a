#pragma once
// The editor's settings as the user's profile keeps them (recent files, settings, the folder a
// file dialog used last).
#include <QSettings>

namespace editor::shell {

QSettings EditorProfile();

}  // namespace editor::shell
