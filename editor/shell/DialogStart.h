#pragma once
// The folder the editor's file dialogs open at, and the folder the author chose last, which the
// profile keeps for the next dialog (and the next run).
#include <QString>
#include <filesystem>

namespace editor::shell {

// The story's folder (empty for a story never saved), else the folder chosen last, else the
// documents folder, else home.
QString DialogStartFolder(const std::filesystem::path& storyFolder);

// Remembers the folder of chosen, a file or folder picked in a dialog that opens or writes a
// story (a model taken from the starter kit does not make the kit the place for stories).
void RememberDialogChoice(const QString& chosen);

}  // namespace editor::shell
