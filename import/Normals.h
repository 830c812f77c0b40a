#pragma once
// Smoothed normals of a model: face normals, and per face corner the normalized sum of the normals
// of the faces that meet at the corner's vertex within the model's facet angle.
#include "scene/CModel.h"

namespace importer {

// Whether two faces whose unit normals have the given dot product meet smoothly: threshold (in
// radians) > acosf(dot), exactly. Most answers are decided without acosf: a cosine more than
// 1e-5 away from the threshold's is an angle more than 1e-5 radians away, far beyond acosf's
// error. Near the threshold, for a dot product above one (acosf gives NaN: the faces do not
// meet) and for thresholds outside [0, 3], where the cosine does not fall steadily, acosf
// decides.
class FacetAngle {
 public:
  explicit FacetAngle(float threshold);
  bool Meets(float dot) const {
    if (quick_ && dot <= 1.0f) {
      if (dot > above_) return true;
      if (dot < below_) return false;
    }
    return MeetsByAngle(dot);
  }

 private:
  bool MeetsByAngle(float dot) const;

  float threshold_;
  double above_;  // the threshold's cosine + 1e-5
  double below_;  // and - 1e-5
  bool quick_;
};

// Fills the per-vertex face lists, the face normals and every corner's face list, then averages
// the corner normals: each is the normalized sum of the normals of the faces in its list, added
// in list order (a zero sum stays zero). A facet of 0 gives flat shading. Faces meet only where
// they share a vertex index; vertex indices outside the vertex list are passed over. The corners
// at a vertex of more than 64 faces get their normals but keep no face list, so that the memory
// stays linear in the faces however many meet at one vertex.
void ComputeNormals(scene::CModel& model);

}  // namespace importer
