#pragma once
// A snapshot of the story for its recovery copy: everything a document stores, taken on the
// window's thread and written on another. The rows' cells are the undo history's immutable
// recorded states, so taking a snapshot copies no cell of a row that did not change, and no edit
// made after it reaches it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/CMotion.h"
#include "scene/CellSnapshot.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

struct RecoverySnapshot {
  // The scene's stored settings.
  std::vector<std::u16string> modelFiles;
  std::int32_t frameCount = 0, playerMode = 0, cameraMoveTime = 0, fadeTime = 0;
  scene::COLORREF backColor = 0, fontColor = 0;
  float fieldOfView = 0, fontSize = 0, nearClip = 0, farClip = 0;
  std::u16string soundFolder;
  scene::CMotion viewCamera;

  struct Row {
    std::u16string name;
    bool lock = false;
    scene::SharedCells cells;
  };
  std::vector<Row> rows;
};

// The story as it stands. The rows are taken as the undo history records them (their write
// marks are left for the history's next step).
RecoverySnapshot TakeRecoverySnapshot(const scene::DOrezErodoz3O& scene, scene::RowList& rows);

// Writes the snapshot's story as a document at path: to a temporary file beside it that replaces
// path once complete. std::system_error when it cannot be written; path is then as it was. Safe
// on any thread: it touches nothing but the snapshot and the file.
void WriteRecoverySnapshot(const std::filesystem::path& path, const RecoverySnapshot& snapshot);

}  // namespace editor
