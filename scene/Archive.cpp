/*
 * Implements both directions of the archive over one set of fields. Storing appends each value's
 * raw bytes to buffer_ through AppendSpace, which flushes to the sink when one is set. Loading
 * hands out bytes through Take, which checks Require against the whole input and, for a streamed
 * file, slides the window forward with Fill. Large blocks skip the window: SkipInFile advances the
 * offsets past them and ReadFromFileAt fetches their pieces with pread on several threads. Counts
 * and string lengths are checked against Remaining before anything is allocated.
 */
#include "scene/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>

#include "platform/Encoding.h"
#include "platform/PieceWork.h"
#include "scene/FormatVersion.h"

static_assert(std::endian::native == std::endian::little,
              "the archive copies little-endian values straight from memory");

namespace scene {

// Without a sink nothing is ever flushed, so buffer_ grows to hold the whole output.
CArchive::CArchive() : storing_(true) {}

CArchive::CArchive(Sink sink) : storing_(true), sink_(std::move(sink)) {
  buffer_.reserve(kFlushBytes);
}

// input_ is declared before window_, so it is moved in first and window_ points at the moved-in
// bytes.
CArchive::CArchive(platform::ByteBuffer data)
    : storing_(false), input_(std::move(data)), window_(input_.data()), end_(input_.size()),
      total_(input_.size()) {}

CArchive::CArchive(const std::vector<std::uint8_t>& data)
    : CArchive(platform::ByteBuffer(data.begin(), data.end())) {}

// Borrows the caller's bytes: input_ stays empty and fd_ stays -1, so every read goes through Take
// on this one window.
CArchive::CArchive(const std::uint8_t* data, std::size_t size)
    : storing_(false), window_(data), end_(size), total_(size) {}

namespace {
[[noreturn]] void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}
}  // namespace

CArchive::CArchive(const std::filesystem::path& path) : storing_(false), path_(path.string()) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno, "cannot open " + path_);
  struct stat st {};
  // For a regular file only the first window is allocated and end_ stays 0, so the first Take
  // calls Fill to read it; total_ comes from fstat so Require can refuse counts before any read.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    total_ = static_cast<std::size_t>(st.st_size);
    input_.resize(std::min(total_, kWindowBytes));
    window_ = input_.data();
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return;
  }
  // Pipes and devices have no size to check counts against: read them whole first.
  std::size_t size = 0;
  input_.resize(1 << 16);
  for (;;) {
    // Starts at 64 KiB and doubles when full: a 200 KiB pipe grows to 128 and then 256 KiB and is
    // cut to 200 KiB at the end.
    if (size == input_.size()) input_.resize(input_.size() * 2);
    const ssize_t n = ::read(fd_, input_.data() + size, input_.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      ThrowErrno(error, "cannot read " + path_);
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd_);
  // With the whole input in memory and fd_ at -1, every later read takes the in-memory paths.
  fd_ = -1;
  input_.resize(size);
  window_ = input_.data();
  end_ = total_ = size;
}

CArchive::~CArchive() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops because read may return fewer bytes than asked. The file position always equals
// windowStart_ + end_, which Fill, SkipInFile and the tail path of IoBytes each keep in step.
void CArchive::ReadFromFile(std::uint8_t* to, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd_, to, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "cannot read " + path_);
    }
    if (n == 0) {
      // The file became shorter than it was when it was opened.
      throw ArchiveError(ArchiveError::Kind::EndOfFile, Offset(),
                         "file ends early: " + std::to_string(size) +
                             " bytes missing at offset " + std::to_string(Offset()));
    }
    to += n;
    size -= static_cast<std::size_t>(n);
  }
}

