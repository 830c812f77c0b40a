/*
 * Finds the user's recovery folder from XDG_STATE_HOME or the home folder, and makes folders that
 * only the user can enter. RecoveryFolder only computes the path; callers make it with
 * MakePrivateFolder before use, and AsideFolder names its subfolder.
 */
#include "editor/RecoveryFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace editor {

namespace {

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is ignored and the password database asked instead; no usable entry there
  // gives an empty path.
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path RecoveryFolder() {
  std::filesystem::path state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else {
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    state = home / ".local" / "state";
  }
  return state / "varirer" / "recovery";
}

std::string MakePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return "no state folder: neither XDG_STATE_HOME nor HOME is set";
  std::filesystem::path made;
  // Each prefix is made in turn: for /a/b that is /, then /a, then /a/b. EEXIST lets existing ones
  // stand with their mode unchanged, so only new folders get 0700.
  for (const auto& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return made.string() + ": " + std::strerror(errno);
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return folder.string() + ": " + std::strerror(errno);
  // EEXIST also passes a file in the way, which is caught here.
  if (!S_ISDIR(info.st_mode)) return folder.string() + ": not a folder";
  return {};
}

std::filesystem::path AsideFolder(const std::filesystem::path& recoveryFolder) {
  return recoveryFolder / "aside";
}

}  // namespace editor
