#pragma once
// The editor's 3D view: an OpenGL widget that draws the story through the engine on a 32 ms tick
// while anything changes, and turns mouse, wheel and walking keys into the gesture calls of
// CViewGestures.
#include <functional>
#include <memory>

#include "editor/ViewGestures.h"
#include "editor/shell/CEditorPane.h"
#include "shell/CGlHost.h"

namespace editor::shell {

class CVarirerView : public CGlHost, public CEditorPane, private editor::ViewPorts {
 public:
  CVarirerView(QWidget* parent, DocumentHost& document);
  ~CVarirerView() override;

  // The coordinate pane's "show the selected values again".
  void SetShowSelectedValues(std::function<void()> show) { showSelectedValues_ = std::move(show); }

  void OnUpdate(CEditorPane* sender, int hint) override;

  // The balloon text target after the font colour or a document changed (context current).
  void CreateTextTarget();
  // Buttons and keys let go (a new or opened document starts without a gesture under way).
  void ResetGestures();

 protected:
  void OnDeviceCreated() override;
  void OnFrameDrawn() override;
  bool OnTick() override;
  bool InMotion() const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // ViewPorts.
  void SetModified() override;
  void SelectionChanged() override;
  void ShowSelectedValues() override;

  // Releases the engine's graphics objects with the context current; drawing stops.
  void ReleaseGraphics();

  DocumentHost& document_;
  std::function<void()> showSelectedValues_;
  std::unique_ptr<editor::CViewGestures> gestures_;
  bool tickPending_ = false;
};

}  // namespace editor::shell