// pread leaves the shared file position alone, which is what lets several pieces be read at once
// on one descriptor.
void CArchive::ReadFromFileAt(std::uint8_t* to, std::size_t size, std::size_t at) const {
  while (size > 0) {
    const ssize_t n = ::pread(fd_, to, size, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "cannot read " + path_);
    }
    if (n == 0) {
      // The file became shorter than it was when it was opened.
      throw ArchiveError(ArchiveError::Kind::EndOfFile, at,
                         "file ends early: " + std::to_string(size) +
                             " bytes missing at offset " + std::to_string(at));
    }
    to += n;
    at += static_cast<std::size_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

// Example: with windowStart_ 100, pos_ 20 and size 4 MiB, the block starts at 120 and the file is
// positioned at 120 + 4 MiB with an empty window, so the next Take refills from there.
std::size_t CArchive::SkipInFile(std::size_t size) {
  const std::size_t start = Offset();
  windowStart_ += pos_ + size;
  pos_ = end_ = 0;
  if (::lseek(fd_, static_cast<off_t>(windowStart_), SEEK_SET) < 0) {
    ThrowErrno(errno, "cannot read " + path_);
  }
  return start;
}

void CArchive::TakePieces(std::size_t size, std::size_t piece, const PieceUse& use) {
  if (size == 0) return;
  // Checked before SkipInFile so a short input fails before the window is dropped or any thread
  // starts.
  Require(size);
  // A piece of 0 would divide by zero below; it is treated as 1.
  piece = std::max<std::size_t>(piece, 1);
  // Ceiling division: size 10 and piece 4 give count 3, and bytesOf gives 4, 4 and 2.
  const std::size_t count = (size - 1) / piece + 1;
  const auto bytesOf = [&](std::size_t i) { return std::min(piece, size - i * piece); };
  if (fd_ < 0 || count == 1) {
    // From memory, or one piece through the window.
    const std::uint8_t* block = Take(size);
    platform::ForEachPiece(count,
                           [&](std::size_t i) { use(block + i * piece, i * piece, bytesOf(i)); });
    return;
  }
  // Each thread reads a piece from the file into a buffer, which stays in its cache while use
  // works on it; the buffers go round between the threads.
  const std::size_t start = SkipInFile(size);
  std::mutex lock;
  std::vector<platform::ByteBuffer> spare;
  // A finished piece returns its buffer to spare under the lock and a later piece takes it, so
  // buffers are reused rather than allocated afresh for each piece.
  platform::ForEachPiece(count, [&](std::size_t i) {
    platform::ByteBuffer buffer;
    {
      const std::lock_guard guard(lock);
      if (!spare.empty()) {
        buffer = std::move(spare.back());
        spare.pop_back();
      }
    }
    // A reused buffer may be longer than this piece; resize matches it to bytesOf(i).
    buffer.resize(bytesOf(i));
    ReadFromFileAt(buffer.data(), buffer.size(), start + i * piece);
    use(buffer.data(), i * piece, buffer.size());
    const std::lock_guard guard(lock);
    spare.push_back(std::move(buffer));
  });
}

void CArchive::Fill(std::size_t size) {
  // Keep the unread bytes, moved to the front, and read as much more as the window holds.
  const std::size_t kept = end_ - pos_;
  // Grows input_ when one item is larger than the window, so Take can still return one contiguous
  // pointer.
  if (input_.size() < size) input_.resize(size);
  std::memmove(input_.data(), input_.data() + pos_, kept);
  windowStart_ += pos_;
  pos_ = 0;
  end_ = kept;
  window_ = input_.data();
  // Capped by the bytes left in the file, which Require has already checked. Example: input_ 1
  // MiB, windowStart_ 900 KiB after the shift, kept 10 KiB, total 1 MiB gives more 114 KiB and
  // end_ 124 KiB.
  const std::size_t more = std::min(input_.size(), total_ - windowStart_) - kept;
  ReadFromFile(input_.data() + kept, more);
  end_ = kept + more;
}

template <typename T>
void CArchive::Put(T value) {
  std::memcpy(AppendSpace(sizeof value), &value, sizeof value);
}

template <typename T>
T CArchive::Get() {
  T value;
  std::memcpy(&value, Take(sizeof value), sizeof value);
  return value;
}

void CArchive::Flush() {
  // Without a sink this does nothing, so a plain storing archive keeps every byte in buffer_.
  if (sink_ && !buffer_.empty()) {
    sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
}

std::uint8_t* CArchive::AppendSpace(std::size_t size) {
  // Flushing before growing keeps the buffer near kFlushBytes unless one item is larger.
  if (sink_ && buffer_.size() + size > kFlushBytes) Flush();
  const std::size_t at = buffer_.size();
  // At least doubles the capacity, so many small appends grow it geometrically.
  if (buffer_.capacity() - at < size) {
    buffer_.reserve(std::max(buffer_.capacity() * 2, at + size));
  }
  buffer_.resize(at + size);
  return buffer_.data() + at;
}

void CArchive::AppendPieces(std::size_t size, std::size_t piece, const PieceFill& fill) {
  if (size == 0) return;
  piece = std::max<std::size_t>(piece, 1);
  const std::size_t count = (size - 1) / piece + 1;
  // With a sink, enough pieces at a time for every thread to make a few.
  const std::size_t group = sink_ ? std::max<std::size_t>(1, (8 << 20) / piece) : count;
  for (std::size_t first = 0; first < count; first += group) {
    const std::size_t last = std::min(count, first + group);
    const std::size_t start = first * piece;
    // Room for this group only, cut at size for the last group; each piece then writes at its
    // offset relative to start.
    std::uint8_t* to = AppendSpace(std::min(size, last * piece) - start);
    platform::ForEachPiece(last - first, [&](std::size_t i) {
      const std::size_t offset = (first + i) * piece;
      fill(to + (offset - start), offset, std::min(piece, size - offset));
    });
  }
}

void CArchive::Require(std::size_t size) const {
  if (Remaining() < size) {
    throw ArchiveError(ArchiveError::Kind::EndOfFile, Offset(),
                       "file ends early: " + std::to_string(size) + " bytes needed at offset " +
                           std::to_string(Offset()) + ", " + std::to_string(Remaining()) +
                           " left");
  }
}

const std::uint8_t* CArchive::Take(std::size_t size) {
  Require(size);
  if (end_ - pos_ < size) Fill(size);
  const std::uint8_t* p = window_ + pos_;
  pos_ += size;
  return p;
}

void CArchive::Io(std::int32_t& value) {
  if (storing_) Put(value); else value = Get<std::int32_t>();
}

void CArchive::Io(std::uint16_t& value) {
  if (storing_) Put(value); else value = Get<std::uint16_t>();
}

void CArchive::Io(std::uint32_t& value) {
  if (storing_) Put(value); else value = Get<std::uint32_t>();
}

void CArchive::Io(float& value) {
  if (storing_) Put(value); else value = Get<float>();
}

void CArchive::Io(bool& value) {
  if (storing_) {
    Put<std::uint8_t>(value ? 1 : 0);
  } else {
    // Any nonzero byte loads as true.
    value = Get<std::uint8_t>() != 0;
  }
}

void CArchive::IoFloats(float* values, std::size_t count) {
  // The floats' bytes are copied as they lie in memory, little-endian as the static_assert
  // requires.
  IoBytes(reinterpret_cast<std::uint8_t*>(values), count * sizeof(float));
}

void CArchive::IoBytes(std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  // A block this large bypasses the buffer; the buffered bytes are flushed first so the output
  // keeps its order.
  if (storing_ && sink_ && size >= kFlushBytes) {
    Flush();
    sink_(data, size);
  } else if (storing_) {
    std::memcpy(AppendSpace(size), data, size);
  } else if (fd_ >= 0 && size >= 2 * kBlockPieceBytes) {
    // Straight from the file into place, in pieces on several threads.
    Require(size);
    // Every piece is read with pread at start + at, so pieces may finish in any order.
    const std::size_t start = SkipInFile(size);
    const std::size_t count = (size - 1) / kBlockPieceBytes + 1;
    platform::ForEachPiece(count, [&](std::size_t i) {
      const std::size_t at = i * kBlockPieceBytes;
      ReadFromFileAt(data + at, std::min(kBlockPieceBytes, size - at), start + at);
    });
  } else if (fd_ >= 0 && size > end_ - pos_) {
    // What the window holds, then the rest straight from the file into place.
    Require(size);
    // Example: 3 bytes left in the window and size 10 give held 3 and 7 bytes read straight from
    // the file; windowStart_ ends past all 10 with an empty window.
    const std::size_t held = end_ - pos_;
    std::memcpy(data, window_ + pos_, held);
    windowStart_ += end_;
    pos_ = end_ = 0;
    ReadFromFile(data + held, size - held);
    windowStart_ += size - held;
  } else {
    // From memory, or a block small enough for the window.
    std::memcpy(data, Take(size), size);
  }
}

std::int32_t CArchive::ReadCount(std::size_t minBytes) {
  const std::size_t at = Offset();
  const auto count = Get<std::int32_t>();
  // Divides instead of multiplying so the check cannot overflow: with 100 bytes left and minBytes
  // 8, counts up to 12 pass and 13 fails. minBytes 0 checks only the sign.
  if (count < 0 || (minBytes > 0 && static_cast<std::uint64_t>(count) > Remaining() / minBytes)) {
    throw ArchiveError(ArchiveError::Kind::BadCount, at,
                       "bad count " + std::to_string(count) + " at offset " + std::to_string(at));
  }
  return count;
}

// The length field: a byte below 0xFF, else 0xFF and a 16-bit value below 0xFFFF, else 0xFFFF and
// a 32-bit value below 0xFFFFFFFF, else a 64-bit value. The marker 0xFFFE is handled by the caller.
std::uint64_t CArchive::ReadLengthField(std::uint8_t first) {
  if (first != 0xFF) return first;
  const auto word = Get<std::uint16_t>();
  if (word != 0xFFFF) return word;
  const auto dword = Get<std::uint32_t>();
  if (dword != 0xFFFFFFFF) return dword;
  return Get<std::uint64_t>();
}

void CArchive::Io(std::u16string& value) {
  if (storing_) {
    const std::uint64_t length = value.size();
    // Always stores the wide form: 0xFF, the 0xFFFE marker, then the length field; a length of 300
    // gives 0xFF followed by the 16-bit value 300.
    Put<std::uint8_t>(0xFF);
    Put<std::uint16_t>(0xFFFE);
    if (length < 0xFF) {
      Put<std::uint8_t>(static_cast<std::uint8_t>(length));
    } else {
      Put<std::uint8_t>(0xFF);
      if (length < 0xFFFE) {
        Put<std::uint16_t>(static_cast<std::uint16_t>(length));
      } else {
        Put<std::uint16_t>(0xFFFF);
        if (length < 0xFFFFFFFF) {
          Put<std::uint32_t>(static_cast<std::uint32_t>(length));
        } else {
          Put<std::uint32_t>(0xFFFFFFFF);
          Put<std::uint64_t>(length);
        }
      }
    }
    // Two bytes per UTF-16 unit, copied as they lie in memory.
    IoBytes(reinterpret_cast<std::uint8_t*>(value.data()), value.size() * 2);
    return;
  }

  // Without the 0xFFFE marker the length counts bytes of code page 932 text, converted by
  // FromCp932; with it, the length counts UTF-16 units.
  const std::size_t at = Offset();
  bool wide = false;
  std::uint8_t first = Get<std::uint8_t>();
  std::uint64_t length;
  if (first == 0xFF) {
    const auto word = Get<std::uint16_t>();
    if (word == 0xFFFE) {
      wide = true;
      length = ReadLengthField(Get<std::uint8_t>());
    } else if (word != 0xFFFF) {
      length = word;
    } else {
      const auto dword = Get<std::uint32_t>();
      length = dword != 0xFFFFFFFF ? dword : Get<std::uint64_t>();
    }
  } else {
    length = first;
  }
  const std::uint64_t bytes = wide ? length * 2 : length;
  // Checking length too catches a wide length whose doubling overflows 64 bits.
  if (length > Remaining() || bytes > Remaining()) {
    throw ArchiveError(ArchiveError::Kind::EndOfFile, at,
                       "file ends early: string of " + std::to_string(length) +
                           " characters at offset " + std::to_string(at));
  }
  const std::uint8_t* p = Take(static_cast<std::size_t>(bytes));
  if (wide) {
    value.resize(static_cast<std::size_t>(length));
    std::memcpy(value.data(), p, static_cast<std::size_t>(bytes));
  } else {
    value = platform::FromCp932(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bytes)));
  }
}

bool CArchive::VersionAtLeast(float threshold) const {
  // A pinned version wins, so reading does not depend on the process-wide value.
  return (pinned_ ? pinnedVersion_ : FormatVersion()) >= threshold;
}

}  // namespace scene
