#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scene/CellList.h"
#include "scene/CellSnapshot.h"
#include "scene/CTimeLineData.h"

namespace scene {

class CArchive;

// One timeline row: the cells of one model, indexed by frame. A frame outside the list has no
// cell and reads as an empty default cell.
class CTimeLine {
 public:
  CellList m_cells;
  // The editor's undo and redo lists: the recorded states of m_cells, shared between steps.
  std::vector<SharedCells> m_undo;
  std::vector<SharedCells> m_redo;
  // The state last recorded or restored by the undo history, kept so that a row whose cells did
  // not change shares it instead of recording a copy; null until the history first runs.
  SharedCells m_recorded;
  bool m_lock = false;
  std::u16string m_name;
  // Player runtime flag: the row's sound has been started.
  bool m_soundStarted = false;

  bool IsKey(std::int32_t frame) const;
  // The cell at frame, or nullptr when the frame is outside the list.
  const CTimeLineData* Cell(std::int32_t frame) const;
  // The cell at frame, or an empty default cell when there is none.
  const CTimeLineData& CellOrDefault(std::int32_t frame) const;
  CMotion GetMotion(std::int32_t frame) const;

  void MakeKey(std::int32_t frame);
  void SetMotion(std::int32_t frame, const CMotion& motion);
  void SetWords(std::int32_t frame, const std::u16string& words);
  void SetAnimation(std::int32_t frame, const std::u16string& animation);
  void SetSound(std::int32_t frame, const std::u16string& sound);
  void SetLoop(std::int32_t frame, bool loop);
  void SetSkipMode(std::int32_t frame, std::int32_t skipMode);
  void SetTargetFrame(std::int32_t frame, std::int32_t targetFrame);
  void SetCameraAction(std::int32_t frame, std::int32_t cameraAction);

  void RemoveCell(std::int32_t frame);
  void InsertCell(std::int32_t frame, const CTimeLineData& cell);

  void Serialize(CArchive& ar);

 private:
  bool Inside(std::int32_t frame) const {
    return frame >= 0 && static_cast<size_t>(frame) < m_cells.size();
  }
  // MakeKey then the cell to write, or nullptr for a negative frame.
  CTimeLineData* KeyForWrite(std::int32_t frame);
};

}  // namespace scene
