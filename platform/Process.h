#pragma once
// Starting another program, without waiting for it or until it ends.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Starts program with the argument vector args (argv[0] is the program path; args follow it) in
// a session of its own and returns at once; the started program outlives the caller and is never
// a zombie of it. No shell is involved: every argument reaches the program exactly as given.
// Returns an empty string on success, else why the program could not be started (for example
// "No such file or directory" when it does not exist or cannot be executed).
std::string StartDetached(const std::filesystem::path& program,
                          const std::vector<std::string>& args);

// Runs program with the argument vector args (as StartDetached: no shell) and waits for it to
// end, its input and output on /dev/null. Returns an empty string when it ended with status 0,
// else why not ("ended with status 1", "ended by signal 9", or why it could not be started).
std::string RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args);

// A program started beside the caller: its process id, or -1 and why it could not be started.
struct Child {
  pid_t pid = -1;
  std::string error;
};

// Starts program with args as RunToEnd does (no shell, input and output on /dev/null) in a
// process group of its own, so that a Ctrl+C meant for the caller does not stop it, and returns
// at once. The caller then waits for it (WaitForChild) or lets it go (ReapInBackground).
Child StartChild(const std::filesystem::path& program, const std::vector<std::string>& args);

// Waits for the end of a child started by the caller. Returns an empty string when it ended with
// status 0, else "ended with status N", "ended by signal N", or why it could not be waited for.
std::string WaitForChild(pid_t pid);

// Lets a started child run on alone: a thread of its own waits for its end, so that it never
// stays a zombie of the caller.
void ReapInBackground(pid_t pid);

}  // namespace platform
