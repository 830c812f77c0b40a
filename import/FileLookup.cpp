/*
 * Finds the existing file a path means when only letter case differs, and tells regular files
 * apart from other entries.
 */
#include "import/FileLookup.h"

#include <system_error>

#include "platform/Encoding.h"

namespace importer {

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status counts a dangling symbolic link as existing, so its path is returned as
  // written.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) || path.empty()) {
    return path;
  }
  const std::filesystem::path name = path.filename();
  if (name.empty()) return path;
  const std::string wanted = platform::AsciiLower(name.string());
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path found;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return path;
  for (const auto& entry : entries) {
    if (platform::AsciiLower(entry.path().filename().string()) != wanted) continue;
    // Two names that differ only in case leave the choice open: neither is taken.
    if (!found.empty()) return path;
    // The parent is kept as written, so a relative path stays relative.
    found = path.has_parent_path() ? path.parent_path() / entry.path().filename()
                                   : entry.path().filename();
  }
  return found.empty() ? path : found;
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code form returns false on an error instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace importer
