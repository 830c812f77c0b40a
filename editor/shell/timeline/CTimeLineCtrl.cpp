/*
 * Connects the Qt scroll area to the timeline's grid state and mouse rules. The grid computes each
 * scroll-bar action, clamps it to its own range, and the bar is then moved to the result. Each
 * paint builds a plan from the scene, rows and grid and replays it into an off-screen image.
 * Presses, releases, double-clicks, moves and wheel turns go to the mouse rules in viewport
 * pixels. m_syncing stops the bar updates this class makes itself from being fed back into the
 * grid.
 */
#include "editor/shell/timeline/CTimeLineCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "editor/shell/timeline/GridReplay.h"
#include "editor/shell/panes/PaneLook.h"
#include "editor/shell/panes/PaneText.h"
#include "editor/timeline/GridPaint.h"

namespace editor::shell {

namespace {

timeline::Rgb ToRgb(const QColor& color) {
  return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
          static_cast<std::uint8_t>(color.blue())};
}

// Buttons other than left, middle and right give no value, so the mouse handlers drop their
// presses.
std::optional<timeline::MouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return timeline::MouseButton::Left;
    case Qt::MiddleButton:
      return timeline::MouseButton::Middle;
    case Qt::RightButton:
      return timeline::MouseButton::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace

CTimeLineCtrl::CTimeLineCtrl(QWidget* parent, const scene::DOrezErodoz3O& scene,
                             const scene::RowList& rows, timeline::TimeLineGrid& grid,
                             timeline::TimeLineMouse& mouse)
    : QAbstractScrollArea(parent), m_scene(scene), m_rows(rows), m_grid(grid), m_mouse(mouse) {
  setObjectName(QStringLiteral("TimeLine"));
  setWindowTitle(QStringLiteral("TimeLine"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::ArrowCursor);
  // An initial size; the pane's resizeEvent sets the real geometry.
  setGeometry(0, 0, 1000, 500);
  // These step sizes match the ones the grid uses in ScrollHorizontal (5, 49) and ScrollVertical
  // (1, 2), but the positions themselves are always computed by the grid.
  horizontalScrollBar()->setSingleStep(5);
  horizontalScrollBar()->setPageStep(49);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(2);
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });
  // Dragging the thumb reports its positions through valueChanged.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // SyncScrollBars sets this flag while it writes ranges and values, so the grid's own position
    // is not fed back to it as a Thumb move.
    if (m_syncing) return;
    m_grid.ScrollHorizontal(timeline::ScrollAction::Thumb, value);
    Repaint();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (m_syncing) return;
    m_grid.ScrollVertical(timeline::ScrollAction::Thumb, value);
    Repaint();
  });
}

// actionTriggered arrives before the bar applies the action, so moving the slider here makes the
// bar take the grid's clamped position rather than its own.
void CTimeLineCtrl::OnScrollAction(bool horizontal, int action) {
  using timeline::ScrollAction;
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  ScrollAction what = ScrollAction::Thumb;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      what = ScrollAction::LineForward;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      what = ScrollAction::LineBack;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      what = ScrollAction::PageForward;
      break;
    case QAbstractSlider::SliderPageStepSub:
      what = ScrollAction::PageBack;
      break;
    case QAbstractSlider::SliderToMinimum:
      what = ScrollAction::ToStart;
      break;
    case QAbstractSlider::SliderToMaximum:
      what = ScrollAction::ToEnd;
      break;
    default:
      return;  // thumb moves arrive through valueChanged
  }
  // Example: in a horizontal range of 0..120 with the first frame at 100, PageForward gives 149,
  // which is clamped to 120.
  const int position = horizontal ? m_grid.ScrollHorizontal(what) : m_grid.ScrollVertical(what);
  bar->setSliderPosition(position);
  Repaint();
}

void CTimeLineCtrl::UpdateScrollRanges() {
  m_grid.UpdateScrollRanges(m_scene, m_rows, width(), height());
  SyncScrollBars();
}

// The ranges are set before the values so that each value is checked against the new range, not
// the old one.
void CTimeLineCtrl::SyncScrollBars() {
  m_syncing = true;
  const auto& h = m_grid.HorizontalRange();
  const auto& v = m_grid.VerticalRange();
  horizontalScrollBar()->setRange(h.min, h.max);
  verticalScrollBar()->setRange(v.min, v.max);
  horizontalScrollBar()->setValue(m_grid.m_firstFrame);
  verticalScrollBar()->setValue(m_grid.m_firstRow);
  m_syncing = false;
}

void CTimeLineCtrl::Repaint() { viewport()->update(); }

// The whole viewport is planned and painted into m_image on every paint. The plan begins by
// filling the whole client area, which matches the opaque-paint attribute set in the constructor.
void CTimeLineCtrl::paintEvent(QPaintEvent*) {
  const QSize size = viewport()->size();
  if (size.isEmpty()) return;
  // The image is kept between paints and reallocated only when the viewport's size changes.
  if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
  timeline::SystemColors colors;
  colors.highlight = ToRgb(palette().color(QPalette::Active, QPalette::Highlight));
  colors.buttonFace = ToRgb(palette().color(QPalette::Active, QPalette::Button));
  const auto plan =
      timeline::PlanGridPaint(m_scene, m_rows, m_grid, size.width(), size.height(), colors);
  {
    QPainter offscreen(&m_image);
    // The font has to be set before the replay, because the replay takes the text baseline from
    // the painter's font.
    offscreen.setFont(GridFont());
    ReplayGridPaint(offscreen, plan);
  }
  QPainter window(viewport());
  window.drawImage(0, 0, m_image);
}

void CTimeLineCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new size changes how many frames and rows fit, so the ranges are recomputed and the first
  // frame and row are clamped again.
  UpdateScrollRanges();
}

void CTimeLineCtrl::mousePressEvent(QMouseEvent* event) {
  if (const auto button = ButtonOf(event->button())) {
    // Positions are in viewport pixels, the same coordinates the grid uses, with the name column
    // starting at x 0.
    const QPoint p = event->position().toPoint();
    m_mouse.Press(*button, p.x(), p.y());
  }
}

void CTimeLineCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (const auto button = ButtonOf(event->button())) {
    const QPoint p = event->position().toPoint();
    m_mouse.Release(*button, p.x(), p.y());
  }
}

void CTimeLineCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const auto button = ButtonOf(event->button())) {
    const QPoint p = event->position().toPoint();
    m_mouse.DoubleClick(*button, p.x(), p.y());
  }
}

void CTimeLineCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  m_mouse.Move(p.x(), p.y());
}

// Only a pure sideways tilt is dropped. Any other turn, including a zero vertical delta, goes on
// as the vertical delta, and the event is accepted so that no parent scrolls as well.
void CTimeLineCtrl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0 && event->angleDelta().x() != 0) return;  // sideways tilts are not rows
  m_mouse.Wheel(delta);
  event->accept();
}

}  // namespace editor::shell
