#pragma once
// The editor's document open and package write, without a window.
//
// OpenDocument is the editor's open of a `.varirer` document: the scene and rows are emptied, the
// manipulator models read, the file read, the sound bank rebuilt from the document's sound folder
// and every model file read again relative to the document (entry 0, the camera, relative to the
// program folder). WritePackage is the first half of the run command: the same story written as a
// package with its models, materials (with their pixels) and sounds.
//
// The scene must have its graphics device (a headless one does for packing): models are finished
// into draw lists and textures are made while they are read.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/CAudio.h"
#include "import/ModelRead.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

enum class OpenStatus {
  Opened,
  NotADocument,  // the extension is not "varirer": nothing was loaded
  Unreadable,    // the file could not be read as a document (see message)
  ModelFailed,   // a model file could not be read (failedModel); the models before it stay
};

struct OpenOutcome {
  OpenStatus status = OpenStatus::Opened;
  std::string message;                // why the document or the model file could not be read
  std::filesystem::path failedModel;  // the full path of the model file that failed
};

// True when the extension (after the last '.') is "varirer" in any case. Extensions longer than
// 15 characters never count.
bool HasDocumentExtension(const std::filesystem::path& path);

// The folder the document's stored paths are relative to: the document's own folder (absolute).
std::filesystem::path DocumentFolder(const std::filesystem::path& documentPath);

// The full path of model-file entry k: entry 0 in the program folder, absolute entries as they
// are, the others in the document's folder. Either separator.
std::filesystem::path ModelFilePath(const std::filesystem::path& documentFolder, std::size_t k,
                                    std::u16string_view entry);

// Why the model file at file was not read, for the message that names it: "no such file" when it
// is not there, else the read's cause in words with its reason (the reader's own words, the
// budget it passed, the signal that ended it).
std::string ModelReadReason(const std::filesystem::path& file,
                            const importer::ModelReadResult& result);

// Rebuilds the sound bank: the old bank is destroyed first, then a new editor bank reads every
// WAV file of documentFolder/soundFolder through the output openOutput opens.
void RefreshSoundBank(
    std::unique_ptr<engine::audio::CAudio>& audio, const std::filesystem::path& documentFolder,
    const std::u16string& soundFolder,
    const engine::audio::OutputOpener& openOutput = engine::audio::AudioOutput::OpenDefault);

// Opens the document at path into the scene, rows and sound bank. The current frame and selected
// row are kept (both 0 when either was negative). A model file that fails ends the open; the
// caller shows its full path and the reason (the editor in a message box, varirer-cli on stderr).
// A file that cannot be read as a document leaves a new, empty story with the settings of the
// story before it, as New would: nothing of the half-read file stays to be saved over anything.
// The process's current directory is not changed: every stored path is resolved explicitly.
OpenOutcome OpenDocument(
    const std::filesystem::path& path, scene::DOrezErodoz3O& scene, scene::RowList& rows,
    std::unique_ptr<engine::audio::CAudio>& audio,
    const engine::audio::OutputOpener& openOutput = engine::audio::AudioOutput::OpenDefault);

// OpenDocument of the story read from file (a recovery copy) as if it were the document at
// storyPath: its model files and sound folder are found beside storyPath (empty for a story never
// saved, whose model files are stored whole).
OpenOutcome OpenDocumentAs(
    const std::filesystem::path& file, const std::filesystem::path& storyPath,
    scene::DOrezErodoz3O& scene, scene::RowList& rows,
    std::unique_ptr<engine::audio::CAudio>& audio,
    const engine::audio::OutputOpener& openOutput = engine::audio::AudioOutput::OpenDefault);

// An open in three steps, for a caller that reads the model files elsewhere while its own thread
// goes on (the editor reads them on a worker thread and keeps painting its window):
//   1. BeginOpen reads the document (on the device's thread) and lists its model files;
//   2. each file of ModelFiles, in order, is read with importer::ReadModelData (on any thread) and
//      handed to AddOpenedModel (on the device's thread) while Reading() holds;
//   3. FinishOpen ends the open and says how it went.
// OpenDocumentAs runs the three on the calling thread.
class DocumentOpening {
 public:
  // The open of file as if it were the document at storyPath (see OpenDocumentAs). When the
  // document cannot be read (or is no document), nothing is to be read and Outcome() says why.
  DocumentOpening(const std::filesystem::path& file, const std::filesystem::path& storyPath,
                  scene::DOrezErodoz3O& scene, scene::RowList& rows,
                  std::unique_ptr<engine::audio::CAudio>& audio,
                  const engine::audio::OutputOpener& openOutput =
                      engine::audio::AudioOutput::OpenDefault);

  // The full paths of the document's model files, in the order of its rows.
  const std::vector<std::filesystem::path>& ModelFiles() const { return files_; }
  // True while a model file is still to be read: the next is ModelFiles()[Added()].
  bool Reading() const;
  std::size_t Added() const { return added_; }

  // The next model file, its data read as read says, goes into the scene: finished (textures,
  // normals, draw lists) and appended to its models. A read or a finishing that failed (or was
  // cancelled) ends the reading: the open becomes ModelFailed with that file and the reason, the
  // models before it stay and the rows stay as the document has them, so that a save writes
  // the same story back.
  void AddModel(const importer::ModelReadResult& read, importer::ModelData&& data);

  // Ends the open: when every model file was read, the frame and selected row before the open
  // come back (both 0 when either was negative) and the frame's animations are applied.
  OpenOutcome Finish();

 private:
  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  OpenOutcome outcome_;
  std::vector<std::filesystem::path> files_;
  std::size_t added_ = 0;
  std::int32_t frame_ = 0, selectedRow_ = 0;
};

// The package path of the run command: Main.mrpak in the document's folder, or, for a document
// without a path, Main-PID.mrpak in the user's runtime folder, one for each editor process (the
// program folder may be read-only, and its own Main.mrpak is the package Player opens by
// default). Empty when that folder is not available.
std::filesystem::path RunPackagePath(const std::filesystem::path& documentPath);

// Writes the scene, rows, models, materials and the sounds of the bank (may be null: no sounds)
// as a package at path; m_fileKind becomes "mrpak". The file is replaced only once it was written
// completely; std::system_error when it cannot be.
void WritePackage(const std::filesystem::path& path, scene::DOrezErodoz3O& scene,
                  scene::RowList& rows, engine::audio::CAudio* audio);

}  // namespace editor
