// What balloon words mean in the player: questions with typed answers, check boxes, the answer
// list and the links to web addresses and further packages.
#include <filesystem>

#include "platform/Encoding.h"
#include "platform/FullWidth.h"
#include "platform/Paths.h"
#include "player/CPlayback.h"

namespace player {

using scene::CTimeLineData;

namespace {

bool Has(const std::u16string& text, const char16_t* part) {
  return text.find(part) != std::u16string::npos;
}

// "=" somewhere after the first character.
bool HasEqualsAfterStart(const std::u16string& line) {
  const size_t eq = line.find(u'=');
  // eq > 0 rules out a line that starts with '=', such as "=x".
  return eq != std::u16string::npos && eq > 0;
}

// A first line such as "name=": no address, and its first "=" is its last character.
bool IsQuestionLine(const std::u16string& line) {
  // Example: "name=" is a question line and "lang=ja" a value line; a line with no '=', or one
  // holding "http", is neither.
  return !Has(line, u"http") && HasEqualsAfterStart(line) && line.find(u'=') == line.size() - 1;
}

// A first line such as "lang=ja": no address, and text after its first "=".
bool IsValueLine(const std::u16string& line) {
  return !Has(line, u"http") && HasEqualsAfterStart(line) && line.find(u'=') < line.size() - 1;
}

std::u16string JoinNonEmpty(const std::vector<std::u16string>& parts) {
  std::u16string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // Empty parts leave no separator: {"a=1", "", "b=2"} gives "a=1&b=2".
    if (!joined.empty()) joined += u'&';
    joined += part;
  }
  return joined;
}

constexpr scene::Float4 kTicked{0, 0, 0, 1};
constexpr scene::Float4 kUnticked{0.9f, 0.9f, 0.9f, 1};

}  // namespace

std::u16string FirstLine(const std::u16string& words) {
  const size_t p = words.find(u'\n');
  // The cut is at p - 1, so the character just before the first '\n' goes too: "ab\r\ncd" gives
  // "ab". A '\n' at position 0, or no '\n' at all, leaves the words whole.
  if (p != std::u16string::npos && p > 0) return words.substr(0, p - 1);
  return words;
}

void CPlayback::PaintCheckBox(int row, bool ticked) {
  if (!HasModel(row)) return;
  // The box's square is the material after the model's first one. The 64-bit index lets the +1 and
  // the bounds check, which also drops a negative index, run without overflow.
  const std::int64_t square = static_cast<std::int64_t>(m_scene.m_models[row].m_firstMaterial) + 1;
  if (square < 0 || square >= static_cast<std::int64_t>(m_scene.m_materials.size())) return;
  m_scene.m_materials[square].m_color = ticked ? kTicked : kUnticked;
}

void CPlayback::RecordAdvanceAnswer(int row, std::int32_t frame) {
  // When any row's cell at this frame is a check box, the frame's joined tick values are recorded
  // once, and this row's own line is not.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (Has(Cell(i, frame).m_words, u"CheckBox=true")) {
      m_answers.push_back(CollectTickValues(frame));
      return;
    }
  }
  const std::u16string line = FirstLine(Cell(row, frame).m_words);
  // A line with an address, or without '=' after its first character, adds no answer.
  if (Has(line, u"http") || !HasEqualsAfterStart(line)) return;
  if (IsQuestionLine(line)) {
    const std::u16string typed = AskAnswer(row, frame, line);
    // A question line gets the typed text appended: "name=" and "x" record "name=x".
    m_answers.push_back(line + typed);
  } else {
    m_answers.push_back(line);
  }
}

std::u16string CPlayback::AskAnswer(int row, std::int32_t frame, const std::u16string&) {
  bool confirmed = false;
  return Ask(row, frame, confirmed);
}

