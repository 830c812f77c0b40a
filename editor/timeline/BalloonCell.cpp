/*
 * Recognises balloon rows by name and trims an edited camera script down to its statement lines.
 */
#include "editor/timeline/BalloonCell.h"

#include "scene/RowRoles.h"

namespace editor::timeline {

bool IsBalloonRowName(std::u16string_view name) {
  return scene::IsBalloonRow(name, scene::NameCase::AnyCase);
}

std::u16string FilterScriptLines(std::u16string_view text) {
  std::u16string kept;
  std::size_t start = 0;
  // Using <= lets the loop read the text after the last line break. Example: "a;\r\nb" splits into
  // "a;", an empty line between \r and \n, and "b", of which only "a;" is kept.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(start, end - start);
    if (line.size() >= 2 && (line.back() == u'}' || line.back() == u';')) {
      if (!kept.empty()) kept += u"\r\n";
      kept += line;
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace editor::timeline
