#pragma once
// The rows of two stories compared cell by cell, for tests that read back what a program saved.
#include <string>

#include "scene/RowList.h"

namespace testsupport {

// Two cells hold the same: kind, motion, words, animation, sound and every flag.
inline bool SameCell(const scene::CTimeLineData& a, const scene::CTimeLineData& b) {
  return a.m_kind == b.m_kind && a.m_motion == b.m_motion && a.m_words == b.m_words &&
         a.m_animation == b.m_animation && a.m_sound == b.m_sound &&
         a.m_skipMode == b.m_skipMode && a.m_targetFrame == b.m_targetFrame &&
         a.m_loop == b.m_loop && a.m_cameraAction == b.m_cameraAction;
}

// The first difference between two stories' rows (their count, a row's name or length, a cell),
// or empty when they hold the same.
inline std::string RowDifference(const scene::RowList& expected, const scene::RowList& actual) {
  if (expected.size() != actual.size()) {
    return std::to_string(actual.size()) + " rows, not " + std::to_string(expected.size());
  }
  for (std::size_t r = 0; r < expected.size(); ++r) {
    if (expected[r].m_name != actual[r].m_name) return "row " + std::to_string(r) + "'s name";
    const auto& e = expected[r].m_cells;
    const auto& a = actual[r].m_cells;
    if (e.size() != a.size()) {
      return "row " + std::to_string(r) + " has " + std::to_string(a.size()) + " cells, not " +
             std::to_string(e.size());
    }
    for (std::size_t f = 0; f < e.size(); ++f) {
      if (!SameCell(e[f], a[f])) return "row " + std::to_string(r) + " frame " + std::to_string(f);
    }
  }
  return {};
}

}  // namespace testsupport
