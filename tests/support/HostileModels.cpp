/*
 * Writes malformed or oversized model files into a folder for loader tests and returns each main
 * file's path. The files are: a glTF whose accessor runs past its view, a two-index triangle fan,
 * an animation key at NaN seconds, long animations over many nodes, a many-cornered polygon, a PMX
 * with many materials and bones, and a binary glTF whose materials share one large PNG. Bytes
 * appends raw values to a string, Append places each part on a four-byte boundary and returns its
 * View, and the JSON refers to views by push order. Side buffers are written before the JSON that
 * names them.
 */
#include "tests/support/HostileModels.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hostile {

namespace {

namespace fs = std::filesystem;

// Creates the folder if needed, replaces any old file, and throws if the stream has failed after
// the write.
fs::path WriteBytes(const fs::path& folder, const std::string& name, std::string_view bytes) {
  fs::create_directories(folder);
  const fs::path file = folder / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

// Little-endian binary data.
class Bytes {
 public:
  // Copies the value's bytes in the host's order, so T must be trivially copyable; for example,
  // Put<std::uint16_t>(1) adds two bytes.
  template <typename T>
  Bytes& Put(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    data_.append(raw, sizeof(T));
    return *this;
  }
  Bytes& Floats(std::initializer_list<float> values) {
    for (const float v : values) Put(v);
    return *this;
  }
  Bytes& Raw(std::string_view bytes) {
    data_.append(bytes);
    return *this;
  }
  // Pads to a multiple of four bytes with fill.
  Bytes& Align(char fill = 0) {
    while (data_.size() % 4 != 0) data_.push_back(fill);
    return *this;
  }
  std::size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

// One part of a glTF buffer: where it starts and how long it is.
struct View {
  std::size_t offset;
  std::size_t length;
};

// Pads the buffer to a multiple of four before the part, so views start aligned; after a 5-byte
// part, the next part would start at offset 8.
View Append(Bytes& buffer, const Bytes& part) {
  buffer.Align();
  const View view{buffer.size(), part.size()};
  buffer.Raw(part.str());
  return view;
}

std::string ViewJson(const View& view) {
  return "{\"buffer\":0,\"byteOffset\":" + std::to_string(view.offset) +
         ",\"byteLength\":" + std::to_string(view.length) + "}";
}

// The extra text is pasted just before the closing brace and must start with a comma, as the min
// and max fields passed in do.
std::string AccessorJson(int view, int componentType, int count, const char* type,
                         const std::string& extra = {}) {
  return "{\"bufferView\":" + std::to_string(view) +
         ",\"componentType\":" + std::to_string(componentType) +
         ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}";
}

constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedShort = 5123;

// A skinned triangle moved by one bone, its buffer in name.bin beside it, with the animations
// given as JSON: accessor 4 holds times, 5 a translation for each, 6 the times 0 and 1 s and 7
// two unit scales.
fs::path WriteSkinnedTriangle(const fs::path& folder, const std::string& name,
                              const std::vector<float>& times, const std::string& animations,
                              int extraNodes) {
  Bytes buffer;
  std::vector<View> views;
  // The triangle's three corners, (0,0,0), (1,0,0) and (0,1,0), become view 0.
  views.push_back(Append(buffer, Bytes().Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})));
  Bytes joints;
  // Three 32-bit zeros fill the twelve bytes that accessor 1 reads as three unsigned-byte VEC4
  // joint sets, each naming joint 0.
  for (int v = 0; v < 3; ++v) joints.Put<std::uint32_t>(0);
  views.push_back(Append(buffer, joints));
  // Each vertex gets a weight of 1 on its first joint and 0 on the other three.
  views.push_back(Append(buffer, Bytes().Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})));
  // An identity inverse bind matrix for the one joint.
  views.push_back(
      Append(buffer, Bytes().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));
  Bytes timeBytes, moves;
  // Key k raises the bone by k on y, so the times 0, 0.5 and NaN get translations of 0, 1 and 2.
  for (std::size_t k = 0; k < times.size(); ++k) {
    timeBytes.Put(times[k]);
    moves.Floats({0, static_cast<float>(k), 0});
  }
  views.push_back(Append(buffer, timeBytes));
  views.push_back(Append(buffer, moves));
  views.push_back(Append(buffer, Bytes().Floats({0, 1})));
  views.push_back(Append(buffer, Bytes().Floats({1, 1, 1, 1, 1, 1})));
  WriteBytes(folder, name + ".bin", buffer.str());

  const int keys = static_cast<int>(times.size());
  std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],";
  // Node 0 holds body (1), bone (2) and any extra nodes from 3 on; two extra nodes give children
  // 1, 2, 3 and 4, named n0 and n1.
  json += "\"nodes\":[{\"name\":\"root\",\"children\":[1,2";
  for (int n = 0; n < extraNodes; ++n) json += "," + std::to_string(3 + n);
  json += "]},{\"name\":\"body\",\"mesh\":0,\"skin\":0},{\"name\":\"bone\"}";
  for (int n = 0; n < extraNodes; ++n) json += ",{\"name\":\"n" + std::to_string(n) + "\"}";
  json += "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":1,"
          "\"WEIGHTS_0\":2}}]}],";
  json += "\"skins\":[{\"joints\":[2],\"inverseBindMatrices\":3}],";
  json += "\"animations\":[" + animations + "],";
  // Accessor i reads view i, so the accessor list must follow the order in which the views were
  // pushed.
  json += "\"accessors\":[" +
          AccessorJson(0, kFloat, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]") + "," +
          AccessorJson(1, kUnsignedByte, 3, "VEC4") + "," + AccessorJson(2, kFloat, 3, "VEC4") +
          "," + AccessorJson(3, kFloat, 1, "MAT4") + "," + AccessorJson(4, kFloat, keys, "SCALAR") +
          "," + AccessorJson(5, kFloat, keys, "VEC3") + "," +
          AccessorJson(6, kFloat, 2, "SCALAR", ",\"min\":[0],\"max\":[1]") + "," +
          AccessorJson(7, kFloat, 2, "VEC3") + "],";
  json += "\"bufferViews\":[";
  for (std::size_t v = 0; v < views.size(); ++v) json += (v ? "," : "") + ViewJson(views[v]);
  // The buffer is named by a relative uri, so the .bin file must sit beside the .gltf file under
  // this name.
  json += "],\"buffers\":[{\"uri\":\"" + name + ".bin\",\"byteLength\":" +
          std::to_string(buffer.size()) + "}]}";
  return WriteBytes(folder, name + ".gltf", json);
}

