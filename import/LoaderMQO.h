#pragma once
// The MQO text model reader, with the bone-animation extension of `.mrba` files.
//
// LoaderMQO reads one model file into a CModel of the scene: the model's materials are
// appended to the scene's material list (faces name them by scene-wide index), textures are
// decoded and uploaded as they are named, and at the end the model's normals and draw lists are
// built on the scene's device. What was read before a failure stays in the model and the scene;
// the caller decides what to do with them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "import/StringSeparator.h"
#include "scene/DOrezErodoz3O.h"

namespace importer {

// Result codes of LoaderMQO::Load and ReadMqoFile, and of the conversion of the scene formats.
inline constexpr int kLoadOk = 0;
inline constexpr int kLoadMalformed = -1;     // a malformed chunk or a failing sub-step
inline constexpr int kLoadEndOfFile = -2;     // the input ended inside a chunk
inline constexpr int kLoadNotMqo = -3;        // the first line is not a Metasequoia document
inline constexpr int kLoadBadFormat = -4;     // unsupported format line or version
inline constexpr int kLoadCannotOpen = -5;    // the file could not be opened (ReadMqoFile)
inline constexpr int kLoadSceneUnreadable = -6;  // Assimp could not read the scene file
inline constexpr int kLoadTooLarge = -7;      // the scene file goes beyond the reader's limits

// Why a read ended, in words for a message: the reason of a result code other than kLoadOk.
std::string_view LoadResultText(int code);

// Reads the MQO text model at path (either separator; a name in another letter case finds its
// file) into model: its materials appended to the scene's list, textures decoded (and created
// when the scene has a device), and with finish, the normals and draw lists built on the
// scene's device. Texture names resolve against the model file's folder; the process's current
// directory is neither used nor changed. Returns the Load code, or kLoadCannotOpen when the file
// is not a regular file or cannot be opened. What was read before a failure stays in the model
// and the scene. Model files come in through importer::ReadModel; this is the MQO half of it.
int ReadMqoFile(scene::DOrezErodoz3O& scene, std::u16string_view path, scene::CModel& model,
                bool finish = true);

// True when every face's vertex indices lie inside the model's vertex list.
bool FaceIndicesInRange(const scene::CModel& model);

// One read of one model file.
class LoaderMQO {
 public:
  // stream: open for binary reading, not owned. modelFolder: the folder relative texture names
  // are opened in.
  LoaderMQO(scene::DOrezErodoz3O& scene, std::FILE* stream, std::u16string modelFolder);
  virtual ~LoaderMQO();

  // Reads the whole stream into model; path gives the model's name. Returns a result code above.
  int Load(std::u16string_view path, scene::CModel& model);

  // When false, Load stops after the text: the model gets no normals and no draw lists, and face
  // indices are not checked. For measuring the text reader alone.
  void SetFinishModel(bool finish) { finishModel_ = finish; }

  // When false, vertex and face lines are always split into tokens and read the general way,
  // never by the one-pass readers of their plain forms. Both ways read the same model; this is
  // for comparing them.
  void SetPlainLineReading(bool plain) { plainLines_ = plain; }

 private:
  bool ReadChunks(scene::CModel& model);
  bool ReadMaterials(scene::CModel& model);
  void ReadMaterialLine(scene::CModel& model);
  bool ReadObject(scene::CModel& model);
  bool ReadVertices(scene::CModel& model);
  void ReadVertexLine(scene::CModel& model);
  bool ReadBinaryVertices(scene::CModel& model);
  bool ReadFaces(scene::CModel& model);
  void ReadFaceLine(scene::CModel& model);
  void SkipBlock(int tokenCount);
  bool ReadBoneAnimation(scene::CModel& model);
  bool ReadBone(scene::CModel& model);
  bool FinishModel(scene::CModel& model);

  // Reads the next line; raises kLoadEndOfFile at the end of the input.
  int NextLineInChunk();
  // Reads the next line without splitting it; raises kLoadEndOfFile at the end of the input.
  std::string_view NextRawLineInChunk();
  // When the current line ends in "[", count, "]", moves past the binary data that follows it.
  void SkipBinaryData(int tokenCount);
  // A chunk header's element count, bounded by how many lines of at least minimumLineBytes the
  // stream can hold: what may be reserved ahead.
  std::size_t ExpectedCount(std::string_view token, std::size_t minimumLineBytes);

  scene::DOrezErodoz3O& scene_;
  std::FILE* stream_;
  std::unique_ptr<AsciiFileString> tokens_;
  std::int64_t firstVertex_ = 0;
  std::u16string modelName_;
  std::u16string modelFolder_;
  bool balloon_ = false;
  bool finishModel_ = true;
  bool plainLines_ = true;
  std::int64_t streamBytes_ = -1;  // unknown until asked
};

// Reads the translate, rotate, scale and axis models from the DoNotTouch folder beside the
// program into the scene's manipulator models. Fails without a message when the scene has no
// device; on the first model that fails to read, shows its message and fails.
bool LoadManipulatorModels(scene::DOrezErodoz3O& scene);

}  // namespace importer
