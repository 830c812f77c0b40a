#pragma once
// The editor's document: the story's scene and rows (given by the program), its sound bank, the
// path and modified mark, the file commands with their dialogs and messages, and the update hints
// to the panes, which reach the story through the document.
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/CellCommands.h"
#include "editor/DocumentOpen.h"
#include "editor/SettingValues.h"
#include "editor/shell/CEditorPane.h"

class QWidget;

namespace editor::shell {

class CVarirerView;

class CVarirerDoc : public DocumentHost {
 public:
  CVarirerDoc(QWidget* window, scene::DOrezErodoz3O& scene, scene::RowList& rows);
  ~CVarirerDoc() override;

  void SetView(CVarirerView* view) { view_ = view; }
  void AddPane(CEditorPane* pane) { panes_.push_back(pane); }
  // Told when the path or the modified mark changes (window title, recent files).
  void SetOnPathChanged(std::function<void(const QString&)> changed) {
    pathChanged_ = std::move(changed);
  }
  void SetOnModifiedChanged(std::function<void(bool)> changed) {
    modifiedChanged_ = std::move(changed);
  }
  // Told of every change of the modified mark, also when it does not change: true after each
  // edit, false whenever the story is as its file (saved, opened, new). The recovery copy
  // follows it.
  void SetOnEdited(std::function<void(bool)> edited) { edited_ = std::move(edited); }
  // Told after a story was read by an open (also when one of its model files failed).
  void SetOnOpened(std::function<void()> opened) { opened_ = std::move(opened); }
  // Repaints the timeline pane.
  void SetOnRepaintTimeline(std::function<void()> repaint) {
    repaintTimeline_ = std::move(repaint);
  }

  // DocumentHost.
  scene::DOrezErodoz3O& Scene() override { return scene_; }
  scene::RowList& Rows() override { return rows_; }
  const std::unique_ptr<engine::audio::CAudio>& SoundBank() override { return bank_; }
  void SetModifiedFlag(bool modified = true) override;
  void UpdateAllViews(CEditorPane* sender, int hint) override;
  std::filesystem::path DocumentFolder() const override;
  void Refresh() override;
  void AddSoundFiles(const std::vector<std::filesystem::path>& files) override;

  const QString& PathName() const { return path_; }
  bool IsModified() const { return modified_; }

  // A new, empty story: the scene and rows emptied, the manipulators read again.
  bool OnNewDocument();
  // Reads the document at path (see the open command); false when it could not be read.
  bool OnOpenDocument(const QString& path);
  // Reads the story kept in a recovery copy as the story at storyPath (empty: never saved), marked
  // modified so that nothing is written over that file before the author saves. False (with a
  // message) when the copy could not be read; the editor is then on a new story.
  bool OnRestoreDocument(const QString& copyPath, const QString& storyPath);
  // Writes the document (or, when the file kind is "mrpak", the package) to path.
  bool OnSaveDocument(const QString& path);
  // Asks whether to save a modified document; false when the user cancels (or the save failed).
  bool SaveModified();

  // The commands.
  void OpenCommand();
  bool SaveCommand();
  bool SaveAsCommand();
  void UpdateCommand();
  void ImportCommand();
  // The import of one model file, as after the import dialog's OK. A model from the starter kit
  // is copied into the story's "models" folder first; one from elsewhere outside the story's
  // folder is offered for copying.
  void ImportFile(const QString& path);
  void RunCommand();
  void WindowsExportCommand();
  // The settings command's values taken into the story; the sound bank is read again from the
  // sound folder.
  editor::CommandEffect ApplySettings(const editor::SettingValues& values);
  // The story as it stands written as a package at path (for a video); why not, or empty.
  std::string WriteStoryPackage(const std::filesystem::path& path);

 private:
  void SetPathName(const QString& path);
  // The file to import for the chosen one: the chosen file, or its copy beside the story;
  // nothing when the import was cancelled or the copy failed (said in a message box).
  std::optional<QString> ModelToImport(const QString& path);
  void Warn(const QString& text);
  // Opens file as the story at storyPath: the document is read, then its model files off the
  // window's thread under the reading window, each finished on this thread.
  editor::OpenOutcome OpenStory(const std::filesystem::path& file,
                                const std::filesystem::path& storyPath);
  // Runs f with the view's graphics context current (model reads and resets touch the device).
  void WithContext(const std::function<void()>& f);

  QWidget* window_;
  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  std::unique_ptr<engine::audio::CAudio> bank_;
  CVarirerView* view_ = nullptr;
  std::vector<CEditorPane*> panes_;
  QString path_;
  bool modified_ = false;
  std::function<void(const QString&)> pathChanged_;
  std::function<void(bool)> modifiedChanged_;
  std::function<void(bool)> edited_;
  std::function<void()> opened_;
  std::function<void()> repaintTimeline_;
};

}  // namespace editor::shell
