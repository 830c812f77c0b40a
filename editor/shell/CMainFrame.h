#pragma once
// The editor's main window: the four panes in splitters (coordinate pane and timeline above, the
// animation list and the 3D view below), the menu, toolbar, accelerators and status bar built
// from the command table, the commands that are not the document's, the recent files and the
// profile.
#include <QMainWindow>
#include <map>
#include <memory>

#include "editor/CellCommands.h"
#include "editor/Command.h"
#include "editor/shell/PaneFactory.h"
#include "shell/RecentFiles.h"

class QAction;
class QLabel;
class QToolBar;

namespace editor::shell {

class CSmartSplitterWnd;
class LockIndicators;
class CVarirerDoc;
class RecoveryKeeper;
class CVarirerView;

class CMainFrame : public QMainWindow {
 public:
  // The window over the story held in scene and rows, which its document hands to the panes.
  CMainFrame(scene::DOrezErodoz3O& scene, scene::RowList& rows);
  ~CMainFrame() override;

  CVarirerDoc* Document() { return doc_.get(); }
  CVarirerView* View() { return view_; }
  QAction* Action(Command command) const;

  // Opens a document as the framework does for recent files, dropped files and the command line:
  // a modified document is offered for saving first. False when it was not opened.
  bool OpenFile(const QString& path);

  // Offers the recovery copies of editors that ended, once the events in hand are done.
  void OfferRecovery();

  // Runs a command, as its menu entry, toolbar button or key does.
  void RunCommand(Command command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createPanes();
  void createActions();
  void createMenus();
  void createToolBar();
  void createStatusBar();
  void readSettings();
  void writeRecentFiles();
  void setCurrentFile(const QString& path);
  void updateRecentFiles();
  void updateWindowTitle();
  // Enables and checks every command from the current state (the idle update of the menus and
  // toolbar).
  void updateCommandUI();
  void switchPane(int step);

  // Commands of the frame.
  void newCommand();
  void applyEffect(const editor::CommandEffect& effect);
  void cellCommand(Command command);
  void removeModelCommand();
  void transformModeCommand(std::int32_t mode);
  void cameraGazeCommand();
  void cameraResetCommand();
  void backColorCommand();
  void fontColorCommand();
  void settingsCommand();
  void playerModeCommand(std::int32_t mode);
  void helpCommand();
  void aboutCommand();
  void exportCommand(Command command);

  std::unique_ptr<CVarirerDoc> doc_;
  // After the document: it goes first, finishing its writes while the story still exists.
  std::unique_ptr<RecoveryKeeper> recovery_;
  CVarirerView* view_ = nullptr;
  PaneSet panes_;
  CSmartSplitterWnd* outer_ = nullptr;
  CSmartSplitterWnd* top_ = nullptr;
  CSmartSplitterWnd* bottom_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::unique_ptr<LockIndicators> locks_;
  std::map<Command, QAction*> actions_;
  QAction* recentPlaceholder_ = nullptr;
  QList<QAction*> recentActions_;
  RecentFiles recent_;
  editor::BlockClipboard blockClip_;
};

}  // namespace editor::shell