std::u16string CPlayback::Ask(int row, std::int32_t frame, bool& confirmed) {
  // The timer is stopped while the prompt is up, so no tick changes the story under it.
  m_ports.timer.Stop();
  const Prompt::Answer answer = m_ports.prompt.Ask(Cell(row, frame).m_typedAnswer);
  confirmed = answer.confirmed;
  // Only a confirmed answer is stored, and it is stored in full-width form; the caller gets the
  // text as typed, whether confirmed or not.
  if (confirmed) CellForWrite(row, frame).m_typedAnswer = platform::ToFullWidth(answer.text);
  m_ports.timer.Start();
  return answer.text;
}

void CPlayback::HandleCheckBoxClick(int row, std::int32_t frame) {
  const std::u16string line = FirstLine(Cell(row, frame).m_words);
  if (IsQuestionLine(line)) {
    // The tick value is set before the prompt; a confirmed empty answer clears it again before the
    // box is repainted.
    CellForWrite(row, frame).m_tickValue = line;
    bool confirmed = false;
    const std::u16string typed = Ask(row, frame, confirmed);
    if (confirmed) {
      if (typed.empty()) CellForWrite(row, frame).m_tickValue.clear();
      ShowCheckBoxState(row, frame);
    }
  } else if (IsValueLine(line)) {
    ToggleCheckBox(row, frame);
  }
}

void CPlayback::ToggleCheckBox(int row, std::int32_t frame) {
  auto& cell = CellForWrite(row, frame);
  if (!cell.m_tickValue.empty()) {
    cell.m_tickValue.clear();
    PaintCheckBox(row, false);
    return;
  }
  const std::u16string line = FirstLine(cell.m_words);
  // Only a value or question line can tick the box; any other line paints it unticked.
  if (IsValueLine(line) || IsQuestionLine(line)) {
    cell.m_tickValue = line;
    PaintCheckBox(row, true);
  } else {
    PaintCheckBox(row, false);
  }
}

void CPlayback::ShowCheckBoxState(int row, std::int32_t frame) {
  const CTimeLineData& cell = Cell(row, frame);
  PaintCheckBox(row, !cell.m_tickValue.empty() || !cell.m_typedAnswer.empty());
}

std::u16string CPlayback::CollectTickValues(std::int32_t frame) const {
  std::vector<std::u16string> parts;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const CTimeLineData& cell = Cell(i, frame);
    // Each ticked box gives its line plus its typed answer: "lang=ja" with "" gives "lang=ja", and
    // "name=" with "x" gives "name=x".
    if (!cell.m_tickValue.empty()) parts.push_back(cell.m_tickValue + cell.m_typedAnswer);
  }
  return JoinNonEmpty(parts);
}

std::u16string CPlayback::BuildAnswerQuery() const { return JoinNonEmpty(m_answers); }

void CPlayback::OpenBalloonLinks(const CTimeLineData& cell, bool full) {
  if (cell.m_kind != scene::kKeyCell) return;
  if (!full) {
    // Without full handling, only words that start with "http" open, as their first line, and
    // package links are not followed.
    if (cell.m_words.rfind(u"http", 0) == 0) m_ports.opener.OpenAddress(FirstLine(cell.m_words));
    return;
  }
  std::u16string line = FirstLine(cell.m_words);
  if (line.rfind(u"http", 0) == 0) {
    const size_t question = line.find(u'?');
    // A first line ending in '?' gets the recorded answers appended after the '?', joined as
    // "a=1&b=2".
    if (question != std::u16string::npos && question == line.size() - 1) line += BuildAnswerQuery();
    m_ports.opener.OpenAddress(line);
  }
  // ".mrpak" anywhere in the first line makes it a package link, tested separately from the
  // address case.
  if (Has(line, u".mrpak")) {
    // Links are stored paths: either separator, relative to the program folder unless absolute.
    const std::filesystem::path package =
        platform::ResolveStored(platform::NativePath(m_programFolder), line);
    m_ports.opener.OpenPackage(platform::FromUtf8(package.string()));
  }
}

}  // namespace player
