/*
 * Finds ffmpeg and runs conversions as child processes, at most m_limit at a time. Start appends
 * to m_running, oldest first. FinishOldest waits for the front entry, then renames its temporary
 * output or records a failure. Wait drains m_running and hands over m_failures, leaving it empty.
 * m_mutex guards both lists, and the waiting itself happens outside the lock.
 */
#include "export/SoundConverter.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/Process.h"

namespace exporter {

std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder) {
  // The program's own folder is checked before PATH, so an ffmpeg beside the program wins.
  if (!programFolder.empty()) {
    const std::filesystem::path beside = programFolder / "ffmpeg";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string list = path;
  std::size_t start = 0;
  // The "<=" also visits the entry after the last colon, and empty entries are skipped; for
  // example, "/usr/bin::/bin" checks /usr/bin, then /bin.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / "ffmpeg";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

unsigned FfmpegConverter::DefaultLimit() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown, and one conversion at a time is used
  // then.
  return cores == 0 ? 1 : cores;
}

FfmpegConverter::FfmpegConverter(std::filesystem::path program, unsigned limit)
    : m_program(std::move(program)), m_limit(limit == 0 ? 1 : limit) {}

FfmpegConverter::~FfmpegConverter() { Wait(); }

std::filesystem::path FfmpegConverter::TemporaryTarget(const std::filesystem::path& target) {
  // For example, "sounds/a.mp3" gives "sounds/.a.converting.mp3", which keeps the extension ffmpeg
  // reads.
  return target.parent_path() /
         ("." + target.stem().string() + ".converting" + target.extension().string());
}

std::vector<std::string> FfmpegConverter::Arguments(const std::filesystem::path& program,
                                                    const Conversion& conversion) {
  // -nostdin: a converter started in the background must never read the terminal; -y: the
  // temporary file of an earlier, cut-off export is replaced.
  return {program.string(), "-nostdin", "-y", "-loglevel", "error",
          "-i", conversion.source.string(), TemporaryTarget(conversion.target).string()};
}

void FfmpegConverter::Start(const Conversion& conversion) {
  if (m_program.empty()) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, "ffmpeg was not found"});
    return;
  }
  // The count is checked again after each FinishOldest, because the lock is released between the
  // check and the wait.
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_running.size() < m_limit) break;
    }
    FinishOldest();
  }
  const std::vector<std::string> arguments = Arguments(m_program, conversion);
  // A process group of its own: a Ctrl+C meant for the editor does not stop a conversion.
  const platform::Child child =
      platform::StartChild(m_program, {arguments.begin() + 1, arguments.end()});
  std::lock_guard lock(m_mutex);
  if (child.pid < 0) {
    m_failures.push_back({conversion, child.error});
  } else {
    m_running.emplace_back(child.pid, conversion);
  }
}

void FfmpegConverter::FinishOldest() {
  std::pair<pid_t, Conversion> oldest;
  {
    std::lock_guard lock(m_mutex);
    if (m_running.empty()) return;
    // The entry leaves m_running before the wait, so no other caller waits for the same process.
    oldest = m_running.front();
    m_running.erase(m_running.begin());
  }
  const auto& [pid, conversion] = oldest;
  const std::filesystem::path temporary = TemporaryTarget(conversion.target);
  std::string why = platform::WaitForChild(pid);
  std::error_code error;
  if (why.empty()) {
    std::filesystem::rename(temporary, conversion.target, error);
    if (error) why = "cannot be put in place: " + error.message();
  } else {
    why = "ffmpeg " + why;
  }
  if (!why.empty()) {
    // A removal error is not reported; the recorded reason stays the one from ffmpeg or the
    // rename.
    std::filesystem::remove(temporary, error);
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, why});
  }
}

std::vector<FfmpegConverter::Failure> FfmpegConverter::Wait() {
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_running.empty()) break;
    }
    FinishOldest();
  }
  std::lock_guard lock(m_mutex);
  std::vector<Failure> failures;
  failures.swap(m_failures);
  return failures;
}

}  // namespace exporter
