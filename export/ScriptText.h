#pragma once
// The text of the generated files (story and model scripts, HTML pages, the Java timeline):
// UTF-8 with a byte-order mark and CR LF line ends, numbers with the fixed decimals of printf's
// "%.Nf" and "%d".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace exporter {

// Appends value as printf("%.<decimals>f", value) would write it (same rounding, "-0.0000" for
// negative values that round to zero, "nan"/"inf" for the non-finite ones).
void AppendFixed(std::string& out, double value, int decimals);
void AppendInt(std::string& out, std::int64_t value);

// One generated text file. The file is created (or replaced) on Open with its byte-order mark;
// text is collected and written in large blocks, each '\n' of the text written as CR LF.
class ScriptFile {
 public:
  ScriptFile() = default;
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // False when the file cannot be created; nothing is written then.
  bool Open(const std::filesystem::path& path);
  // Writes what is collected and closes the file; false when a write failed.
  bool Close();

  // The text being collected. Lines end with '\n'; Flush turns each into CR LF.
  std::string& Text() { return m_text; }
  ScriptFile& operator<<(std::string_view text) {
    m_text += text;
    return *this;
  }
  // Writes the collected text once it is large, so that a huge model never sits in memory.
  void FlushWhenLarge() {
    if (m_text.size() >= kBlock) Flush();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  void Flush();

  std::FILE* m_file = nullptr;
  std::string m_text;
  std::string m_crlf;
  bool m_failed = false;
};

}  // namespace exporter
