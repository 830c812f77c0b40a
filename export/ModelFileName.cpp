#include "export/ModelFileName.h"

#include "platform/Encoding.h"

namespace exporter {
namespace {
// The longest file name most file systems take, in bytes.
constexpr std::size_t kNameMax = 255;
}  // namespace

std::optional<std::string> ModelScriptFileName(std::u16string_view rowName) {
  if (rowName.empty() || rowName == u"." || rowName == u"..") return std::nullopt;
  if (rowName.find_first_of(u"/\\") != std::u16string_view::npos ||
      rowName.find(u'\0') != std::u16string_view::npos) {
    return std::nullopt;
  }
  std::string name = platform::ToUtf8(rowName);
  if (rowName == u"VarirerCamera") name += '$';
  name += ".js";
  if (name.size() > kNameMax) return std::nullopt;
  return name;
}

}  // namespace exporter
