#pragma once
// A small story for the panes' tests: the camera row, a model with two animations, a balloon and
// a background, each row with its model.
#include <string>
#include <vector>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace panetest {

struct PaneScene {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;

  PaneScene() {
    for (const char16_t* name : {u"Camera", u"Girl", u"FUKIDASHI1", u"Background"}) {
      scene::AppendRow(scene, rows, name);
      scene.m_models.emplace_back();
      scene.m_models.back().m_name = name;
    }
    auto& girl = scene.m_models[1];
    girl.m_animations.resize(2);
    girl.m_animationNames = {u"walk", u"wave"};
    scene.m_frameCount = 500;
    scene.m_frame = 0;
    scene.m_selectedRow = -1;
  }
};

}  // namespace panetest
