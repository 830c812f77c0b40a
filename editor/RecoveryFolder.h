#pragma once
// Where the editor keeps its recovery copies: "varirer/recovery" in the user's state folder
// ($XDG_STATE_HOME, or ~/.local/state when that variable is unset or not an absolute path).
#include <filesystem>
#include <string>

namespace editor {

// The recovery folder named by the environment; not made here. Empty when neither
// $XDG_STATE_HOME nor the home folder is known.
std::filesystem::path RecoveryFolder();

// Makes the folder and every missing folder above it with mode 0700 (only the user reads the
// stories kept there). Empty when it is there as a folder afterwards, else why not.
std::string MakePrivateFolder(const std::filesystem::path& folder);

// The folder inside the recovery folder where copies that cannot be read are kept aside.
std::filesystem::path AsideFolder(const std::filesystem::path& recoveryFolder);

}  // namespace editor
