/*
 * Reads and edits one row's cells by frame. Reads outside the list give a null pointer, an empty
 * default cell or a default motion. Every setter first turns the frame into a key cell, growing
 * the list with empty cells when needed, and then writes one field. Writes use the list's
 * non-const access, which marks the row for the undo history.
 */
#include "scene/CTimeLine.h"

namespace scene {

bool CTimeLine::IsKey(std::int32_t frame) const {
  return Inside(frame) && m_cells[frame].m_kind == kKeyCell;
}

const CTimeLineData* CTimeLine::Cell(std::int32_t frame) const {
  return Inside(frame) ? &m_cells[frame] : nullptr;
}

const CTimeLineData& CTimeLine::CellOrDefault(std::int32_t frame) const {
  static const CTimeLineData kMissing;
  return Inside(frame) ? m_cells[frame] : kMissing;
}

CMotion CTimeLine::GetMotion(std::int32_t frame) const {
  return Inside(frame) ? m_cells[frame].m_motion : CMotion{};
}

void CTimeLine::MakeKey(std::int32_t frame) {
  if (frame < 0) return;
  // Growing pads the list with empty cells: with 3 cells, MakeKey(5) gives 6 cells, with cells 3
  // and 4 empty and cell 5 a key.
  if (static_cast<size_t>(frame) >= m_cells.size()) m_cells.resize(static_cast<size_t>(frame) + 1);
  // An existing key keeps its values, but the non-const index still marks the list touched.
  if (m_cells[frame].m_kind != kKeyCell) m_cells[frame] = CTimeLineData::Key();
}

CTimeLineData* CTimeLine::KeyForWrite(std::int32_t frame) {
  if (frame < 0) return nullptr;
  MakeKey(frame);
  // The pointer holds only until the list is next resized, inserted into or erased from.
  return &m_cells[frame];
}

void CTimeLine::SetMotion(std::int32_t frame, const CMotion& motion) {
  if (auto* cell = KeyForWrite(frame)) cell->m_motion = motion;
}

void CTimeLine::SetWords(std::int32_t frame, const std::u16string& words) {
  if (auto* cell = KeyForWrite(frame)) cell->m_words = words;
}

void CTimeLine::SetAnimation(std::int32_t frame, const std::u16string& animation) {
  if (auto* cell = KeyForWrite(frame)) cell->m_animation = animation;
}

void CTimeLine::SetSound(std::int32_t frame, const std::u16string& sound) {
  if (auto* cell = KeyForWrite(frame)) cell->m_sound = sound;
}

void CTimeLine::SetLoop(std::int32_t frame, bool loop) {
  if (auto* cell = KeyForWrite(frame)) cell->m_loop = loop;
}

void CTimeLine::SetSkipMode(std::int32_t frame, std::int32_t skipMode) {
  if (auto* cell = KeyForWrite(frame)) cell->m_skipMode = skipMode;
}

void CTimeLine::SetTargetFrame(std::int32_t frame, std::int32_t targetFrame) {
  if (auto* cell = KeyForWrite(frame)) cell->m_targetFrame = targetFrame;
}

void CTimeLine::SetCameraAction(std::int32_t frame, std::int32_t cameraAction) {
  if (auto* cell = KeyForWrite(frame)) cell->m_cameraAction = cameraAction;
}

void CTimeLine::RemoveCell(std::int32_t frame) {
  if (Inside(frame)) m_cells.erase(m_cells.begin() + frame);
}

void CTimeLine::InsertCell(std::int32_t frame, const CTimeLineData& cell) {
  if (frame < 0) return;
  CTimeLineData copy = cell;  // cell may live in this very list
  if (Inside(frame)) {
    m_cells.insert(m_cells.begin() + frame, std::move(copy));
  } else {
    // A frame past the end fills the gap with empty cells; a frame equal to the size needs no
    // padding and simply appends.
    m_cells.resize(static_cast<size_t>(frame));
    m_cells.push_back(std::move(copy));
  }
}

}  // namespace scene
