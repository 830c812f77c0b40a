#pragma once
// The archive stream: a little-endian byte sequence without header, tags or padding, written or
// read item by item in a fixed order by each class's Serialize.
//
// Loading works on bytes in memory or streams a regular file through a window: small items come
// from the window, large blocks (pixels, samples) are read from the file straight into their
// final buffers. Every length and count read is compared with the bytes that remain before
// anything is allocated, so a damaged file fails with an ArchiveError instead of reading past
// its end or allocating more than it could hold.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ByteBuffer.h"

namespace scene {

class ArchiveError : public std::runtime_error {
 public:
  enum class Kind { EndOfFile, BadCount };
  ArchiveError(Kind kind, std::size_t offset, const std::string& what)
      : std::runtime_error(what), kind_(kind), offset_(offset) {}
  Kind kind() const { return kind_; }
  std::size_t offset() const { return offset_; }

 private:
  Kind kind_;
  std::size_t offset_;
};

class CArchive {
 public:
  // Receives stored bytes as they leave the buffer.
  using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

  // An archive that stores into an in-memory buffer that keeps everything.
  CArchive();
  // An archive that stores through a buffer handed to sink whenever an item does not fit.
  // Call Flush after the last item.
  explicit CArchive(Sink sink);
  // An archive that loads from data.
  explicit CArchive(platform::ByteBuffer data);
  explicit CArchive(const std::vector<std::uint8_t>& data);
  // An archive that loads from size bytes at data, which must outlive it.
  CArchive(const std::uint8_t* data, std::size_t size);
  // An archive that loads from the file at path, reading as it goes; a file that is not a
  // regular file is read whole first. std::system_error when it cannot be opened or read.
  explicit CArchive(const std::filesystem::path& path);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return storing_; }
  bool IsLoading() const { return !storing_; }

  // Each call writes the value when storing and reads it when loading.
  void Io(std::int32_t& value);
  void Io(std::uint16_t& value);
  void Io(std::uint32_t& value);
  void Io(float& value);
  void Io(bool& value);
  void Io(std::u16string& value);
  void IoFloats(float* values, std::size_t count);

  // A count of elements that each occupy at least minBytes on disk. Stores size; loads a count
  // and checks it against the bytes that remain, then resizes the list to it.
  template <typename List>
  void IoCount(List& list, std::size_t minBytes) {
    std::int32_t count = static_cast<std::int32_t>(list.size());
    if (IsStoring()) {
      Io(count);
    } else {
      count = ReadCount(minBytes);
      list.resize(static_cast<std::size_t>(count));
    }
  }
  // Reads a count and checks it as IoCount does.
  std::int32_t ReadCount(std::size_t minBytes);

  // Raw bytes: writes or reads exactly size bytes.
  void IoBytes(std::uint8_t* data, std::size_t size);
  // Loading: fails unless at least size bytes remain.
  void Require(std::size_t size) const;

