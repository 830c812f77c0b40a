/*
 * Builds the editor's main window around one CVarirerDoc. Three splitters hold the panes and the
 * 3D view. Every command in the command table becomes a QAction reached from the menus, the
 * toolbar and shortcuts, and a 100 ms timer re-runs updateCommandUI. The document reports path and
 * modified changes back through callbacks, which refresh the title and the recent-files list kept
 * in the editor profile; edits and opens are forwarded to the RecoveryKeeper. The constructor's
 * order matters: the document must exist before the panes that refer to it, and the actions before
 * the menus and toolbar that look them up.
 */
#include "editor/shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "editor/CommandRules.h"
#include "editor/SoundImport.h"
#include "editor/shell/CSmartSplitterWnd.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "editor/shell/CommandTable.h"
#include "editor/shell/EditorProfile.h"
#include "editor/shell/LockIndicators.h"
#include "editor/shell/RecoveryKeeper.h"
#include "shell/QtPaths.h"

namespace editor::shell {

namespace {

// Starting splitter sizes in pixels. The top row and the left column get stretch factor 0, so they
// keep these sizes as the window grows.
constexpr int kTopRowHeight = 150;
constexpr int kLeftColumnWidth = 200;
// Period of the timer that re-runs updateCommandUI.
constexpr int kUiUpdateMs = 100;
// Application name shown after the document name in the window title.
const char kFrameTitle[] = "Vurur Varirer 2.2";

// Seconds between recovery copies (0: none); the default when the profile names none or a value
// that is no count of seconds.
std::chrono::seconds RecoveryInterval() {
  // Accepted values run from 0 to one day, 86400 seconds. "3600" gives an hour, while "90000",
  // "-5" or "abc" fall back to the default.
  constexpr int kLongest = 24 * 60 * 60;
  bool ok = false;
  const int seconds =
      EditorProfile().value(QStringLiteral("Settings/RecoveryInterval")).toInt(&ok);
  if (!ok || seconds < 0 || seconds > kLongest) return editor::kDefaultRecoveryInterval;
  return std::chrono::seconds(seconds);
}

QString Text(std::string_view text) {
  // The command table's texts are read as UTF-8. The size is passed explicitly, so a string_view
  // without a terminating zero is read exactly.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Toolbar images: the desktop's standard pictures where one fits the command.
QIcon ToolIcon(QStyle* style, Command command) {
  // Commands without a case get an empty icon. Update and RotateMode share the reload picture.
  switch (command) {
    case Command::New:
      return style->standardIcon(QStyle::SP_FileIcon);
    case Command::Open:
      return style->standardIcon(QStyle::SP_DialogOpenButton);
    case Command::Save:
      return style->standardIcon(QStyle::SP_DialogSaveButton);
    case Command::Update:
      return style->standardIcon(QStyle::SP_BrowserReload);
    case Command::Import:
      return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case Command::Undo:
      return style->standardIcon(QStyle::SP_ArrowBack);
    case Command::Redo:
      return style->standardIcon(QStyle::SP_ArrowForward);
    case Command::Cut:
      return style->standardIcon(QStyle::SP_DialogDiscardButton);
    case Command::Copy:
      return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case Command::Paste:
      return style->standardIcon(QStyle::SP_DialogApplyButton);
    case Command::Delete:
      return style->standardIcon(QStyle::SP_TrashIcon);
    case Command::TranslateMode:
      return style->standardIcon(QStyle::SP_ArrowRight);
    case Command::RotateMode:
      return style->standardIcon(QStyle::SP_BrowserReload);
    case Command::ScaleMode:
      return style->standardIcon(QStyle::SP_TitleBarMaxButton);
    case Command::CameraGaze:
      return style->standardIcon(QStyle::SP_DesktopIcon);
    case Command::First:
      return style->standardIcon(QStyle::SP_MediaSkipBackward);
    case Command::Previous:
      return style->standardIcon(QStyle::SP_MediaSeekBackward);
    case Command::Next:
      return style->standardIcon(QStyle::SP_MediaSeekForward);
    case Command::Run:
      return style->standardIcon(QStyle::SP_MediaPlay);
    case Command::About:
      return style->standardIcon(QStyle::SP_DialogHelpButton);
    default:
      return {};
  }
}

}  // namespace

CMainFrame::CMainFrame(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  // The document comes first, because createPanes hands *doc_ to every pane and to the view.
  doc_ = std::make_unique<CVarirerDoc>(this, scene, rows);
  createPanes();
  // Actions must exist before createMenus and createToolBar look them up with at(). createMenus
  // must also run before readSettings, whose updateRecentFiles uses recentPlaceholder_.
  createActions();
  createMenus();
  createToolBar();
  createStatusBar();
  setAcceptDrops(true);

  doc_->SetOnPathChanged([this](const QString& path) {
    if (!path.isEmpty()) setCurrentFile(path);
    updateWindowTitle();
  });
  doc_->SetOnModifiedChanged([this](bool) { updateWindowTitle(); });
  // recovery_ is created before the edit and open callbacks that call it are installed.
  recovery_ = std::make_unique<RecoveryKeeper>(*this, *doc_, RecoveryInterval());
  doc_->SetOnEdited([this](bool modified) { recovery_->Edited(modified); });
  doc_->SetOnOpened([this] { recovery_->OfferLater(); });
  readSettings();
  updateWindowTitle();

  // The menus and toolbar follow the state on their own, as the idle update does.
  auto* uiTimer = new QTimer(this);
  connect(uiTimer, &QTimer::timeout, this, &CMainFrame::updateCommandUI);
  uiTimer->start(kUiUpdateMs);
  // One immediate run, so the first window shown does not wait 100 ms for its command states.
  updateCommandUI();
}

CMainFrame::~CMainFrame() {
  // The panes refer to the document: they go first (deleted in place, not reparented, which would
  // take the 3D view's graphics context away before it released its objects).
  delete centralWidget();
}

void CMainFrame::createPanes() {
  outer_ = new CSmartSplitterWnd(Qt::Vertical, this);
  top_ = new CSmartSplitterWnd(Qt::Horizontal, outer_);
  bottom_ = new CSmartSplitterWnd(Qt::Horizontal, outer_);
  panes_ = CreatePanes(top_, bottom_, *doc_);
  view_ = new CVarirerView(bottom_, *doc_);

  top_->addWidget(panes_.coordinate);
  top_->addWidget(panes_.timeline);
  bottom_->addWidget(panes_.animation);
  bottom_->addWidget(view_);
  outer_->addWidget(top_);
  outer_->addWidget(bottom_);
  // The top row keeps its 150 pixels and the left column its 200 when the window grows.
  outer_->setStretchFactor(0, 0);
  outer_->setStretchFactor(1, 1);
  top_->setStretchFactor(0, 0);
  top_->setStretchFactor(1, 1);
  bottom_->setStretchFactor(0, 0);
  bottom_->setStretchFactor(1, 1);
  // The second sizes only set the starting split; the stretching part takes whatever room the
  // window gives.
  outer_->setSizes({kTopRowHeight, 600});
  top_->setSizes({kLeftColumnWidth, 800});
  bottom_->setSizes({kLeftColumnWidth, 800});
  panes_.coordinate->setMinimumSize(0, 0);
  view_->setMinimumSize(1, 1);
  setCentralWidget(outer_);

  doc_->SetView(view_);
  // The view is registered with the document after the panes, as a pane of its own.
  for (CEditorPane* pane : panes_.panes) doc_->AddPane(pane);
  doc_->AddPane(view_);
  doc_->SetOnRepaintTimeline(panes_.repaintTimeline);
  view_->SetShowSelectedValues(panes_.showSelectedValues);
}

void CMainFrame::createActions() {
  for (const CommandInfo& info : Commands()) {
    auto* action = new QAction(Text(info.menuText), this);
    action->setStatusTip(Text(StatusText(info.prompt)));
    action->setToolTip(Text(TooltipText(info.prompt)));
    QList<QKeySequence> keys;
    // Each command has at most two shortcuts, given in portable text form.
    if (!info.key.empty()) keys << QKeySequence(Text(info.key), QKeySequence::PortableText);
    if (!info.secondKey.empty()) {
      keys << QKeySequence(Text(info.secondKey), QKeySequence::PortableText);
    }
    action->setShortcuts(keys);
    const Command id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // Besides the commands IsCheckable marks, the ToolBar and StatusBar toggles show a check mark.
    action->setCheckable(editor::IsCheckable(id) || id == Command::ToolBar ||
                         id == Command::StatusBar);
    addAction(action);  // keys work while the menu bar is hidden too
    actions_[id] = action;
  }
  // The recent-files entry starts disabled; updateRecentFiles puts the real entries in its place.
  actions_[Command::RecentFiles]->setEnabled(false);

  // Next and previous pane (F6, Shift+F6).
  auto* nextPane = new QAction(this);
  // No menu or toolbar holds these two; adding them to the window is what makes the keys work.
  nextPane->setShortcut(QKeySequence(Qt::Key_F6));
  connect(nextPane, &QAction::triggered, this, [this] { switchPane(1); });
  addAction(nextPane);
  actions_[Command::NextPane] = nextPane;
  auto* previousPane = new QAction(this);
  previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  connect(previousPane, &QAction::triggered, this, [this] { switchPane(-1); });
  addAction(previousPane);
  actions_[Command::PreviousPane] = previousPane;
}

void CMainFrame::createMenus() {
  for (const MenuPopup& popup : MenuPopups()) {
    QMenu* menu = menuBar()->addMenu(Text(popup.title));
    for (const Command id : popup.commands) {
      if (id == Command::Separator) {
        menu->addSeparator();
      } else {
        // at() throws if a popup lists a command that createActions did not make.
        menu->addAction(actions_.at(id));
      }
    }
    // Refreshing on aboutToShow makes an opened menu correct at once, rather than at the next
    // timer tick.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUI);
  }
  recentPlaceholder_ = actions_.at(Command::RecentFiles);
}

void CMainFrame::createToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Standard"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(16, 15));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QStyle* style = this->style();
  QList<QToolButton*> buttons;
  for (const ToolbarButton& button : ToolbarButtons()) {
    if (button.id == Command::Separator) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = actions_.at(button.id);
    action->setIconText(Text(button.label));
    // An icon already set on the action is kept; only a missing one falls back to ToolIcon.
    if (action->icon().isNull()) action->setIcon(ToolIcon(style, button.id));
    toolBar_->addAction(action);
    if (auto* tool = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
      tool->setObjectName(QStringLiteral("ToolButton%1").arg(static_cast<int>(button.id)));
      buttons << tool;
    }
  }
  // Every button takes the size of the first one's label.
  if (!buttons.isEmpty()) {
    // Using the first button's size hint makes the whole row even, whatever the other labels'
    // lengths.
    const QSize size = buttons.front()->sizeHint();
    for (QToolButton* tool : buttons) tool->setFixedSize(size);
  }
}

void CMainFrame::createStatusBar() {
  statusBar()->showMessage(QString());
  locks_ = std::make_unique<LockIndicators>(statusBar());
}

QAction* CMainFrame::Action(Command command) const {
  const auto it = actions_.find(command);
  // Unlike actions_.at, an unknown command gives nullptr here.
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::readSettings() {
  QSettings settings = EditorProfile();
  recent_.Read(settings);
  const QByteArray geometry = settings.value(QStringLiteral("Settings/Geometry")).toByteArray();
  // A missing or unusable saved placement leaves a 1000 by 720 window.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(1000, 720);
  const QByteArray state = settings.value(QStringLiteral("Settings/State")).toByteArray();
  if (!state.isEmpty()) restoreState(state);
  updateRecentFiles();
}

void CMainFrame::writeRecentFiles() {
  QSettings settings = EditorProfile();
  recent_.Write(settings);
}

void CMainFrame::setCurrentFile(const QString& path) {
  recent_.Add(path);
  updateRecentFiles();
  writeRecentFiles();
}

void CMainFrame::updateRecentFiles() {
  QMenu* fileMenu = nullptr;
  // The File menu is found as the menu holding the placeholder action. If none holds it, the
  // entries are still built but shown nowhere.
  for (QObject* object : recentPlaceholder_->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(object)) fileMenu = menu;
  }
  for (QAction* action : recentActions_) {
    if (fileMenu) fileMenu->removeAction(action);
    // Deleted after the current event rather than at once, so an action whose own triggered
    // handler is still running is not destroyed under it.
    action->deleteLater();
  }
  recentActions_.clear();
  // The entries take the place of the "recent files" item, which shows (disabled) only while the
  // list is empty.
  const QStringList& paths = recent_.Paths();
  recentPlaceholder_->setVisible(paths.isEmpty());
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    auto* action = new QAction(RecentFiles::MenuText(i, path), this);
    action->setStatusTip(Text(StatusText(FindCommand(Command::RecentFiles)->prompt)));
    // The path is copied into the handler, so later changes to the list do not alter what an entry
    // opens.
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
    // Each entry is inserted just before the placeholder, so the entries appear in the list's
    // order above it.
    if (fileMenu) fileMenu->insertAction(recentPlaceholder_, action);
    recentActions_ << action;
  }
}

