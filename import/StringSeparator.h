#pragma once
// Tokenizers of model-file text. A line is split into tokens that stay valid until the next line:
//
//   - NUL, LF and CR end the line; space and tab separate tokens;
//   - ( ) , ; = [ ] { } are one-character tokens of their own;
//   - "..." is one token without its quotes (emitted even when empty), in which every character
//     but the line's end is kept; a quote left open runs to the end of the line;
//   - a token keeps at most 4096 characters; further characters are dropped.
//
// Text encoding: once SetUtf8File(true) was called (a `CodePage utf8` line), every line is UTF-8.
// Otherwise each line is UTF-8 when its bytes are valid UTF-8 and CP932 when they are not, so a
// line's encoding never depends on the bytes of other lines (binary blocks, say). Tokens are
// always handed out as UTF-8.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace importer {

// How the tokenizer treats each byte below 128; bytes from 128 up belong to tokens (kOther).
enum CharClass : std::uint8_t { kOther, kEnd, kSpace, kSingle, kQuote };

constexpr std::array<std::uint8_t, 128> MakeCharClasses() {
  std::array<std::uint8_t, 128> classes{};
  classes['\0'] = classes['\n'] = classes['\r'] = kEnd;
  classes[' '] = classes['\t'] = kSpace;
  for (char c : {'(', ')', ',', ';', '=', '[', ']', '{', '}'}) {
    classes[static_cast<std::size_t>(c)] = kSingle;
  }
  classes['"'] = kQuote;
  return classes;
}
inline constexpr std::array<std::uint8_t, 128> kCharClasses = MakeCharClasses();

class StringSeparator {
 public:
  static constexpr std::size_t kMaxTokenChars = 4096;

  virtual ~StringSeparator() = default;

  // Splits one line (up to its first NUL, LF or CR) and returns the number of tokens.
  int Split(std::string_view line);

  // The token count of the last line; -1 after the end of the input.
  int Count() const { return count_; }
  // Token k of the last line; empty when k is out of range.
  std::string_view Token(std::int64_t k) const {
    return (k >= 0 && k < count_) ? tokens_[static_cast<std::size_t>(k)] : std::string_view{};
  }
  std::string_view Last() const { return count_ > 0 ? tokens_[count_ - 1] : std::string_view{}; }
  // Whether token k exists and equals the keyword, ignoring ASCII letter case.
  bool Is(std::int64_t k, std::string_view keyword) const {
    if (k < 0 || k >= count_) return false;
    const std::string_view token = tokens_[static_cast<std::size_t>(k)];
    if (token.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
      if ((token[i] | 0x20) != (keyword[i] | 0x20)) return false;
      // Only letters may differ in case: '|0x20' also equates '@' with '`' and the like.
      const char c = static_cast<char>(token[i] | 0x20);
      if (token[i] != keyword[i] && (c < 'a' || c > 'z')) return false;
    }
    return true;
  }
  bool LastIs(std::string_view keyword) const { return count_ > 0 && Is(count_ - 1, keyword); }

  void SetUtf8File(bool utf8) { utf8File_ = utf8; }
  bool Utf8File() const { return utf8File_; }

  // Splits bytes that stay unchanged until the next split, without copying them; tokens may
  // point into them.
  int SplitInPlace(const char* line, std::size_t size);

 protected:
  int count_ = 0;

 private:
  void SplitWide(const std::u16string& text);

  bool utf8File_ = false;
  std::string line_;                      // a copy of the line given to Split
  std::string converted_;                 // tokens of a non-ASCII line, re-encoded as UTF-8
  std::vector<std::string_view> tokens_;  // slots reused from line to line; count_ are valid
};

// A tokenizer that reads its lines from a source of its own.
class FileStringSeparator : public StringSeparator {
 public:
  // Reads and splits the next line; returns its token count, or -1 at the end of the input.
  virtual int ReadLine() = 0;
};

// Reads lines of any length from an open byte stream (opened for binary reading; not owned).
// Binary blocks that follow a line are skipped or read by their byte count.
class AsciiFileString : public FileStringSeparator {
 public:
  explicit AsciiFileString(std::FILE* stream);

  int ReadLine() override;
  // Reads the next line without splitting it: line covers its bytes up to and including its LF
  // (or to the end of the input) and stays valid until the next read; SplitInPlace may split it.
  // False at the end of the input, where Count() becomes -1.
  bool NextLine(std::string_view& line);
  // The bytes read ahead and not yet taken, from the start of the next line; they may end
  // inside a line, or hold nothing at all while more of the input is still unread.
  std::string_view Pending() const {
    return std::string_view(buffer_.data() + begin_, end_ - begin_);
  }
  // Takes the next line as NextLine does, when its first `known` bytes are known to hold no LF.
  void SkipLine(std::size_t known);

  // Moves past the next `count` bytes after the current line; false when fewer remain.
  bool Skip(std::uint64_t count);
  // Reads the next `count` bytes after the current line into out; false when fewer remain.
  bool Read(void* out, std::size_t count);

 private:
  // Appends more of the stream to the buffer; false at the end of the input.
  bool Fill();
  // Finds the end of the line at begin_ (just past its LF, or the end of the input), searching
  // from begin_ + known; false when no bytes are left at all.
  bool FindLineEnd(std::size_t known, std::size_t& stop);

  std::FILE* stream_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // end of the bytes read
  bool atEnd_ = false;
};

}  // namespace importer
