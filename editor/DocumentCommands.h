#pragma once
// The editor's document commands without a window: new document, save, update, import of model
// files with their stored names, run in the player and the runnable-folder export.
//
// The Qt document (CVarirerDoc) keeps the path name and the modified flag and shows the dialogs;
// these functions do the work on the scene, the rows and the sound bank and report what happened
// as values. Texts the shell shows are the constants below.
//
// Paths: stored model-file names are read with either separator and written with '/'. "The
// document folder" is the folder of the document's absolute path, or empty for a document that
// has no path yet.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/CAudio.h"
#include "import/ModelFormats.h"
#include "import/ModelRead.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

// Texts of the document commands.
// Message box when the camera model cannot be read during the first import.
inline constexpr std::u16string_view kCameraReadFailedText = u"カメラの読込に失敗しました";
// Debug output (never shown) when Update finds no path name.
inline constexpr std::u16string_view kNoPathNameText = u"パス名がありません！";
// Title of the folder dialog of the runnable-folder export.
inline constexpr std::u16string_view kExportFolderTitle = u"3D吹き出し漫画プレイヤーの書き出し";
// Message box prefix when a file of the runnable-folder export or the run package could not be
// written, copied or started; the shell appends the detail (a path and the reason) on a new line.
inline constexpr std::u16string_view kExportFailedText = u"書き出しに失敗しました";
inline constexpr std::u16string_view kPlayerStartFailedText = u"Playerを起動できませんでした";
// Message box prefix when a document cannot be written or read (the detail follows on a new line).
inline constexpr std::u16string_view kSaveFailedText = u"ファイルを保存できませんでした";
inline constexpr std::u16string_view kOpenFailedText = u"ファイルを開けませんでした";
// Message box when a model file of the document cannot be read (its full path and the reason
// follow on new lines).
inline constexpr std::u16string_view kModelReadFailedText = u"モデルファイルを読み込めませんでした";
// The question before Remove model ("%1" is the row's name); the removal cannot be undone.
inline constexpr std::u16string_view kRemoveModelQuestion =
    u"モデル「%1」を削除しますか?\n削除は元に戻せません。";
// File-dialog filters in Qt's form ("label (patterns)" joined by ";;") and default suffixes.
inline constexpr std::u16string_view kDocumentFilter = u"Vurur Varirerファイル(*.varirer)";
inline constexpr std::u16string_view kDocumentSuffix = u"varirer";
// The import's filter comes from the table of model formats.
inline const std::u16string kImportFilter = importer::ModelFileFilter();
inline constexpr std::u16string_view kImportSuffix = u"mqo";
// Name of the camera row an import into an empty scene creates.
inline constexpr std::u16string_view kCameraRowName = u"カメラ初期位置";

// A failed write or read: empty when the operation succeeded, else the reason (UTF-8, from the
// system or the archive reader) for the detail line of the message box.
struct FileError {
  std::string reason;
  std::filesystem::path path;  // the file the reason is about
  explicit operator bool() const { return !reason.empty(); }
};

// The document folder of a path name: the folder of its absolute form, empty for an empty path.
// (Same as DocumentFolder of DocumentOpen.h; named here for the commands.)
std::filesystem::path FolderOfDocument(const std::filesystem::path& documentPath);

// The stored name of a model file: relative to folder when the file lies inside it (the folder,
// then a separator, then the rest: the rest is stored), else the whole path. The comparison is
// case-sensitive and by whole folder names, so /story/a.mqo is never stored relative to /sto.
// An empty folder stores every path whole. Separators in the result are '/'.
std::u16string StoredModelName(const std::filesystem::path& file,
                               const std::filesystem::path& folder);

