/*
 * Each accessor builds its object on first call, then returns that object.
 */
#include "scene/Globals.h"

namespace scene {

DOrezErodoz3O& TheScene() {
  static DOrezErodoz3O scene;
  return scene;
}

RowList& TheRows() {
  static RowList rows;
  return rows;
}

}  // namespace scene