// One channel moves the bone, node 2, through the times in accessor 4 and the translations in
// accessor 5.
std::string AnimationJson(const std::string& name) {
  return "{\"name\":\"" + name +
         "\",\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}}],"
         "\"samplers\":[{\"input\":4,\"output\":5}]}";
}

// A PNG chunk is the data length, the four-letter type, the data, and a CRC-32 over the type and
// data. The byte swap before Put gives the big-endian order PNG uses, on a little-endian host.
void Chunk(Bytes& png, const char* type, std::string_view data) {
  png.Put(__builtin_bswap32(static_cast<std::uint32_t>(data.size())));
  std::string body(type, 4);
  body.append(data);
  png.Raw(body);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  png.Put(__builtin_bswap32(crc));
}

// An RGBA PNG of side × side zero pixels, deflated as tightly as zlib can.
std::string ZeroPng(int side) {
  Bytes png;
  png.Raw(std::string_view("\x89PNG\r\n\x1a\n", 8));
  Bytes header;
  // Width and height as big-endian words, followed by the five one-byte header fields.
  header.Put(__builtin_bswap32(static_cast<std::uint32_t>(side)))
      .Put(__builtin_bswap32(static_cast<std::uint32_t>(side)))
      .Put<std::uint8_t>(8)
      .Put<std::uint8_t>(6)
      .Put<std::uint8_t>(0)
      .Put<std::uint8_t>(0)
      .Put<std::uint8_t>(0);
  Chunk(png, "IHDR", header.str());

  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  // The same 1 MiB of zeros is fed on every pass, so memory use stays fixed whatever the side.
  const std::vector<unsigned char> zeros(1 << 20, 0);
  std::string compressed;
  std::vector<unsigned char> out(1 << 16);
  // Every row is a filter byte (0) and its pixels (zeros): the whole image is zeros.
  std::uint64_t left = static_cast<std::uint64_t>(side) * (1 + 4 * static_cast<std::uint64_t>(side));
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    left -= take;
    z.next_in = const_cast<unsigned char*>(zeros.data());
    z.avail_in = static_cast<uInt>(take);
    // Z_FINISH goes only with the last piece, so deflate closes the stream once all the bytes are
    // in.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // Keeps draining output while deflate fills the whole 64 KiB buffer, since a full buffer means
    // more output may be waiting.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  // The whole stream goes into one IDAT chunk, and the empty IEND chunk ends the image.
  Chunk(png, "IDAT", compressed);
  Chunk(png, "IEND", {});
  return png.str();
}

}  // namespace

