#include "player/shell/CPlayerApp.h"

#include <QMessageBox>

#include "platform/Messages.h"
#include "player/shell/CMainFrame.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPlayerView.h"
#include "player/shell/QtJapanese.h"
#include "player/shell/QtText.h"
#include "scene/Globals.h"

CPlayerApp::CPlayerApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Player"));
  setApplicationDisplayName(QStringLiteral("Vurur Varirer Player 1.7"));
  InstallQtJapanese(*this);
}

CPlayerApp::~CPlayerApp() {
  platform::SetMessageHandler({});
  frame_.reset();
}

void CPlayerApp::InitInstance() {
  // The program's one story: the window's document holds it from here on.
  frame_ = std::make_unique<CMainFrame>(scene::TheScene(), scene::TheRows());
  CMainFrame* frame = frame_.get();
  platform::SetMessageHandler([frame](std::u16string_view text) {
    QMessageBox::warning(frame, applicationDisplayName(), ToQString(std::u16string(text)));
  });
  const QStringList args = arguments();
  const QString file = args.size() > 1 ? args.at(1) : QString();
  frame->View()->SetOnDeviceReady([frame, file] {
    if (file.isEmpty()) {
      frame->Document()->NewDocument();
    } else {
      frame->OpenFile(file);
    }
  });
  frame->show();
}
