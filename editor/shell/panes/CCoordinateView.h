#pragma once
// The coordinate pane: the axis check boxes X, Y, Z that restrict manipulator drags, and the three
// values of the selected cell the transform mode edits, shown again on every update and taken on
// Return or when the focus leaves their box for another control. The window's command keys
// (Ctrl+U, Ctrl+Z, ...) keep working while a box has the focus.
#include <QWidget>
#include <array>

#include "editor/shell/CEditorPane.h"

class QCheckBox;
class QKeyEvent;
class QLineEdit;

namespace editor::shell {

class CCoordinateView : public QWidget, public CEditorPane {
  Q_OBJECT

 public:
  // The check boxes show the story's enabled axes as they are.
  CCoordinateView(QWidget* parent, DocumentHost& document);

  // Writes the selected values into the boxes ("%f"); empty boxes while no cell is selected.
  void ShowSelectedValues();
  void OnUpdate(CEditorPane* sender, int hint) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnAxis(int axis);
  bool IsWindowCommandKey(const QKeyEvent& key) const;
  // The typed value of box axis goes into the selected cell (when something was typed).
  void TakeValue(int axis);

  DocumentHost& m_document;
  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  std::array<QCheckBox*, 3> m_axes{};
  std::array<QLineEdit*, 3> m_edits{};
};

}  // namespace editor::shell
