#pragma once
// Per-material draw lists of a model: the faces gathered into one 64-byte-vertex array per scene
// material, each uploaded as a vertex buffer.
#include "gpu/Device.h"
#include "scene/CModel.h"

namespace importer {

// Appends draw groups for the model's faces (collision faces left out) in order of first use of
// their material, removes groups without vertices and creates a vertex buffer for each of the
// others, last group first. Two-corner faces become a line of two vertices, three-corner faces
// one triangle, four-corner faces two; other faces add nothing. Returns kOk, gpu::kFail without
// touching the model when there is no device, or the code of the first buffer creation that
// failed (later groups then get no buffer). Faces naming a vertex outside the vertex list are
// left out. Run it after ComputeNormals, on a model without draw groups.
//
// A model whose vertices are weighted to more bones than one draw's 36 bone matrices gets a bone
// palette per group: each material's faces, in order, fill a group until a face would bring more
// than 36 bones into it, and then start another group of that material. The group's vertices
// name palette slots instead of the model's bones (see CDrawGroup::palette); the model keeps its
// own bone indices.
gpu::Result BuildDrawLists(scene::CModel& model, gpu::Device* device);

// BuildDrawLists in two steps: the groups and their vertices, which need no device and may be
// made on any thread, then the removal of empty groups and the vertex buffers, on the device's
// thread. Together they give exactly what BuildDrawLists gives.
void MakeDrawGroups(scene::CModel& model);
gpu::Result UploadDrawGroups(scene::CModel& model, gpu::Device& device);

}  // namespace importer