// New document: the scene is reset (settings, file kind and sound bank stay), the manipulator
// models are read again and every row is destroyed. The undo history goes with the rows.
void NewDocument(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// Save: true when the path name can be saved to directly (it ends in ".varirer" in any case);
// false means the shell runs Save As instead (no path, or another extension).
bool CanSaveInPlace(const std::filesystem::path& documentPath);

// Writes the document (m_fileKind := "varirer") through the safe save: the old file is replaced
// only once the new one was written completely. On success the shell clears the modified flag.
FileError SaveDocument(const std::filesystem::path& path, scene::DOrezErodoz3O& scene,
                       scene::RowList& rows);

// Save As after the dialog: SaveDocument, and on success the sound bank is rebuilt from the new
// document folder. The shell then sets the path name (and the recent-file entry).
FileError SaveDocumentAs(
    const std::filesystem::path& path, scene::DOrezErodoz3O& scene, scene::RowList& rows,
    std::unique_ptr<engine::audio::CAudio>& audio,
    const engine::audio::OutputOpener& openOutput = engine::audio::AudioOutput::OpenDefault);

// True when the file's extension is one the import reads, in any case: mqo, mrba, gltf, glb, vrm,
// fbx, obj, dae or pmx.
bool IsModelFileName(const std::filesystem::path& file);

// Import after the file dialog (the chosen path) into the document whose folder is given.
struct ImportOutcome {
  bool cameraAdded = false;   // the scene had no model: the camera model and its row were added
  bool cameraFailed = false;  // ... and the camera model could not be read: show
                              // kCameraReadFailedText (the import goes on with the chosen file)
  bool imported = false;      // the chosen model and its row were added
  bool unsupported = false;   // the extension is not a model file's: nothing of it was read
  bool cancelled = false;     // the read was cancelled: nothing at all changed (no camera either)
  std::string failure;        // why the chosen file was not imported; empty when it was
  // The document changed (camera or model added): the shell marks it modified. Either way it
  // notifies every view with the "imported" hint.
  bool Modified() const { return cameraAdded || imported; }
};
// 1. With no model yet: the camera model (program folder/DoNotTouch/Camera.mrmqo) becomes model 0
//    with the row "カメラ初期位置", keyed at frame 0 at position (0, -200, -1000).
// 2. A file ending in .mqo or .mrba (any case) is read as a new model; on success its row, named
//    by the file title and keyed at frame 0, is appended with undo lists as long as the history;
//    m_frame becomes 0 and m_selectedRow the new model. A failed read changes nothing; failure
//    says why (the shell shows it with kModelReadFailedText and the file).
// The file is read on the calling thread.
ImportOutcome ImportModelFile(const std::filesystem::path& file,
                              const std::filesystem::path& documentFolder,
                              scene::DOrezErodoz3O& scene, scene::RowList& rows);

// The same import for a caller that read the chosen file's data itself, off the device's thread,
// with importer::ReadModelData (read says how that went; data holds the model when it was read).
// This half runs on the device's thread. A cancelled read changes nothing at all.
ImportOutcome FinishImport(const std::filesystem::path& file,
                           const std::filesystem::path& documentFolder,
                           scene::DOrezErodoz3O& scene, scene::RowList& rows,
                           const importer::ModelReadResult& read, importer::ModelData&& data);

// Appends the model file as a new model with its stored name (relative to storedRelativeTo) as
// the model-file entry of its index, and selects it. False (and nothing changed) when it cannot
// be read; failure (when given) then receives the reason.
bool ImportModel(const std::filesystem::path& file, const std::filesystem::path& storedRelativeTo,
                 scene::DOrezErodoz3O& scene, std::string* failure = nullptr);
// The same with the file's data read already (read says how that went).
bool AddImportedModel(const std::filesystem::path& file,
                      const std::filesystem::path& storedRelativeTo, scene::DOrezErodoz3O& scene,
                      const importer::ModelReadResult& read, importer::ModelData&& data,
                      std::string* failure = nullptr);

// Update, after the shell ran Save: an empty (never saved) path writes kNoPathNameText to the
// debug output and returns false; otherwise the shell opens the path again with OpenDocument
// (frame and row are kept) and this returns true.
bool CanReload(const std::filesystem::path& documentPath);

// Run: Main.mrpak is written (m_fileKind := "mrpak") in the document folder, or in the user's
// runtime folder for a document never saved; then the Player beside the editor is to be started
// on it.
struct RunPlan {
  FileError error;                     // the package could not be written: nothing to start
  std::filesystem::path packagePath;   // Main.mrpak written
  std::filesystem::path playerPath;    // program folder/Player
  std::vector<std::string> arguments;  // {packagePath}: the Player's only argument
};
// Writes the package. The shell then marks the document modified (also on failure, as the file
// kind changed) and, without error, calls StartPlayer(plan).
RunPlan WriteRunPackage(const std::filesystem::path& documentPath, scene::DOrezErodoz3O& scene,
                        scene::RowList& rows, engine::audio::CAudio* audio);
// Starts the Player of the plan detached (platform::StartDetached); the error names the program
// when it cannot be started (the shell shows kPlayerStartFailedText with it).
FileError StartPlayer(const RunPlan& plan);

// Runnable-folder export into folder (chosen in the folder dialog titled kExportFolderTitle):
// Main.mrpak, then the Player program, its help page Player.html and DoNotTouch/CoreShader.glsl
// copied from the program folder, overwriting. Every step is tried; the errors list the files
// that failed (the shell shows kExportFailedText with them). The shell marks the document
// modified afterwards.
std::vector<FileError> ExportRunnableFolder(const std::filesystem::path& folder,
                                            scene::DOrezErodoz3O& scene, scene::RowList& rows,
                                            engine::audio::CAudio* audio,
                                            const std::filesystem::path& programFolder);

}  // namespace editor
