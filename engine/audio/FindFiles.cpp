/*
 * Lists one folder with POSIX readdir, turning each UTF-8 name into UTF-16 and asking a filter
 * whether to take it. CFileOnlyFilter is the usual filter: it skips folders and takes files whose
 * lower-cased extension is in its list.
 */
#include "engine/audio/FindFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "engine/audio/SoundName.h"
#include "platform/Encoding.h"

namespace engine::audio {

CFileOnlyFilter::CFileOnlyFilter(std::vector<std::u16string> extensions) {
  // Extensions are folded once here, so Filter only has to fold the entry's own extension.
  for (auto& extension : extensions) m_extensions.push_back(LowerSoundName(extension));
}

int CFileOnlyFilter::Filter(const FolderEntry& entry) {
  if (entry.isDirectory) return 1;
  if (m_extensions.empty()) return 0;
  const std::size_t dot = entry.name.rfind(u'.');
  if (dot == std::u16string::npos) return 1;
  // The extension keeps its dot: "Song.WAV" gives ".wav", which matches a list entry ".wav".
  const std::u16string extension = LowerSoundName(std::u16string_view(entry.name).substr(dot));
  for (const auto& wanted : m_extensions) {
    if (extension == wanted) return 0;
  }
  return 1;
}

Result FindFiles(const std::filesystem::path& folder, std::vector<std::u16string>& names,
                 IFilterFile& filter) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return kFail;
  while (const dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    FolderEntry entry;
    entry.name = platform::FromUtf8(item->d_name);
    if (item->d_type == DT_DIR) {
      entry.isDirectory = true;
    } else if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      // A link counts as what it points to.
      struct stat st {};
      // fstatat resolves the name inside the open folder and follows links (flag 0), so a link to
      // a folder counts as a folder; a failed stat counts as a file.
      entry.isDirectory = ::fstatat(::dirfd(dir), item->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    const int answer = filter.Filter(entry);
    // Ending early still closes the folder and returns kOk with the names taken so far.
    if (answer < 0) break;
    if (answer == 0) names.push_back(std::move(entry.name));
  }
  ::closedir(dir);
  return kOk;
}

}  // namespace engine::audio
