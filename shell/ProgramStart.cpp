#include "shell/ProgramStart.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QSurfaceFormat>
#include <QThread>
#include <string>

#include "platform/Messages.h"
#include "shell/ActiveWindowReport.h"
#include "shell/QtText.h"

void UseEngineGlFormat() {
  // The engine draws with OpenGL 3.3 core into targets of its own.
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  QSurfaceFormat::setDefaultFormat(format);
}

void StartMainWindow(QWidget& window, CGlHost& view,
                     std::function<void(const QString& file)> openFirst) {
  QWidget* parent = &window;
  platform::SetMessageHandler([parent](std::u16string_view text) {
    const QString message = ToQString(std::u16string(text));
    const auto show = [parent, message] {
      QMessageBox::warning(parent, QApplication::applicationDisplayName(), message);
    };
    // Model files are read on a worker thread: a message from there is shown by the window's
    // thread, and the worker waits until it was answered, as a caller on the window's thread does.
    if (QThread::currentThread() == parent->thread()) {
      show();
    } else {
      QMetaObject::invokeMethod(parent, show, Qt::BlockingQueuedConnection);
    }
  });
  const QStringList args = QApplication::arguments();
  const QString file = args.size() > 1 ? args.at(1) : QString();
  view.SetOnDeviceReady([openFirst = std::move(openFirst), file] { openFirst(file); });
  ReportActiveWindows();
  window.show();
}
