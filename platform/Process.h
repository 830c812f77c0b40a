#pragma once
// Starting another program without waiting for it.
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

}  // namespace platform
