// sceneconvert IN OUT FORMAT [--still] [--metres]: reads a scene file with Assimp and writes it
// again with Assimp's own exporter in FORMAT ("fbxa", "collada", "gltf2", "glb2", "obj", ...).
// Makes the FBX and Collada test models from the glTF ones tools/scenegen.py writes, so that every
// test model is made here.
//   --still   leaves the animations out (Assimp's Collada writer cannot write them readably)
//   --metres  marks an ASCII FBX file as counted in metres (its writer always says centimetres)
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool MarkMetres(const char* path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string key = "P: \"UnitScaleFactor\", \"double\", \"Number\", \"\", ";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const std::size_t end = text.find('\n', at);
  text.replace(at + key.size(), end - at - key.size(), "100");
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sceneconvert IN OUT FORMAT [--still] [--metres]\n");
    return 2;
  }
  bool still = false, metres = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--still") == 0) {
      still = true;
    } else if (std::strcmp(argv[i], "--metres") == 0) {
      metres = true;
    } else {
      std::fprintf(stderr, "sceneconvert: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  Assimp::Importer importer;
  const aiScene* read = importer.ReadFile(argv[1], 0);
  if (read == nullptr) {
    std::fprintf(stderr, "sceneconvert: %s\n", importer.GetErrorString());
    return 1;
  }
  aiScene* scene = importer.GetOrphanedScene();
  if (still) {
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) delete scene->mAnimations[a];
    delete[] scene->mAnimations;
    scene->mAnimations = nullptr;
    scene->mNumAnimations = 0;
  }
  // Assimp's FBX writer takes key times for seconds: count them so.
  for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
    aiAnimation* animation = scene->mAnimations[a];
    const double perSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      aiNodeAnim* channel = animation->mChannels[c];
      for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) channel->mPositionKeys[k].mTime /= perSecond;
      for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) channel->mRotationKeys[k].mTime /= perSecond;
      for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) channel->mScalingKeys[k].mTime /= perSecond;
    }
    animation->mDuration /= perSecond;
    animation->mTicksPerSecond = 1.0;
  }
  Assimp::Exporter exporter;
  const bool written = exporter.Export(scene, argv[3], argv[2]) == AI_SUCCESS;
  if (!written) std::fprintf(stderr, "sceneconvert: %s\n", exporter.GetErrorString());
  delete scene;
  if (!written) return 1;
  if (metres && !MarkMetres(argv[2])) {
    std::fprintf(stderr, "sceneconvert: no unit scale factor in %s\n", argv[2]);
    return 1;
  }
  return 0;
}
