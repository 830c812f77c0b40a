/*
 * Writes and parses the binary answer the reader process sends back. A hand-written
 * magic-and-version header comes first, then the archive's two-way Io calls carry the status, code
 * and reason and, for an Ok read, the messages, materials, model, depth and optionally the file's
 * own normals. Because each Io helper both stores and loads, the writer and the parser must call
 * them in the same order; WriteMaterials/ReadMaterials and WriteFileNormals/ReadFileNormals are
 * kept in step by hand instead. ParseModelReply reads into a local ModelData and hands it over
 * only on Ok, turning archive errors, form breaks and failed allocations into Crashed. The
 * companions reply uses the same header scheme with its own magic.
 */
#include "import/ModelReply.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "scene/FormatVersion.h"

namespace importer {

namespace {

// The fewest bytes a stored material, string and face normal record can take.
constexpr std::size_t kMinMaterial = 40;
constexpr std::size_t kMinString = 1;
// Three 4-byte floats, the size of one corner normal in the corner-by-corner form.
constexpr std::size_t kMinCorner = 12;

// A reply that breaks the form.
struct Malformed {
  // The words ParseModelReply puts after "answered malformed: " in the Crashed reason.
  std::string why;
};

// The statuses a reader may answer with; the others are the caller's own findings.
bool IsReaderStatus(std::int32_t status) {
  // TimedOut, Crashed and Cancelled are refused, as is any number outside the enum, which falls to
  // default; a reply carrying one of them is itself malformed.
  switch (static_cast<ModelReadStatus>(status)) {
    case ModelReadStatus::Ok:
    case ModelReadStatus::CannotOpen:
    case ModelReadStatus::NotSupported:
    case ModelReadStatus::Malformed:
    case ModelReadStatus::Unreadable:
    case ModelReadStatus::TooLarge:
    case ModelReadStatus::OutOfMemory:
      return true;
    default:
      return false;
  }
}

// The archive carries UTF-16, so the text is widened before storing and narrowed back after
// loading; one function serves both directions.
void IoUtf8(scene::CArchive& ar, std::string& text) {
  std::u16string wide = ar.IsStoring() ? platform::FromUtf8(text) : std::u16string();
  ar.Io(wide);
  if (ar.IsLoading()) text = platform::ToUtf8(wide);
}

// The material's own Serialize plus the fields the archive form leaves out; writer and parser both
// go through here, so the order is shared.
void IoMaterialFields(scene::CArchive& ar, scene::CMaterial& material) {
  material.Serialize(ar);
  ar.Io(material.m_textureFolder);
  ar.IoFloats(&material.m_toonColor.x, 3);
  ar.Io(material.m_toonTexture);
}

// The materials, each preceded by the earlier material whose decoded image it shares (-1 for
// none): an image that many materials use (an avatar's atlas) crosses once and stays one image.
void WriteMaterials(scene::CArchive& ar, std::vector<scene::CMaterial>& materials) {
  ar.IoCount(materials, kMinMaterial);
  for (std::size_t m = 0; m < materials.size(); ++m) {
    std::int32_t shared = -1;
    // The loop stops at once when the material has no image, so an imageless material always goes
    // with -1. Sharing is pointer identity, not equal pixels: if material 2 holds material 0's
    // image, the markers written are -1, -1, 0.
    for (std::size_t earlier = 0; earlier < m && materials[m].m_pixels; ++earlier) {
      if (materials[earlier].m_pixels == materials[m].m_pixels) {
        shared = static_cast<std::int32_t>(earlier);
        break;
      }
    }
    ar.Io(shared);
    if (shared < 0) {
      IoMaterialFields(ar, materials[m]);
      continue;
    }
    // A copy without the image, so the shared pixels are not written twice while the caller's
    // material keeps its own pointer.
    scene::CMaterial withoutImage = materials[m];
    withoutImage.m_pixels.reset();
    IoMaterialFields(ar, withoutImage);
  }
}

void ReadMaterials(scene::CArchive& ar, std::vector<scene::CMaterial>& materials) {
  ar.IoCount(materials, kMinMaterial);
  for (std::size_t m = 0; m < materials.size(); ++m) {
    std::int32_t shared = -1;
    ar.Io(shared);
    // Only -1 or an earlier index passes, so the owner has already been read; for m = 2 that is
    // -1, 0 or 1.
    if (shared < -1 || shared >= static_cast<std::int32_t>(m)) {
      throw Malformed{"material " + std::to_string(m) + " shares the image of material " +
                      std::to_string(shared)};
    }
    scene::CMaterial& material = materials[m];
    // The fields are read first, then the owner's image and its size replace whatever pixels the
    // material's own fields carried.
    IoMaterialFields(ar, material);
    if (shared < 0) continue;
    const scene::CMaterial& owner = materials[static_cast<std::size_t>(shared)];
    material.m_pixels = owner.m_pixels;
    material.m_width = owner.m_width;
    material.m_height = owner.m_height;
    material.m_channels = owner.m_channels;
  }
}

// Each face's normal and its corners' normals, which the archive form of a model leaves out.
// When every corner of a vertex has one normal (the file's normal of that vertex, as the
// conversion gives them), they go as one normal per vertex; otherwise corner by corner.
constexpr std::uint8_t kCornerNormals = 0;
constexpr std::uint8_t kVertexNormals = 1;

// The one normal of each vertex's corners, or false when some vertex's corners differ.
bool VertexNormals(const scene::CModel& model, std::vector<scene::Float3>& normals) {
  // One slot per vertex; a vertex no face names keeps a zero normal, and set marks the vertices
  // already given one.
  normals.assign(model.m_vertices.size(), scene::Float3{});
  std::vector<char> set(model.m_vertices.size(), 0);
  for (const auto& face : model.m_faces) {
    // A face whose corners do not match its indices cannot be told by vertex, so the corner form
    // is used.
    if (face.m_corners.size() != face.m_indices.size()) return false;
    for (std::size_t k = 0; k < face.m_indices.size(); ++k) {
      const auto v = static_cast<std::size_t>(face.m_indices[k]);
      if (v >= normals.size()) return false;
      const scene::Float3& n = face.m_corners[k].normal;
      if (!set[v]) {
        normals[v] = n;
        set[v] = 1;
      } else if (std::memcmp(&normals[v], &n, sizeof n) != 0) {
        return false;
      }
    }
  }
  return true;
}

// All face normals go as one block of 12 bytes per face: gathered side by side before storing,
// spread back onto the faces after loading.
void IoFaceNormals(scene::CArchive& ar, scene::CModel& model) {
  std::vector<scene::Float3> normals(model.m_faces.size());
  if (ar.IsStoring()) {
    for (std::size_t f = 0; f < normals.size(); ++f) normals[f] = model.m_faces[f].m_normal;
  }
  ar.IoBytes(reinterpret_cast<std::uint8_t*>(normals.data()), normals.size() * 12);
  if (ar.IsLoading()) {
    for (std::size_t f = 0; f < normals.size(); ++f) model.m_faces[f].m_normal = normals[f];
  }
}

// Vertex form: form byte, one normal per vertex, then the face normals. A cube of 8 vertices and 6
// faces takes 1 + 96 + 72 = 169 bytes. Corner form: form byte, face normals, then each face's
// count and its corner normals.
void WriteFileNormals(scene::CArchive& ar, scene::CModel& model) {
  std::vector<scene::Float3> normals;
  if (VertexNormals(model, normals)) {
    std::uint8_t form = kVertexNormals;
    ar.IoBytes(&form, 1);
    ar.IoBytes(reinterpret_cast<std::uint8_t*>(normals.data()), normals.size() * 12);
    IoFaceNormals(ar, model);
    return;
  }
  std::uint8_t form = kCornerNormals;
  ar.IoBytes(&form, 1);
  IoFaceNormals(ar, model);
  for (auto& face : model.m_faces) {
    std::int32_t count = static_cast<std::int32_t>(face.m_corners.size());
    ar.Io(count);
    for (auto& corner : face.m_corners) ar.IoFloats(&corner.normal.x, 3);
  }
}

// Reads what WriteFileNormals wrote; the faces' vertex indices are checked already.
void ReadFileNormals(scene::CArchive& ar, scene::CModel& model) {
  std::uint8_t form = 0;
  ar.IoBytes(&form, 1);
  if (form == kVertexNormals) {
    // Both block sizes are required from the remaining bytes before a vector of that size is made.
    ar.Require(model.m_vertices.size() * 12);
    std::vector<scene::Float3> normals(model.m_vertices.size());
    ar.IoBytes(reinterpret_cast<std::uint8_t*>(normals.data()), normals.size() * 12);
    ar.Require(model.m_faces.size() * 12);
    IoFaceNormals(ar, model);
    for (auto& face : model.m_faces) {
      face.m_corners.resize(face.m_indices.size());
      for (std::size_t k = 0; k < face.m_indices.size(); ++k) {
        // Indexing is in range because CheckModel ran on the model before this function was
        // called.
        face.m_corners[k].normal = normals[static_cast<std::size_t>(face.m_indices[k])];
      }
    }
    return;
  }
  if (form != kCornerNormals) throw Malformed{"normals of form " + std::to_string(form)};
  ar.Require(model.m_faces.size() * 12);
  IoFaceNormals(ar, model);
  for (auto& face : model.m_faces) {
    // The offset is taken before the count is read, so the message points at the count itself.
    const std::size_t at = ar.Offset();
    const std::int32_t count = ar.ReadCount(kMinCorner);
    if (static_cast<std::size_t>(count) != face.m_indices.size()) {
      throw Malformed{"a face with " + std::to_string(count) + " corner normals for " +
                      std::to_string(face.m_indices.size()) + " corners at offset " +
                      std::to_string(at)};
    }
    face.m_corners.resize(static_cast<std::size_t>(count));
    for (auto& corner : face.m_corners) ar.IoFloats(&corner.normal.x, 3);
  }
}

// Every face index must lie in 0 to vertexCount - 1; the count is widened to 64 bits so the signed
// comparison holds for any vector size.
void CheckModel(const scene::CModel& model) {
  const auto vertexCount = static_cast<std::int64_t>(model.m_vertices.size());
  for (std::size_t f = 0; f < model.m_faces.size(); ++f) {
    for (const std::int32_t index : model.m_faces[f].m_indices) {
      if (index < 0 || index >= vertexCount) {
        throw Malformed{"face " + std::to_string(f) + " names vertex " + std::to_string(index) +
                        " of " + std::to_string(vertexCount)};
      }
    }
  }
}

}  // namespace

void WriteModelReply(const ModelReadResult& result, ModelData& data,
                     const scene::CArchive::Sink& sink) {
  scene::CArchive ar(sink);
  // The header is written straight into reserved space, the version byte by byte, lowest first:
  // version 2 becomes 02 00 00 00.
  std::uint8_t* header = ar.AppendSpace(kModelReplyMagic.size() + 4);
  std::memcpy(header, kModelReplyMagic.data(), kModelReplyMagic.size());
  for (int i = 0; i < 4; ++i) {
    header[kModelReplyMagic.size() + i] = static_cast<std::uint8_t>(kModelReplyVersion >> (8 * i));
  }
  // Local copies, because the two-way Io calls take non-const references and result is const.
  std::int32_t status = static_cast<std::int32_t>(result.status);
  std::int32_t code = result.code;
  std::string reason = result.reason;
  ar.Io(status);
  ar.Io(code);
  IoUtf8(ar, reason);
  if (result.ok()) {
    bool fileNormals = data.fileNormals;
    ar.Io(fileNormals);
    ar.IoCount(data.messages, kMinString);
    for (auto& message : data.messages) ar.Io(message);
    WriteMaterials(ar, data.materials);
    data.model.Serialize(ar);
    ar.Io(data.model.m_depth);
    // Only when fileNormals is set; the parser reads the same flag and mirrors this choice.
    if (fileNormals) WriteFileNormals(ar, data.model);
  }
  ar.Flush();
}

ModelReadResult ParseModelReply(const std::uint8_t* bytes, std::size_t size, ModelData& data) {
  ModelReadResult result;
  // The result is reset, so a code or reason read before the break does not leak into the Crashed
  // answer.
  const auto malformed = [&](const std::string& why) {
    result = {};
    result.status = ModelReadStatus::Crashed;
    result.reason = "answered malformed: " + why;
    return result;
  };
  const std::size_t headerBytes = kModelReplyMagic.size() + 4;
  // The size is checked before memcmp so a short answer is never read past its end; an empty one
  // reads as "no answer".
  if (size < headerBytes || std::memcmp(bytes, kModelReplyMagic.data(), kModelReplyMagic.size())) {
    return malformed(size == 0 ? "no answer" : "not a reply");
  }
  std::uint32_t version = 0;
  for (int i = 0; i < 4; ++i) version |= std::uint32_t{bytes[kModelReplyMagic.size() + i]} << (8 * i);
  if (version != kModelReplyVersion) return malformed("reply version " + std::to_string(version));

  // Parsing goes into a local ModelData, so the caller's data is untouched unless the whole reply
  // parses and is Ok.
  ModelData read;
  try {
    scene::CArchive ar(bytes + headerBytes, size - headerBytes);
    // The reply holds no scene format version of its own, so loading is pinned to the form this
    // build writes.
    ar.PinFormatVersion(scene::kWrittenFormatVersion);
    std::int32_t status = 0;
    ar.Io(status);
    if (!IsReaderStatus(status)) throw Malformed{"status " + std::to_string(status)};
    result.status = static_cast<ModelReadStatus>(status);
    ar.Io(result.code);
    IoUtf8(ar, result.reason);
    if (result.ok()) {
      ar.Io(read.fileNormals);
      ar.IoCount(read.messages, kMinString);
      for (auto& message : read.messages) ar.Io(message);
      ReadMaterials(ar, read.materials);
      read.model.Serialize(ar);
      ar.Io(read.model.m_depth);
      CheckModel(read.model);
      if (read.fileNormals) ReadFileNormals(ar, read.model);
    }
    // A reply that parsed but still has bytes left is refused too, as the header describes.
    if (ar.Remaining() != 0) {
      throw Malformed{std::to_string(ar.Remaining()) + " bytes after the end"};
    }
  } catch (const scene::ArchiveError& error) {
    return malformed(error.what());
  } catch (const Malformed& error) {
    return malformed(error.why);
  } catch (const std::bad_alloc&) {
    // Counts the bytes could hold, but whose elements take more memory than this process has.
    return malformed("more than this process can hold");
  }
  if (result.ok()) {
    // An Ok answer carries no reason outward, whatever text the reader sent.
    result.reason.clear();
    data = std::move(read);
  }
  return result;
}

void WriteCompanionsReply(const std::vector<std::string>& names,
                          const scene::CArchive::Sink& sink) {
  scene::CArchive ar(sink);
  std::uint8_t* header = ar.AppendSpace(kCompanionsReplyMagic.size() + 4);
  std::memcpy(header, kCompanionsReplyMagic.data(), kCompanionsReplyMagic.size());
  for (int i = 0; i < 4; ++i) {
    header[kCompanionsReplyMagic.size() + i] =
        static_cast<std::uint8_t>(kModelReplyVersion >> (8 * i));
  }
  // Copied because IoCount and IoUtf8 take non-const references.
  std::vector<std::string> list = names;
  ar.IoCount(list, kMinString);
  for (auto& name : list) IoUtf8(ar, name);
  ar.Flush();
}

bool ParseCompanionsReply(const std::uint8_t* bytes, std::size_t size,
                          std::vector<std::string>& names) {
  // Cleared first, so every false return leaves names empty.
  names.clear();
  const std::size_t headerBytes = kCompanionsReplyMagic.size() + 4;
  if (size < headerBytes ||
      std::memcmp(bytes, kCompanionsReplyMagic.data(), kCompanionsReplyMagic.size()) != 0) {
    return false;
  }
  std::uint32_t version = 0;
  for (int i = 0; i < 4; ++i) {
    version |= std::uint32_t{bytes[kCompanionsReplyMagic.size() + i]} << (8 * i);
  }
  if (version != kModelReplyVersion) return false;
  std::vector<std::string> read;
  try {
    scene::CArchive ar(bytes + headerBytes, size - headerBytes);
    ar.IoCount(read, kMinString);
    for (auto& name : read) IoUtf8(ar, name);
    // Trailing bytes make the whole answer count as broken.
    if (ar.Remaining() != 0) return false;
  } catch (const scene::ArchiveError&) {
    return false;
  }
  names = std::move(read);
  return true;
}

}  // namespace importer
