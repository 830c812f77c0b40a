#pragma once
// The animation list pane: a two-column report list of the selected model's animations, or of
// the sounds when the model has none. A left press assigns the item to the selected cell, a
// double-click toggles its loop flag, a right press clears the assignment; below the sounds the
// right button offers to add sound files.
#include <QTreeWidget>

#include "editor/panes/AnimationList.h"
#include "editor/shell/CEditorPane.h"

namespace editor::shell {

class CAnimationView : public QTreeWidget, public CEditorPane {
  Q_OBJECT

 public:
  CAnimationView(QWidget* parent, DocumentHost& document);

  // Lists the selected row's animations or the sounds of the document's bank again, with the
  // cell's item selected (after every update, and after the settings read the sounds again).
  void Rebuild();
  // Selects the item the selected cell names (and starts its animation).
  void SelectCurrentItem();
  void OnUpdate(CEditorPane* sender, int hint) override;

  const panes::AnimationList& List() const { return m_list; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ShowItems();
  void ShowSelection();
  int ItemAt(const QPoint& point) const;
  // A list the story has changed under (an undo, a removed model, a new sound bank) is shown
  // again instead of taking the click; true then.
  bool ShowIfOutOfDate();
  // The menu of the sound list's empty area: sound files chosen in a file dialog are added to
  // the story's sound folder.
  void OfferToAddSounds(const QPoint& where);

  DocumentHost& m_document;
  panes::AnimationList m_list;
};

}  // namespace editor::shell
