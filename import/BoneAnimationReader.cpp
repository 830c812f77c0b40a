// The bone-animation chunks of `.mrba` models: per animation, a matrix for every bone at every
// frame, and an optional material substitution list.
#include "import/LoaderMQO.h"
#include "import/Numbers.h"
#include "platform/Encoding.h"

namespace importer {

bool LoaderMQO::ReadBoneAnimation(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  model.m_animationNames.push_back(platform::FromUtf8(t.Token(1)));
  model.m_animations.resize(model.m_animationNames.size());
  for (;;) {
    const int n = NextLineInChunk();
    if (n > 0 && t.Is(0, "}")) return true;
    if (n >= 2 && t.Is(0, "materials")) {
      if (!t.LastIs("{")) return false;
      model.m_animationMaterials.resize(model.m_animations.size());
      auto& list = model.m_animationMaterials.back();
      for (;;) {
        const int m = NextLineInChunk();
        if (m > 0 && t.Is(0, "}")) break;
        for (int k = 0; k < m; ++k) list.push_back(ParseInt(t.Token(k)));
      }
    } else if (n >= 2 && t.Is(0, "bone")) {
      if (!t.LastIs("{")) return false;
      if (!ReadBone(model)) return false;
    } else if (n > 0) {
      SkipBlock(n);
    }
  }
}

bool LoaderMQO::ReadBone(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  auto& frames = model.m_animations.back().emplace_back();
  for (;;) {
    const int n = NextLineInChunk();
    if (n > 0 && t.Is(0, "}")) return true;
    if (n < 16) continue;
    // The file lists each matrix column by column; it is kept row by row.
    scene::Float4x4 matrix;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) matrix.m[4 * r + c] = ParseFloat(t.Token(4 * c + r));
    }
    frames.push_back(matrix);
  }
}

}  // namespace importer
