#pragma once
// The two texts the grid's double-click edits: a balloon cell's words with its click options, and
// the camera row's per-frame script.
#include <cstdint>
#include <string>
#include <string_view>

namespace editor::timeline {

// What the words dialog shows and takes.
struct WordsValues {
  std::u16string words;
  std::int32_t skipMode = 0;
  std::int32_t targetFrame = 0;
  std::int32_t cameraAction = 0;
  bool operator==(const WordsValues&) const = default;
};

// True for a balloon row, its name read in any letter case.
bool IsBalloonRowName(std::u16string_view name);

// The script the camera cell keeps of an edited text: lines split at carriage returns and line
// feeds, empty lines dropped, and only lines of at least 2 characters that end with "}" or ";"
// kept, joined with "\r\n".
std::u16string FilterScriptLines(std::u16string_view text);

}  // namespace editor::timeline
