#include "player/PackageOpen.h"

#include <cerrno>
#include <system_error>

#include "engine/audio/CAudio.h"
#include "engine/render/CRenderer.h"
#include "import/DrawLists.h"
#include "import/ModelFinishing.h"
#include "import/Normals.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "scene/Document.h"

namespace player {

bool HasPackageExtension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot + 1 >= path.size()) return false;
  return platform::AsciiLower(path.substr(dot + 1)) == u"mrpak";
}

namespace {

OpenFailure FailureOf(const std::system_error& e) {
  switch (e.code().value()) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP:
      return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
      return OpenFailure::InUse;
    default:
      return OpenFailure::Other;
  }
}

}  // namespace

OpenOutcome OpenPackage(const std::u16string& path, scene::DOrezErodoz3O& scene,
                        scene::RowList& rows, engine::audio::CAudio* audio,
                        engine::CRenderer* renderer, const OpenPhaseHook& onPhase) {
  const auto phase = [&onPhase](std::string_view name) {
    if (onPhase) onPhase(name);
  };
  OpenOutcome outcome;
  if (!HasPackageExtension(path)) return outcome;

  scene.ResetScene();
  rows.clear();
  std::vector<scene::CWavData> none;
  if (audio) audio->ReleaseSounds();
  std::vector<scene::CWavData>& sounds = audio ? audio->m_sounds : none;

  scene.m_fileKind = u"mrpak";
  // Each model's normals and draw vertices are made on the other cores as soon as the model has
  // been read, while this thread reads the rest of the package.
  gpu::Device* device = scene.m_device.get();
  importer::ModelFinisher finisher(scene.m_models, [device](scene::CModel& model) {
    importer::ComputeNormals(model);
    if (device) importer::MakeDrawGroups(model);
  });
  // A failure of reading, or of finishing the models (out of memory while making normals), leaves
  // nothing half-read behind, once no worker is on a model any more.
  const auto failed = [&](OpenFailure failure) {
    finisher.Stop();
    scene.ResetScene();
    rows.clear();
    sounds.clear();
    outcome.failure = failure;
    return outcome;
  };
  try {
    scene::LoadDocumentFile(std::filesystem::path(platform::ToUtf8(path)), scene, rows, &sounds,
                            [&finisher](std::size_t index) { finisher.Ready(index + 1); });
  } catch (const scene::ArchiveError& e) {
    return failed(OpenFailure::BadFormat);
  } catch (const std::system_error& e) {
    return failed(FailureOf(e));
  } catch (const std::exception&) {
    return failed(OpenFailure::Other);
  }

  phase("archive");

  // The models still to come are prepared on every core while this thread, which owns the
  // device, makes the textures; it then uploads each model's draw groups, in model order, as
  // they are made.
  try {
    finisher.Finish(
        [&] {
          for (auto& material : scene.m_materials) {
            if (!material.m_texture.empty()) importer::CreateTexture(material, device);
          }
          phase("textures");
        },
        [&](scene::CModel& model) {
          if (device) importer::UploadDrawGroups(model, *device);
        });
  } catch (const std::exception&) {
    return failed(OpenFailure::Other);
  }
  phase("normals and draw lists");
  // The voices and the first frame allocate too: running out of memory here closes the package
  // like any other failure instead of ending the program.
  try {
    if (audio) audio->CreateVoices();
    phase("voices");

    scene.m_frame = 0;
    scene.m_selectedRow = static_cast<std::int32_t>(scene.m_models.size()) - 1;
    if (!rows.empty() && rows[0].IsKey(0)) scene.m_viewCamera = rows[0].m_cells[0].m_motion;
    scene::ApplyFrameAnimations(scene, rows);
    if (renderer) renderer->CreateTargets();
  } catch (const std::exception&) {
    return failed(OpenFailure::Other);
  }
  phase("first frame set-up");
  outcome.loaded = true;
  return outcome;
}

std::u16string OpenFailureText(OpenFailure failure, const std::u16string& path) {
  switch (failure) {
    case OpenFailure::NotFound:
      return path + u"\nこのファイルが見つかりません。\nパスとファイル名が正しいかどうか確認してださい。";
    case OpenFailure::InUse:
      return path + u" は使用中のため、読み取れません。";
    case OpenFailure::BadFormat:
      return u"予期しないファイル形式です。";
    case OpenFailure::Other:
      return u"ドキュメントを開くことに失敗しました。";
    case OpenFailure::None:
      break;
  }
  return {};
}

std::string OpenFailureReason(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::NotFound: return "the file cannot be found";
    case OpenFailure::InUse: return "the file cannot be read now";
    case OpenFailure::BadFormat: return "not a package";
    case OpenFailure::Other:
    case OpenFailure::None: break;
  }
  return "the package cannot be opened";
}

}  // namespace player
