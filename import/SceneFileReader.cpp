#include "import/SceneFileReader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/DrawLists.h"
#include "import/FileLookup.h"
#include "import/FolderFiles.h"
#include "import/LoaderMQO.h"
#include "import/Normals.h"
#include "import/PmxCheck.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

namespace importer {

namespace {

// The name every balloon model gives the material its text is drawn on.
constexpr std::u16string_view kBalloonMaterial = u"VururFukidashiMaterial";
// The modeller's own smoothing angle, for files that carry no normals.
constexpr float kDefaultFacet = 59.5f;
// For files with normals: faces meet smoothly wherever they share a vertex, and they share one
// only where the file's normals agree, so recomputing the normals (as a package's player does)
// keeps the file's hard and soft edges.
constexpr float kSharedVertexFacet = 180.0f;
// One MMD unit in metres.
constexpr float kPmxMetresPerUnit = 0.08f;

struct TooLarge {
  const char* what;
};

// The file's units. Assimp hands every format over right-handed with y up (it turns PMX files,
// which are left-handed, itself).
struct Conversion {
  float metresPerUnit = 1.0f;
};

Conversion ConversionOf(const std::filesystem::path& file, const aiScene& scene) {
  Conversion c;
  const std::string extension = platform::ExtensionLower(file);
  if (extension == "pmx") {
    c.metresPerUnit = kPmxMetresPerUnit;
  } else if (extension == "fbx") {
    // The unit scale factor counts centimetres per file unit.
    double unit = 1.0;
    if (scene.mMetaData == nullptr || !scene.mMetaData->Get("UnitScaleFactor", unit)) {
      float f = 1.0f;
      if (scene.mMetaData != nullptr && scene.mMetaData->Get("UnitScaleFactor", f)) unit = f;
    }
    if (!(unit > 0.0) || !std::isfinite(unit)) unit = 1.0;
    c.metresPerUnit = static_cast<float>(unit / 100.0);
  }
  // Collada: the importer has applied <unit meter> and the up axis to the root node.
  return c;
}

// Column-vector matrices, as Assimp keeps them.
using Matrix = aiMatrix4x4;

// The matrix taking the file's coordinates to the model's: a uniform scale, and z negated.
Matrix ConversionMatrix(const Conversion& c) {
  const float s = c.metresPerUnit * kModelUnitsPerMetre;
  Matrix m;
  m.a1 = s;
  m.b2 = s;
  m.c3 = -s;
  return m;
}

// A column-vector matrix stored as the renderer takes it: row vectors, translation in the
// fourth row.
scene::Float4x4 Stored(const Matrix& a) {
  scene::Float4x4 r;
  const float* rows = &a.a1;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[j * 4 + i] = rows[i * 4 + j];
  }
  return r;
}

bool Finite(const Matrix& a) {
  const float* v = &a.a1;
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The hierarchy as a list, parents before children.
struct FlatNode {
  const aiNode* node;
  std::int32_t parent;
};

std::vector<FlatNode> Flatten(const aiNode* root, std::uint64_t limit) {
  std::vector<FlatNode> nodes;
  if (root == nullptr) return nodes;
  nodes.push_back({root, -1});
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const aiNode* node = nodes[i].node;
    if (nodes.size() + node->mNumChildren > limit) throw TooLarge{"nodes"};
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
      if (node->mChildren[c] != nullptr) {
        nodes.push_back({node->mChildren[c], static_cast<std::int32_t>(i)});
      }
    }
  }
  return nodes;
}

void Globals(const std::vector<FlatNode>& nodes, const std::vector<Matrix>& locals,
             std::vector<Matrix>& globals) {
  globals.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    globals[i] = nodes[i].parent < 0 ? locals[i] : globals[nodes[i].parent] * locals[i];
  }
}

