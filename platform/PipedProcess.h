#pragma once
// A program started with pipes into it: the caller writes each input stream while the program
// runs, then closes the pipes and waits for its end. Started with an argument vector (no shell) in
// a process group of its own, so that a Ctrl+C at the terminal reaches only the caller, which
// decides how the program ends.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class PipedProcess {
 public:
  PipedProcess() = default;
  ~PipedProcess();  // kills a program still running and waits for it
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  // Starts program with args (argv[0] is the program path) and `pipes` input pipes: the first is
  // the program's standard input (fd 0), the others its fds 3, 4, ... Its standard output goes
  // to /dev/null, its standard error to errorLog (appended). Returns an empty string on success,
  // else why it could not be started.
  std::string Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                    int pipes, const std::filesystem::path& errorLog);

  // Writes all of data to input pipe i; false when the program no longer reads it.
  bool Write(int i, const void* data, std::size_t size);
  // Closes input pipe i: the program sees its end.
  void Close(int i);
  // Closes every pipe and waits for the program's end. Returns an empty string when it ended with
  // status 0, else "ended with status N" or "ended by signal N".
  std::string Wait();
  // Sends a signal to the program (when it runs).
  void Signal(int signal);
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::vector<int> fds_;
};

}  // namespace platform
