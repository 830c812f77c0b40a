#pragma once
// Replacing a file without ever destroying the old one: bytes go to a temporary file beside the
// target, which is flushed to disk and renamed over the target only by Commit. A file that is
// never committed is removed, and the target stays as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace scene {

class AtomicFile {
 public:
  // Creates the temporary file; std::system_error when the folder cannot take it.
  explicit AtomicFile(const std::filesystem::path& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes; std::system_error on any failure (a full disk among them).
  void Write(const std::uint8_t* data, std::size_t size);
  // Flushes, closes and renames over the target; std::system_error on failure.
  void Commit();

 private:
  std::filesystem::path target_;
  std::string tempPath_;
  int fd_ = -1;
  std::size_t written_ = 0;  // bytes written so far
  std::size_t started_ = 0;  // bytes whose writing to the disk has been started
  static constexpr std::size_t kStartWriteBytes = 8 << 20;
};

}  // namespace scene
