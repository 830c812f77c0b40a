/*
 * The document over the scene and row list the editor shows. It opens, restores, saves and imports
 * stories, adds sounds, and writes packages for the player or for export, telling the author
 * through message boxes. Scene work that may touch the 3D view runs inside WithContext, so the
 * view's context is current meanwhile. After a change, SetModifiedFlag and UpdateAllViews tell the
 * window and the panes. Opening goes through OpenStory, which reads the story's model files in a
 * CModelReadProgress window before finishing the story.
 */
#include "editor/shell/CVarirerDoc.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <system_error>

#include "editor/DocumentCommands.h"
#include "editor/DocumentOpen.h"
#include "editor/ModelCopy.h"
#include "editor/SoundImport.h"
#include "editor/UndoHistory.h"
#include "editor/shell/CModelReadProgress.h"
#include "editor/shell/CVarirerView.h"
#include "editor/shell/DialogStart.h"
#include "editor/shell/ExportDone.h"
#include "export/SoundConverter.h"
#include "engine/audio/CAudio.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "shell/QtPaths.h"
#include "shell/QtText.h"

namespace editor::shell {

namespace {

const QString kOpenTitle = QStringLiteral("開く");
const QString kSaveAsTitle = QStringLiteral("名前を付けて保存");

// Turns the editor's UTF-16 message texts into QString for the message boxes.
QString Q(std::u16string_view text) { return ToQString(std::u16string(text)); }

// The message of a failed file operation: the command's text, then the file and the reason.
QString FailureText(std::u16string_view text, const editor::FileError& error) {
  // An empty path adds no line: ("Save failed", "a.vrr", "denied") gives "Save
  // failed\na.vrr\ndenied", and with no path it gives "Save failed\ndenied".
  QString detail = ToQPath(error.path);
  if (!detail.isEmpty()) detail += QStringLiteral("\n");
  return Q(text) + QStringLiteral("\n") + detail + QString::fromStdString(error.reason);
}

}  // namespace

// window_ is the parent of every message box and file dialog the document opens.
CVarirerDoc::CVarirerDoc(QWidget* window, scene::DOrezErodoz3O& scene, scene::RowList& rows)
    : window_(window), scene_(scene), rows_(rows) {
  // Before any document names its folder, the bank reads the default sound folder.
  editor::RefreshSoundBank(bank_, {}, u"WAV");
}

// The sound bank and its output close with the document, while the application still exists.
CVarirerDoc::~CVarirerDoc() = default;

// The settings take the document's folder, so they depend on where the story was saved.
editor::CommandEffect CVarirerDoc::ApplySettings(const editor::SettingValues& values) {
  return editor::ApplySettings(values, DocumentFolder(), scene_, bank_);
}

// edited_ hears every call, even one that leaves the flag as it was; modifiedChanged_ hears only
// real changes. Two calls with true give edited_ two calls and modifiedChanged_ at most one.
void CVarirerDoc::SetModifiedFlag(bool modified) {
  if (edited_) edited_(modified);
  if (modified_ == modified) return;
  modified_ = modified;
  if (modifiedChanged_) modifiedChanged_(modified_);
}

// The pane that made the change is skipped, since it already shows it; a null sender reaches every
// pane.
void CVarirerDoc::UpdateAllViews(CEditorPane* sender, int hint) {
  for (CEditorPane* pane : panes_) {
    if (pane != sender) pane->OnUpdate(sender, hint);
  }
}

std::filesystem::path CVarirerDoc::DocumentFolder() const {
  return editor::DocumentFolder(ToPath(path_));
}

// The scene takes the current frame's animation values first, then the timeline repaints and
// visibility is worked out.
void CVarirerDoc::Refresh() {
  scene::ApplyFrameAnimations(scene_, rows_);
  if (repaintTimeline_) repaintTimeline_();
  scene::UpdateVisibility(scene_, rows_);
  // The current cell or its values changed: the coordinate pane and the animation list show the
  // new one, as after a click in the grid.
  UpdateAllViews(nullptr, kHintSelectionChanged);
}

// An empty list does nothing.
void CVarirerDoc::AddSoundFiles(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  // Sounds are copied into the story's folder, so an unsaved story must be saved first. A No, a
  // cancelled Save As or a save that still leaves no path adds nothing.
  if (path_.isEmpty()) {
    const auto answer = QMessageBox::question(window_, QApplication::applicationDisplayName(),
                                              Q(editor::kSaveBeforeSoundsQuestion),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes || !SaveAsCommand() || path_.isEmpty()) return;
  }
  // The target is the scene's sound folder, taken relative to the document's folder.
  const std::filesystem::path folder =
      DocumentFolder() / platform::NativePath(scene_.m_soundFolder);
  const std::filesystem::path ffmpeg = exporter::FindFfmpeg(platform::ProgramFolder());
  // Failures are gathered as "file: reason" lines, so one bad file does not stop the rest, and
  // they are shown in a single warning at the end.
  QString failures;
  QApplication::setOverrideCursor(Qt::WaitCursor);  // a conversion takes a moment
  for (const auto& file : files) {
    const editor::SoundAdded added = editor::AddSoundFile(file, folder, ffmpeg);
    if (added.error) {
      failures += QStringLiteral("\n") + ToQPath(file) + QStringLiteral(": ") +
                  QString::fromStdString(added.error.reason);
    }
  }
  // The bank is read again even when every file failed.
  editor::RefreshSoundBank(bank_, DocumentFolder(), scene_.m_soundFolder);
  // The wait cursor goes before the warning, so the message box shows the normal cursor.
  QApplication::restoreOverrideCursor();
  UpdateAllViews(nullptr, kHintSelectionChanged);
  if (!failures.isEmpty()) Warn(Q(editor::kAddSoundFailedText) + failures);
}

void CVarirerDoc::SetPathName(const QString& path) {
  // The path is kept absolute so later folder work has a full path; an empty path stays empty.
  path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  // pathChanged_ hears the path even when it has not changed.
  if (pathChanged_) pathChanged_(path_);
}

void CVarirerDoc::WithContext(const std::function<void()>& f) {
  // Without a view, f still runs, with no context made current.
  if (view_) view_->makeCurrent();
  f();
  if (view_) view_->doneCurrent();
}

void CVarirerDoc::Warn(const QString& text) {
  QMessageBox::warning(window_, QApplication::applicationDisplayName(), text);
}

bool CVarirerDoc::OnNewDocument() {
  // Gestures in progress end before the scene they point into is replaced.
  if (view_) view_->ResetGestures();
  WithContext([this] { editor::NewDocument(scene_, rows_); });
  SetPathName(QString());
  SetModifiedFlag(false);
  UpdateAllViews(nullptr, kHintOpened);
  return true;
}

// file is the file read and storyPath the story's own path; they differ when a recovery copy is
// read.
editor::OpenOutcome CVarirerDoc::OpenStory(const std::filesystem::path& file,
                                           const std::filesystem::path& storyPath) {
  if (view_) view_->ResetGestures();
  // Held in an optional because the opening must be built while the context is current.
  std::optional<editor::DocumentOpening> opening;
  WithContext([&] { opening.emplace(file, storyPath, scene_, rows_, bank_); });
  if (opening->Reading()) {
    // The story before is gone: no recovery copy is taken of the story half read meanwhile.
    SetModifiedFlag(false);
    // A model the author cancels ends the reading as a model that cannot be read does.
    CModelReadProgress reading(
        window_, opening->ModelFiles(),
        [&](std::size_t, const importer::ModelReadResult& read, importer::ModelData&& data) {
          // Returning Reading() stops the remaining files once the opening has stopped reading,
          // for example after a failed or cancelled model.
          WithContext([&] { opening->AddModel(read, std::move(data)); });
          return opening->Reading();
        });
    reading.Run();
  }
  // The text target is made only for a story that opened fully.
  editor::OpenOutcome outcome;
  WithContext([&] {
    outcome = opening->Finish();
    if (outcome.status == editor::OpenStatus::Opened && view_) view_->CreateTextTarget();
  });
  // The rows' states are recorded whatever the outcome.
  editor::RecordRowStates(rows_);
  return outcome;
}

// The four outcomes differ in the path kept, which returns fail and whether opened_ hears of it.
bool CVarirerDoc::OnOpenDocument(const QString& path) {
  const editor::OpenOutcome outcome = OpenStory(ToPath(path), ToPath(path));
  switch (outcome.status) {
    case editor::OpenStatus::NotADocument:
      break;  // nothing was loaded; the views are told all the same
    case editor::OpenStatus::Unreadable:
      // The scene is a new, empty story now: the path of the story before must go with it, or a
      // save would write the empty story over that file.
      SetPathName(QString());
      SetModifiedFlag(false);
      // The panes show the empty story before the warning appears over it.
      UpdateAllViews(nullptr, kHintOpened);
      Warn(Q(editor::kOpenFailedText) + QStringLiteral("\n") + path + QStringLiteral("\n") +
           QString::fromStdString(outcome.message));
      return false;
    case editor::OpenStatus::ModelFailed:
      // The path name is already the document's: the story was read, one model file was not.
      SetPathName(path);
      SetModifiedFlag(false);
      UpdateAllViews(nullptr, kHintOpened);
      Warn(Q(editor::kModelReadFailedText) + QStringLiteral("\n") + ToQPath(outcome.failedModel) +
           QStringLiteral("\n") + QString::fromStdString(outcome.message));
      // opened_ hears of a story read without one model, though the call still returns false.
      if (opened_) opened_();
      return false;
    case editor::OpenStatus::Opened:
      SetPathName(path);
      SetModifiedFlag(false);
      break;
  }
  // Reached by NotADocument and Opened; the other outcomes told the views before their warnings.
  UpdateAllViews(nullptr, kHintOpened);
  if (outcome.status == editor::OpenStatus::Opened && opened_) opened_();
  return true;
}

// The copy is read, but the story's own path is kept, so a save writes to the story's file rather
// than to the copy.
bool CVarirerDoc::OnRestoreDocument(const QString& copyPath, const QString& storyPath) {
  const editor::OpenOutcome outcome = OpenStory(ToPath(copyPath), ToPath(storyPath));
  if (outcome.status == editor::OpenStatus::NotADocument ||
      outcome.status == editor::OpenStatus::Unreadable) {
    SetPathName(QString());
    SetModifiedFlag(false);
    UpdateAllViews(nullptr, kHintOpened);
    Warn(Q(editor::kOpenFailedText) + QStringLiteral("\n") + copyPath + QStringLiteral("\n") +
         QString::fromStdString(outcome.message));
    return false;
  }
  // The rows are the copy's: the story differs from its file until the author saves.
  SetPathName(storyPath);
  SetModifiedFlag(true);
  UpdateAllViews(nullptr, kHintOpened);
  // Unlike OnOpenDocument, a restore whose model failed still returns true, and opened_ is not
  // called.
  if (outcome.status == editor::OpenStatus::ModelFailed) {
    Warn(Q(editor::kModelReadFailedText) + QStringLiteral("\n") + ToQPath(outcome.failedModel) +
         QStringLiteral("\n") + QString::fromStdString(outcome.message));
  }
  return true;
}

bool CVarirerDoc::OnSaveDocument(const QString& path) {
  const editor::FileError error = editor::SaveDocument(ToPath(path), scene_, rows_);
  if (error) {
    Warn(FailureText(editor::kSaveFailedText, error));
    return false;
  }
  // The flag clears only after a successful write; a failed save leaves the story marked modified.
  SetModifiedFlag(false);
  return true;
}

// True lets the caller go on: nothing to save, No (edits dropped) or a successful save. False on
// Cancel, a failed save or a cancelled Save As.
bool CVarirerDoc::SaveModified() {
  if (!modified_) return true;
  // An unsaved story is named 無題 in the question.
  const QString name = path_.isEmpty() ? QStringLiteral("無題") : QFileInfo(path_).fileName();
  const auto answer = QMessageBox::question(
      window_, QApplication::applicationDisplayName(),
      QStringLiteral("%1 への変更を保存しますか?").arg(name),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return SaveCommand();
}

void CVarirerDoc::OpenCommand() {
  // Open drops the story in hand as a recent or dropped file does: the same question first.
  if (!SaveModified()) return;
  const QString path = QFileDialog::getOpenFileName(
      window_, kOpenTitle, DialogStartFolder(DocumentFolder()), Q(editor::kDocumentFilter));
  if (path.isEmpty()) return;
  RememberDialogChoice(path);
  OnOpenDocument(path);
}

bool CVarirerDoc::SaveCommand() {
  // The file kind is set before either path, so both saves write it.
  scene_.m_fileKind = u"varirer";
  // With no path, or a file CanSaveInPlace refuses, the save goes through the Save As dialog.
  if (!path_.isEmpty() && editor::CanSaveInPlace(ToPath(path_))) return OnSaveDocument(path_);
  return SaveAsCommand();
}

bool CVarirerDoc::SaveAsCommand() {
  scene_.m_fileKind = u"varirer";
  QFileDialog dialog(window_);
  dialog.setWindowTitle(kSaveAsTitle);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(DialogStartFolder(DocumentFolder()));
  dialog.setNameFilter(Q(editor::kDocumentFilter));
  dialog.setDefaultSuffix(Q(editor::kDocumentSuffix));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString path = dialog.selectedFiles().front();
  RememberDialogChoice(path);
  // The new path is taken only after the write succeeds, so a failed Save As leaves the document
  // named as before.
  const editor::FileError error = editor::SaveDocumentAs(ToPath(path), scene_, rows_, bank_);
  if (error) {
    Warn(FailureText(editor::kSaveFailedText, error));
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

void CVarirerDoc::UpdateCommand() {
  // A document that could not be saved is not read back: that would drop the unsaved edits.
  if (!SaveCommand() && !path_.isEmpty()) return;
  // After a successful save, path_ names the saved file, and it is read back when CanReload
  // allows.
  if (editor::CanReload(ToPath(path_))) OnOpenDocument(path_);
}

void CVarirerDoc::ImportCommand() {
  QFileDialog dialog(window_);
  dialog.setWindowTitle(kOpenTitle);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDirectory(DialogStartFolder(DocumentFolder()));
  // The starter kit sits in the sidebar; a story with no model of its own yet starts there.
  const std::filesystem::path kit = editor::KitFolder();
  if (!kit.empty()) {
    QList<QUrl> places = dialog.sidebarUrls();
    places.prepend(QUrl::fromLocalFile(ToQPath(kit)));
    dialog.setSidebarUrls(places);
    if (scene_.m_models.size() <= 1) dialog.setDirectory(ToQPath(kit));
  }
  dialog.setNameFilter(Q(editor::kImportFilter));
  dialog.setDefaultSuffix(Q(editor::kImportSuffix));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ImportFile(dialog.selectedFiles().front());
}

// Gives the path to import, which may be a copy made in the story's folder, or nullopt when the
// import should stop.
std::optional<QString> CVarirerDoc::ModelToImport(const QString& path) {
  const std::filesystem::path source = ToPath(path);
  if (!editor::IsModelFileName(source)) return path;  // the import says why not
  std::filesystem::path folder = DocumentFolder();
  // A model already inside the story's folder is used where it is.
  if (!folder.empty() && editor::IsInside(source, folder)) return path;
  const std::filesystem::path kit = editor::KitFolder();
  if (!kit.empty() && editor::IsInside(source, kit)) {
    // A kit model always travels with the story: the story needs a folder first.
    if (folder.empty()) {
      const auto answer = QMessageBox::question(window_, QApplication::applicationDisplayName(),
                                                Q(editor::kSaveBeforeKitQuestion),
                                                QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::Yes);
      // The save's result is not checked: the folder read again decides.
      if (answer == QMessageBox::Yes) SaveAsCommand();
      folder = DocumentFolder();
      if (folder.empty()) return path;  // imported from the kit where it is
    }
  } else {
    // An unsaved story imports an outside model where it lies, without asking.
    if (folder.empty()) return path;
    const auto answer = QMessageBox::question(
        window_, QApplication::applicationDisplayName(), Q(editor::kCopyModelQuestion),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Cancel stops the import; No imports the model from its own place.
    if (answer == QMessageBox::Cancel) return std::nullopt;
    if (answer == QMessageBox::No) return path;
  }
  const editor::ModelCopied copied = editor::CopyModelInto(source, folder);
  if (copied.error) {
    Warn(FailureText(editor::kCopyModelFailedText, copied.error));
    // A failed copy stops the import after the warning.
    return std::nullopt;
  }
  return ToQPath(copied.model);
}

void CVarirerDoc::ImportFile(const QString& chosen) {
  const std::optional<QString> model = ModelToImport(chosen);
  if (!model) return;
  const QString& path = *model;
  const std::filesystem::path file = ToPath(path);
  editor::ImportOutcome outcome;
  // The finishing step fills outcome, which the code after the read looks at; its true result lets
  // a single file's reading end normally.
  const auto finish = [&](std::size_t, const importer::ModelReadResult& read,
                          importer::ModelData&& data) {
    WithContext([&] {
      outcome = editor::FinishImport(file, DocumentFolder(), scene_, rows_, read, std::move(data));
    });
    return true;
  };
  if (editor::IsModelFileName(file)) {
    // The file is read off the window's thread; the window paints meanwhile.
    CModelReadProgress reading(window_, {file}, finish);
    reading.Run();
  } else {
    // A file that is not a model is not read; it goes straight to FinishImport as NotSupported, so
    // its failure is reported like any other.
    finish(0, {importer::ModelReadStatus::NotSupported, {}}, {});
  }
  // A cancelled import leaves the story as it was: no row, nothing marked modified.
  if (outcome.cancelled) return;
  if (outcome.cameraFailed) Warn(Q(editor::kCameraReadFailedText));
  // Only an import that changed the story marks it modified.
  if (outcome.Modified()) SetModifiedFlag(true);
  // The panes are told even of a failed import, before its warning.
  UpdateAllViews(nullptr, kHintImported);
  if (!outcome.imported) {
    Warn(Q(editor::kModelReadFailedText) + QStringLiteral("\n") + path + QStringLiteral("\n") +
         QString::fromStdString(outcome.failure));
  }
}

void CVarirerDoc::RunCommand() {
  editor::RunPlan plan;
  // The package is written from the story's path; the flag below is set whether or not the write
  // worked.
  WithContext([&] { plan = editor::WriteRunPackage(ToPath(path_), scene_, rows_, bank_.get()); });
  SetModifiedFlag(true);
  if (plan.error) {
    Warn(FailureText(editor::kExportFailedText, plan.error));
    return;
  }
  // The player starts only after the package was written without error.
  const editor::FileError started = editor::StartPlayer(plan);
  if (started) Warn(FailureText(editor::kPlayerStartFailedText, started));
}

// Returns an empty string on success, or the message of the system_error thrown while writing.
std::string CVarirerDoc::WriteStoryPackage(const std::filesystem::path& path) {
  std::string error;
  WithContext([&] {
    try {
      editor::WritePackage(path, scene_, rows_, bank_.get());
    } catch (const std::system_error& e) {
      error = e.code().message();
    }
  });
  return error;
}

void CVarirerDoc::WindowsExportCommand() {
  const QString folder = QFileDialog::getExistingDirectory(
      window_, Q(editor::kExportFolderTitle), DialogStartFolder(DocumentFolder()));
  // An empty folder means the dialog was cancelled: nothing is written.
  if (folder.isEmpty()) return;
  RememberDialogChoice(folder);
  std::vector<editor::FileError> errors;
  WithContext([&] {
    errors = editor::ExportRunnableFolder(ToPath(folder), scene_, rows_, bank_.get(),
                                          platform::ProgramFolder());
  });
  SetModifiedFlag(true);
  if (errors.empty()) {
    SayExported(window_, QStringLiteral("Playerとお話を書き出しました。"), ToPath(folder));
    return;
  }
  // Each failed file gets its own "path: reason" line under the export's failure text.
  QString text = Q(editor::kExportFailedText);
  for (const auto& error : errors) {
    text += QStringLiteral("\n") + ToQPath(error.path) + QStringLiteral(": ") +
            QString::fromStdString(error.reason);
  }
  Warn(text);
}

}  // namespace editor::shell