// Key interpolation of one animation channel at a time in ticks.
template <typename Key>
std::pair<const Key*, const Key*> Around(const Key* keys, unsigned count, double time, double& t) {
  t = 0.0;
  if (count == 1 || time <= keys[0].mTime) return {&keys[0], &keys[0]};
  if (time >= keys[count - 1].mTime) return {&keys[count - 1], &keys[count - 1]};
  const Key* next = std::upper_bound(keys, keys + count, time,
                                     [](double value, const Key& k) { return value < k.mTime; });
  const Key* previous = next - 1;
  const double span = next->mTime - previous->mTime;
  t = span > 0.0 ? (time - previous->mTime) / span : 0.0;
  return {previous, next};
}

Matrix ChannelAt(const aiNodeAnim& channel, const Matrix& rest, double time) {
  aiVector3D restScale, restPosition;
  aiQuaternion restRotation;
  rest.Decompose(restScale, restRotation, restPosition);
  double t = 0.0;
  aiVector3D position = restPosition, scale = restScale;
  aiQuaternion rotation = restRotation;
  if (channel.mNumPositionKeys > 0 && channel.mPositionKeys != nullptr) {
    auto [a, b] = Around(channel.mPositionKeys, channel.mNumPositionKeys, time, t);
    position = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  if (channel.mNumRotationKeys > 0 && channel.mRotationKeys != nullptr) {
    auto [a, b] = Around(channel.mRotationKeys, channel.mNumRotationKeys, time, t);
    aiQuaternion::Interpolate(rotation, a->mValue, b->mValue, static_cast<float>(t));
    rotation.Normalize();
  }
  if (channel.mNumScalingKeys > 0 && channel.mScalingKeys != nullptr) {
    auto [a, b] = Around(channel.mScalingKeys, channel.mNumScalingKeys, time, t);
    scale = a->mValue + (b->mValue - a->mValue) * static_cast<float>(t);
  }
  return Matrix(scale, rotation, position);
}

struct BoneWeights {
  std::array<std::pair<float, std::int32_t>, 4> strongest{};  // (weight, bone), strongest first
  int count = 0;

  void Add(std::int32_t bone, float weight) {
    if (!(weight > 0.0f)) return;
    if (count < 4) {
      strongest[count++] = {weight, bone};
    } else if (weight > strongest[3].first) {
      strongest[3] = {weight, bone};
    } else {
      return;
    }
    std::sort(strongest.begin(), strongest.begin() + count,
              [](const auto& x, const auto& y) { return x.first > y.first; });
  }
};

class SceneReader {
 public:
  SceneReader(scene::DOrezErodoz3O& scene, const aiScene& file, const SceneFileLimits& limits,
              std::filesystem::path folder, std::u16string title, Conversion conversion)
      : scene_(scene),
        file_(file),
        limits_(limits),
        folder_(std::move(folder)),
        title_(std::move(title)),
        convert_(ConversionMatrix(conversion)),
        unconvert_(Matrix(convert_).Inverse()) {}

  void Read(scene::CModel& model, std::vector<scene::CMaterial>& materials) {
    nodes_ = Flatten(file_.mRootNode, limits_.nodes);
    std::vector<Matrix> locals(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      locals[i] = nodes_[i].node->mTransformation;
      nodeIndex_.emplace(nodes_[i].node->mName.C_Str(), static_cast<std::int32_t>(i));
    }
    Globals(nodes_, locals, restGlobals_);
    CheckSizes();
    model.m_name = title_;
    model.m_firstMaterial = static_cast<std::int32_t>(scene_.m_materials.size());
    ReadMaterials(model, materials);
    ReadMeshes(model);
    ReadAnimations(model, locals);
  }

  bool fileNormals() const { return fileNormals_; }
  // The file's normal of every vertex of the model (vertices are joined only where their normals
  // agree, so each has one); filled when fileNormals().
  const std::vector<scene::Float3>& vertexNormals() const { return vertexNormals_; }

 private:
  void CheckSizes() {
    std::uint64_t vertices = 0, faces = 0;
    for (const auto& flat : nodes_) {
      for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
        const unsigned m = flat.node->mMeshes[k];
        if (m >= file_.mNumMeshes || file_.mMeshes[m] == nullptr) continue;
        vertices += file_.mMeshes[m]->mNumVertices;
        faces += file_.mMeshes[m]->mNumFaces;
        if (vertices > limits_.vertices) throw TooLarge{"vertices"};
        if (faces > limits_.faces) throw TooLarge{"faces"};
      }
    }
  }

  // The materials the placed meshes use, in the file's order; the importers add a default
  // material of their own that no mesh may use, and it is left out.
  void ReadMaterials(scene::CModel& model, std::vector<scene::CMaterial>& materials) {
    materialSlot_.assign(file_.mNumMaterials, -1);
    for (const auto& flat : nodes_) {
      for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
        const unsigned m = flat.node->mMeshes[k];
        if (m >= file_.mNumMeshes || file_.mMeshes[m] == nullptr) continue;
        const unsigned material = file_.mMeshes[m]->mMaterialIndex;
        if (material < file_.mNumMaterials) materialSlot_[material] = 0;
      }
    }
    bool balloon = false;
    for (unsigned i = 0; i < file_.mNumMaterials; ++i) {
      if (materialSlot_[i] < 0) continue;
      const auto slot = static_cast<std::int32_t>(materials.size());
      materialSlot_[i] = slot;
      const aiMaterial* source = file_.mMaterials[i];
      scene::CMaterial material;
      material.m_diffuse = 0.8f;
      material.m_ambient = 0.6f;
      material.m_power = 5.0f;
      material.m_color = {1, 1, 1, 1};
      if (source != nullptr) ReadMaterial(*source, static_cast<unsigned>(slot), material);
      if (material.m_name == kBalloonMaterial) balloon = true;
      if (balloon) material.m_toonColor = {0.8f, 0.8f, 0.8f};
      if (platform::AsciiLower(material.m_name) == u"collision") {
        model.m_collisionMaterial = model.m_firstMaterial + slot;
      }
      materials.push_back(std::move(material));
    }
  }

  void ReadMaterial(const aiMaterial& source, unsigned index, scene::CMaterial& material) {
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) {
      material.m_name = platform::FromUtf8(name.C_Str());
    }
    // glTF's base colour carries its alpha (which Assimp repeats as the opacity); the other
    // formats give a diffuse colour and an opacity.
    aiColor4D colour(1, 1, 1, 1);
    float opacity = 1.0f;
    if (source.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) {
      if (source.Get(AI_MATKEY_COLOR_DIFFUSE, colour) != AI_SUCCESS) colour = {1, 1, 1, 1};
      if (source.Get(AI_MATKEY_OPACITY, opacity) != AI_SUCCESS || !std::isfinite(opacity)) {
        opacity = 1.0f;
      }
    }
    material.m_color = {colour.r, colour.g, colour.b, std::clamp(colour.a * opacity, 0.0f, 1.0f)};
    aiColor3D emissive(0, 0, 0);
    if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS) {
      material.m_emissive = std::clamp(std::max({emissive.r, emissive.g, emissive.b}), 0.0f, 1.0f);
    }

    aiString texture;
    if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &texture) != AI_SUCCESS &&
        source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) != AI_SUCCESS) {
      return;
    }
    if (texture.length == 0) return;
    if (const aiTexture* embedded = file_.GetEmbeddedTexture(texture.C_Str())) {
      ReadEmbeddedTexture(*embedded, index, material);
    } else {
      ReadTextureFile(texture.C_Str(), material);
    }
  }

  // An image inside the model file: decoded like an image file, and named after the model and
  // the material so that an export can write it out under that name.
  void ReadEmbeddedTexture(const aiTexture& texture, unsigned index, scene::CMaterial& material) {
    const bool compressed = texture.mHeight == 0;
    std::string hint(texture.achFormatHint, strnlen(texture.achFormatHint, HINTMAXTEXTURELEN));
    for (char& ch : hint) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    if (!compressed || hint.empty()) hint = "png";
    if (hint == "jpeg") hint = "jpg";
    material.m_texture = title_ + u"_" + platform::FromUtf8(std::to_string(index)) + u"." +
                         platform::FromUtf8(platform::AsciiLower(std::string_view(hint)));
    material.m_textureFolder = platform::FromUtf8(folder_.string());
    if (texture.pcData != nullptr) {
      if (compressed) {
        int width = 0, height = 0, channels = 0;
        const auto bytes = static_cast<int>(std::min<unsigned>(texture.mWidth, 0x7fffffff));
        stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(texture.pcData),
                                              bytes, &width, &height, &channels, 0);
        if (data != nullptr) {
          const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(channels);
          material.m_pixels = std::make_shared<scene::PixelBuffer>(data, data + size);
          material.m_width = width;
          material.m_height = height;
          material.m_channels = channels;
          stbi_image_free(data);
        }
      } else if (texture.mWidth <= 16384 && texture.mHeight <= 16384) {
        // Raw texels: blue, green, red, alpha each.
        const std::size_t count = std::size_t(texture.mWidth) * texture.mHeight;
        auto pixels = std::make_shared<scene::PixelBuffer>(count * 4);
        std::uint8_t* out = pixels->data();
        for (std::size_t p = 0; p < count; ++p) {
          const aiTexel& t = texture.pcData[p];
          out[p * 4 + 0] = t.r;
          out[p * 4 + 1] = t.g;
          out[p * 4 + 2] = t.b;
          out[p * 4 + 3] = t.a;
        }
        material.m_pixels = std::move(pixels);
        material.m_width = static_cast<std::int32_t>(texture.mWidth);
        material.m_height = static_cast<std::int32_t>(texture.mHeight);
        material.m_channels = 4;
      }
    }
    CreateTexture(material, scene_.m_device.get());
  }

  // An image file the model names: read only when it lies inside the model's folder.
  void ReadTextureFile(const std::string& name, scene::CMaterial& material) {
    const std::u16string stored = platform::FromUtf8(name);
    const std::filesystem::path file = platform::ResolveStored(folder_, stored);
    if (platform::IsAbsoluteStored(stored) || !IsInsideFolder(file, folder_)) {
      platform::ShowMessage(stored + u"の読み込みに失敗しました。");
      return;
    }
    material.m_texture = stored;
    material.m_textureFolder = platform::FromUtf8(folder_.string());
    LoadTexture(material, scene_.m_device.get());
  }

  std::int32_t BoneOf(const aiBone& bone, const Matrix& meshGlobal) {
    const std::string name = bone.mName.C_Str();
    const auto found = boneIndex_.find(name);
    if (found != boneIndex_.end()) return found->second;
    if (bones_.size() >= limits_.bones) throw TooLarge{"bones"};
    const auto node = nodeIndex_.find(name);
    // Model space at rest back to the bone's own space: the inverse of (conversion × mesh
    // placement) first, then the file's offset matrix.
    Bone b;
    b.node = node == nodeIndex_.end() ? -1 : node->second;
    b.inverseBind = bone.mOffsetMatrix * Matrix(meshGlobal).Inverse() * unconvert_;
    b.name = name;
    bones_.push_back(std::move(b));
    const auto index = static_cast<std::int32_t>(bones_.size() - 1);
    boneIndex_.emplace(name, index);
    return index;
  }

  void ReadMeshes(scene::CModel& model) {
    std::uint64_t vertexCount = 0, faceCount = 0;
    for (const auto& flat : nodes_) {
      for (unsigned k = 0; k < flat.node->mNumMeshes; ++k) {
        const unsigned m = flat.node->mMeshes[k];
        if (m >= file_.mNumMeshes || file_.mMeshes[m] == nullptr) continue;
        vertexCount += file_.mMeshes[m]->mNumVertices;
        faceCount += file_.mMeshes[m]->mNumFaces;
        if (file_.mMeshes[m]->mNormals == nullptr) fileNormals_ = false;
      }
    }
    model.m_vertices.reserve(vertexCount);
    model.m_vertexBones.reserve(vertexCount);
    model.m_vertexWeights.reserve(vertexCount);
    model.m_faces.reserve(faceCount);
    if (fileNormals_) vertexNormals_.reserve(vertexCount);

    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      const aiNode* node = nodes_[n].node;
      for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const unsigned m = node->mMeshes[k];
        if (m >= file_.mNumMeshes || file_.mMeshes[m] == nullptr) continue;
        ReadMesh(*file_.mMeshes[m], restGlobals_[n], model);
      }
    }
  }

  void ReadMesh(const aiMesh& mesh, const Matrix& global, scene::CModel& model) {
    const Matrix place = convert_ * global;
    aiMatrix3x3 normalMatrix(place);
    normalMatrix.Inverse().Transpose();
    const auto first = static_cast<std::int64_t>(model.m_vertices.size());
    const unsigned vertices = mesh.mVertices != nullptr ? mesh.mNumVertices : 0;
    for (unsigned v = 0; v < vertices; ++v) {
      const aiVector3D p = place * mesh.mVertices[v];
      model.m_vertices.push_back({p.x, p.y, p.z});
    }
    if (fileNormals_) {
      for (unsigned v = 0; v < vertices; ++v) {
        aiVector3D n = normalMatrix * mesh.mNormals[v];
        const float length = n.Length();
        if (length > 0.0f && std::isfinite(length)) n /= length;
        vertexNormals_.push_back({n.x, n.y, n.z});
      }
    }

    std::vector<BoneWeights> weights(mesh.mNumBones > 0 ? vertices : 0);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const aiBone* bone = mesh.mBones[b];
      if (bone == nullptr) continue;
      const std::int32_t index = BoneOf(*bone, global);
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        const aiVertexWeight& weight = bone->mWeights[w];
        if (weight.mVertexId < vertices) weights[weight.mVertexId].Add(index, weight.mWeight);
      }
    }
    for (unsigned v = 0; v < vertices; ++v) {
      if (v >= weights.size() || weights[v].count == 0) {
        model.m_vertexBones.push_back({-1, 0, 0, 0});
        model.m_vertexWeights.push_back({1, 0, 0, 0});
        continue;
      }
      const BoneWeights& w = weights[v];
      float sum = 0;
      for (int i = 0; i < w.count; ++i) sum += w.strongest[i].first;
      std::array<float, 4> bone{-1, 0, 0, 0}, weight{0, 0, 0, 0};
      for (int i = 0; i < w.count; ++i) {
        bone[i] = static_cast<float>(w.strongest[i].second);
        weight[i] = w.strongest[i].first / sum;
      }
      // Unused slots name bone 0 with weight 0, as the MQO reader leaves them.
      for (int i = w.count; i < 4; ++i) bone[i] = 0;
      model.m_vertexBones.push_back({bone[0], bone[1], bone[2], bone[3]});
      model.m_vertexWeights.push_back({weight[0], weight[1], weight[2], weight[3]});
    }

    const std::int32_t material =
        model.m_firstMaterial +
        (mesh.mMaterialIndex < materialSlot_.size() ? std::max(materialSlot_[mesh.mMaterialIndex], 0)
                                                    : 0);
    const aiVector3D* uvs = mesh.mTextureCoords[0];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices < 3 || face.mIndices == nullptr) continue;  // points and lines
      bool valid = true;
      for (unsigned i = 0; i < face.mNumIndices; ++i) valid = valid && face.mIndices[i] < vertices;
      if (!valid) continue;
      // Faces of three or four corners as they are; longer ones as fans of triangles.
      const unsigned pieces = face.mNumIndices <= 4 ? 1 : face.mNumIndices - 2;
      for (unsigned piece = 0; piece < pieces; ++piece) {
        std::array<unsigned, 4> corners{};
        unsigned count = 0;
        if (face.mNumIndices <= 4) {
          for (unsigned i = 0; i < face.mNumIndices; ++i) corners[count++] = face.mIndices[i];
        } else {
          corners = {face.mIndices[0], face.mIndices[piece + 1], face.mIndices[piece + 2], 0};
          count = 3;
        }
        // z is negated: the corner order turns the other way, so that the front stays in front.
        std::reverse(corners.begin(), corners.begin() + count);
        scene::CFace out;
        out.m_material = material;
        for (unsigned i = 0; i < count; ++i) {
          out.m_indices.push_back(static_cast<std::int32_t>(first + corners[i]));
          if (uvs != nullptr) {
            const aiVector3D& uv = uvs[corners[i]];
            out.m_uvs.push_back({uv.x, 1.0f - uv.y});
          }
        }
        model.m_faces.push_back(std::move(out));
      }
    }
  }

  void ReadAnimations(scene::CModel& model, const std::vector<Matrix>& restLocals) {
    if (bones_.empty()) return;
    const std::size_t boneCount = bones_.size();
    std::uint64_t matrices = 0;
    struct Plan {
      const aiAnimation* animation;
      double ticksPerSecond;
      std::uint64_t frames;
    };
    std::vector<Plan> plans;
    for (unsigned a = 0; a < file_.mNumAnimations; ++a) {
      const aiAnimation* animation = file_.mAnimations[a];
      if (animation == nullptr) continue;
      const double tps = animation->mTicksPerSecond > 0.0 && std::isfinite(animation->mTicksPerSecond)
                             ? animation->mTicksPerSecond
                             : 25.0;
      const double seconds = std::isfinite(animation->mDuration) && animation->mDuration > 0.0
                                 ? animation->mDuration / tps
                                 : 0.0;
      const double frames = std::floor(seconds * kAnimationFramesPerSecond + 1e-6) + 1.0;
      if (!(frames <= static_cast<double>(limits_.framesPerAnimation))) {
        throw TooLarge{"animation frames"};
      }
      const auto count = static_cast<std::uint64_t>(frames);
      matrices += count * boneCount;
      if (matrices > limits_.animationMatrices) throw TooLarge{"animation frames"};
      plans.push_back({animation, tps, count});
    }

    std::vector<Matrix> locals(restLocals.size()), globals;
    for (std::size_t p = 0; p < plans.size(); ++p) {
      const aiAnimation& animation = *plans[p].animation;
      std::vector<std::pair<std::int32_t, const aiNodeAnim*>> channels;
      for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim* channel = animation.mChannels[c];
        if (channel == nullptr) continue;
        const auto node = nodeIndex_.find(channel->mNodeName.C_Str());
        if (node != nodeIndex_.end()) channels.emplace_back(node->second, channel);
      }
      scene::BoneAnimation frames(boneCount);
      for (auto& bone : frames) bone.reserve(plans[p].frames);
      for (std::uint64_t f = 0; f < plans[p].frames; ++f) {
        const double ticks = static_cast<double>(f) / kAnimationFramesPerSecond * plans[p].ticksPerSecond;
        locals = restLocals;
        for (const auto& [node, channel] : channels) {
          locals[node] = ChannelAt(*channel, restLocals[node], ticks);
        }
        Globals(nodes_, locals, globals);
        for (std::size_t b = 0; b < boneCount; ++b) {
          const Bone& bone = bones_[b];
          if (bone.node < 0) {
            frames[b].push_back(scene::Float4x4::Identity());
            continue;
          }
          const Matrix skin = convert_ * globals[bone.node] * bone.inverseBind;
          frames[b].push_back(Finite(skin) ? Stored(skin) : scene::Float4x4::Identity());
        }
      }
      std::string name = animation.mName.C_Str();
      if (name.empty()) name = "Animation" + std::to_string(p + 1);
      model.m_animationNames.push_back(platform::FromUtf8(name));
      model.m_animations.push_back(std::move(frames));
    }
  }

  struct Bone {
    std::int32_t node = -1;
    Matrix inverseBind;
    std::string name;
  };

  scene::DOrezErodoz3O& scene_;
  const aiScene& file_;
  const SceneFileLimits& limits_;
  std::filesystem::path folder_;
  std::u16string title_;
  Matrix convert_;
  Matrix unconvert_;
  std::vector<FlatNode> nodes_;
  std::vector<Matrix> restGlobals_;
  std::unordered_map<std::string, std::int32_t> nodeIndex_;
  std::unordered_map<std::string, std::int32_t> boneIndex_;
  std::vector<Bone> bones_;
  std::vector<std::int32_t> materialSlot_;  // per material of the file: its place in the model's
  bool fileNormals_ = true;
  std::vector<scene::Float3> vertexNormals_;
};

