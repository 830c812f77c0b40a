#pragma once
// The main window's splitters: 5-pixel bars, panes never collapsed away by a drag.
#include <QSplitter>

namespace editor::shell {

class CSmartSplitterWnd : public QSplitter {
 public:
  CSmartSplitterWnd(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(5);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
  }
};

}  // namespace editor::shell
