#pragma once
// The argument vector a program is started with: its path, then its arguments, as the
// null-terminated array of strings exec and posix_spawn take. Built before a fork, so that
// nothing between fork and exec allocates.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class ArgumentVector {
 public:
  ArgumentVector(const std::filesystem::path& program, const std::vector<std::string>& args) {
    strings_.reserve(args.size() + 1);
    strings_.push_back(program.string());
    strings_.insert(strings_.end(), args.begin(), args.end());
    pointers_.reserve(strings_.size() + 1);
    for (auto& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  const char* File() const { return strings_.front().c_str(); }
  char* const* Get() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace platform
