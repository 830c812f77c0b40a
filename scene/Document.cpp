/*
 * Reads and writes documents and packages in one archive pass: the row count, the format version,
 * the scene, every row and, for packages, the sounds, in that order. Loading reads through an
 * archive opened on the path. Saving streams the archive's bytes into an atomic file, then flushes
 * and commits it. The aside save leaves the process-wide format version untouched.
 */
#include "scene/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/Paths.h"
#include "scene/AtomicFile.h"
#include "scene/FormatVersion.h"

namespace scene {

namespace {
constexpr std::size_t kMinRow = 6;

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void SerializeItems(CArchive& ar, DOrezErodoz3O& scene, RowList& rows,
                    std::vector<CWavData>* sounds, bool setVersion) {
  ar.IoCount(rows, kMinRow);
  // The version comes before the scene, so on reading it is known, and set when setVersion allows,
  // before any later item is read.
  float version = kWrittenFormatVersion;
  ar.Io(version);
  if (setVersion) SetFormatVersion(version);
  scene.Serialize(ar);
  for (auto& row : rows) row.Serialize(ar);
  if (scene.IsPackage()) {
    // Without a sound bank, the package serializes this empty list, so writing stores nothing and
    // any sounds read are dropped.
    std::vector<CWavData> none;
    SerializeSounds(ar, sounds ? *sounds : none);
  }
}

}  // namespace

void SerializeDocument(CArchive& ar, DOrezErodoz3O& scene, RowList& rows,
                       std::vector<CWavData>* sounds) {
  SerializeItems(ar, scene, rows, sounds, true);
}

platform::ByteBuffer ReadFileBytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + path.string());
  struct stat st {};
  platform::ByteBuffer bytes;
  // Read straight into the buffer, sized from the file and grown if the file grows meanwhile.
  std::size_t size = 0;
  // The extra byte lets a file of exactly st_size bytes end on a zero-byte read instead of a
  // doubling. Non-regular files or a failed fstat start at 64 KiB.
  bytes.resize(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1
                                                             : 1 << 16);
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      // close may change errno, so the read error is restored for ThrowErrno.
      errno = saved;
      ThrowErrno("cannot read " + path.string());
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(size);
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  AtomicFile file(path);
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

void LoadDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds, CArchive::ModelRead onModelRead) {
  CArchive ar(path);
  ar.OnModelRead(std::move(onModelRead));
  SerializeDocument(ar, scene, rows, sounds);
}

void SaveDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds) {
  AtomicFile file(path);
  CArchive ar([&file](const std::uint8_t* data, std::size_t size) { file.Write(data, size); });
  SerializeDocument(ar, scene, rows, sounds);
  // Flush comes before Commit so that the buffered bytes reach the temporary file before it
  // replaces the old one.
  ar.Flush();
  file.Commit();
}

void SaveDocumentFileAside(const std::filesystem::path& path, DOrezErodoz3O& scene,
                           RowList& rows) {
  // Storing reads no version: only the items a reader skips by version consult it.
  AtomicFile file(path);
  CArchive ar([&file](const std::uint8_t* data, std::size_t size) { file.Write(data, size); });
  SerializeItems(ar, scene, rows, nullptr, false);
  ar.Flush();
  file.Commit();
}

std::u16string FileKindForPath(const std::filesystem::path& path) {
  return platform::ExtensionLower(path) == "mrpak" ? u"mrpak" : u"varirer";
}

}  // namespace scene
