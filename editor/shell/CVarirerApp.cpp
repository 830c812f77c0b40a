#include "editor/shell/CVarirerApp.h"

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "engine/audio/CAudio.h"
#include "platform/Messages.h"
#include "scene/Globals.h"
#include "shell/ProgramStart.h"
#include "shell/QtJapanese.h"

namespace editor::shell {

CVarirerApp::CVarirerApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Varirer"));
  setOrganizationName(QStringLiteral("Vurur Varirer MFC Application"));
  setApplicationDisplayName(QStringLiteral("Vurur Varirer 2.2"));
  setDesktopFileName(QStringLiteral("varirer-editor"));
  InstallQtJapanese(*this);
  scene::TheScene();  // the scene object exists before the window
}

CVarirerApp::~CVarirerApp() {
  platform::SetMessageHandler({});
  frame_.reset();
  // The sound bank and its output close while the application still exists.
  engine::audio::TheAudio().reset();
}

void CVarirerApp::InitInstance() {
  frame_ = std::make_unique<CMainFrame>();
  CMainFrame* frame = frame_.get();
  StartMainWindow(*frame, *frame->View(), [frame](const QString& file) {
    // A file that cannot be opened, or is no document, leaves the editor on a new document (with
    // its manipulators read), not on a scene that was never set up.
    if (file.isEmpty() || !frame->OpenFile(file) || frame->Document()->PathName().isEmpty()) {
      frame->Document()->OnNewDocument();
    }
  });
}

}  // namespace editor::shell
