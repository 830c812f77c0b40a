#pragma once
// The record beside a recovery copy: which story the copy belongs to, when it was written and
// which editor process writes it. A small text file, one "key value" line each:
//
//   varirer-recovery 1
//   story /home/a/My story.varirer      (or "untitled" for a story never saved)
//   written 1765728000                  (seconds since 1970, UTC)
//   pid 4242
//   start 123456                        (the process's start time in clock ticks since boot)
//   boot 5f2b...                        (the boot's identifier: a process id of another boot is
//                                        never this one's)
//
// The story path is written with '%' escapes for '%', control characters and DEL, so that any
// path fits on its line. A record is read as hostile input: it is read within a byte budget,
// every line is checked and a record of a later format is told apart from a damaged one.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace editor {

// One editor process, told apart from every other process of every boot.
struct ProcessIdentity {
  std::int64_t pid = 0;
  std::uint64_t start = 0;
  std::string boot;

  bool operator==(const ProcessIdentity&) const = default;
};

// This process.
ProcessIdentity CurrentProcess();

// True while the process runs: the same boot, and a process with that id that started at that
// time. procFolder is where the processes are listed ("/proc" but for tests).
bool ProcessRuns(const ProcessIdentity& process, const std::filesystem::path& procFolder = "/proc");

struct RecoveryRecord {
  static constexpr int kFormat = 1;

  std::optional<std::filesystem::path> story;  // none for a story never saved
  std::time_t written = 0;
  ProcessIdentity writer;
};

// The record's text.
std::string FormatRecoveryRecord(const RecoveryRecord& record);

enum class RecordProblem {
  None,
  Damaged,  // not a record, cut short, or a line that does not hold what its key says
  Newer,    // written by a later version of the editor (a format this one does not know)
};

struct ParsedRecord {
  RecordProblem problem = RecordProblem::None;
  std::string reason;  // for the message, when there is a problem
  RecoveryRecord record;
};

// The largest record read; a larger file is no record.
inline constexpr std::size_t kRecordBudget = 64 * 1024;

ParsedRecord ParseRecoveryRecord(std::string_view text);

// Reads and parses the record at path (a file larger than kRecordBudget is damaged).
ParsedRecord ReadRecoveryRecord(const std::filesystem::path& path);

}  // namespace editor
