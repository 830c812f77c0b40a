/*
 * Names, lists, reads back, moves and removes recovery copies, each a pair of files that share one
 * name: the story and its record, as built by CopyFiles::Named. FindLeftCopies works from the
 * records rather than the copies. It skips those whose writer still runs, and reads every other
 * copy into a throwaway scene with ReadCopyStory, so that unreadable copies are sorted into bad
 * before anyone chooses them. A bad copy can then be moved with KeepAside. A readable one is made
 * this process's own with TakeOver, or dropped with RemoveCopy.
 */
#include "editor/RecoveryCopies.h"

#include <unistd.h>

#include <algorithm>
#include <random>
#include <system_error>

#include "editor/RecoveryFolder.h"
#include "scene/Archive.h"
#include "scene/Document.h"
#include "scene/FormatVersion.h"

namespace editor {

namespace fs = std::filesystem;

namespace {
constexpr const char* kCopyExtension = ".varirer";
constexpr const char* kRecordExtension = ".record";
}  // namespace

CopyFiles CopyFiles::Named(const fs::path& folder, const std::string& name) {
  return {folder / (name + kCopyExtension), folder / (name + kRecordExtension)};
}

std::string NewCopyName() {
  std::random_device device;
  char random[9];
  // Eight hex digits from one random draw follow the process id. Running processes cannot share
  // the id part, and the random part sets apart a later process that gets the same id again.
  std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(device()));
  return std::to_string(::getpid()) + "-" + random;
}

std::string ReadCopyStory(const fs::path& copy, scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(copy, ec);
  if (ec) return ec.message();
  // The size is checked before reading, so an oversized file is reported instead of loaded; a file
  // whose size cannot be read returns the system's message.
  if (size > kCopyBudget) return "the copy is larger than any story";
  // A look at a copy is no open: the format version of the story opened last stays in force.
  const float version = scene::FormatVersion();
  std::string error;
  try {
    scene.m_fileKind = u"varirer";
    scene::LoadDocumentFile(copy, scene, rows, nullptr);
  } catch (const scene::ArchiveError& e) {
    error = e.what();
  } catch (const std::system_error& e) {
    error = e.code().message();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  scene::SetFormatVersion(version);
  return error;
}

LeftCopies FindLeftCopies(const fs::path& folder, const fs::path& procFolder) {
  LeftCopies found;
  std::error_code ec;
  std::vector<fs::path> records;
  // A missing or unreadable folder sets ec and yields no entries, so nothing is found.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    // Temporary files of a write in progress start with a dot.
    if (name.empty() || name.front() == '.' || path.extension() != kRecordExtension) continue;
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    records.push_back(path);
  }
  // Records are collected first and handled afterwards because handling them may remove files from
  // the folder being iterated.
  for (const fs::path& recordPath : records) {
    const CopyFiles files =
        CopyFiles::Named(folder, recordPath.filename().replace_extension().string());
    const ParsedRecord parsed = ReadRecoveryRecord(recordPath);
    // A later editor that still runs keeps its copy, whatever this one can read of it.
    if (parsed.problem != RecordProblem::Damaged && ProcessRuns(parsed.record.writer, procFolder)) {
      continue;
    }
    std::error_code existsError;
    const bool copyThere = fs::exists(files.copy, existsError);
    if (parsed.problem != RecordProblem::None) {
      found.bad.push_back({files, parsed.reason, std::nullopt});
      continue;
    }
    // A record without its copy holds no work and is removed silently.
    if (!copyThere) {
      std::error_code ignored;
      fs::remove(files.record, ignored);
      continue;
    }
    scene::DOrezErodoz3O story;
    scene::RowList rows;
    const std::string error = ReadCopyStory(files.copy, story, rows);
    if (!error.empty()) {
      found.bad.push_back({files, error, parsed.record});
      continue;
    }
    found.readable.push_back({files, parsed.record});
  }
  // Newest first; copies written at the same time come in no set order.
  std::sort(found.readable.begin(), found.readable.end(), [](const LeftCopy& a, const LeftCopy& b) {
    return a.record.written > b.record.written;
  });
  return found;
}

fs::path KeepAside(const fs::path& folder, const CopyFiles& files, std::string& error) {
  const fs::path aside = AsideFolder(folder);
  error = MakePrivateFolder(aside);
  if (!error.empty()) return {};
  // The first free name: the copy's own, then with a number.
  const std::string stem = files.record.filename().replace_extension().string();
  CopyFiles target = CopyFiles::Named(aside, stem);
  std::error_code ec;
  // A name is taken when either of its two files exists: "NAME" and then "NAME-2", "NAME-3", and
  // so on.
  for (int n = 2; fs::exists(target.copy, ec) || fs::exists(target.record, ec); ++n) {
    target = CopyFiles::Named(aside, stem + "-" + std::to_string(n));
  }
  fs::path kept;
  // The copy moves before the record, so kept holds the copy's new path, or the record's when
  // there was no copy.
  for (const auto& [from, to] :
       {std::pair{files.copy, target.copy}, std::pair{files.record, target.record}}) {
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) {
      error = from.string() + ": " + ec.message();
      return {};
    }
    if (kept.empty()) kept = to;
  }
  return kept;
}

void WriteRecord(const fs::path& path, const RecoveryRecord& record) {
  const std::string text = FormatRecoveryRecord(record);
  scene::WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool TakeOver(const CopyFiles& from, const CopyFiles& to, const RecoveryRecord& record) {
  try {
    WriteRecord(to.record, record);
  } catch (const std::system_error&) {
    return false;
  }
  std::error_code ec;
  fs::rename(from.copy, to.copy, ec);
  // Removing the record just written leaves the original pair as it was found.
  if (ec) {
    fs::remove(to.record, ec);
    return false;
  }
  fs::remove(from.record, ec);
  return true;
}

void RemoveCopy(const CopyFiles& files) {
  std::error_code ignored;
  fs::remove(files.record, ignored);
  fs::remove(files.copy, ignored);
}

}  // namespace editor
