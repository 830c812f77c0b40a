// The main window's commands: routing by number, the idle update of menus and toolbar, and the
// commands the frame handles itself.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "editor/CommandRules.h"
#include "editor/DocumentCommands.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVarirerDoc.h"
#include "editor/shell/CVarirerView.h"
#include "editor/shell/CommandTable.h"
#include "editor/shell/ExportCommands.h"
#include "editor/shell/LockIndicators.h"
#include "editor/shell/VideoExportCommand.h"
#include "engine/audio/CAudio.h"
#include "platform/Paths.h"
#include "shell/HelpPage.h"
#include "shell/QtPaths.h"

namespace editor::shell {

namespace {

// COLORREF keeps red in the low byte, then green, then blue, and the top byte is ignored. For
// example, 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor FromColorRef(scene::COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of FromColorRef: QColor(0x99, 0x66, 0x33) packs to 0x00336699, and alpha is dropped.
scene::COLORREF ToColorRef(const QColor& c) {
  return static_cast<scene::COLORREF>(c.red()) | (static_cast<scene::COLORREF>(c.green()) << 8) |
         (static_cast<scene::COLORREF>(c.blue()) << 16);
}

QString ProgramFolder() { return ToQPath(platform::ProgramFolder()); }

}  // namespace

// Every branch, including the default for unhandled commands, falls through to updateCommandUI.
// Menus and toolbar therefore reflect the state the command left behind.
void CMainFrame::RunCommand(Command command) {
  switch (command) {
    case Command::New:
      newCommand();
      break;
    case Command::Open:
      doc_->OpenCommand();
      break;
    case Command::Save:
      doc_->SaveCommand();
      break;
    case Command::SaveAs:
      doc_->SaveAsCommand();
      break;
    case Command::Update:
      doc_->UpdateCommand();
      break;
    case Command::Import:
      doc_->ImportCommand();
      break;
    case Command::WindowsExport:
      doc_->WindowsExportCommand();
      break;
    case Command::BrowserExportNivolux:
    case Command::BrowserExportKestrum:
    case Command::JavaExport:
      exportCommand(command);
      break;
    case Command::VideoExport:
      // The video export writes the story package through the document via this callback rather
      // than on its own.
      editor::ExportVideo(this, ToPath(doc_->PathName()), doc_->Scene(),
                          [this](const std::filesystem::path& p) { return doc_->WriteStoryPackage(p); });
      break;
    case Command::Exit:
      close();
      break;
    case Command::Undo:
    case Command::Redo:
    case Command::Cut:
    case Command::Copy:
    case Command::Paste:
    case Command::Delete:
    case Command::CutColumn:
    case Command::DuplicateColumn:
    case Command::First:
    case Command::Previous:
    case Command::Next:
      cellCommand(command);
      break;
    case Command::RemoveModel:
      removeModelCommand();
      break;
    case Command::TranslateMode:
    case Command::RotateMode:
    case Command::ScaleMode:
      transformModeCommand(editor::TransformModeOf(command));
      break;
    case Command::CameraGaze:
      cameraGazeCommand();
      break;
    case Command::Run:
      doc_->RunCommand();
      break;
    case Command::BackColor:
      backColorCommand();
      break;
    case Command::CameraReset:
      cameraResetCommand();
      break;
    case Command::Settings:
      settingsCommand();
      break;
    case Command::FontColor:
      fontColorCommand();
      break;
    case Command::Player1:
    case Command::Player2:
    case Command::Player3:
    case Command::Player4:
    case Command::Player5:
    case Command::Player6:
      playerModeCommand(editor::PlayerModeOf(command));
      break;
    case Command::ToolBar:
      // Only visibility changes here; the menu check mark follows in updateCommandUI below.
      toolBar_->setVisible(!toolBar_->isVisible());
      break;
    case Command::StatusBar:
      statusBar()->setVisible(!statusBar()->isVisible());
      break;
    case Command::Help:
      helpCommand();
      break;
    case Command::About:
      aboutCommand();
      break;
    default:
      break;
  }
  updateCommandUI();
}

void CMainFrame::updateCommandUI() {
  // locks_ may be null, in which case the lock indicators are simply not refreshed.
  if (locks_) locks_->Update();
  const auto& scene = doc_->Scene();
  const auto& rows = doc_->Rows();
  for (const auto& [id, action] : actions_) {
    // These actions are skipped, so their enabled and checked states are never touched here.
    if (id == Command::RecentFiles || id == Command::NextPane || id == Command::PreviousPane) {
      continue;
    }
    if (id == Command::ToolBar) {
      // toolBar_ is null-checked here, unlike in the ToolBar branch of RunCommand.
      action->setChecked(toolBar_ && toolBar_->isVisible());
      continue;
    }
    if (id == Command::StatusBar) {
      action->setChecked(statusBar()->isVisible());
      continue;
    }
    // All other actions take their enabled state from IsEnabled on the current scene and rows.
    // Only checkable actions also take a checked state, from IsChecked.
    action->setEnabled(editor::IsEnabled(id, scene, rows));
    if (action->isCheckable()) action->setChecked(editor::IsChecked(id, scene));
  }
}

void CMainFrame::newCommand() {
  // When SaveModified returns false, the current document stays as it is.
  if (!doc_->SaveModified()) return;
  doc_->OnNewDocument();
}

// The flag is only ever set here, never cleared; an effect with modified false leaves the flag
// unchanged.
void CMainFrame::applyEffect(const editor::CommandEffect& effect) {
  if (effect.modified) doc_->SetModifiedFlag(true);
  if (effect.refresh) doc_->Refresh();
}

void CMainFrame::cellCommand(Command command) {
  auto& scene = doc_->Scene();
  auto& rows = doc_->Rows();
  // The timeline's live selection, taken by reference so the editing commands can change it.
  editor::BlockSelection& selection = panes_.selection();
  editor::CommandEffect effect;
  switch (command) {
    case Command::Undo:
      effect = editor::UndoCommand(scene, rows);
      break;
    case Command::Redo:
      effect = editor::RedoCommand(scene, rows);
      break;
    case Command::Cut:
      // blockClip_ is the frame's own block clipboard, shared by Cut, Copy and Paste.
      effect = editor::Cut(scene, rows, selection, blockClip_);
      break;
    case Command::Copy:
      effect = editor::Copy(scene, rows, selection, blockClip_);
      break;
    case Command::Paste:
      effect = editor::Paste(scene, rows, selection, blockClip_);
      break;
    case Command::Delete:
      effect = editor::Delete(scene, rows, selection);
      break;
    case Command::CutColumn:
      effect = editor::CutColumn(scene, rows, selection);
      break;
    case Command::DuplicateColumn:
      effect = editor::DuplicateColumn(scene, rows, selection);
      break;
    case Command::First:
      effect = editor::FirstFrame(scene);
      break;
    case Command::Previous:
      effect = editor::PreviousFrame(scene);
      break;
    case Command::Next:
      effect = editor::NextFrame(scene);
      break;
    default:
      // Commands not listed here return without applying any effect.
      return;
  }
  applyEffect(effect);
}

void CMainFrame::removeModelCommand() {
  auto& scene = doc_->Scene();
  auto& rows = doc_->Rows();
  const std::int32_t selected = scene.m_selectedRow;
  // Only rows 1 to rows.size() - 1 can be removed, so row 0 never is. For example, with 4 rows,
  // only 1 to 3 pass.
  if (selected < 1 || static_cast<std::size_t>(selected) >= rows.size()) return;
  // The removal records no undo step: it is asked for first.
  const QString question = QString::fromStdU16String(std::u16string(editor::kRemoveModelQuestion))
                               .arg(QString::fromStdU16String(
                                   rows[static_cast<std::size_t>(selected)].m_name));
  // No is the default, so pressing Enter keeps the model.
  if (QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  editor::CommandEffect effect;
  // The view's context is made current only around the removal and released right after.
  view_->makeCurrent();  // the model's buffers are released on the view's device
  effect = editor::RemoveModel(scene, rows);
  view_->doneCurrent();
  // The refresh goes to UpdateAllViews with the selection hint rather than through applyEffect's
  // Refresh.
  if (effect.modified) doc_->SetModifiedFlag(true);
  // The timeline, the coordinate pane and the animation list show the row now at the selection.
  if (effect.refresh) doc_->UpdateAllViews(nullptr, kHintSelectionChanged);
}

void CMainFrame::transformModeCommand(std::int32_t mode) {
  editor::SetTransformMode(doc_->Scene(), mode);
  // After the mode changes, the coordinate pane shows the selected cell's values again.
  panes_.showSelectedValues();
}

void CMainFrame::cameraGazeCommand() { editor::ToggleCameraGaze(doc_->Scene(), doc_->Rows()); }

void CMainFrame::cameraResetCommand() { editor::ResetCamera(doc_->Scene()); }

void CMainFrame::backColorCommand() {
  auto& scene = doc_->Scene();
  // An invalid colour means the dialog was cancelled, and nothing changes.
  const QColor chosen = QColorDialog::getColor(FromColorRef(scene.m_backColor), this);
  if (!chosen.isValid()) return;
  applyEffect(editor::SetBackColor(scene, ToColorRef(chosen)));
}

void CMainFrame::fontColorCommand() {
  auto& scene = doc_->Scene();
  const QColor chosen = QColorDialog::getColor(FromColorRef(scene.m_fontColor), this);
  if (!chosen.isValid()) return;
  applyEffect(editor::SetFontColor(scene, ToColorRef(chosen)));
  // The view's text target is rebuilt with the view's context current, once the new colour has
  // been applied.
  view_->makeCurrent();
  view_->CreateTextTarget();
  view_->doneCurrent();
}

void CMainFrame::settingsCommand() {
  auto& scene = doc_->Scene();
  const auto entered =
      panes_.settingsDialog(this, doc_->DocumentFolder(), editor::CurrentSettings(scene));
  // nullopt means the settings dialog was cancelled.
  if (!entered) return;
  applyEffect(doc_->ApplySettings(*entered));
  // Called after every accepted dialog, even when the values entered are unchanged.
  panes_.soundsReloaded();
}

void CMainFrame::playerModeCommand(std::int32_t mode) {
  applyEffect(editor::SetPlayerMode(doc_->Scene(), mode));
}

void CMainFrame::helpCommand() {
  // The help page is the HTML file in the program's folder.
  OpenHelpPage(this, ProgramFolder() + QStringLiteral("/Varirer.html"));
}

void CMainFrame::aboutCommand() {
  QMessageBox box(this);
  box.setWindowTitle(QStringLiteral("バージョン情報 Vurur Varirer"));
  // The program's icon, or the desktop style's information picture while it has none.
  const QIcon icon = QApplication::windowIcon();
  // With no application icon set, the standard information icon is used.
  if (icon.isNull()) {
    box.setIcon(QMessageBox::Information);
  } else {
    box.setIconPixmap(icon.pixmap(32, 32));
  }
  box.setText(QStringLiteral("Vurur Varirer, Version 2.2"));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void CMainFrame::exportCommand(Command command) {
  const std::filesystem::path documentPath = ToPath(doc_->PathName());
  const auto markModified = [this] { doc_->SetModifiedFlag(true); };
  const auto& bank = doc_->SoundBank();
  // story holds references, so the empty none must outlive the export calls; it does, being a
  // local of this function.
  const std::vector<scene::CWavData> none;
  const editor::ExportStory story{doc_->Scene(), doc_->Rows(), bank ? bank->m_sounds : none};
  switch (command) {
    case Command::BrowserExportNivolux:
      editor::ExportNivolux3D(this, story, documentPath, markModified);
      break;
    case Command::BrowserExportKestrum:
      editor::ExportKestrum3D(this, story, documentPath, markModified);
      break;
    case Command::JavaExport:
      // The Java export gets no markModified, so it never marks the document as modified.
      editor::ExportJava(this, story, documentPath);
      break;
    default:
      break;
  }
}

}  // namespace editor::shell