bool ReadWholeFile(const std::filesystem::path& file, std::vector<char>& bytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(std::fopen(file.c_str(), "rb"),
                                                            &std::fclose);
  if (!stream) return false;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) return std::ferror(stream.get()) == 0 && !bytes.empty();
  }
}

// Whether a glTF document (its JSON) can be handed to Assimp. Assimp 5.2 follows a skin's inverse
// bind matrices without looking whether the skin names any (glTF lets it leave them out, meaning
// identities), and crashes on one that does not; such a skin is refused with a reason instead.
bool CheckGltfJson(std::string_view json, std::string& reason) {
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    // Assimp's own reader takes more than JSON allows (such as text that is not UTF-8) and then
    // goes on to the same faults: what is not JSON is not handed over.
    reason = "glTF: the document is not JSON";
    return false;
  }
  const auto skins = document.find("skins");
  if (skins == document.end() || !skins->is_array()) return true;
  for (const auto& skin : *skins) {
    if (!skin.is_object() || !skin.contains("inverseBindMatrices")) {
      reason = "glTF: a skin without inverse bind matrices, which Assimp cannot read";
      return false;
    }
  }
  return true;
}

// The JSON of a binary glTF file: the first chunk after the 12-byte header.
std::string_view GlbJson(const std::vector<char>& bytes) {
  if (bytes.size() < 20) return {};
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  std::memcpy(&type, bytes.data() + 16, 4);
  if (type != 0x4E4F534Au || length > bytes.size() - 20) return {};
  return {bytes.data() + 20, length};
}

