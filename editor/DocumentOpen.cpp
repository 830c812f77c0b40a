/*
 * Opens a document in steps that share the scene, rows and an outcome. The DocumentOpening
 * constructor resets the scene, reads the archive, rebuilds the sound bank and lists the model
 * file paths. The caller then reads the file at Added() and passes it to AddModel for as long as
 * Reading() is true, and Finish restores the earlier frame and selected row and applies the frame
 * animations. OpenDocumentAs runs these steps in order. Path helpers used by the document commands
 * live here too.
 */
#include "editor/DocumentOpen.h"

#include <unistd.h>

#include <system_error>

#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "scene/Document.h"

namespace editor {

namespace {

// The story settings a document stores. The archive reads them in place, so a file that breaks
// off leaves some of its own values beside those of the story before it.
struct StorySettings {
  std::int32_t frameCount, playerMode, cameraMoveTime, fadeTime;
  scene::COLORREF backColor, fontColor;
  float fieldOfView, fontSize, nearClip, farClip;
  std::u16string soundFolder;

  // The settings are captured before the scene is reset so they can be put back if the archive
  // read fails.
  static StorySettings Of(const scene::DOrezErodoz3O& s) {
    return {s.m_frameCount, s.m_playerMode, s.m_cameraMoveTime, s.m_fadeTime,
            s.m_backColor,  s.m_fontColor,  s.m_fieldOfView,    s.m_fontSize,
            s.m_nearClip,   s.m_farClip,    s.m_soundFolder};
  }
  void PutBack(scene::DOrezErodoz3O& s) const {
    s.m_frameCount = frameCount;
    s.m_playerMode = playerMode;
    s.m_cameraMoveTime = cameraMoveTime;
    s.m_fadeTime = fadeTime;
    s.m_backColor = backColor;
    s.m_fontColor = fontColor;
    s.m_fieldOfView = fieldOfView;
    s.m_fontSize = fontSize;
    s.m_nearClip = nearClip;
    s.m_farClip = farClip;
    s.m_soundFolder = soundFolder;
  }
};

}  // namespace

std::string ModelReadReason(const std::filesystem::path& file,
                            const importer::ModelReadResult& result) {
  std::error_code ec;
  // A CannotOpen result for a path that does not exist is reported as "no such file"; every other
  // result uses the importer's text.
  if (result.status == importer::ModelReadStatus::CannotOpen &&
      !std::filesystem::exists(file, ec)) {
    return "no such file";
  }
  return importer::ModelReadText(result);
}

bool HasDocumentExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // The last dot decides the extension, so "a.b.VARIRER" gives "VARIRER", which lowers to a match;
  // a name with no dot is rejected.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  return extension.size() <= 15 && platform::AsciiLower(extension) == "varirer";
}

std::filesystem::path DocumentFolder(const std::filesystem::path& documentPath) {
  if (documentPath.empty()) return {};
  // absolute resolves a relative path against the current directory, so "s/a.varirer" yields
  // <cwd>/s.
  return std::filesystem::absolute(documentPath).parent_path();
}

std::filesystem::path ModelFilePath(const std::filesystem::path& documentFolder, std::size_t k,
                                    std::u16string_view entry) {
  // Entry 0 is the camera model and lives under the program folder; every other entry is resolved
  // against the document folder.
  if (k == 0) return platform::ProgramFolder() / platform::NativePath(entry);
  return platform::ResolveStored(documentFolder, entry);
}

void RefreshSoundBank(std::unique_ptr<engine::audio::CAudio>& audio,
                      const std::filesystem::path& documentFolder,
                      const std::u16string& soundFolder,
                      const engine::audio::OutputOpener& openOutput) {
  audio.reset();  // the old bank and its output go before the new one starts
  audio = std::make_unique<engine::audio::CAudio>(platform::FromUtf8(documentFolder.string()),
                                                  soundFolder, openOutput);
}

OpenOutcome OpenDocument(const std::filesystem::path& path, scene::DOrezErodoz3O& scene,
                         scene::RowList& rows, std::unique_ptr<engine::audio::CAudio>& audio,
                         const engine::audio::OutputOpener& openOutput) {
  // The story path is the opened path itself, so models and sounds resolve beside the file.
  return OpenDocumentAs(path, path, scene, rows, audio, openOutput);
}

OpenOutcome OpenDocumentAs(const std::filesystem::path& path,
                           const std::filesystem::path& storyPath, scene::DOrezErodoz3O& scene,
                           scene::RowList& rows, std::unique_ptr<engine::audio::CAudio>& audio,
                           const engine::audio::OutputOpener& openOutput) {
  DocumentOpening opening(path, storyPath, scene, rows, audio, openOutput);
  // AddModel advances Added(), so each pass reads the next file; the loop also stops at the first
  // model that fails, because the status leaves Opened.
  while (opening.Reading()) {
    importer::ModelData data;
    const importer::ModelReadResult read = importer::ReadModelData(
        platform::FromUtf8(opening.ModelFiles()[opening.Added()].string()), data);
    opening.AddModel(read, std::move(data));
  }
  return opening.Finish();
}

