/*
 * Drops each draw group's hold on its shared vertex buffer.
 */
#include "scene/CModel.h"

namespace scene {

void CModel::ReleaseGraphics() {
  for (auto& group : m_drawGroups) group.vertexBuffer.reset();
}

}  // namespace scene
