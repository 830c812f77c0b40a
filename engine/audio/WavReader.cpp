#include "engine/audio/WavReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace engine::audio {

namespace {

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IdIs(const std::uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

// The GUID of an extensible format's sub-format, after its first two bytes (the plain format tag
// it stands for): {xxxxxxxx-0000-0010-8000-00AA00389B71} in its stored byte order.
constexpr std::array<std::uint8_t, 14> kSubFormatBase = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint32_t kFixedFormatSize = 16;     // the format chunk's fixed part
constexpr std::uint32_t kExtensibleExtraSize = 22;  // valid bits, channel mask, sub-format GUID

struct Chunk {
  std::uint64_t offset = 0;  // of the chunk's data, after its 8-byte header
  std::uint32_t size = 0;
};

// Finds the first chunk named id among the chunks that fill [begin, end). Chunks are padded to an
// even length. A chunk met on the way that claims more than [begin, end) holds ends the search
// with kEndOfFile.
Result FindChunk(WavSource& source, std::uint64_t begin, std::uint64_t end, const char (&id)[5],
                 Chunk& found) {
  std::uint64_t pos = begin;
  while (pos <= end && end - pos >= 8) {
    std::uint8_t header[8];
    if (!source.ReadAt(pos, header, sizeof header)) return kReadFault;
    const std::uint32_t size = Le32(header + 4);
    const std::uint64_t body = pos + 8;
    if (size > end - body) return kEndOfFile;
    if (IdIs(header, id)) {
      found = {body, size};
      return kOk;
    }
    pos = body + size + (size & 1u);
  }
  return kNotFound;
}

Result ReadFormat(WavSource& source, const Chunk& chunk, scene::WaveFormat& format) {
  if (chunk.size < kFixedFormatSize) return kInvalidData;
  std::uint8_t fixed[kFixedFormatSize];
  if (!source.ReadAt(chunk.offset, fixed, sizeof fixed)) return kReadFault;
  format.formatTag = Le16(fixed);
  format.channels = Le16(fixed + 2);
  format.samplesPerSec = Le32(fixed + 4);
  format.avgBytesPerSec = Le32(fixed + 8);
  format.blockAlign = Le16(fixed + 12);
  format.bitsPerSample = Le16(fixed + 14);
  format.extraSize = 0;
  // PCM has no extra-size word; for other formats a 16-byte chunk is taken as "no extra bytes".
  if (format.formatTag == kWaveFormatPcm || chunk.size < kFixedFormatSize + 2) return kOk;

  std::uint8_t sizeWord[2];
  if (!source.ReadAt(chunk.offset + kFixedFormatSize, sizeWord, sizeof sizeWord)) return kReadFault;
  format.extraSize = Le16(sizeWord);
  if (format.extraSize > chunk.size - (kFixedFormatSize + 2)) return kInvalidData;

  if (format.formatTag == kWaveFormatExtensible && format.extraSize >= kExtensibleExtraSize) {
    std::uint8_t extra[kExtensibleExtraSize];
    if (!source.ReadAt(chunk.offset + kFixedFormatSize + 2, extra, sizeof extra)) return kReadFault;
    const std::uint8_t* subFormat = extra + 6;  // after valid bits (2) and channel mask (4)
    const std::uint16_t subTag = Le16(subFormat);
    const bool known = std::memcmp(subFormat + 2, kSubFormatBase.data(), kSubFormatBase.size()) == 0;
    if (known && (subTag == kWaveFormatPcm || subTag == kWaveFormatIeeeFloat)) {
      // The samples are laid out as in the plain format; the channel mask of a mono or stereo
      // file says nothing the plain record does not.
      format.formatTag = subTag;
      format.extraSize = 0;
    }
  }
  return kOk;
}

WavFile Fail(WavStage stage, Result result) {
  WavFile file;
  file.result = result;
  file.failedStage = stage;
  return file;
}

class MemorySource final : public WavSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* dest, std::size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(dest, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

class FileSource final : public WavSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* dest, std::size_t size) override {
    auto* out = static_cast<std::uint8_t*>(dest);
    while (size > 0) {
      const ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file shrank under us
      out += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace

WavFile ReadWav(WavSource& source) {
  const std::uint64_t fileSize = source.Size();

  // The first chunk: "RIFF" with form type "WAVE".
  std::uint8_t riff[12];
  if (fileSize < sizeof riff) return Fail(WavStage::Format, kInvalidData);
  if (!source.ReadAt(0, riff, sizeof riff)) return Fail(WavStage::Format, kReadFault);
  if (!IdIs(riff, "RIFF") || !IdIs(riff + 8, "WAVE")) return Fail(WavStage::Format, kInvalidData);
  const std::uint32_t riffSize = Le32(riff + 4);
  if (riffSize < 4) return Fail(WavStage::Format, kInvalidData);
  if (riffSize > fileSize - 8) return Fail(WavStage::Format, kEndOfFile);
  const std::uint64_t begin = sizeof riff;  // the RIFF data after the form type
  const std::uint64_t end = 8 + static_cast<std::uint64_t>(riffSize);

  WavFile file;
  Chunk chunk;
  Result result = FindChunk(source, begin, end, "fmt ", chunk);
  if (result == kOk) result = ReadFormat(source, chunk, file.format);
  if (Failed(result)) return Fail(WavStage::Format, result);

  // The data chunk is searched from the start again: it may come before the format.
  result = FindChunk(source, begin, end, "data", chunk);
  if (Failed(result)) return Fail(WavStage::Format, result);
  // The sample size is a signed 32-bit count in the sound's stored form.
  if (chunk.size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return Fail(WavStage::Format, kInvalidData);
  }

  try {
    file.data.resize(chunk.size);
  } catch (const std::bad_alloc&) {
    return Fail(WavStage::DataRead, kOutOfMemory);
  }
  if (!source.ReadAt(chunk.offset, file.data.data(), file.data.size())) {
    return Fail(WavStage::DataRead, kFail);
  }
  return file;
}

WavFile ReadWavBytes(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return ReadWav(source);
}

WavFile ReadWavFile(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO that happens to carry a .wav name cannot stall the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(WavStage::Open, kFileNotFound);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(WavStage::Open, kFileNotFound);
  }
  FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
  return ReadWav(source);
}

}  // namespace engine::audio
