/*
 * Converts stored paths, which may use '\' or '/', to native ones, and splits them by scanning
 * back from the end for the last separator of either kind. ProgramFolder and UserRuntimeFolder
 * find folders on disk; the runtime folder is checked before it is returned.
 */
#include "platform/Paths.h"

#include "platform/Encoding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

namespace {
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the working folder is returned instead; if that fails too,
  // the path is empty.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::filesystem::path UserRuntimeFolder() {
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    folder = std::filesystem::path(runtime) / "varirer";
  } else {
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    folder = temporary / ("varirer-" + std::to_string(::getuid()));
  }
  ::mkdir(folder.c_str(), 0700);  // may exist already: checked below
  struct stat info {};
  // lstat does not follow links, so a symlink at that name fails S_ISDIR. A folder also fails when
  // another user owns it, or when group or others may write to it.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {};
  }
  return folder;
}

std::u16string FolderOf(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    // Example: "a\b/c.txt" gives "a\b"; "/x" gives an empty string, as does a name with no
    // separator.
    if (IsSeparator(path[i - 1])) return std::u16string(path.substr(0, i - 1));
  }
  return {};
}

std::u16string FileTitle(std::u16string_view path) {
  size_t start = 0;
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      start = i;
      break;
    }
  }
  std::u16string_view name = path.substr(start);
  const size_t dot = name.rfind(u'.');
  // Example: "dir\model.v1.pmx" gives "model.v1"; a name whose only '.' is its first character
  // gives an empty title.
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  return std::u16string(name);
}

std::string ExtensionLower(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  return AsciiLower(std::string_view(name).substr(dot + 1));
}

std::filesystem::path NativePath(std::u16string_view stored) {
  std::u16string copy(stored);
  for (auto& c : copy) {
    if (c == u'\\') c = u'/';
  }
  return std::filesystem::path(ToUtf8(copy));
}

bool IsAbsoluteStored(std::u16string_view stored) {
  if (!stored.empty() && IsSeparator(stored.front())) return true;
  // A drive colon is only looked for as the second character, as in "C:\x".
  return stored.size() >= 2 && stored[1] == u':';
}

std::filesystem::path ResolveStored(const std::filesystem::path& baseFolder,
                                    std::u16string_view stored) {
  if (IsAbsoluteStored(stored)) return NativePath(stored);
  return baseFolder / NativePath(stored);
}

}  // namespace platform
