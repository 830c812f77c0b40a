#pragma once
// The scene the model-reading harnesses read into: made once for the whole run, with the headless
// device for normals and draw lists, and the program's messages (a refused file, a missing
// texture) dropped instead of shown.
#include <memory>
#include <string_view>

#include "gpu/headless/HeadlessDevice.h"
#include "platform/Messages.h"
#include "scene/DOrezErodoz3O.h"

namespace fuzzsupport {

inline scene::DOrezErodoz3O& FuzzScene() {
  static scene::DOrezErodoz3O* scene = [] {
    platform::SetMessageHandler([](std::u16string_view) {});
    auto* s = new scene::DOrezErodoz3O;
    s->m_device = std::make_shared<gpu::HeadlessDevice>();
    return s;
  }();
  return *scene;
}

}  // namespace fuzzsupport
