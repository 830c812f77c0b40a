#pragma once
// The processes of this machine as /proc lists them: for window tests that must find (and end)
// a program the program under test started.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// The arguments of process pid, the program first; empty once it has gone.
inline std::vector<std::string> CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> args;
  std::string::size_type start = 0;
  for (auto end = all.find('\0'); end != std::string::npos; end = all.find('\0', start)) {
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// Processes running the given program with the given last argument.
inline std::vector<pid_t> ProcessesOf(const std::filesystem::path& program,
                                      const std::string& lastArgument) {
  namespace fs = std::filesystem;
  std::vector<pid_t> found;
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(program, ec);
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
    if (linkError || exe != wanted) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const auto args = CommandLineOf(pid);
    if (!args.empty() && args.back() == lastArgument) found.push_back(pid);
  }
  return found;
}

}  // namespace testsupport
