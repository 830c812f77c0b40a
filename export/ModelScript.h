#pragma once
// The model script of the browser package: one JavaScript class per timeline row after the camera
// row, holding the model's materials, vertices, triangles and bone animation.
#include <cstdint>
#include <filesystem>

#include "export/ImageNames.h"
#include "export/ScriptText.h"
#include "export/VertexTable.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporter {

// At least one animation whose first bone has at least one frame.
bool IsAnimated(const scene::CModel& model);
// At least one animation with at least one bone.
bool IsSkinned(const scene::CModel& model);

// Writes the script of model index to path; the class is named after the row (after the file,
// path without folder and extension, when the model has no row), its materials' images by their
// published names. False when index names no model or the file cannot be created.
bool WriteModelScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::filesystem::path& path, std::int32_t index,
                      const PublishedImages& images);
// The same with the published names of the scene's images worked out for this one script.
bool WriteModelScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::filesystem::path& path, std::int32_t index);

// One past the last scene material of model index: the first material of the next model's range
// or the end of the scene's materials, and at least as far as the first animation material list
// reaches. Material lines stop there whatever numbers the faces name.
std::int64_t ModelMaterialEnd(const scene::DOrezErodoz3O& scene, std::int32_t index);

// A bone index of a skinned vertex as the script writes it: truncated toward zero; -1 (no bone)
// for a value that is not a number or lies outside the 32-bit integers.
std::int32_t BoneIndexValue(float stored);

// Parts of the model script: the setV/setI lines of a static model, the setBV/setBVI lines of a
// skinned one (from a table built with the model's bone values), and the setMatrix lines of
// every animation.
void WriteVertices(ScriptFile& file, const VertexTable& table);
void WriteSkinnedVertices(ScriptFile& file, const VertexTable& table);
void WriteBoneMatrices(ScriptFile& file, const scene::CModel& model);

}  // namespace exporter
