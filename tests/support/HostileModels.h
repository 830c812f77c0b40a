#pragma once
// Model files made to hurt the program that reads them, each small on disk: for tests that show
// a read ends with a clear refusal (or a correct model) within its budgets, in the conversion
// itself, through the reader process and through the editor. Each function writes one file (and
// what it needs beside it) into folder and returns the model file's path.
#include <filesystem>

namespace hostile {

// A glTF 1.0 document whose accessor runs past the end of its buffer view. Assimp's glTF 1.0
// reader stops the whole process on it (an assertion, SIGABRT): read it only in a process that
// may die.
std::filesystem::path WriteAccessorPastView(const std::filesystem::path& folder);

// A glTF 2.0 triangle fan (mode 6) of two indices: Assimp writes past a block of its heap.
std::filesystem::path WriteShortTriangleFan(const std::filesystem::path& folder);

// A skinned glTF 2.0 triangle whose one animation's last key time is NaN.
std::filesystem::path WriteNanKeyTime(const std::filesystem::path& folder);

// A skinned glTF 2.0 triangle under a root of nodes children, with animations animations of
// seconds each (one key at the start, one at the end, on the bone; just under ten minutes, the
// longest animation the limits take). Placing every node at every frame of the file made by
// default (100,000 nodes, 222 animations) takes over an hour.
std::filesystem::path WriteLongAnimations(const std::filesystem::path& folder, int nodes = 100'000,
                                          int animations = 222, double seconds = 599.9);

// A Wavefront OBJ of one polygon of corners corners (a circle), about 28 bytes a corner.
std::filesystem::path WriteLargePolygon(const std::filesystem::path& folder, int corners = 20'000);

// A PMX model of one triangle, materials materials (the first owning the triangle) and bones
// bones: Assimp makes a bone for every material and every bone, each over 1 KB.
std::filesystem::path WriteManyMaterialsAndBones(const std::filesystem::path& folder,
                                                 int materials = 2'000, int bones = 1'000);

// A GLB of materials materials drawing one triangle each, all with one embedded PNG of side ×
// side RGBA pixels (zeros, so it compresses about a thousandfold: 256 MiB decoded at 8192).
std::filesystem::path WriteSharedLargeImage(const std::filesystem::path& folder, int materials = 6,
                                            int side = 8192);

}  // namespace hostile
