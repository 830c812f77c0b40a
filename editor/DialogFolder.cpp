/*
 * Tries story, last used, documents, then home, and returns the first non-empty one that is an
 * existing folder; a check that fails counts as no folder.
 */
#include "editor/DialogFolder.h"

#include <system_error>

namespace editor {

std::filesystem::path DialogFolder(const DialogFolderChoices& choices) {
  for (const std::filesystem::path* folder :
       {&choices.story, &choices.lastUsed, &choices.documents, &choices.home}) {
    std::error_code error;
    if (!folder->empty() && std::filesystem::is_directory(*folder, error)) return *folder;
  }
  return {};
}

}  // namespace editor
