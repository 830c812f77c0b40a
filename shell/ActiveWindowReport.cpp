/*
 * Connects to the application's focus-window signal, so every later change of the focus window
 * prints one line with that window's id, or "none".
 */
#include "shell/ActiveWindowReport.h"

#include <QGuiApplication>
#include <QWindow>
#include <string>

#include "platform/Encoding.h"
#include "platform/Messages.h"

void ReportActiveWindows() {
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* window) {
    const std::string id = window ? std::to_string(window->winId()) : std::string("none");
    platform::DebugOutput(u"active window " + platform::FromUtf8(id) + u"\n");
  });
}