DocumentOpening::DocumentOpening(const std::filesystem::path& path,
                                 const std::filesystem::path& storyPath,
                                 scene::DOrezErodoz3O& scene, scene::RowList& rows,
                                 std::unique_ptr<engine::audio::CAudio>& audio,
                                 const engine::audio::OutputOpener& openOutput)
    : scene_(scene), rows_(rows) {
  // A path without the document extension leaves the scene, rows and sound bank untouched, and
  // Reading() is false from the start.
  if (!HasDocumentExtension(path)) {
    outcome_.status = OpenStatus::NotADocument;
    return;
  }
  // The frame and selected row are saved before ResetScene, and Finish restores them.
  frame_ = scene.m_frame;
  selectedRow_ = scene.m_selectedRow;
  const StorySettings settingsBefore = StorySettings::Of(scene);

  scene.m_fileKind = u"varirer";
  scene.ResetScene();
  rows.clear();
  importer::LoadManipulatorModels(scene);  // a failure shows its own message; the open goes on
  // The sound folder is "WAV" before the load and stays so unless the load sets it.
  scene.m_soundFolder = u"WAV";

  try {
    scene::LoadDocumentFile(path, scene, rows, nullptr);
  } catch (const scene::ArchiveError& e) {
    outcome_.message = e.what();
  } catch (const std::system_error& e) {
    outcome_.message = e.code().message();
  } catch (const std::bad_alloc&) {
    outcome_.message = "out of memory";
  }
  // On failure the previous story's settings are put back before ResetScene, which keeps settings,
  // and the manipulator models are read again; the sound bank is not rebuilt.
  if (!outcome_.message.empty()) {
    outcome_.status = OpenStatus::Unreadable;
    settingsBefore.PutBack(scene);
    scene.ResetScene();
    rows.clear();
    importer::LoadManipulatorModels(scene);
    return;
  }

  // The folder comes from storyPath, not path, so the sound bank and model files resolve against
  // the story's folder when the two differ.
  const std::filesystem::path folder = DocumentFolder(storyPath);
  RefreshSoundBank(audio, folder, scene.m_soundFolder, openOutput);
  for (std::size_t k = 0; k < scene.m_modelFiles.size(); ++k) {
    files_.push_back(ModelFilePath(folder, k, scene.m_modelFiles[k]));
  }
}

bool DocumentOpening::Reading() const {
  return outcome_.status == OpenStatus::Opened && added_ < files_.size();
}

void DocumentOpening::AddModel(const importer::ModelReadResult& read,
                               importer::ModelData&& data) {
  // Calls after reading ended, or after a failed open, are ignored.
  if (!Reading()) return;
  const std::filesystem::path& file = files_[added_++];
  // The model's place holds an empty model when it cannot be read, as the rows expect one.
  scene_.m_models.emplace_back();
  importer::ModelReadResult finished = read;
  if (finished.ok()) {
    finished = importer::FinishModel(scene_, std::move(data), scene_.m_models.back());
  }
  // A failure ends the reading, so model files after this one are not read, and the scene keeps
  // fewer models than entries.
  if (!finished.ok()) {
    outcome_.status = OpenStatus::ModelFailed;
    outcome_.failedModel = file;
    outcome_.message = ModelReadReason(file, finished);
  }
}

OpenOutcome DocumentOpening::Finish() {
  // Any other status is returned as it is, without restoring the frame and row or applying
  // animations.
  if (outcome_.status != OpenStatus::Opened) return outcome_;
  scene_.m_frame = frame_;
  scene_.m_selectedRow = selectedRow_;
  // If either value is negative, both are reset; for example frame 5 with row -1 becomes frame 0
  // and row 0.
  if (frame_ < 0 || selectedRow_ < 0) {
    scene_.m_frame = 0;
    scene_.m_selectedRow = 0;
  }
  scene::ApplyFrameAnimations(scene_, rows_);
  return outcome_;
}

std::filesystem::path RunPackagePath(const std::filesystem::path& documentPath) {
  if (documentPath.empty()) {
    const std::filesystem::path runtime = platform::UserRuntimeFolder();
    // A name of this process's own: two editors running stories never saved would otherwise write
    // one package, and a player could open the other editor's story.
    return runtime.empty() ? std::filesystem::path()
                           : runtime / ("Main-" + std::to_string(::getpid()) + ".mrpak");
  }
  // A saved document gets its package beside it.
  return DocumentFolder(documentPath) / "Main.mrpak";
}

void WritePackage(const std::filesystem::path& path, scene::DOrezErodoz3O& scene,
                  scene::RowList& rows, engine::audio::CAudio* audio) {
  scene.m_fileKind = u"mrpak";
  // The sound bank's sounds are written only when an audio object is given.
  scene::SaveDocumentFile(path, scene, rows, audio ? &audio->m_sounds : nullptr);
}

}  // namespace editor
