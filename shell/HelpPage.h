#pragma once
// Opens a program's help page in the user's browser. When the page is missing, or no browser
// could be started for it, the program says so and names the page, so that the reader can open
// it by hand; a help key that does nothing leaves the reader with no way on.
#include <QString>

class QWidget;

void OpenHelpPage(QWidget* parent, const QString& page);
