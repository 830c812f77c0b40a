/*
 * Number formatting and the buffered writer shared by the generated files. ScriptFile keeps text
 * in m_text until Flush, which copies it into m_crlf with a CR before each LF and writes the
 * result. A short write or a failed close sets m_failed, which Close reports. Without an open
 * file, Flush discards the text.
 */
#include "export/ScriptText.h"

#include <charconv>
#include <cmath>

namespace exporter {

void AppendFixed(std::string& out, double value, int decimals) {
  // A finite double has at most 309 digits before the point, so 400 characters hold it with the
  // few decimals written here.
  char buffer[400];
  if (!std::isfinite(value)) {
    // Non-finite values go through snprintf so that their text matches printf's.
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // std::to_chars in fixed form rounds the exact binary value like glibc's printf.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

ScriptFile::~ScriptFile() { Close(); }

bool ScriptFile::Open(const std::filesystem::path& path) {
  // Closing first means a second Open flushes and closes the earlier file before replacing it.
  Close();
  m_file = std::fopen(path.c_str(), "wb");
  if (m_file == nullptr) return false;
  m_failed = false;
  m_text.clear();
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  // A failed mark write still returns true; the failure is reported by Close.
  if (std::fwrite(kByteOrderMark, 1, 3, m_file) != 3) m_failed = true;
  return true;
}

void ScriptFile::Flush() {
  if (m_file == nullptr) {
    m_text.clear();
    return;
  }
  m_crlf.clear();
  m_crlf.reserve(m_text.size() + m_text.size() / 16);
  for (char c : m_text) {
    if (c == '\n') m_crlf += '\r';
    m_crlf += c;
  }
  if (std::fwrite(m_crlf.data(), 1, m_crlf.size(), m_file) != m_crlf.size()) m_failed = true;
  m_text.clear();
}

bool ScriptFile::Close() {
  // The destructor calls Close, so text not yet written is flushed even when the caller never
  // closes; a second Close returns false.
  if (m_file == nullptr) return false;
  Flush();
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
  return !m_failed;
}

}  // namespace exporter
