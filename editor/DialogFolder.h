#pragma once
// Where a file dialog of the editor opens: the story's own folder, else the folder the author
// used last, else the documents folder, else home. A folder that is no longer there is passed
// over, so a dialog never opens at the root of the file system or in a folder that went away.
#include <filesystem>

namespace editor {

struct DialogFolderChoices {
  std::filesystem::path story;      // empty for a story never saved
  std::filesystem::path lastUsed;   // empty when none is remembered
  std::filesystem::path documents;  // the user's documents folder
  std::filesystem::path home;
};

// The first of the choices that is an existing folder; empty when none is.
std::filesystem::path DialogFolder(const DialogFolderChoices& choices);

}  // namespace editor
