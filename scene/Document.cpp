#include "scene/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/Paths.h"
#include "scene/FormatVersion.h"

namespace scene {

namespace {
constexpr std::size_t kMinRow = 6;

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor and removes a temporary file unless released.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno("cannot write " + path_);
  }
  void Keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};
}  // namespace

void SerializeDocument(CArchive& ar, DOrezErodoz3O& scene, RowList& rows,
                       std::vector<CWavData>* sounds) {
  ar.IoCount(rows, kMinRow);
  float version = kWrittenFormatVersion;
  ar.Io(version);
  SetFormatVersion(version);
  scene.Serialize(ar);
  for (auto& row : rows) row.Serialize(ar);
  if (scene.IsPackage()) {
    std::vector<CWavData> none;
    SerializeSounds(ar, sounds ? *sounds : none);
  }
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + path.string());
  struct stat st {};
  std::vector<std::uint8_t> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowErrno("cannot read " + path.string());
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowErrno("cannot write " + path.string());
  TempFile temp(fd, pattern);
  // Keep the old file's permissions when there is one, else the usual ones for new files.
  struct stat st {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);

  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + path.string());
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) ThrowErrno("cannot write " + path.string());
  temp.Close();
  if (::rename(temp.path().c_str(), path.c_str()) != 0) ThrowErrno("cannot replace " + path.string());
  temp.Keep();
}

void LoadDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds) {
  CArchive ar(ReadFileBytes(path));
  SerializeDocument(ar, scene, rows, sounds);
}

void SaveDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds) {
  CArchive ar;
  SerializeDocument(ar, scene, rows, sounds);
  WriteFileAtomically(path, ar.Buffer());
}

std::u16string FileKindForPath(const std::filesystem::path& path) {
  return platform::ExtensionLower(path) == "mrpak" ? u"mrpak" : u"varirer";
}

}  // namespace scene
