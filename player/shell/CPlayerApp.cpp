/*
 * Sets up the player application: the constructor names it, InitInstance builds the main window
 * over the global scene and rows and hands it to StartMainWindow, and the destructor resets the
 * message handler before destroying the window.
 */
#include "player/shell/CPlayerApp.h"

#include "platform/Messages.h"
#include "player/shell/CMainFrame.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPlayerView.h"
#include "scene/Globals.h"
#include "shell/ProgramStart.h"
#include "shell/QtJapanese.h"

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
  StartMainWindow(*frame, *frame->View(), [frame](const QString& file) {
    // An empty name loads the default package beside the program instead.
    if (file.isEmpty()) {
      frame->Document()->NewDocument();
    } else {
      frame->OpenFile(file);
    }
  });
}
