#pragma once
// The archive stream: a little-endian byte sequence without header, tags or padding, written or
// read item by item in a fixed order by each class's Serialize.
//
// Loading works on the whole file in memory. Every length and count read is compared with the
// bytes that remain before anything is allocated, so a damaged file fails with an ArchiveError
// instead of reading past its end or allocating more than it could hold.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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
  // An archive that stores into an empty in-memory buffer.
  CArchive();
  // An archive that loads from data.
  explicit CArchive(std::vector<std::uint8_t> data);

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
  std::uint8_t* AppendSpace(std::size_t size);
  // Loading: returns a pointer to the next size bytes and moves past them.
  const std::uint8_t* Take(std::size_t size);

  std::size_t Offset() const { return storing_ ? buffer_.size() : pos_; }
  std::size_t Remaining() const { return storing_ ? 0 : buffer_.size() - pos_; }

  // The stored bytes.
  const std::vector<std::uint8_t>& Buffer() const { return buffer_; }
  std::vector<std::uint8_t> TakeBuffer() { return std::move(buffer_); }

 private:
  template <typename T>
  void Put(T value);
  template <typename T>
  T Get();
  std::uint64_t ReadLengthField(std::uint8_t first);

  bool storing_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
};

}  // namespace scene
