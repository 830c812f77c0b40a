/*
 * Carries out the editor's document commands on the scene, rows and sound bank, and returns what
 * happened as values instead of showing dialogs. Writes run through Attempt, which turns system,
 * archive and allocation exceptions into a FileError. Imports run through FinishImport: it first
 * gives an empty scene the camera model and row, then calls AddImportedModel, which appends the
 * model, selects it and stores its file name relative to the document folder. Run and the
 * runnable-folder export both write the package with WritePackage.
 */
#include "editor/DocumentCommands.h"

#include <new>
#include <system_error>

#include "editor/DocumentOpen.h"
#include "editor/UndoHistory.h"
#include "import/LoaderMQO.h"
#include "import/ModelFormats.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "scene/Archive.h"
#include "scene/Document.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

// Runs a write and turns its failures into a FileError about path.
template <typename Write>
FileError Attempt(const fs::path& path, Write&& write) {
  // The path is set before the write, so every failure names the file; success returns an empty
  // FileError, which tests false.
  FileError error;
  error.path = path;
  try {
    write();
    return {};
  } catch (const std::system_error& e) {
    error.reason = e.code().message();
  } catch (const scene::ArchiveError& e) {
    error.reason = e.what();
  } catch (const std::bad_alloc&) {
    error.reason = "out of memory";
  }
  // A caught exception with an empty message would otherwise read as success, since FileError is
  // true only when it has a reason.
  if (error.reason.empty()) error.reason = "unknown error";
  return error;
}

// The error_code overload reports a failed copy instead of throwing; the error names the source
// file.
FileError CopyOver(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (!ec) return {};
  return {ec.message(), from};
}

}  // namespace

fs::path FolderOfDocument(const fs::path& documentPath) { return DocumentFolder(documentPath); }

std::u16string StoredModelName(const fs::path& file, const fs::path& folder) {
  // Both sides with '/' only, so that either separator in what was chosen compares alike.
  std::u16string whole = platform::FromUtf8(file.generic_string());
  // On POSIX generic_string leaves backslashes as they are, so they are replaced here by hand.
  for (auto& c : whole) {
    if (c == u'\\') c = u'/';
  }
  if (folder.empty()) return whole;
  std::u16string base = platform::FromUtf8(folder.generic_string());
  for (auto& c : base) {
    if (c == u'\\') c = u'/';
  }
  // A file that is no longer than the folder, or does not start with it, is stored whole; the
  // match is exact, so case differences count.
  if (whole.size() <= base.size() || whole.compare(0, base.size(), base) != 0) return whole;
  // Example: folder "/" and file "/a.mqo" give "a.mqo".
  if (base.back() == u'/') return whole.substr(base.size());  // the root keeps its separator
  // Only a whole folder name counts: /sto is no folder of /story/a.mqo.
  if (whole[base.size()] != u'/') return whole;
  // Example: folder "/story" (6 characters) and file "/story/m/a.mqo": whole[6] is '/', so
  // "m/a.mqo" is stored.
  return whole.substr(base.size() + 1);
}

void NewDocument(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  scene.ResetScene();
  importer::LoadManipulatorModels(scene);  // a failure shows its own message; the new goes on
  rows.clear();
}

bool CanSaveInPlace(const fs::path& documentPath) { return HasDocumentExtension(documentPath); }

FileError SaveDocument(const fs::path& path, scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  // The file kind is set before the write and stays "varirer" even when the write fails.
  scene.m_fileKind = u"varirer";
  return Attempt(path, [&] { scene::SaveDocumentFile(path, scene, rows, nullptr); });
}

FileError SaveDocumentAs(const fs::path& path, scene::DOrezErodoz3O& scene, scene::RowList& rows,
                         std::unique_ptr<engine::audio::CAudio>& audio,
                         const engine::audio::OutputOpener& openOutput) {
  FileError error = SaveDocument(path, scene, rows);
  // The bank is rebuilt only after a successful write, from the new path's folder, so sounds are
  // looked for beside the new file.
  if (!error) RefreshSoundBank(audio, DocumentFolder(path), scene.m_soundFolder, openOutput);
  return error;
}

bool ImportModel(const fs::path& file, const fs::path& storedRelativeTo,
                 scene::DOrezErodoz3O& scene, std::string* failure) {
  importer::ModelData data;
  const importer::ModelReadResult read =
      importer::ReadModelData(platform::FromUtf8(file.string()), data);
  return AddImportedModel(file, storedRelativeTo, scene, read, std::move(data), failure);
}

bool AddImportedModel(const fs::path& file, const fs::path& storedRelativeTo,
                      scene::DOrezErodoz3O& scene, const importer::ModelReadResult& read,
                      importer::ModelData&& data, std::string* failure) {
  importer::ModelReadResult finished = read;
  if (finished.ok()) {
    // The slot must exist first because FinishModel fills m_models.back(); on failure its graphics
    // are released and the slot removed, leaving the list as it was.
    scene.m_models.emplace_back();
    finished = importer::FinishModel(scene, std::move(data), scene.m_models.back());
    if (!finished.ok()) {
      scene.m_models.back().ReleaseGraphics();
      scene.m_models.pop_back();
    }
  }
  if (!finished.ok()) {
    if (failure) *failure = ModelReadReason(file, finished);
    return false;
  }
  // m_modelFiles may be shorter than m_models, so it is grown first; any gap gets empty names.
  const std::size_t index = scene.m_models.size() - 1;
  scene.m_selectedRow = static_cast<std::int32_t>(index);
  if (scene.m_modelFiles.size() <= index) scene.m_modelFiles.resize(index + 1);
  scene.m_modelFiles[index] = StoredModelName(file, storedRelativeTo);
  return true;
}

