#include "editor/shell/LockIndicators.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

// After Qt: the X headers define macros (None, Bool, Status) that Qt's own names would meet.
#include <X11/XKBlib.h>

namespace editor::shell {

namespace {

struct LockState {
  bool caps = false, num = false, scroll = false;
};

// The lock state from the X keyboard extension; all off where the display is not X11.
LockState ReadLockState() {
  LockState state;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return state;
  unsigned int bits = 0;
  if (XkbGetIndicatorState(display, XkbUseCoreKbd, &bits) != Success) return state;
  // Indicator numbers by name, so that a keyboard map with other positions still reads right.
  auto on = [&](const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    int index = -1;
    Bool value = False;
    if (atom == None || !XkbGetNamedIndicator(display, atom, &index, &value, nullptr, nullptr)) {
      return false;
    }
    return value == True;
  };
  state.caps = on("Caps Lock");
  state.num = on("Num Lock");
  state.scroll = on("Scroll Lock");
  return state;
}

QLabel* Indicator(QStatusBar* bar, const QString& text) {
  auto* label = new QLabel(bar);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addPermanentWidget(label);
  return label;
}

}  // namespace

LockIndicators::LockIndicators(QStatusBar* bar)
    : caps_(Indicator(bar, QStringLiteral("CAP"))),
      num_(Indicator(bar, QStringLiteral("NUM"))),
      scroll_(Indicator(bar, QStringLiteral("SCRL"))) {
  Update();
}

void LockIndicators::Update() {
  const LockState state = ReadLockState();
  caps_->setText(state.caps ? QStringLiteral("CAP") : QString());
  num_->setText(state.num ? QStringLiteral("NUM") : QString());
  scroll_->setText(state.scroll ? QStringLiteral("SCRL") : QString());
}

}  // namespace editor::shell