// Reads the file with the importer (which has its folder-bound file access already). A VRM
// avatar is binary glTF under its own extension, which Assimp does not know by name; a PMX file
// is walked first, since Assimp's PMX reader follows the file's counts and indices unchecked.
// bytes keeps what was read into memory; reason receives why nothing was read.
const aiScene* ReadScene(Assimp::Importer& importer, const std::filesystem::path& file,
                         unsigned steps, std::vector<char>& bytes, std::string& reason) {
  const std::string extension = platform::ExtensionLower(file);
  const bool gltf = extension == "gltf", glb = extension == "glb" || extension == "vrm";
  if (gltf || glb || extension == "pmx") {
    if (!ReadWholeFile(file, bytes)) {
      reason = "the file cannot be read";
      return nullptr;
    }
    if (extension == "pmx") {
      if (!CheckPmx(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &reason)) {
        return nullptr;
      }
    } else if (!CheckGltfJson(gltf ? std::string_view(bytes.data(), bytes.size()) : GlbJson(bytes),
                              reason)) {
      return nullptr;
    }
    if (extension == "vrm") return importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, "glb");
  }
  return importer.ReadFile(file.string(), steps);
}

// The file's own normals at every face corner, with each face's normal from its first three
// corners as the facet rule makes it. The faces meeting at a corner are not gathered: the file
// has already decided how its faces meet.
void FileNormals(scene::CModel& model, const std::vector<scene::Float3>& normals) {
  for (auto& face : model.m_faces) {
    const auto& at = face.m_indices;
    if (at.size() >= 3) {
      const scene::Float3 p0 = model.m_vertices[at[0]], p1 = model.m_vertices[at[1]],
                          p2 = model.m_vertices[at[2]];
      const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
      const float bx = p0.x - p2.x, by = p0.y - p2.y, bz = p0.z - p2.z;
      scene::Float3 n{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
      const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (length > 0.0f) n = {n.x / length, n.y / length, n.z / length};
      face.m_normal = n;
    }
    face.m_corners.resize(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      face.m_corners[k].normal = normals[static_cast<std::size_t>(at[k])];
    }
  }
}

}  // namespace