bool IsModelFileName(const fs::path& file) { return importer::IsModelFileName(file); }

ImportOutcome ImportModelFile(const fs::path& file, const fs::path& documentFolder,
                              scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  importer::ModelData data;
  // A file with another extension is never read; NotSupported lets FinishImport still run the
  // camera step before reporting it.
  importer::ModelReadResult read{importer::ModelReadStatus::NotSupported, {}};
  if (IsModelFileName(file)) {
    read = importer::ReadModelData(platform::FromUtf8(file.string()), data);
  }
  return FinishImport(file, documentFolder, scene, rows, read, std::move(data));
}

ImportOutcome FinishImport(const fs::path& file, const fs::path& documentFolder,
                           scene::DOrezErodoz3O& scene, scene::RowList& rows,
                           const importer::ModelReadResult& read, importer::ModelData&& data) {
  ImportOutcome outcome;
  // Returning before the camera step means a cancelled read leaves the scene and rows untouched.
  if (read.status == importer::ModelReadStatus::Cancelled) {
    outcome.cancelled = true;
    outcome.failure = importer::ModelReadText(read);
    return outcome;
  }
  if (scene.m_models.empty()) {
    const fs::path programFolder = platform::ProgramFolder();
    // Storing the camera relative to the program folder gives the entry DoNotTouch/Camera.mrmqo,
    // which ModelFilePath resolves under the program folder for model 0.
    if (ImportModel(programFolder / "DoNotTouch" / "Camera.mrmqo", programFolder, scene)) {
      scene::AppendRow(scene, rows, std::u16string(kCameraRowName));
      auto& camera = rows.front();
      scene::CMotion motion = camera.GetMotion(0);
      motion.m_position = {0.0f, -200.0f, -1000.0f};
      camera.SetMotion(0, motion);
      // Like every imported row, the camera row's history is as long as the document's.
      ExtendUndoLists(scene, rows.back());
      outcome.cameraAdded = true;
    } else {
      outcome.cameraFailed = true;
    }
  }

  // This check comes after the camera step, so importing a non-model file into an empty scene
  // still adds the camera.
  if (!IsModelFileName(file)) {
    outcome.unsupported = true;
    outcome.failure =
        "not a model file the editor reads (" + importer::ModelExtensionList(".", ", ") + ")";
    return outcome;
  }
  // The row is appended only when the model was added, so models and rows grow together.
  if (AddImportedModel(file, documentFolder, scene, read, std::move(data), &outcome.failure)) {
    scene::AppendRow(scene, rows, platform::FileTitle(platform::FromUtf8(file.string())));
    ExtendUndoLists(scene, rows.back());
    outcome.imported = true;
  }
  return outcome;
}

bool CanReload(const fs::path& documentPath) {
  // Only an empty path is refused; whether the file still exists is left to the reopen.
  if (documentPath.empty()) {
    platform::DebugOutput(kNoPathNameText);
    return false;
  }
  return true;
}

RunPlan WriteRunPackage(const fs::path& documentPath, scene::DOrezErodoz3O& scene,
                        scene::RowList& rows, engine::audio::CAudio* audio) {
  RunPlan plan;
  plan.packagePath = RunPackagePath(documentPath);
  plan.playerPath = platform::ProgramFolder() / "Player";
  plan.arguments = {plan.packagePath.string()};
  // The path is empty only for a document never saved when there is no user runtime folder (see
  // RunPackagePath).
  if (plan.packagePath.empty()) {
    plan.error = {"no folder of the user's own to write the package into", {}};
    return plan;
  }
  plan.error =
      Attempt(plan.packagePath, [&] { WritePackage(plan.packagePath, scene, rows, audio); });
  return plan;
}

FileError StartPlayer(const RunPlan& plan) {
  // StartDetached returns an empty string on success, otherwise the reason; the error then names
  // the Player program.
  const std::string reason = platform::StartDetached(plan.playerPath, plan.arguments);
  if (reason.empty()) return {};
  return {reason, plan.playerPath};
}

std::vector<FileError> ExportRunnableFolder(const fs::path& folder, scene::DOrezErodoz3O& scene,
                                            scene::RowList& rows, engine::audio::CAudio* audio,
                                            const fs::path& programFolder) {
  std::vector<FileError> errors;
  // Only failures are kept, and each step below runs no matter how the earlier ones went.
  auto note = [&](FileError error) {
    if (error) errors.push_back(std::move(error));
  };
  const fs::path package = folder / "Main.mrpak";
  note(Attempt(package, [&] { WritePackage(package, scene, rows, audio); }));
  note(CopyOver(programFolder / "Player", folder / "Player"));
  note(CopyOver(programFolder / "Player.html", folder / "Player.html"));
  std::error_code ec;
  // The folder must exist before the shader is copied into it; if creating it fails, that failure
  // is recorded and the copy is skipped.
  fs::create_directories(folder / "DoNotTouch", ec);
  if (ec) {
    note({ec.message(), folder / "DoNotTouch"});
  } else {
    note(CopyOver(programFolder / "DoNotTouch" / "CoreShader.glsl",
                  folder / "DoNotTouch" / "CoreShader.glsl"));
  }
  return errors;
}

}  // namespace editor
