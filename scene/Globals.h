#pragma once
// The process-wide scene object and row list. Each program has exactly one of each for its whole
// run: the programs' start hands them to the document, through which views and panes reach them;
// the command-line tool's commands use them directly.
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace scene {

DOrezErodoz3O& TheScene();
RowList& TheRows();

}  // namespace scene
