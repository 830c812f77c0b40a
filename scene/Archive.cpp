#include "scene/Archive.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/Encoding.h"

static_assert(std::endian::native == std::endian::little,
              "the archive copies little-endian values straight from memory");

namespace scene {

CArchive::CArchive() : storing_(true) {}

CArchive::CArchive(Sink sink) : storing_(true), sink_(std::move(sink)) {
  buffer_.reserve(kFlushBytes);
}

CArchive::CArchive(platform::ByteBuffer data) : storing_(false), input_(std::move(data)) {}

CArchive::CArchive(const std::vector<std::uint8_t>& data)
    : storing_(false), input_(data.begin(), data.end()) {}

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
  if (sink_ && !buffer_.empty()) {
    sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
}

std::uint8_t* CArchive::AppendSpace(std::size_t size) {
  if (sink_ && buffer_.size() + size > kFlushBytes) Flush();
  const std::size_t at = buffer_.size();
  if (buffer_.capacity() - at < size) {
    buffer_.reserve(std::max(buffer_.capacity() * 2, at + size));
  }
  buffer_.resize(at + size);
  return buffer_.data() + at;
}

void CArchive::Require(std::size_t size) const {
  if (input_.size() - pos_ < size) {
    throw ArchiveError(ArchiveError::Kind::EndOfFile, pos_,
                       "file ends early: " + std::to_string(size) + " bytes needed at offset " +
                           std::to_string(pos_) + ", " + std::to_string(input_.size() - pos_) +
                           " left");
  }
}

const std::uint8_t* CArchive::Take(std::size_t size) {
  Require(size);
  const std::uint8_t* p = input_.data() + pos_;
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
    value = Get<std::uint8_t>() != 0;
  }
}

void CArchive::IoFloats(float* values, std::size_t count) {
  IoBytes(reinterpret_cast<std::uint8_t*>(values), count * sizeof(float));
}

void CArchive::IoBytes(std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  if (storing_ && sink_ && size >= kFlushBytes) {
    Flush();
    sink_(data, size);
  } else if (storing_) {
    std::memcpy(AppendSpace(size), data, size);
  } else {
    std::memcpy(data, Take(size), size);
  }
}

std::int32_t CArchive::ReadCount(std::size_t minBytes) {
  const std::size_t at = pos_;
  const auto count = Get<std::int32_t>();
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
    IoBytes(reinterpret_cast<std::uint8_t*>(value.data()), value.size() * 2);
    return;
  }

  const std::size_t at = pos_;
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

}  // namespace scene
