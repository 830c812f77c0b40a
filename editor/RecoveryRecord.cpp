/*
 * Writes and reads the small text record kept beside a recovery copy, and tells whether the editor
 * process named in it still runs. Process identity comes from /proc: the boot identifier file and
 * field 22 of the process's stat file, both read through ReadSmallFile within kProcFileBudget.
 * FormatRecoveryRecord writes the magic line and then one "key value" line per field, escaping the
 * path and boot text. ParseRecoveryRecord splits the text into lines, checks the magic line and
 * format number, and then checks each key once. ReadRecoveryRecord reads a file within
 * kRecordBudget and passes it to the parser.
 */
#include "editor/RecoveryRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace editor {

namespace {

constexpr std::string_view kMagic = "varirer-recovery";
constexpr std::size_t kProcFileBudget = 4096;

// Up to budget bytes of a small file; nothing when it cannot be read or holds more.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t budget) {
  // O_CLOEXEC keeps the descriptor from passing into any program this process starts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried, not taken as a failure.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // Comparing with the room left, budget - text.size(), cannot overflow because text never grows
    // past budget. A file of exactly budget bytes passes; one byte more returns nothing.
    if (static_cast<std::size_t>(n) > budget - text.size()) {
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string TrimLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Returns an empty string when the boot identifier cannot be read.
std::string BootIdentity(const std::filesystem::path& procFolder) {
  const auto text =
      ReadSmallFile(procFolder / "sys" / "kernel" / "random" / "boot_id", kProcFileBudget);
  return text ? TrimLine(*text) : std::string();
}

// The start time (field 22 of /proc/PID/stat) of a process, or nothing when it does not run.
std::optional<std::uint64_t> StartTime(const std::filesystem::path& procFolder, std::int64_t pid) {
  const auto text = ReadSmallFile(procFolder / std::to_string(pid) / "stat", kProcFileBudget);
  if (!text) return std::nullopt;
  // The command name in parentheses may hold spaces and parentheses: fields follow the last ')'.
  const std::size_t close = text->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*text).substr(close + 1);
  // Index 0 of the split fields after ')' is field 3, so field 22 is index 19.
  constexpr int kStartField = 22 - 3;  // fields after ')' start with field 3 (the state)
  for (int field = 0;; ++field) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    // The last field has no space after it, so end is then the rest's size.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == kStartField) {
      std::uint64_t value = 0;
      const auto [at, ec] = std::from_chars(rest.data(), rest.data() + end, value);
      // The whole field must be digits: "123x" or an empty field gives nothing.
      if (ec != std::errc() || at != rest.data() + end) return std::nullopt;
      return value;
    }
    rest.remove_prefix(end);
  }
}

// '%' is escaped too, so that every '%' in the output begins an escape and Unescape can reverse
// it.
bool IsPlainByte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != '%'; }

std::string Escape(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsPlainByte(c)) {
      out += ch;
    } else {
      char escape[4];
      // Three characters and the terminator fit in escape[4]: a newline (0x0A) becomes "%0A" and
      // '%' becomes "%25".
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two characters after it: "ab%4" fails because only one is left.
    if (text.size() - i < 3) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two hex digits; the loop's ++i moves past them.
    i += 2;
  }
  return out;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects trailing text, so " 12" and "12 " both fail.
  return ec == std::errc() && at == text.data() + text.size() && !text.empty();
}

ParsedRecord Damaged(std::string reason) {
  ParsedRecord parsed;
  parsed.problem = RecordProblem::Damaged;
  parsed.reason = std::move(reason);
  return parsed;
}

}  // namespace

ProcessIdentity CurrentProcess() {
  ProcessIdentity self;
  self.pid = ::getpid();
  // A start time that cannot be read is stored as 0.
  self.start = StartTime("/proc", self.pid).value_or(0);
  self.boot = BootIdentity("/proc");
  return self;
}

bool ProcessRuns(const ProcessIdentity& process, const std::filesystem::path& procFolder) {
  // A pid from another boot may belong to an unrelated process, so a boot mismatch means the
  // writer does not run.
  if (process.pid <= 0 || process.boot != BootIdentity(procFolder)) return false;
  const auto start = StartTime(procFolder, process.pid);
  // A pid the system has reused has a different start time, so the start time must also match.
  return start && *start == process.start;
}

