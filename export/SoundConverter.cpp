#include "export/SoundConverter.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Process.h"

namespace exporter {

std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder) {
  if (!programFolder.empty()) {
    const std::filesystem::path beside = programFolder / "ffmpeg";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string list = path;
  std::size_t start = 0;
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

FfmpegConverter::FfmpegConverter(std::filesystem::path program, Mode mode)
    : m_program(std::move(program)), m_mode(mode) {}

FfmpegConverter::~FfmpegConverter() {
  if (m_mode == Mode::Tracked) Wait();
}

std::vector<std::string> FfmpegConverter::Arguments(const std::filesystem::path& program,
                                                    const Conversion& conversion) {
  // -nostdin: a converter started in the background must never read the terminal; -y: the
  // package replaces what an earlier export left, as every other file of the export does.
  return {program.string(), "-nostdin", "-y", "-loglevel", "error",
          "-i", conversion.source.string(), conversion.target.string()};
}

void FfmpegConverter::Start(const Conversion& conversion) {
  if (m_program.empty()) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, "ffmpeg was not found"});
    return;
  }
  const std::vector<std::string> arguments = Arguments(m_program, conversion);
  // A process group of its own: a Ctrl+C meant for the editor does not stop a conversion.
  const platform::Child child =
      platform::StartChild(m_program, {arguments.begin() + 1, arguments.end()});
  if (child.pid < 0) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, child.error});
    return;
  }
  if (m_mode == Mode::Detached) {
    platform::ReapInBackground(child.pid);
  } else {
    std::lock_guard lock(m_mutex);
    m_running.emplace_back(child.pid, conversion);
  }
}

std::vector<FfmpegConverter::Failure> FfmpegConverter::Wait() {
  std::vector<std::pair<pid_t, Conversion>> running;
  {
    std::lock_guard lock(m_mutex);
    running.swap(m_running);
  }
  std::vector<Failure> failures;
  for (const auto& [pid, conversion] : running) {
    const std::string why = platform::WaitForChild(pid);
    if (!why.empty()) failures.push_back({conversion, "ffmpeg " + why});
  }
  std::lock_guard lock(m_mutex);
  failures.insert(failures.begin(), m_failures.begin(), m_failures.end());
  m_failures.clear();
  return failures;
}

}  // namespace exporter
