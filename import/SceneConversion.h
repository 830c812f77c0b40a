#pragma once
// The conversion of one scene file, as Assimp has read it, into a model and its materials: the
// state its steps share (the node hierarchy flattened, the bones found so far, where each of the
// file's materials went) and the steps themselves, each in a file of its own: materials and their
// textures, meshes with their bone weights, animations sampled into matrices. No device is used.
#include <assimp/scene.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/SceneFileBudget.h"
#include "import/SceneFileReader.h"
#include "import/SceneNodes.h"
#include "scene/CMaterial.h"
#include "scene/CModel.h"

namespace importer::scenefile {

struct Bone {
  std::int32_t node = -1;  // the node that moves it, -1 when no node has its name
  Matrix inverseBind;      // model space at rest to the bone's own space
  std::string name;
};

struct SceneConversion {
  SceneConversion(const aiScene& file, const SceneFileLimits& limits, std::filesystem::path folder,
                  std::u16string title, const Conversion& conversion);

  const aiScene& file;
  const SceneFileLimits& limits;
  std::filesystem::path folder;  // the model file's folder: textures are read only inside it
  std::u16string title;          // the model's name
  Matrix convert;                // file coordinates to model coordinates
  Matrix unconvert;

  std::vector<FlatNode> nodes;
  std::vector<Matrix> restLocals;
  std::vector<Matrix> restGlobals;
  std::unordered_map<std::string, std::int32_t> nodeIndex;
  std::unordered_map<std::string, std::int32_t> boneIndex;
  std::vector<Bone> bones;
  std::vector<std::int32_t> materialSlot;  // per material of the file: its index in the model's
  // Images decoded so far, each once however many materials use it: embedded ones by their
  // texture, files by their path; and the bytes all of them take.
  struct Image {
    std::shared_ptr<scene::PixelBuffer> pixels;
    std::int32_t width = 0, height = 0, channels = 0;
  };
  std::unordered_map<const aiTexture*, Image> embeddedImages;
  std::unordered_map<std::string, Image> imageFiles;
  std::uint64_t imageBytes = 0;
  bool fileNormals = true;
  // The file's normal of every vertex of the model (vertices are joined only where their normals
  // agree, so each has one); filled when fileNormals.
  std::vector<scene::Float3> vertexNormals;
};

// Flattens the hierarchy and places it at rest; counts the placed meshes against the limits.
void ReadNodes(SceneConversion& c);

// The materials the placed meshes use, in the file's order, counted from 0 in materials, with
// their images decoded (textures embedded in the file, and image files inside the folder).
void ReadMaterials(SceneConversion& c, scene::CModel& model,
                   std::vector<scene::CMaterial>& materials);

// The faces the conversion makes of one face of the file: none for points and lines, the face
// itself for three or four corners, and corners − 2 triangles for a longer polygon.
std::uint64_t TrianglesOf(const aiFace& face);

// Vertices, bone weights and faces of every placed mesh.
void ReadMeshes(SceneConversion& c, scene::CModel& model);

// Every animation of the file sampled at the playback rate into one matrix per bone per frame.
void ReadAnimations(SceneConversion& c, scene::CModel& model);

// The file's own normals at every face corner, with each face's normal from its first three
// corners as the facet rule makes it.
void FileNormals(scene::CModel& model, const std::vector<scene::Float3>& normals);

}  // namespace importer::scenefile
