#include "scene/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace scene {

namespace {
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}
}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& target) : target_(target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  tempPath_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(tempPath_.data());
  if (fd_ < 0) {
    tempPath_.clear();
    ThrowErrno("cannot write " + target.string());
  }
  // The new file keeps the old one's permissions, or gets the usual ones for a new file.
  struct stat st {};
  mode_t mode = 0666;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd_, mode);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void AtomicFile::Write(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + target_.string());
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
  // Start writing what has gathered to the disk while the caller makes the next bytes, so that
  // Commit's flush waits only for the tail. Best effort: the flush in Commit is what counts.
  if (written_ - started_ >= kStartWriteBytes) {
    ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                      SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
}

void AtomicFile::Commit() {
  if (::fsync(fd_) != 0) ThrowErrno("cannot write " + target_.string());
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowErrno("cannot write " + target_.string());
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    ThrowErrno("cannot replace " + target_.string());
  }
  tempPath_.clear();
}

}  // namespace scene