int ReadSceneFile(scene::DOrezErodoz3O& scene, std::u16string_view path, scene::CModel& model,
                  std::string* reason, const SceneFileLimits& limits) {
  const std::filesystem::path file = FindFileIgnoringCase(platform::NativePath(path));
  if (!IsRegularFile(file)) return kLoadCannotOpen;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
  if (ec) return kLoadCannotOpen;
  const std::filesystem::path folder = absolute.parent_path();

  std::vector<char> bytes;
  Assimp::Importer importer;
  importer.SetIOHandler(new FolderFiles(folder));  // the importer owns it
  // Left as written in the file: the conversion below reads the unit scale factor itself.
  importer.SetPropertyBool(AI_CONFIG_FBX_CONVERT_TO_M, false);
  const unsigned steps = ScenePostProcessing();
  std::string refused;
  const aiScene* read = ReadScene(importer, absolute, steps, bytes, refused);
  if (read == nullptr || read->mRootNode == nullptr ||
      (read->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
    if (reason != nullptr) {
      *reason = refused.empty() ? importer.GetErrorString() : refused;
      if (reason->empty()) *reason = "the file holds no scene";
    }
    return kLoadSceneUnreadable;
  }

  scene::CModel made;
  std::vector<scene::CMaterial> materials;
  SceneReader reader(scene, *read, limits, folder, platform::FileTitle(path),
                     ConversionOf(file, *read));
  try {
    reader.Read(made, materials);
  } catch (const TooLarge& tooLarge) {
    for (auto& material : materials) material.ReleaseTexture();
    if (reason != nullptr) *reason = std::string("too many ") + tooLarge.what;
    return kLoadTooLarge;
  } catch (const std::bad_alloc&) {
    for (auto& material : materials) material.ReleaseTexture();
    if (reason != nullptr) *reason = "out of memory";
    return kLoadTooLarge;
  }

  if (reader.fileNormals()) {
    made.m_facet = kSharedVertexFacet;
    FileNormals(made, reader.vertexNormals());
  } else {
    made.m_facet = kDefaultFacet;
    ComputeNormals(made);
  }
  for (auto& material : materials) scene.m_materials.push_back(std::move(material));
  if (gpu::Failed(BuildDrawLists(made, scene.m_device.get()))) {
    made.ReleaseGraphics();
    for (std::size_t m = static_cast<std::size_t>(made.m_firstMaterial);
         m < scene.m_materials.size(); ++m) {
      scene.m_materials[m].ReleaseTexture();
    }
    scene.m_materials.resize(static_cast<std::size_t>(made.m_firstMaterial));
    if (reason != nullptr) *reason = "the draw lists could not be made";
    return kLoadMalformed;
  }
  model = std::move(made);
  return kLoadOk;
}

}  // namespace importer