void CMainFrame::updateWindowTitle() {
  const QString path = doc_->PathName();
  const QString name = path.isEmpty() ? QStringLiteral("無題") : QFileInfo(path).fileName();
  // "[*]" shows as "*" while the story has changes that are not saved.
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, QLatin1String(kFrameTitle)));
  setWindowModified(doc_->IsModified());
}

void CMainFrame::OfferRecovery() { recovery_->OfferLater(); }

bool CMainFrame::OpenFile(const QString& path) {
  // When SaveModified returns false, the open is abandoned and the current document is left as it
  // is. Otherwise the path is made absolute before the document sees it.
  if (!doc_->SaveModified()) return false;
  return doc_->OnOpenDocument(QFileInfo(path).absoluteFilePath());
}

void CMainFrame::switchPane(int step) {
  const QList<QWidget*> order{panes_.coordinate, panes_.timeline, panes_.animation, view_};
  int current = -1;
  // Walks up from the focused widget to the pane that contains it; current stays -1 when the focus
  // is outside all four.
  for (QWidget* w = QApplication::focusWidget(); w && current < 0; w = w->parentWidget()) {
    current = static_cast<int>(order.indexOf(w));
  }
  const int n = static_cast<int>(order.size());
  // Steps wrap: from the view (3) forward gives (3+1+4) mod 4 = 0, the coordinate pane. With no
  // pane focused, forward starts at the first pane and backward at the last.
  const int next = current < 0 ? (step > 0 ? 0 : n - 1) : (current + step + n) % n;
  QWidget* pane = order[next];
  // A pane made of controls gives the focus to its first control that takes it.
  QWidget* target = pane;
  if (!(pane->focusPolicy() & Qt::TabFocus)) {
    // The walk stops at the first widget in the focus chain outside the pane. If no visible,
    // enabled tab stop is found, the pane itself takes the focus.
    for (QWidget* w = pane->nextInFocusChain(); w != pane && pane->isAncestorOf(w);
         w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(pane) && w->isEnabled()) {
        target = w;
        break;
      }
    }
  }
  target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // When SaveModified returns false, the window stays open and nothing is stored.
  if (!doc_->SaveModified()) {
    event->ignore();
    return;
  }
  // The placement is taken only from a window that was shown.
  if (isVisible()) {
    QSettings settings = EditorProfile();
    settings.setValue(QStringLiteral("Settings/Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("Settings/State"), saveState());
  }
  writeRecentFiles();
  // The story was saved or its changes were given up: its recovery copy goes.
  recovery_->Closing();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; dropEvent decides what the files are.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const auto urls = event->mimeData()->urls();
  // Only the first URL decides whether the drop is taken at all and what it opens or imports.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  activateWindow();
  // The drop's own event handling ends before the document opens (it may show message boxes).
  // A model file is imported as a new row; anything else is opened as a story.
  const QString path = urls.front().toLocalFile();
  // Audio files join the story's sounds.
  std::vector<std::filesystem::path> sounds;
  // Sound files are gathered from every local URL, not just the first. If any is found, only they
  // are added, and a model or story in the same drop is ignored.
  for (const QUrl& url : urls) {
    const std::filesystem::path file = ToPath(url.toLocalFile());
    if (url.isLocalFile() && editor::IsSoundFileName(file)) sounds.push_back(file);
  }
  if (!sounds.empty()) {
    // Deferred with a zero-delay timer, like the two branches below; the list is copied into the
    // handler.
    QTimer::singleShot(0, this, [this, sounds] { doc_->AddSoundFiles(sounds); });
    return;
  }
  if (editor::IsModelFileName(ToPath(path))) {
    QTimer::singleShot(0, this, [this, path] { doc_->ImportFile(path); });
    return;
  }
  // OpenFile still runs SaveModified first, so a drop onto a changed story can end without opening
  // anything.
  QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}

}  // namespace editor::shell
