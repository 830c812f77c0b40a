#pragma once
// What a frame is drawn from, reduced to one value: two states with the same key draw the same
// picture. The views compare the key of the state now with the key of the frame drawn last and
// draw only when they differ, so a story that stands still costs nothing to show.
//
// The key covers everything the frame reads: the size, colours, font and lens of the story, the
// frame, the view camera, the player's mode, the editor's selection and manipulator, every row's
// role, lock, key and cell at the frame (motion, words, animation, answers), every model's
// visibility, pose and draw groups, and every material's colours and texture. It leaves out what
// the frame itself writes from these (the matrices, the light and the viewport).
#include <cstdint>

#include "engine/render/CRenderer.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace engine {

struct PictureKey {
  std::uint64_t value = 0;
  bool operator==(const PictureKey&) const = default;
};

PictureKey KeyOfPicture(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        ProgramKind kind);

}  // namespace engine