namespace importer {

unsigned ScenePostProcessing() {
  return aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;
}

std::vector<std::string> SceneFileCompanions(const std::filesystem::path& file) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
  if (ec || !IsRegularFile(absolute)) return names;
  const std::filesystem::path folder = absolute.parent_path();
  std::vector<std::filesystem::path> opened;
  Assimp::Importer importer;
  importer.SetIOHandler(new FolderFiles(folder, &opened));
  std::vector<char> bytes;
  std::string reason;
  const aiScene* read = ReadScene(importer, absolute, 0, bytes, reason);
  if (read == nullptr) return names;
  auto add = [&](const std::filesystem::path& path) {
    if (!IsInsideFolder(path, folder)) return;
    const std::string name =
        std::filesystem::absolute(path, ec).lexically_normal().lexically_relative(folder).generic_string();
    if (name.empty() || name == absolute.filename().generic_string()) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& path : opened) add(path);
  for (unsigned m = 0; m < read->mNumMaterials; ++m) {
    const aiMaterial* material = read->mMaterials[m];
    if (material == nullptr) continue;
    for (const aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
      aiString texture;
      if (material->GetTexture(type, 0, &texture) != AI_SUCCESS || texture.length == 0) continue;
      if (read->GetEmbeddedTexture(texture.C_Str()) != nullptr) continue;
      const std::u16string stored = platform::FromUtf8(texture.C_Str());
      if (platform::IsAbsoluteStored(stored)) continue;
      add(platform::ResolveStored(folder, stored));
    }
  }
  return names;
}

}  // namespace importer
