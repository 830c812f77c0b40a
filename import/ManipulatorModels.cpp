/*
 * Each manipulator is read by the general ReadModel path; the .mrmqo extension is no scene format,
 * so these files go through the MQO text reader. A failure stops the loop, so earlier manipulators
 * keep their new models and later ones keep what they held before.
 */
#include <array>

#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

namespace importer {

bool LoadManipulatorModels(scene::DOrezErodoz3O& scene) {
  if (!scene.m_device) return false;
  struct Manipulator {
    scene::CModel* model;
    const char* file;
    std::u16string_view failure;
  };
  const std::array<Manipulator, 4> manipulators{{
      {&scene.m_translateModel, "Translate.mrmqo", u"平行移動軸の読込に失敗しました"},
      {&scene.m_rotateModel, "Rotate.mrmqo", u"回転軸の読込に失敗しました"},
      {&scene.m_scaleModel, "Scale.mrmqo", u"スケール軸の読込に失敗しました"},
      {&scene.m_axisModel, "Axis.mrmqo", u"中心軸の読込に失敗しました"},
  }};
  const std::filesystem::path folder = platform::ProgramFolder() / "DoNotTouch";
  for (const auto& manipulator : manipulators) {
    // The device resources are released before the model is reset, because ReadModel replaces the
    // model only on success, so a failed read leaves this one empty.
    manipulator.model->ReleaseGraphics();
    *manipulator.model = scene::CModel{};
    const std::u16string path = platform::FromUtf8((folder / manipulator.file).string());
    if (!ReadModel(scene, path, *manipulator.model).ok()) {
      platform::ShowMessage(manipulator.failure);
      return false;
    }
  }
  return true;
}

}  // namespace importer
