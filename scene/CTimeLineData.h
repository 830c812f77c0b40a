#pragma once
#include <cstdint>
#include <string>

#include "scene/CMotion.h"

namespace scene {

class CArchive;

// Cell kinds.
inline constexpr std::int32_t kEmptyCell = 1;
inline constexpr std::int32_t kKeyCell = 2;

// What a click on a balloon does.
enum SkipMode : std::int32_t { kSkipNext = 0, kSkipToFrame = 1, kSkipCheckBox = 2, kSkipNone = 3 };

// One cell of a row: the key of one model at one frame.
class CTimeLineData {
 public:
  std::u16string m_words;
  std::u16string m_animation;
  std::int32_t m_kind = kEmptyCell;
  CMotion m_motion;
  std::int32_t m_skipMode = kSkipNext;
  std::int32_t m_targetFrame = 0;
  std::u16string m_sound;
  bool m_loop = false;
  std::int32_t m_cameraAction = 0;
  // Player runtime state, never stored: the check box's tick value and the typed answer.
  std::u16string m_tickValue;
  std::u16string m_typedAnswer;

  // A key cell with default values.
  static CTimeLineData Key() {
    CTimeLineData cell;
    cell.m_kind = kKeyCell;
    return cell;
  }

  void Serialize(CArchive& ar);
};

}  // namespace scene
