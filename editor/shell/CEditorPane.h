#pragma once
// What the main window's panes share: each pane hears the document's update hints, and reaches the
// document through DocumentHost for the story it shows, to mark it modified or to tell the other
// panes what changed.
#include <filesystem>
#include <memory>
#include <vector>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace engine::audio {
class CAudio;
}

namespace editor::shell {

// Update hints: 1 after a document was opened, 2 after a model was imported, 3 after the
// selection or a cell changed in a pane.
enum UpdateHint : int {
  kHintOpened = 1,
  kHintImported = 2,
  kHintSelectionChanged = 3,
};

class CEditorPane {
 public:
  virtual ~CEditorPane() = default;
  // sender is the pane that caused the update (nullptr for the document itself).
  virtual void OnUpdate(CEditorPane* sender, int hint) = 0;
};

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // The story the document holds: its scene, its rows, and its sound bank (empty while there is
  // none; an open, Save As or the settings command put a new bank in the same place). The panes
  // keep these references for their whole life.
  virtual scene::DOrezErodoz3O& Scene() = 0;
  virtual scene::RowList& Rows() = 0;
  virtual const std::unique_ptr<engine::audio::CAudio>& SoundBank() = 0;
  virtual void SetModifiedFlag(bool modified = true) = 0;
  // Calls OnUpdate on every pane but sender.
  virtual void UpdateAllViews(CEditorPane* sender, int hint) = 0;
  // The folder the document's stored paths are relative to; empty for a document never saved.
  virtual std::filesystem::path DocumentFolder() const = 0;
  // After a command changed the frame, the selected row or cells: the frame's animations are
  // started, the timeline repaints, visibility follows the current frame and every pane hears
  // that the selection changed.
  virtual void Refresh() = 0;
  // Adds audio files to the story's sound folder and lists them (a story never saved is offered
  // for saving first).
  virtual void AddSoundFiles(const std::vector<std::filesystem::path>& files) = 0;
};

}  // namespace editor::shell