  // Storing: reserves room for and returns a pointer to size bytes appended to the buffer.
  // With a sink, the buffer is flushed first when it cannot take size more bytes.
  std::uint8_t* AppendSpace(std::size_t size);
  // Storing with a sink: hands the buffered bytes to it.
  void Flush();
  // The buffer size at which a storing archive with a sink flushes.
  static constexpr std::size_t kFlushBytes = 1 << 20;
  // Makes one piece of a block stored in pieces: fills size bytes at data, which start at offset
  // in the block.
  using PieceFill = std::function<void(std::uint8_t* data, std::size_t offset, std::size_t size)>;
  // Storing: appends size bytes made by fill in pieces of piece bytes (the last may be shorter).
  // Pieces are made on several threads at once, in no set order, so fill must be safe to run on
  // different pieces at the same time; with a sink, a few pieces at a time pass through the
  // buffer. An exception from fill is rethrown here once every thread has stopped.
  void AppendPieces(std::size_t size, std::size_t piece, const PieceFill& fill);
  // Loading: returns a pointer to the next size bytes and moves past them. The pointer stays
  // valid until the next loading call.
  const std::uint8_t* Take(std::size_t size);
  // The window size of an archive that loads from a file: items up to this size are taken
  // from one read.
  static constexpr std::size_t kWindowBytes = 1 << 20;
  // Receives one piece of a block taken in pieces: its bytes, and where they start in the block.
  using PieceUse =
      std::function<void(const std::uint8_t* data, std::size_t offset, std::size_t size)>;
  // Loading: hands the next size bytes to use in pieces of piece bytes (the last may be shorter)
  // and moves past them. A block of two pieces or more is read and handed over on several
  // threads at once, in no set order, so use must be safe to run on different pieces at the same
  // time. An exception from use or from the read is rethrown here once every thread has stopped.
  void TakePieces(std::size_t size, std::size_t piece, const PieceUse& use);
  // The size of the pieces in which pixels stored column by column are taken. Each piece is
  // turned into rows while it is still in the cache; the more columns it holds, the longer the
  // run each image row receives, which memory writes faster than short scattered ones.
  static constexpr std::size_t kColumnPieceBytes = 4 << 20;
  // Loading from a file: blocks read straight into their buffers (samples, vertex lists) are
  // read in pieces of this size on several threads once they are two pieces long.
  static constexpr std::size_t kBlockPieceBytes = 2 << 20;

  // Loading: hook is called with each model's index as soon as that model has been read whole.
  // The read touches it no more, so work on it may start while the rest of the file is read.
  using ModelRead = std::function<void(std::size_t index)>;
  void OnModelRead(ModelRead hook) { modelRead_ = std::move(hook); }
  void ModelReadWhole(std::size_t index) const {
    if (modelRead_) modelRead_(index);
  }

  // Loading: read the items as the writers of the given format version write them, whatever the
  // version of the file opened last (the reply of the model reader is read so, on any thread).
  void PinFormatVersion(float version) {
    pinned_ = true;
    pinnedVersion_ = version;
  }
  // True when the version the items are read as is at least threshold: the pinned one, else the
  // process-wide one.
  bool VersionAtLeast(float threshold) const;

  std::size_t Offset() const { return storing_ ? buffer_.size() : windowStart_ + pos_; }
  std::size_t Remaining() const { return storing_ ? 0 : total_ - Offset(); }

  // A copy of the stored bytes that are still buffered (all of them without a sink).
  std::vector<std::uint8_t> Buffer() const { return {buffer_.begin(), buffer_.end()}; }
  std::vector<std::uint8_t> TakeBuffer() { return Buffer(); }

 private:
  template <typename T>
  void Put(T value);
  template <typename T>
  T Get();
  std::uint64_t ReadLengthField(std::uint8_t first);
  // Loading from a file: makes the window hold at least size bytes from pos_ on.
  void Fill(std::size_t size);
  // Loading from a file: reads exactly size bytes at to; EndOfFile when the file ends first.
  void ReadFromFile(std::uint8_t* to, std::size_t size);
  // Loading from a file: reads exactly size bytes at to from file offset at, leaving the file
  // position alone; safe to call from several threads at once.
  void ReadFromFileAt(std::uint8_t* to, std::size_t size, std::size_t at) const;
  // Loading from a file: moves past the next size bytes, which the caller reads with
  // ReadFromFileAt, and empties the window. Returns the file offset of the first of them.
  std::size_t SkipInFile(std::size_t size);

  bool storing_;
  Sink sink_;
  platform::ByteBuffer buffer_;  // storing
  // Loading: the bytes from file offset windowStart_ to windowStart_ + end_ are at window_,
  // which points into input_ or at the caller's bytes; pos_ counts from window_.
  platform::ByteBuffer input_;
  const std::uint8_t* window_ = nullptr;
  std::size_t end_ = 0;
  std::size_t pos_ = 0;
  std::size_t windowStart_ = 0;
  std::size_t total_ = 0;  // bytes of the whole input
  int fd_ = -1;            // the file streamed, or -1 when everything is in memory
  std::string path_;       // for messages
  ModelRead modelRead_;
  bool pinned_ = false;
  float pinnedVersion_ = 0;
};

}  // namespace scene