// Uses the glTF 1.0 layout, with objects keyed by name instead of arrays. With a 12-byte stride,
// the 4000 positions would need 48,000 bytes, against the 36 that the view and buffer hold.
fs::path WriteAccessorPastView(const fs::path& folder) {
  Bytes buffer;
  buffer.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  WriteBytes(folder, "past.bin", buffer.str());
  // The accessor claims 4,000 positions of a view that holds three.
  const std::string json = R"({
  "asset": {"version": "1.0"},
  "scene": "scene",
  "scenes": {"scene": {"nodes": ["node"]}},
  "nodes": {"node": {"meshes": ["mesh"]}},
  "meshes": {"mesh": {"primitives": [
    {"attributes": {"POSITION": "positions"}, "mode": 4, "material": "material"}]}},
  "materials": {"material": {"values": {"diffuse": [1, 1, 1, 1]}}},
  "accessors": {"positions": {"bufferView": "view", "byteOffset": 0, "byteStride": 12,
                              "componentType": 5126, "count": 4000, "type": "VEC3"}},
  "bufferViews": {"view": {"buffer": "buffer", "byteOffset": 0, "byteLength": 36,
                           "target": 34962}},
  "buffers": {"buffer": {"uri": "past.bin", "byteLength": 36, "type": "arraybuffer"}}
})";
  return WriteBytes(folder, "past.gltf", json);
}

// Mode 6 draws a triangle fan, but the index accessor gives only the two indices 0 and 1 over the
// three positions.
fs::path WriteShortTriangleFan(const fs::path& folder) {
  Bytes buffer;
  std::vector<View> views;
  views.push_back(Append(buffer, Bytes().Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})));
  views.push_back(Append(buffer, Bytes().Put<std::uint16_t>(0).Put<std::uint16_t>(1)));
  WriteBytes(folder, "fan.bin", buffer.str());
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
      "\"nodes\":[{\"mesh\":0}],"
      "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1,"
      "\"mode\":6}]}],"
      "\"accessors\":[" +
      AccessorJson(0, kFloat, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]") + "," +
      AccessorJson(1, kUnsignedShort, 2, "SCALAR") + "],\"bufferViews\":[" + ViewJson(views[0]) +
      "," + ViewJson(views[1]) + "],\"buffers\":[{\"uri\":\"fan.bin\",\"byteLength\":" +
      std::to_string(buffer.size()) + "}]}";
  return WriteBytes(folder, "fan.gltf", json);
}

