#pragma once
// Starting another program, without waiting for it or until it ends.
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

}  // namespace platform
