#pragma once
// Models from scene formats read through Assimp: glTF 2.0 (.gltf, .glb, and .vrm avatars, which
// are binary glTF), FBX, Wavefront OBJ, Collada (.dae) and PMX.
//
// Every mesh of the file, placed by the node hierarchy, becomes part of one model, as the MQO
// reader makes it: faces of three and four corners kept as they are (longer ones become fans of
// triangles, and long ones strips), texture coordinates with v counted from the top, the file's materials appended to
// the scene's material list, bone weights (the four strongest per vertex, renormalised) and every
// animation sampled at 30 frames a second into one matrix per bone per frame.
//
// Units and axes: the file's units become metres (glTF, VRM, OBJ: 1 unit = 1 m; FBX: its unit
// scale factor, centimetres when it names none; Collada: its <unit meter>; PMX: 1 unit = 8 cm),
// and one metre becomes 150 model units, so that a 1.6 m character stands 240 units tall beside
// the demo's characters (about 250). The files' right-handed, y-up axes (Assimp turns PMX's
// left-handed ones so) are the model's own: the renderer's view is right-handed too, its camera
// looking along -z, so a character that faces +z in its file (glTF's forward) faces the editor's
// camera, as does a PMX character (which faces -z in its own left-handed file). What differs is
// the winding: the files' fronts turn counter-clockwise, the renderer's clockwise, so each face's
// corner order is reversed; and the files' normals point out of the solid, the renderer's into
// it, so they are turned round.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/ModelRead.h"
#include "scene/DOrezErodoz3O.h"

namespace importer {

// How far a scene file may go before anything is allocated for it: the work and memory a model
// from elsewhere may claim. Each is checked on an estimate made before the work it counts, and a
// file that passes one is refused with a reason naming it and the file's figure.
struct SceneFileLimits {
  std::uint64_t vertices = 16'000'000;    // vertices of all placed meshes together
  std::uint64_t faces = 16'000'000;       // faces of all placed meshes, after triangulation
  std::uint64_t bones = 1024;             // distinct bones
  std::uint64_t framesPerAnimation = 30 * 60 * 10;  // ten minutes at 30 frames a second
  std::uint64_t animationMatrices = 4'000'000;      // bones × frames over all animations (256 MB)
  std::uint64_t nodes = 100'000;          // nodes of the hierarchy
  // Nodes placed while sampling: the nodes that move bones × frames, over all animations.
  std::uint64_t nodeSamples = 250'000'000;
  // A PMX file's materials × bones: Assimp makes a bone (over 1 KB) of each bone for each
  // material.
  std::uint64_t pmxMaterialBones = 1'000'000;
  std::uint64_t imageBytes = 1ull << 30;  // decoded pixels of all the file's images together
  // The work of the normals: over all vertices, the faces at the vertex squared (each corner
  // there looks at every face there). A fan of a million triangles round one vertex passes it.
  std::uint64_t normalPairs = 2'000'000'000;
  // The memory this read may claim, in bytes: the estimates of what the model, Assimp's copy of
  // a PMX file and the decoded images take are held against it. 0: only the limits above.
  std::uint64_t memoryBytes = 0;
};

// Model units per metre.
inline constexpr float kModelUnitsPerMetre = 150.0f;
// Frames per second the animations are sampled at: the playback tick of both programs.
inline constexpr double kAnimationFramesPerSecond = 30.0;

// Converts the scene file at path (either separator) into data without a device: the model with
// its face materials counted from 0 in data.materials (first material 0, the collision material
// counted the same way), the materials with their images decoded (textures embedded in the file
// as well as image files inside the model's folder) and no texture views. When every mesh has
// normals, data.fileNormals is set and every face and corner carries the file's normal;
// otherwise the model has the modeller's facet angle and no normals yet. No draw lists. Returns
// kLoadOk, kLoadCannotOpen, kLoadSceneUnreadable (reason := Assimp's own words, or what the
// checks before Assimp found) or kLoadTooLarge (reason := which limit). On a failure data is as
// it was.
int ConvertSceneFile(std::u16string_view path, ModelData& data, std::string* reason = nullptr,
                     const SceneFileLimits& limits = {});

// Reads the scene file at path into model on the scene's device: ConvertSceneFile, then the
// materials appended to the scene's list (face materials moved with them) and their textures
// created, normals by the facet angle unless the file had its own, and the draw lists built.
// Returns what ConvertSceneFile returns, or kLoadMalformed when the draw lists cannot be made.
// On a failure the model and the scene's materials are as they were.
int ReadSceneFile(scene::DOrezErodoz3O& scene, std::u16string_view path, scene::CModel& model,
                  std::string* reason = nullptr, const SceneFileLimits& limits = {});

// The Assimp post-processing steps ReadSceneFile asks for (aiPostProcessSteps flags): vertices
// that agree in everything joined, so that faces share them, and the scene validated.
unsigned ScenePostProcessing();

// The files a scene file needs beside it, as names relative to its folder ('/' separated), each
// once: what Assimp opens while reading it (a glTF's buffers, an OBJ's material library) and the
// image files its materials name inside its folder. Empty when the file cannot be read.
std::vector<std::string> SceneFileCompanions(const std::filesystem::path& file);

}  // namespace importer
