#include "import/StringSeparator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Encoding.h"

namespace importer {

namespace {

constexpr const std::array<std::uint8_t, 128>& kClasses = kCharClasses;

std::uint8_t ClassOf(char16_t c) { return c < 128 ? kClasses[c] : std::uint8_t{kOther}; }

}  // namespace

int StringSeparator::Split(std::string_view line) {
  line_.assign(line.data(), line.size());
  return SplitInPlace(line_.data(), line_.size());
}

int StringSeparator::SplitInPlace(const char* s, std::size_t size) {
  // One pass for the common plain-ASCII line; a line with other bytes is decoded and split again.
  count_ = 0;
  bool ascii = true;
  std::size_t i = 0;
  auto emit = [&](std::size_t from, std::size_t to) __attribute__((always_inline)) {
    if (static_cast<std::size_t>(count_) == tokens_.size()) [[unlikely]] {
      tokens_.resize(tokens_.size() * 2 + 64);
    }
    tokens_[count_++] = std::string_view(s + from, std::min(to - from, kMaxTokenChars));
  };
  while (i < size) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::uint8_t cls = c < 128 ? kClasses[c] : std::uint8_t{kOther};
    if (cls == kEnd) break;
    if (cls == kSpace) {
      ++i;
    } else if (cls == kSingle) {
      emit(i, i + 1);
      ++i;
    } else if (cls == kQuote) {
      const std::size_t from = ++i;
      while (i < size && s[i] != '"') {
        const auto q = static_cast<unsigned char>(s[i]);
        if (q < 128 && kClasses[q] == kEnd) break;
        ascii = ascii && q < 128;
        ++i;
      }
      if (i < size && s[i] == '"') {
        emit(from, i);
        ++i;
      } else {
        if (i > from) emit(from, i);  // an open quote runs to the end; emitted if not empty
        break;
      }
    } else {
      const std::size_t from = i;
      for (; i < size; ++i) {
        const auto q = static_cast<unsigned char>(s[i]);
        if (q >= 128) {
          ascii = false;
        } else if (kClasses[q] != kOther) {
          break;
        }
      }
      emit(from, i);
    }
  }
  if (ascii) return count_;

  // Cut at the end character, then decode: UTF-8 when declared or valid, else CP932.
  std::size_t length = 0;
  while (length < size) {
    const auto c = static_cast<unsigned char>(s[length]);
    if (c < 128 && kClasses[c] == kEnd) break;
    ++length;
  }
  const std::string_view bytes(s, length);
  if (utf8File_ || platform::IsValidUtf8(bytes)) {
    SplitWide(platform::FromUtf8(bytes));
  } else {
    SplitWide(platform::FromCp932(bytes));
  }
  return count_;
}

void StringSeparator::SplitWide(const std::u16string& text) {
  // Tokens are collected as (offset, length) in converted_ first, since it may still grow.
  converted_.clear();
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  auto emit = [&](std::size_t from, std::size_t to) {
    const std::size_t offset = converted_.size();
    converted_ += platform::ToUtf8(
        std::u16string_view(text).substr(from, std::min(to - from, kMaxTokenChars)));
    spans.emplace_back(offset, converted_.size() - offset);
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t cls = ClassOf(text[i]);
    if (cls == kEnd) break;  // a NUL decoded from the bytes ends the line as well
    if (cls == kSpace) {
      ++i;
    } else if (cls == kSingle) {
      emit(i, i + 1);
      ++i;
    } else if (cls == kQuote) {
      const std::size_t from = ++i;
      while (i < n && text[i] != u'"' && ClassOf(text[i]) != kEnd) ++i;
      if (i < n && text[i] == u'"') {
        emit(from, i);
        ++i;
      } else {
        if (i > from) emit(from, i);
        break;
      }
    } else {
      const std::size_t from = i;
      while (i < n && ClassOf(text[i]) == kOther) ++i;
      emit(from, i);
    }
  }
  count_ = 0;
  for (const auto& [offset, length] : spans) {
    if (static_cast<std::size_t>(count_) == tokens_.size()) tokens_.emplace_back();
    tokens_[count_++] = std::string_view(converted_.data() + offset, length);
  }
}

AsciiFileString::AsciiFileString(std::FILE* stream) : stream_(stream), buffer_(1 << 16) {}

bool AsciiFileString::Fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
  end_ += got;
  if (got == 0) atEnd_ = true;
  return got > 0;
}

bool AsciiFileString::FindLineEnd(std::size_t known, std::size_t& stop) {
  std::size_t searched = begin_ + known;
  for (;;) {
    const void* lf = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (lf != nullptr) {
      stop = static_cast<const char*>(lf) - buffer_.data() + 1;
      return true;
    }
    const std::size_t seen = end_ - begin_;
    if (!Fill()) break;
    searched = begin_ + seen;
  }
  // The last line of a file without a final line end.
  stop = end_;
  return begin_ != end_;
}

bool AsciiFileString::NextLine(std::string_view& line) {
  std::size_t stop = 0;
  if (!FindLineEnd(0, stop)) {
    count_ = -1;
    return false;
  }
  line = std::string_view(buffer_.data() + begin_, stop - begin_);
  begin_ = stop;
  return true;
}

void AsciiFileString::SkipLine(std::size_t known) {
  std::size_t stop = 0;
  if (!FindLineEnd(known, stop)) {
    count_ = -1;
    return;
  }
  begin_ = stop;
}

int AsciiFileString::ReadLine() {
  // Tokens point into the buffer, which stays put until the next read.
  std::string_view line;
  if (!NextLine(line)) return -1;
  return SplitInPlace(line.data(), line.size());
}

bool AsciiFileString::Skip(std::uint64_t count) {
  const std::size_t buffered = end_ - begin_;
  if (count <= buffered) {
    begin_ += static_cast<std::size_t>(count);
    return true;
  }
  count -= buffered;
  begin_ = end_ = 0;
  // Read past the block rather than seek, so that a count beyond the end of the input is noticed
  // on any kind of stream.
  while (count > 0) {
    if (!Fill()) return false;
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, end_));
    count -= take;
    begin_ = take;
    if (begin_ == end_) begin_ = end_ = 0;
  }
  return true;
}

bool AsciiFileString::Read(void* out, std::size_t count) {
  auto* to = static_cast<char*>(out);
  while (count > 0) {
    if (begin_ == end_ && !Fill()) return false;
    const std::size_t take = std::min(count, end_ - begin_);
    std::memcpy(to, buffer_.data() + begin_, take);
    to += take;
    begin_ += take;
    count -= take;
  }
  return true;
}

}  // namespace importer
