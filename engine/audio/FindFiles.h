#pragma once
// Listing the files of one folder through a filter.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioResult.h"

namespace engine::audio {

// One entry of a folder listing.
struct FolderEntry {
  std::u16string name;  // the entry's file name
  bool isDirectory = false;
};

// Decides which entries of a listing to take.
class IFilterFile {
 public:
  virtual ~IFilterFile() = default;
  // 0 takes the entry, 1 skips it, a negative answer ends the listing.
  virtual int Filter(const FolderEntry& entry) = 0;
};

// Takes files (never folders) whose extension is one of a list, compared without regard to case.
// The extension is the part of the name from its last dot (".wav"); a name without a dot has
// none. An empty list takes every file.
class CFileOnlyFilter final : public IFilterFile {
 public:
  explicit CFileOnlyFilter(std::vector<std::u16string> extensions);
  int Filter(const FolderEntry& entry) override;

 private:
  std::vector<std::u16string> m_extensions;  // lower-cased
};

// Lists the names of the entries of folder that filter takes, in the order the file system
// returns them ("." and ".." never). Returns kFail when the folder cannot be read, else 0; names
// is emptied first either way.
Result FindFiles(const std::filesystem::path& folder, std::vector<std::u16string>& names,
                 IFilterFile& filter);

}  // namespace engine::audio
