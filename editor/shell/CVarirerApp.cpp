#include "editor/shell/CVarirerApp.h"

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "editor/shell/SilentSoundNotice.h"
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
}

CVarirerApp::~CVarirerApp() {
  platform::SetMessageHandler({});
  RemoveSilentSoundNotice();
  // The document goes with the window, and its sound bank and output with it, while the
  // application still exists.
  frame_.reset();
}

void CVarirerApp::InitInstance() {
  // The program's one story: the window's document holds it from here on.
  frame_ = std::make_unique<CMainFrame>(scene::TheScene(), scene::TheRows());
  CMainFrame* frame = frame_.get();
  InstallSilentSoundNotice(*frame);
  StartMainWindow(*frame, *frame->View(), [frame](const QString& file) {
    // A file that cannot be opened, or is no document, leaves the editor on a new document (with
    // its manipulators read), not on a scene that was never set up. A story read whose model
    // file could not be read stays, as after any other open: its rows are the author's.
    if (!file.isEmpty()) frame->OpenFile(file);
    if (frame->Document()->PathName().isEmpty()) frame->Document()->OnNewDocument();
    // Copies of editors that ended are offered over the first story (each open offers them too).
    frame->OfferRecovery();
  });
}

}  // namespace editor::shell