// Three translation keys at 0, 0.5 s and NaN, beside a scale channel over 0 to 1 s, so only the
// translation channel holds a NaN time.
fs::path WriteNanKeyTime(const fs::path& folder) {
  // The bone's translation keys end at NaN; its scale keys last a second.
  const std::string animation =
      "{\"name\":\"Wave\",\"channels\":["
      "{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}},"
      "{\"sampler\":1,\"target\":{\"node\":2,\"path\":\"scale\"}}],"
      "\"samplers\":[{\"input\":4,\"output\":5},{\"input\":6,\"output\":7}]}";
  return WriteSkinnedTriangle(folder, "nan", {0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()},
                              animation, 0);
}

// The node count includes root, body and bone, so nodes minus three extra nodes are added, never
// fewer than zero. For example, 10 nodes and 2 animations give seven extra nodes and the
// animations Long1 and Long2, each keyed at 0 and at seconds.
fs::path WriteLongAnimations(const fs::path& folder, int nodes, int animations, double seconds) {
  std::string list;
  for (int a = 0; a < animations; ++a) {
    list += (a ? "," : "") + AnimationJson("Long" + std::to_string(a + 1));
  }
  return WriteSkinnedTriangle(folder, "long", {0.0f, static_cast<float>(seconds)}, list,
                              std::max(0, nodes - 3));
}

// Places the given number of corner points evenly on the unit circle and writes one face naming
// all of them by 1-based index; 4 corners give points at 0°, 90°, 180° and 270° and the line f 1 2
// 3 4.
fs::path WriteLargePolygon(const fs::path& folder, int corners) {
  std::string obj = "# one polygon\n";
  char line[96];
  for (int i = 0; i < corners; ++i) {
    const double angle = 2.0 * M_PI * i / corners;
    std::snprintf(line, sizeof line, "v %.6f %.6f 0\n", std::cos(angle), std::sin(angle));
    obj += line;
  }
  obj += "f";
  for (int i = 1; i <= corners; ++i) obj += " " + std::to_string(i);
  obj += "\n";
  return WriteBytes(folder, "polygon.obj", obj);
}

// Writes a PMX 2.0 file with one triangle that every material redraws, and with bones placed under
// the first bone, each 0.01 higher on y than the one before.
fs::path WriteManyMaterialsAndBones(const fs::path& folder, int materials, int bones) {
  Bytes pmx;
  auto text = [&](std::string_view s) { pmx.Put(static_cast<std::int32_t>(s.size())).Raw(s); };
  pmx.Raw("PMX ").Put(2.0f).Put<std::uint8_t>(8);
  // UTF-8, no extra UVs; index widths: vertex 1, texture 1, material 2, bone 2, morph 1, body 1.
  for (const int b : {1, 0, 1, 1, 2, 2, 1, 1}) pmx.Put(static_cast<std::uint8_t>(b));
  // Four empty header texts, each just a zero int32 length.
  for (int t = 0; t < 4; ++t) text("");
  pmx.Put<std::int32_t>(3);
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& p : corners) {
    // Each corner gets its position, a normal along −z and a texture coordinate of zero.
    pmx.Floats({p[0], p[1], p[2], 0, 0, -1, 0, 0});
    pmx.Put<std::uint8_t>(0).Put<std::uint16_t>(0);  // one bone: bone 0
    pmx.Put(1.0f);                                    // edge scale
  }
  // Every material draws the one triangle.
  pmx.Put<std::int32_t>(3 * materials);
  // Each material's three one-byte indices, 0, 1 and 2, name the same three vertices.
  for (int m = 0; m < materials; ++m) {
    pmx.Put<std::uint8_t>(0).Put<std::uint8_t>(1).Put<std::uint8_t>(2);
  }
  pmx.Put<std::int32_t>(0);  // textures
  pmx.Put<std::int32_t>(materials);
  for (int m = 0; m < materials; ++m) {
    text("m" + std::to_string(m));
    text("");
    pmx.Floats({1, 1, 1, 1, 0, 0, 0, 5, 0.5f, 0.5f, 0.5f});
    pmx.Put<std::uint8_t>(0);
    pmx.Floats({0, 0, 0, 1, 1});
    pmx.Put<std::uint8_t>(0xff).Put<std::uint8_t>(0xff).Put<std::uint8_t>(0);  // no textures
    pmx.Put<std::uint8_t>(1).Put<std::uint8_t>(0);                             // shared toon 0
    text("");
    // Each material uses three indices, so material m draws indices 3m to 3m + 2, which are always
    // the same triangle.
    pmx.Put<std::int32_t>(3);
  }
  pmx.Put<std::int32_t>(bones);
  for (int b = 0; b < bones; ++b) {
    text("b" + std::to_string(b));
    text("");
    // Bone b sits at height 0.01 × b, so bone 100 is at 1.0.
    pmx.Floats({0, static_cast<float>(b) * 0.01f, 0});
    pmx.Put<std::uint16_t>(b == 0 ? 0xffff : 0);  // parent: the first bone
    pmx.Put<std::int32_t>(0);                      // layer
    pmx.Put<std::uint16_t>(0);                     // flags: tail as an offset
    pmx.Floats({0, 0.01f, 0});
  }
  for (int list = 0; list < 4; ++list) pmx.Put<std::int32_t>(0);  // morphs, frames, bodies, joints
  return WriteBytes(folder, "crowd.pmx", pmx.str());
}