std::string FormatRecoveryRecord(const RecoveryRecord& record) {
  std::string text = std::string(kMagic) + " " + std::to_string(RecoveryRecord::kFormat) + "\n";
  // Only the path is escaped. A path holding a newline still stays on one line because of the
  // escape.
  text += record.story ? "story " + Escape(record.story->string()) + "\n" : "untitled\n";
  text += "written " + std::to_string(static_cast<std::int64_t>(record.written)) + "\n";
  text += "pid " + std::to_string(record.writer.pid) + "\n";
  text += "start " + std::to_string(record.writer.start) + "\n";
  text += "boot " + Escape(record.writer.boot) + "\n";
  return text;
}

ParsedRecord ParseRecoveryRecord(std::string_view text) {
  // This check is repeated here so that callers passing text directly are held to the same budget
  // as ReadRecoveryRecord.
  if (text.size() > kRecordBudget) return Damaged("the record is too large");
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Every line, the last included, must end in '\n'; text without a final newline counts as cut
    // short.
    if (end == std::string_view::npos) return Damaged("the record is cut short");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.empty()) return Damaged("the record is empty");

  const std::string_view head = lines.front();
  // The prefix is compared before the size check, and the size check comes before indexing
  // head[kMagic.size()]. "varirer-recovery 1" is the shortest valid head at 16 + 2 characters.
  if (head.substr(0, kMagic.size()) != kMagic || head.size() < kMagic.size() + 2 ||
      head[kMagic.size()] != ' ') {
    return Damaged("not a recovery record");
  }
  int format = 0;
  if (!ParseNumber(head.substr(kMagic.size() + 1), format) || format < 1) {
    return Damaged("not a recovery record");
  }
  if (format > RecoveryRecord::kFormat) {
    ParsedRecord parsed;
    parsed.problem = RecordProblem::Newer;
    parsed.reason = "written by a later version (record format " + std::to_string(format) + ")";
    // Later formats keep the writer's lines, so that a copy of a later editor that still runs
    // is left alone; what cannot be read of them here stays empty.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos) continue;
      const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
      // The results are ignored: a later format's lines are read as far as this version
      // understands them, and the record stays Newer either way.
      if (key == "pid") ParseNumber(value, parsed.record.writer.pid);
      if (key == "start") ParseNumber(value, parsed.record.writer.start);
      if (key == "boot") parsed.record.writer.boot = Unescape(value).value_or(std::string());
    }
    return parsed;
  }

  ParsedRecord parsed;
  RecoveryRecord& record = parsed.record;
  bool haveStory = false, haveWritten = false, havePid = false, haveStart = false, haveBoot = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    const std::string bad = "bad line " + std::to_string(i + 1) + " of the record";
    // "untitled" must stand alone; "untitled x" and an empty line both fall through to the final
    // branch and are damaged.
    if (key == "untitled" && space == std::string_view::npos && !haveStory) {
      haveStory = true;
    } else if (key == "story" && !haveStory) {
      const auto path = Unescape(value);
      // Only absolute paths are accepted.
      if (!path || path->empty() || path->front() != '/') return Damaged(bad);
      record.story = std::filesystem::path(*path);
      haveStory = true;
    } else if (key == "written" && !haveWritten) {
      std::int64_t seconds = 0;
      if (!ParseNumber(value, seconds) || seconds < 0) return Damaged(bad);
      record.written = static_cast<std::time_t>(seconds);
      haveWritten = true;
    } else if (key == "pid" && !havePid) {
      if (!ParseNumber(value, record.writer.pid) || record.writer.pid <= 0 ||
          record.writer.pid > std::numeric_limits<std::int32_t>::max()) {
        return Damaged(bad);
      }
      havePid = true;
    } else if (key == "start" && !haveStart) {
      if (!ParseNumber(value, record.writer.start)) return Damaged(bad);
      haveStart = true;
    } else if (key == "boot" && !haveBoot) {
      const auto boot = Unescape(value);
      if (!boot) return Damaged(bad);
      record.writer.boot = *boot;
      haveBoot = true;
    } else {
      return Damaged(bad);
    }
  }
  if (!(haveStory && haveWritten && havePid && haveStart && haveBoot)) {
    return Damaged("the record is cut short");
  }
  return parsed;
}

ParsedRecord ReadRecoveryRecord(const std::filesystem::path& path) {
  // ReadSmallFile returns nothing for both a missing file and an oversize file, so a single reason
  // covers both cases.
  const auto text = ReadSmallFile(path, kRecordBudget);
  if (!text) return Damaged("the record cannot be read or is too large");
  return ParseRecoveryRecord(*text);
}

}  // namespace editor
