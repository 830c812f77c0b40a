#pragma once
// The grid window: paints the grid's plan into an off-screen image and copies it, carries both
// scroll bars, and hands every mouse event to the timeline's mouse rules.
#include <QAbstractScrollArea>
#include <QImage>

#include "editor/timeline/TimeLineGrid.h"
#include "editor/timeline/TimeLineMouse.h"

namespace editor::shell {

class CTimeLineCtrl : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // The grid of the story in scene and rows.
  CTimeLineCtrl(QWidget* parent, const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                timeline::TimeLineGrid& grid, timeline::TimeLineMouse& mouse);

  // Recomputes the scroll ranges from the window's size and the story, and sets both bars.
  void UpdateScrollRanges();
  // Sets both bars to the grid's first visible frame and row.
  void SyncScrollBars();
  void Repaint();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int, int) override {}

 private:
  void OnScrollAction(bool horizontal, int action);

  const scene::DOrezErodoz3O& m_scene;
  const scene::RowList& m_rows;
  timeline::TimeLineGrid& m_grid;
  timeline::TimeLineMouse& m_mouse;
  QImage m_image;
  bool m_syncing = false;
};

}  // namespace editor::shell
