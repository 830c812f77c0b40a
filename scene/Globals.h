#pragma once
// The process-wide scene object and row list. Each program has exactly one of each for its whole
// run; views, dialogs and documents reach them through these accessors.
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace scene {

DOrezErodoz3O& TheScene();
RowList& TheRows();

}  // namespace scene
