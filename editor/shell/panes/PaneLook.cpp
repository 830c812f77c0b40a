/*
 * Builds the look the panes share: a grid font that falls back to installed Japanese fonts when
 * its family is missing, pixel sizes taken from dialog units of a widget's font, and a modal
 * warning box.
 */
#include "editor/shell/panes/PaneLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QWidget>

namespace editor::shell {

QFont GridFont() {
  // The static's initializer registers the substitutions once per process, on the first call;
  // later calls only build the font.
  static const bool substituted = [] {
    QFont::insertSubstitutions(
        QStringLiteral("MS UI Gothic"),
        {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
         QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"), QStringLiteral("Sans Serif")});
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("MS UI Gothic"));
  font.setPixelSize(15);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QSize DialogUnits(const QWidget& widget, int width, int height) {
  const QFontMetrics metrics(widget.font());
  const double x = metrics.averageCharWidth() / 4.0;
  const double y = metrics.height() / 8.0;
  // Example: an average width of 8 and a height of 16 give 2 pixels per unit each way, so 50 x 14
  // units become 100 x 28 pixels; adding 0.5 before truncating rounds to the nearest pixel.
  return QSize(static_cast<int>(width * x + 0.5), static_cast<int>(height * y + 0.5));
}

void ShowFieldMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace editor::shell
