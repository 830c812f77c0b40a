#pragma once
// The timeline pane: the grid window filling it, the grid's state and the mouse rules, which reach
// the neighbouring panes, the document and the two dialogs through this pane.
#include <QWidget>
#include <memory>

#include "editor/BlockSelection.h"
#include "editor/shell/CEditorPane.h"
#include "editor/timeline/TimeLineGrid.h"
#include "editor/timeline/TimeLineMouse.h"
#include "editor/timeline/TimeLinePorts.h"

namespace editor::shell {

class CTimeLineCtrl;

class CTimeLineView : public QWidget, public CEditorPane, private timeline::TimeLinePorts {
  Q_OBJECT

 public:
  CTimeLineView(QWidget* parent, DocumentHost& document);
  ~CTimeLineView() override;

  // The block of cells a right drag outlined, for the cell commands.
  editor::BlockSelection& Selection() { return m_grid.m_selection; }
  CTimeLineCtrl* Control() const { return m_control; }

  void OnUpdate(CEditorPane* sender, int hint) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RepaintGrid() override;
  void ScrollBarsMoved() override;
  void SetCapture(bool captured) override;
  void SelectInAnimationList() override;
  void ShowSelectedValues() override;
  void SetModified() override;
  void NotifySelectionChanged() override;
  std::optional<timeline::WordsValues> EditWords(const timeline::WordsValues& values) override;
  std::optional<std::u16string> EditScript(const std::u16string& script) override;

  DocumentHost& m_document;
  timeline::TimeLineGrid m_grid;
  std::unique_ptr<timeline::TimeLineMouse> m_mouse;
  CTimeLineCtrl* m_control = nullptr;
};

}  // namespace editor::shell
