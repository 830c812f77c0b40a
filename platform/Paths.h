#pragma once
// Path helpers. Stored paths may use either separator ('\' from the original platform, '/' here);
// everything in this file accepts both.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder holding the running program (from /proc/self/exe), without a trailing separator.
std::filesystem::path ProgramFolder();

// A folder of the user's own for files that live as long as the session: "varirer" in
// $XDG_RUNTIME_DIR, or without that variable "varirer-UID" in the temporary folder. Made with
// mode 0700 when missing. Empty when it cannot be made, or when what stands there is not a folder
// owned by this user (a folder of another user in a shared temporary folder is never written).
std::filesystem::path UserRuntimeFolder();

// The part of a path up to (not including) its last '\' or '/'; empty when there is none.
std::u16string FolderOf(std::u16string_view path);

// The model-name rule: the part after the last separator, without the part from the last '.'.
std::u16string FileTitle(std::u16string_view path);

// The extension after the last '.' of the file name, lower-cased ASCII; empty when there is none.
std::string ExtensionLower(const std::filesystem::path& path);

// A stored path converted to a native one: '\' becomes '/'.
std::filesystem::path NativePath(std::u16string_view stored);

// True when a stored path is absolute: it starts with a separator or holds a drive colon.
bool IsAbsoluteStored(std::u16string_view stored);

// A stored path resolved against a base folder unless it is absolute.
std::filesystem::path ResolveStored(const std::filesystem::path& baseFolder,
                                    std::u16string_view stored);

}  // namespace platform
