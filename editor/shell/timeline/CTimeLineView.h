#pragma once
// The timeline pane: the grid window filling it, the grid's state and the mouse rules, which reach
// the neighbouring panes (through the calls the pane's maker gives it), the document and the two
// dialogs through this pane.
#include <QWidget>
#include <functional>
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

  // What a press in the grid asks of the neighbouring panes: the animation list selects the
  // cell's item, the coordinate pane shows the cell's values.
  void SetNeighbours(std::function<void()> selectInAnimationList,
                     std::function<void()> showSelectedValues) {
    m_selectInAnimationList = std::move(selectInAnimationList);
    m_showSelectedValues = std::move(showSelectedValues);
  }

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
  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  std::function<void()> m_selectInAnimationList;
  std::function<void()> m_showSelectedValues;
  timeline::TimeLineGrid m_grid;
  std::unique_ptr<timeline::TimeLineMouse> m_mouse;
  CTimeLineCtrl* m_control = nullptr;
};

}  // namespace editor::shell
