#pragma once
// The recovery copies in the recovery folder: each editor process keeps at most one, a document
// "NAME.varirer" with its record "NAME.record" beside it. Here they are named, listed by whether
// their editor still runs, read back, taken over, removed, or kept aside when they cannot be read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/RecoveryRecord.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

// The two files of one copy.
struct CopyFiles {
  std::filesystem::path copy;    // the story, in the ordinary document form
  std::filesystem::path record;  // the record beside it

  // The files of the copy named name in folder.
  static CopyFiles Named(const std::filesystem::path& folder, const std::string& name);
};

// A name for this process's copy, unlike that of any other process: its id and a random part.
std::string NewCopyName();

// A copy whose editor no longer runs.
struct LeftCopy {
  CopyFiles files;
  RecoveryRecord record;
};

// A copy that cannot be read: its files as they were found, and why. When its record could be
// read, the story it belongs to (none: a story never saved).
struct BadCopy {
  CopyFiles files;
  std::string reason;
  std::optional<RecoveryRecord> record;
};

struct LeftCopies {
  std::vector<LeftCopy> readable;  // newest first
  std::vector<BadCopy> bad;
};

// The largest copy read back; a larger file is taken for a damaged one.
inline constexpr std::uintmax_t kCopyBudget = 512ull << 20;

// The copies in folder whose editor no longer runs (see ProcessRuns; procFolder for tests). Each
// copy is read through once so that one that cannot be read (cut short, from a later version, too
// large) is found here, not after the author chose to restore it. A record whose copy is gone
// holds no work and is removed. Copies whose editor runs are not looked at beyond their record.
LeftCopies FindLeftCopies(const std::filesystem::path& folder,
                          const std::filesystem::path& procFolder = "/proc");

// Reads the copy's story into scene and rows (models are not read; the process-wide format
// version is left as the last open set it); empty, or why it could not.
std::string ReadCopyStory(const std::filesystem::path& copy, scene::DOrezErodoz3O& scene,
                          scene::RowList& rows);

// Moves both files of a copy that cannot be read into the aside folder, under names no other
// copy there has. The new path of the copy (or of the record when there was no copy); empty and
// error set when they could not be moved.
std::filesystem::path KeepAside(const std::filesystem::path& folder, const CopyFiles& files,
                                std::string& error);

// Writes a record atomically; std::system_error when it cannot be written.
void WriteRecord(const std::filesystem::path& path, const RecoveryRecord& record);

// The copy becomes this process's own: the record `record` (naming this process) is written as
// to's, the copy renamed to to's, and from's record removed. Whenever this stops half-way, the
// copy is still found by one record or the other. False when the copy could not be moved.
bool TakeOver(const CopyFiles& from, const CopyFiles& to, const RecoveryRecord& record);

// Removes both files, the record first (a copy without its record is never offered).
void RemoveCopy(const CopyFiles& files);

}  // namespace editor
