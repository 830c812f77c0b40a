#include "editor/shell/CVarirerApp.h"

#include <QMessageBox>

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "platform/Messages.h"
#include "player/shell/QtJapanese.h"
#include "player/shell/QtText.h"
#include "scene/Globals.h"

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
  // The document goes with the window, and its sound bank and output with it, while the
  // application still exists.
  frame_.reset();
}

void CVarirerApp::InitInstance() {
  // The program's one story: the window's document holds it from here on.
  frame_ = std::make_unique<CMainFrame>(scene::TheScene(), scene::TheRows());
  CMainFrame* frame = frame_.get();
  platform::SetMessageHandler([frame](std::u16string_view text) {
    QMessageBox::warning(frame, applicationDisplayName(), ToQString(std::u16string(text)));
  });
  const QStringList args = arguments();
  const QString file = args.size() > 1 ? args.at(1) : QString();
  frame->View()->SetOnDeviceReady([frame, file] {
    // A file that cannot be opened, or is no document, leaves the editor on a new document (with
    // its manipulators read), not on a scene that was never set up.
    if (file.isEmpty() || !frame->OpenFile(file) || frame->Document()->PathName().isEmpty()) {
      frame->Document()->OnNewDocument();
    }
  });
  frame->show();
}

}  // namespace editor::shell
