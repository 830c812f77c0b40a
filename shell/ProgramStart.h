#pragma once
// The start both programs share: OpenGL contexts of the version the engine draws with, and the
// main window shown with the program's messages routed to message boxes over it and its first
// document opened once the view can draw.
#include <QString>
#include <QWidget>
#include <functional>

#include "shell/CGlHost.h"

// OpenGL 3.3 core for every widget's context; call before the application object exists.
void UseEngineGlFormat();

// Shows `window`, turns the program's user-facing messages into warnings over it (until the
// handler is cleared), reports the active window on the debug output from then on, and once
// `view` has its graphics objects calls `openFirst` with the file named on the command line
// (empty when none was).
void StartMainWindow(QWidget& window, CGlHost& view,
                     std::function<void(const QString& file)> openFirst);
