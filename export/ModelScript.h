#pragma once
// The model script of the browser package: one JavaScript class per timeline row after the camera
// row, holding the model's materials, vertices, triangles and bone animation.
#include <cstdint>
#include <filesystem>

#include "export/ScriptText.h"
#include "export/VertexTable.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporter {

// At least one animation whose first bone has at least one frame.
bool IsAnimated(const scene::CModel& model);
// At least one animation with at least one bone.
bool IsSkinned(const scene::CModel& model);

// Writes the script of model index to path; the class is named after the file (path without
// folder and extension). False when index names no model or the file cannot be created.
bool WriteModelScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::filesystem::path& path, std::int32_t index);

// Parts of the model script: the setV/setI lines of a static model, the setBV/setBVI lines of a
// skinned one (from a table built with the model's bone values), and the setMatrix lines of
// every animation.
void WriteVertices(ScriptFile& file, const VertexTable& table);
void WriteSkinnedVertices(ScriptFile& file, const VertexTable& table);
void WriteBoneMatrices(ScriptFile& file, const scene::CModel& model);

}  // namespace exporter
