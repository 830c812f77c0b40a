#pragma once
// Smoothed normals of a model: face normals, and per face corner the normalized sum of the normals
// of the faces that meet at the corner's vertex within the model's facet angle.
#include "scene/CModel.h"

namespace importer {

// Fills the per-vertex face lists, the face normals and every corner's face list, then averages
// the corner normals. A facet of 0 gives flat shading. Faces meet only where they share a vertex
// index; vertex indices outside the vertex list are passed over.
void ComputeNormals(scene::CModel& model);

// Corner normal := normalize(sum of the normals of the faces in the corner's list); a zero sum
// stays zero. The last step of ComputeNormals.
void AverageCornerNormals(scene::CModel& model);

}  // namespace importer