// Writes a binary glTF in which each material has its own primitive yet all of them use texture 0,
// so one PNG of side × side zero pixels serves them all. The image lives in buffer view 2, and the
// buffer has no uri because its bytes come from the file's binary chunk.
fs::path WriteSharedLargeImage(const fs::path& folder, int materials, int side) {
  Bytes buffer;
  std::vector<View> views;
  views.push_back(Append(buffer, Bytes().Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})));
  // Texture coordinates (0,0), (1,0) and (0,1), one per corner.
  views.push_back(Append(buffer, Bytes().Floats({0, 0, 1, 0, 0, 1})));
  views.push_back(Append(buffer, Bytes().Raw(ZeroPng(side))));
  // Pads after the PNG so the binary chunk's length is a multiple of four.
  buffer.Align();

  std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
                     "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[";
  for (int m = 0; m < materials; ++m) {
    json += (m ? "," : "") + std::string("{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},") +
            "\"material\":" + std::to_string(m) + "}";
  }
  json += "]}],\"materials\":[";
  for (int m = 0; m < materials; ++m) {
    json += (m ? "," : "") + std::string("{\"name\":\"skin") + std::to_string(m) +
            "\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}";
  }
  json += "],\"textures\":[{\"source\":0}],"
          "\"images\":[{\"bufferView\":2,\"mimeType\":\"image/png\"}],"
          "\"accessors\":[" +
          AccessorJson(0, kFloat, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]") + "," +
          AccessorJson(1, kFloat, 3, "VEC2") + "],\"bufferViews\":[";
  for (std::size_t v = 0; v < views.size(); ++v) json += (v ? "," : "") + ViewJson(views[v]);
  json += "],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) + "}]}";
  while (json.size() % 4 != 0) json += ' ';

  Bytes glb;
  // The total is the 12-byte header plus each chunk's 8-byte header and data; a 100-byte JSON and
  // a 1000-byte buffer give 12 + 8 + 100 + 8 + 1000 = 1128.
  const auto total = static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + buffer.size());
  glb.Raw("glTF").Put<std::uint32_t>(2).Put(total);
  // The JSON chunk, padded with spaces, comes first and the binary chunk follows, each preceded by
  // its length and a fixed type word.
  glb.Put(static_cast<std::uint32_t>(json.size())).Put<std::uint32_t>(0x4E4F534Au).Raw(json);
  glb.Put(static_cast<std::uint32_t>(buffer.size())).Put<std::uint32_t>(0x004E4942u);
  glb.Raw(buffer.str());
  return WriteBytes(folder, "shared.glb", glb.str());
}

}  // namespace hostile
