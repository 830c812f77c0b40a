#pragma once
// The look the panes and dialogs share: the grid's font, dialog units, and the message that
// refuses a field.
#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

namespace editor::shell {

// "MS UI Gothic" at 15 pixels without smoothing; where that family is missing, fontconfig's
// Japanese UI fonts stand in for it.
QFont GridFont();

// A size given in dialog units, in pixels of widget's font (a quarter of the average character
// width across, an eighth of the line height down).
QSize DialogUnits(const QWidget& widget, int width, int height);

// The modal message with one OK button that refuses a field.
void ShowFieldMessage(QWidget* parent, const QString& text);

}  // namespace editor::shell
