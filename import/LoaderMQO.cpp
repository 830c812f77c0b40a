#include "import/LoaderMQO.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "import/DrawLists.h"
#include "import/FileLookup.h"
#include "import/Normals.h"
#include "import/Numbers.h"
#include "import/PlainLines.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "scene/RowRoles.h"

namespace importer {

namespace {

// A failure inside the reader, carried to Load as its result code.
struct LoadFailure {
  int code;
};

[[noreturn]] void Fail(int code) { throw LoadFailure{code}; }

// value + offset kept as a 32-bit int, wrapping as int arithmetic of the file's numbers does; an
// index that wraps is then refused by the range check like any other stray index.
std::int32_t Offset(std::int64_t value, std::int64_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(value) +
                                   static_cast<std::uint64_t>(offset));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

LoaderMQO::LoaderMQO(scene::DOrezErodoz3O& scene, std::FILE* stream, std::u16string modelFolder)
    : scene_(scene),
      stream_(stream),
      tokens_(std::make_unique<AsciiFileString>(stream)),
      modelFolder_(std::move(modelFolder)) {}

LoaderMQO::~LoaderMQO() = default;

std::size_t LoaderMQO::ExpectedCount(std::string_view token, std::size_t minimumLineBytes) {
  if (streamBytes_ < 0) {
    // The size of the stream, once; 0 when it cannot be told (a pipe).
    streamBytes_ = 0;
    const long at = std::ftell(stream_);
    if (at >= 0 && std::fseek(stream_, 0, SEEK_END) == 0) {
      const long end = std::ftell(stream_);
      if (end >= 0) streamBytes_ = end;
      std::fseek(stream_, at, SEEK_SET);
    }
  }
  const std::int64_t count = ParseLong(token);
  if (count <= 0) return 0;
  return static_cast<std::size_t>(
      std::min<std::int64_t>(count, streamBytes_ / static_cast<std::int64_t>(minimumLineBytes)));
}

int LoaderMQO::Load(std::u16string_view path, scene::CModel& model) {
  modelName_ = platform::FileTitle(path);
  try {
    AsciiFileString& t = *tokens_;
    if (t.ReadLine() < 2 || !t.Is(0, "Metasequoia") || !t.Is(1, "Document")) Fail(kLoadNotMqo);
    if (t.ReadLine() < 4 || !t.Is(0, "Format") || !t.Is(1, "Text") || !t.Is(2, "Ver")) {
      Fail(kLoadBadFormat);
    }
    const double version = ParseDouble(t.Token(3));
    if (version != 1.0 && version != 1.1) Fail(kLoadBadFormat);
    if (!ReadChunks(model)) Fail(kLoadMalformed);
  } catch (const LoadFailure& failure) {
    return failure.code;
  }
  return kLoadOk;
}

int LoaderMQO::NextLineInChunk() {
  const int n = tokens_->ReadLine();
  if (n < 0) Fail(kLoadEndOfFile);
  return n;
}

std::string_view LoaderMQO::NextRawLineInChunk() {
  std::string_view line;
  if (!tokens_->NextLine(line)) Fail(kLoadEndOfFile);
  return line;
}

bool LoaderMQO::ReadChunks(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  for (;;) {
    const int n = t.ReadLine();
    if (n < 0) return !finishModel_ || FinishModel(model);
    if (n == 0) continue;
    if (n >= 2 && t.Is(0, "Material")) {
      if (!t.LastIs("{")) Fail(kLoadMalformed);
      if (!ReadMaterials(model)) Fail(kLoadMalformed);
    } else if (n >= 2 && t.Is(0, "Object")) {
      if (!t.LastIs("{")) Fail(kLoadMalformed);
      if (n >= 3) model.m_name = modelName_;
      if (!ReadObject(model)) Fail(kLoadMalformed);
    } else if (n >= 2 && t.Is(0, "BoneAnimation")) {
      if (!t.LastIs("{")) Fail(kLoadMalformed);
      if (!ReadBoneAnimation(model)) Fail(kLoadMalformed);
    } else if (n == 2 && t.Is(0, "CodePage")) {
      // Newer files of the modeller name their text encoding near the top.
      t.SetUtf8File(t.Is(1, "utf8"));
    } else {
      SkipBlock(n);
    }
  }
}

bool LoaderMQO::FinishModel(scene::CModel& model) {
  // Faces are refused, not repaired: an index outside the vertex list means the file is broken,
  // and nothing after this point may read outside the vertex list.
  if (!FaceIndicesInRange(model)) return false;
  ComputeNormals(model);
  return !gpu::Failed(BuildDrawLists(model, scene_.m_device.get()));
}

void LoaderMQO::SkipBinaryData(int n) {
  AsciiFileString& t = *tokens_;
  if (n < 3 || !t.Is(n - 3, "[") || !t.LastIs("]")) return;
  const std::int64_t count = ParseLong(t.Token(n - 2));
  // A negative count cannot move the position forward by that count.
  if (count < 0 || !t.Skip(static_cast<std::uint64_t>(count))) Fail(kLoadMalformed);
}

void LoaderMQO::SkipBlock(int n) {
  AsciiFileString& t = *tokens_;
  if (!t.LastIs("{")) {
    SkipBinaryData(n);
    return;
  }
  int depth = 1;
  while (depth > 0) {
    const int m = NextLineInChunk();
    if (m == 0) continue;
    if (t.LastIs("{")) {
      ++depth;
    } else if (t.LastIs("}")) {
      --depth;
    } else {
      SkipBinaryData(m);
    }
  }
}

bool LoaderMQO::ReadMaterials(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  model.m_firstMaterial = static_cast<std::int32_t>(scene_.m_materials.size());
  for (;;) {
    if (NextLineInChunk() == 0) continue;
    if (t.Is(0, "}")) return true;
    ReadMaterialLine(model);
  }
}

void LoaderMQO::ReadMaterialLine(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  scene::CMaterial material;
  material.m_name = platform::FromUtf8(t.Token(0));
  if (material.m_name == scene::kBalloonMaterial) balloon_ = true;
  if (balloon_) material.m_toonColor = {0.8f, 0.8f, 0.8f};
  if (platform::AsciiLower(material.m_name) == u"collision") {
    model.m_collisionMaterial = static_cast<std::int32_t>(scene_.m_materials.size());
  }

  enum class Kind { Checked, Color, Toon, Diffuse, Ambient, Emissive, Specular, Power, Texture,
                    AlphaPlane, Bump, ToonTexture };
  struct Key {
    std::string_view name;
    int values;
    Kind kind;
  };
  static constexpr std::array<Key, 14> kKeys{{
      {"shader", 1, Kind::Checked}, {"dbls", 1, Kind::Checked}, {"uid", 1, Kind::Checked},
      {"col", 4, Kind::Color}, {"toon", 3, Kind::Toon}, {"dif", 1, Kind::Diffuse},
      {"amb", 1, Kind::Ambient}, {"emi", 1, Kind::Emissive}, {"spc", 1, Kind::Specular},
      {"power", 1, Kind::Power}, {"tex", 1, Kind::Texture}, {"aplane", 1, Kind::AlphaPlane},
      {"bump", 1, Kind::Bump}, {"toontex", 1, Kind::ToonTexture},
  }};

  const std::int64_t count = t.Count();
  std::int64_t i = 1;
  while (i < count) {
    const Key* key = nullptr;
    for (const auto& candidate : kKeys) {
      if (t.Is(i, candidate.name)) {
        key = &candidate;
        break;
      }
    }
    if (key != nullptr && count >= i + 3 + key->values) {
      if (!t.Is(i + 1, "(") || !t.Is(i + 2 + key->values, ")")) break;
      const std::string_view value = t.Token(i + 2);
      switch (key->kind) {
        case Kind::Checked:
          break;
        case Kind::Color:
          material.m_color = {ParseFloat(t.Token(i + 2)), ParseFloat(t.Token(i + 3)),
                              ParseFloat(t.Token(i + 4)), ParseFloat(t.Token(i + 5))};
          break;
        case Kind::Toon:
          material.m_toonColor = {ParseFloat(t.Token(i + 2)), ParseFloat(t.Token(i + 3)),
                                  ParseFloat(t.Token(i + 4))};
          break;
        case Kind::Diffuse: material.m_diffuse = ParseFloat(value); break;
        case Kind::Ambient: material.m_ambient = ParseFloat(value); break;
        case Kind::Emissive: material.m_emissive = ParseFloat(value); break;
        case Kind::Specular: material.m_specular = ParseFloat(value); break;
        case Kind::Power: material.m_power = ParseFloat(value); break;
        case Kind::Texture:
          material.m_texture = platform::FromUtf8(value);
          material.m_textureFolder = modelFolder_;
          LoadTexture(material, scene_.m_device.get());
          break;
        case Kind::AlphaPlane: material.m_alphaPlane = platform::FromUtf8(value); break;
        case Kind::Bump: material.m_bump = platform::FromUtf8(value); break;
        case Kind::ToonTexture:
          // Copied on export from the model's folder, also for a material without a texture.
          material.m_toonTexture = platform::FromUtf8(value);
          material.m_textureFolder = modelFolder_;
          break;
      }
      i += 3 + key->values;
    } else {
      // An attribute this reader does not keep: pass over its parenthesised values.
      if (!t.Is(i + 1, "(")) break;
      std::int64_t close = i + 2;
      while (close < count && !t.Is(close, ")")) ++close;
      if (close >= count) break;
      i = close + 1;
    }
  }
  scene_.m_materials.push_back(std::move(material));
}

bool LoaderMQO::ReadObject(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  for (;;) {
    const int n = NextLineInChunk();
    if (n == 0) continue;
    if (t.Is(0, "}")) return true;
    if (n >= 2 && t.Is(0, "depth")) {
      model.m_depth = ParseInt(t.Token(1));
    } else if (n >= 2 && t.Is(0, "facet")) {
      model.m_facet = ParseFloat(t.Token(1));
    } else if (n >= 2 && t.Is(0, "mirror_axis")) {
      model.m_mirrorAxis = ParseInt(t.Token(1));
    } else if (n >= 3 && t.Is(0, "vertex")) {
      if (!t.LastIs("{")) return false;
      if (!ReadVertices(model)) return false;
    } else if (n >= 2 && t.Is(0, "BVertex")) {
      if (!t.LastIs("{")) return false;
      if (!ReadBinaryVertices(model)) return false;
    } else if (n >= 2 && t.Is(0, "face")) {
      if (!t.LastIs("{")) return false;
      if (!ReadFaces(model)) return false;
    } else {
      SkipBlock(n);
    }
  }
}

namespace {

// One vertex without skinning fields: no bone, full weight, no pair bone.
void AppendVertex(scene::CModel& model, scene::Float3 position) {
  model.m_vertices.push_back(position);
  model.m_vertexPairBones.push_back(-1);
  model.m_vertexBones.push_back({-1.0f, 0.0f, 0.0f, 0.0f});
  model.m_vertexWeights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
}

// The face ReadFaceLine makes of a plain face line, built in place.
void AppendPlainFace(scene::CModel& model, const PlainFace& plain, std::int64_t firstVertex) {
  scene::CFace& face = model.m_faces.emplace_back();
  for (int k = 0; k < plain.corners; ++k) {
    face.m_indices.push_back(Offset(plain.indices[k], firstVertex));
  }
  face.m_material = plain.hasMaterial ? Offset(plain.material, model.m_firstMaterial)
                                      : model.m_firstMaterial;
  if (plain.hasUvs) {
    for (int k = 0; k < plain.corners; ++k) {
      face.m_uvs.push_back({plain.uvs[2 * k], plain.uvs[2 * k + 1]});
    }
  }
}

}  // namespace

bool LoaderMQO::ReadVertices(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  firstVertex_ = static_cast<std::int64_t>(model.m_vertices.size());
  // The chunk header gives the vertex count; a vertex line takes at least 6 bytes ("0 0 0\n"),
  // so the file's size bounds what a count can make the reader reserve.
  const std::size_t expected = ExpectedCount(t.Token(1), 6);
  model.m_vertices.reserve(model.m_vertices.size() + expected);
  model.m_vertexPairBones.reserve(model.m_vertexPairBones.size() + expected);
  model.m_vertexBones.reserve(model.m_vertexBones.size() + expected);
  model.m_vertexWeights.reserve(model.m_vertexWeights.size() + expected);
  std::size_t stop = 0;
  for (;;) {
    // A plain line is read straight from the read-ahead bytes; its line end is found after it.
    if (float xyz[3]; plainLines_ && ReadPlainVertexLine(t.Pending(), xyz, stop)) {
      t.SkipLine(stop);
      AppendVertex(model, {xyz[0], xyz[1], xyz[2]});
      continue;
    }
    const std::string_view line = NextRawLineInChunk();
    const int n = t.SplitInPlace(line.data(), line.size());
    if (n > 0 && t.Is(0, "}")) return true;
    if (n < 3) continue;
    ReadVertexLine(model);
  }
}

void LoaderMQO::ReadVertexLine(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  model.m_vertices.push_back({ParseFloat(t.Token(0)), ParseFloat(t.Token(1)),
                              ParseFloat(t.Token(2))});
  const int n = t.Count();
  if (n <= 3) {  // a plain position: the common case of every MQO file
    model.m_vertexPairBones.push_back(-1);
    model.m_vertexBones.push_back({-1.0f, 0.0f, 0.0f, 0.0f});
    model.m_vertexWeights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
    return;
  }
  // The skinning fields, each at its fixed position: key, "(", value, ")". A listed key without
  // its parentheses ends the fields; it and the fields after it keep their defaults.
  static constexpr std::array<std::string_view, 9> kKeys{"B", "P", "W", "B2", "B3", "B4",
                                                         "W2", "W3", "W4"};
  std::array<float, 9> values{-1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  std::int32_t pair = -1;
  for (std::size_t f = 0; f < kKeys.size(); ++f) {
    const int k = 3 + 4 * static_cast<int>(f);
    if (n <= k || !t.Is(k, kKeys[f])) continue;
    if (!t.Is(k + 1, "(") || !t.Is(k + 3, ")")) break;
    if (f == 1) {
      pair = ParseInt(t.Token(k + 2));
      values[f] = static_cast<float>(pair);
    } else {
      values[f] = ParseFloat(t.Token(k + 2));
    }
  }
  const float b = values[0], w = values[2];
  model.m_vertexPairBones.push_back(pair);
  if (pair < 0 || w > 0.99f) {
    model.m_vertexBones.push_back({b, values[3], values[4], values[5]});
    model.m_vertexWeights.push_back({w, values[6], values[7], values[8]});
  } else {
    model.m_vertexBones.push_back({static_cast<float>(pair), b, 0.0f, 0.0f});
    model.m_vertexWeights.push_back({w, 1.0f - w, 0.0f, 0.0f});
  }
}

bool LoaderMQO::ReadBinaryVertices(scene::CModel& model) {
  // The modeller may keep an object's positions only in this chunk: a line `Vector N [bytes]`
  // followed by N little-endian float32 triples. Everything else in it is passed over.
  AsciiFileString& t = *tokens_;
  int depth = 1;
  while (depth > 0) {
    const int n = NextLineInChunk();
    if (n == 0) continue;
    if (t.LastIs("{")) {
      ++depth;
    } else if (t.LastIs("}")) {
      --depth;
    } else if (depth == 1 && n == 5 && t.Is(0, "Vector") && t.Is(2, "[") && t.Is(4, "]")) {
      const std::int64_t count = ParseLong(t.Token(1));
      const std::int64_t bytes = ParseLong(t.Token(3));
      if (count < 0 || bytes < 0) Fail(kLoadMalformed);
      if (count > bytes / 12 || bytes != count * 12) {
        SkipBinaryData(n);
        continue;
      }
      firstVertex_ = static_cast<std::int64_t>(model.m_vertices.size());
      std::array<unsigned char, 12> raw;
      for (std::int64_t v = 0; v < count; ++v) {
        if (!t.Read(raw.data(), raw.size())) Fail(kLoadMalformed);
        float xyz[3];
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t bits = std::uint32_t{raw[4 * c]} | std::uint32_t{raw[4 * c + 1]} << 8 |
                                     std::uint32_t{raw[4 * c + 2]} << 16 |
                                     std::uint32_t{raw[4 * c + 3]} << 24;
          xyz[c] = std::bit_cast<float>(bits);
        }
        AppendVertex(model, {xyz[0], xyz[1], xyz[2]});
      }
    } else {
      SkipBinaryData(n);
    }
  }
  return true;
}

bool LoaderMQO::ReadFaces(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  // A face line takes at least 9 bytes ("2 V(0 1)\n").
  model.m_faces.reserve(model.m_faces.size() + ExpectedCount(t.Token(1), 9));
  PlainFace plain;
  std::size_t stop = 0;
  for (;;) {
    // A plain line is read straight from the read-ahead bytes; its line end is found after it.
    if (plainLines_ && ReadPlainFaceLine(t.Pending(), plain, stop)) {
      t.SkipLine(stop);
      AppendPlainFace(model, plain, firstVertex_);
      continue;
    }
    const std::string_view line = NextRawLineInChunk();
    if (t.SplitInPlace(line.data(), line.size()) == 0) continue;
    if (t.Is(0, "}")) return true;
    ReadFaceLine(model);
  }
}

void LoaderMQO::ReadFaceLine(scene::CModel& model) {
  AsciiFileString& t = *tokens_;
  const std::int64_t count = t.Count();
  const std::int64_t n = ParseLong(t.Token(0));
  if (count < 2 || !t.Is(1, "V") || n > count - 4) Fail(kLoadMalformed);
  if (n < 0) return;  // no corner list can close before it opened
  if (!t.Is(2, "(") || !t.Is(n + 3, ")")) return;
  const std::int64_t corners = std::min<std::int64_t>(n, 4);

  scene::CFace face;
  face.m_indices.reserve(static_cast<std::size_t>(corners));
  for (std::int64_t k = 0; k < corners; ++k) {
    face.m_indices.push_back(Offset(ParseLong(t.Token(3 + k)), firstVertex_));
  }
  std::int64_t p = n + 4;
  face.m_material = model.m_firstMaterial;
  if (t.Is(n + 4, "M") && count >= n + 8) {
    if (!t.Is(n + 5, "(") || !t.Is(n + 7, ")")) return;
    face.m_material = Offset(ParseLong(t.Token(n + 6)), model.m_firstMaterial);
    p = n + 8;
  }
  if (t.Is(p, "UV") && count >= p + 2 * n + 3) {
    if (!t.Is(p + 1, "(") || !t.Is(p + 2 * n + 2, ")")) return;
    face.m_uvs.reserve(static_cast<std::size_t>(corners));
    for (std::int64_t k = 0; k < corners; ++k) {
      face.m_uvs.push_back({ParseFloat(t.Token(p + 2 + 2 * k)), ParseFloat(t.Token(p + 3 + 2 * k))});
    }
  }
  model.m_faces.push_back(std::move(face));
}

std::string_view LoadResultText(int code) {
  switch (code) {
    case kLoadOk:
      return "read";
    case kLoadMalformed:
      return "the file is malformed";
    case kLoadEndOfFile:
      return "the file ends inside a chunk";
    case kLoadNotMqo:
      return "the file is not a Metasequoia document";
    case kLoadBadFormat:
      return "the file's format or version is not supported";
    case kLoadCannotOpen:
      return "the file cannot be opened";
    case kLoadSceneUnreadable:
      return "Assimp cannot read the file";
    case kLoadTooLarge:
      return "the model goes beyond the reader's limits";
    default:
      return "the file cannot be read";
  }
}

bool FaceIndicesInRange(const scene::CModel& model) {
  const auto vertexCount = static_cast<std::int64_t>(model.m_vertices.size());
  for (const auto& face : model.m_faces) {
    for (const std::int32_t index : face.m_indices) {
      if (index < 0 || index >= vertexCount) return false;
    }
  }
  return true;
}

int ReadMqoFile(scene::DOrezErodoz3O& scene, std::u16string_view path, scene::CModel& model,
                bool finish) {
  const std::filesystem::path file = FindFileIgnoringCase(platform::NativePath(path));
  // Only regular files: opening a pipe or a device would wait on it, or read without end.
  if (!IsRegularFile(file)) return kLoadCannotOpen;
  std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
  if (!stream) return kLoadCannotOpen;
  // Textures lie beside the model file itself: a model linked into a story's folder from elsewhere
  // finds them beside the file it links to.
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec) real = std::filesystem::absolute(file, ec);
  const std::filesystem::path folder = ec ? file.parent_path() : real.parent_path();
  LoaderMQO loader(scene, stream.get(), platform::FromUtf8(folder.string()));
  loader.SetFinishModel(finish);
  return loader.Load(path, model);
}

}  // namespace importer
