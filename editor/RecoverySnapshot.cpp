/*
 * Takes a recovery snapshot of the scene and later writes it as a document file. The snapshot is
 * taken by copying the scene's stored settings and by sharing each row's recorded cell state from
 * the undo history instead of copying the cells. The write builds a fresh scene and a fresh row
 * list from the snapshot, joins each row's cell chunks into one contiguous list, and passes both
 * to the document writer.
 */
#include "editor/RecoverySnapshot.h"

#include "editor/UndoHistory.h"
#include "scene/Document.h"

namespace editor {

RecoverySnapshot TakeRecoverySnapshot(const scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  RecoverySnapshot s;
  s.modelFiles = scene.m_modelFiles;
  s.frameCount = scene.m_frameCount;
  s.playerMode = scene.m_playerMode;
  s.cameraMoveTime = scene.m_cameraMoveTime;
  s.fadeTime = scene.m_fadeTime;
  s.backColor = scene.m_backColor;
  s.fontColor = scene.m_fontColor;
  s.fieldOfView = scene.m_fieldOfView;
  s.fontSize = scene.m_fontSize;
  s.nearClip = scene.m_nearClip;
  s.farClip = scene.m_farClip;
  s.soundFolder = scene.m_soundFolder;
  s.viewCamera = scene.m_viewCamera;
  s.rows.reserve(rows.size());
  // RecordedState takes the row as non-const, which is why rows is a non-const reference.
  for (auto& row : rows) s.rows.push_back({row.m_name, row.m_lock, RecordedState(row)});
  return s;
}

void WriteRecoverySnapshot(const std::filesystem::path& path, const RecoverySnapshot& snapshot) {
  // A scene of its own carries the settings through the document writer, so that the copy has
  // exactly the bytes a save of the same story has.
  scene::DOrezErodoz3O story;
  // The snapshot holds no file kind, so the scene is given the kind of a story document.
  story.m_fileKind = u"varirer";
  story.m_modelFiles = snapshot.modelFiles;
  story.m_frameCount = snapshot.frameCount;
  story.m_playerMode = snapshot.playerMode;
  story.m_cameraMoveTime = snapshot.cameraMoveTime;
  story.m_fadeTime = snapshot.fadeTime;
  story.m_backColor = snapshot.backColor;
  story.m_fontColor = snapshot.fontColor;
  story.m_fieldOfView = snapshot.fieldOfView;
  story.m_fontSize = snapshot.fontSize;
  story.m_nearClip = snapshot.nearClip;
  story.m_farClip = snapshot.farClip;
  story.m_soundFolder = snapshot.soundFolder;
  story.m_viewCamera = snapshot.viewCamera;
  // Each row starts empty. A row whose cells are null keeps no cells.
  scene::RowList rows(snapshot.rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const RecoverySnapshot::Row& from = snapshot.rows[r];
    rows[r].m_name = from.name;
    rows[r].m_lock = from.lock;
    if (!from.cells) continue;
    // m_size is the total cell count across all chunks, so the appends below do not reallocate.
    rows[r].m_cells.reserve(from.cells->m_size);
    for (const auto& chunk : from.cells->m_chunks) {
      rows[r].m_cells.insert(rows[r].m_cells.cend(), chunk->begin(), chunk->end());
    }
  }
  // The path is written aside: a temporary file replaces it only once it is complete.
  scene::SaveDocumentFileAside(path, story, rows);
}

}  // namespace editor
