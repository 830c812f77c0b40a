/*
 * Converts a story between the scene and rows and nlohmann JSON, in both directions. StoryToJson
 * writes settings, view camera, model files and rows, and for a package also materials, models and
 * sounds. Those three carry counts and SHA-256 digests in place of vertex, pixel and sample bytes.
 * StoryFromJson reads back only settings, view camera, model files and rows. Missing keys leave
 * the scene as it was, and values of the wrong type throw json::type_error. Motions use one fixed
 * nine-number layout, and every float goes through FloatJson.
 */
#include "tools/cli/StoryJson.h"

#include <charconv>
#include <cstdlib>

#include "platform/Encoding.h"
#include "scene/FormatVersion.h"
#include "tools/cli/Sha256.h"

namespace cli {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

std::string Utf8(const std::u16string& s) { return platform::ToUtf8(s); }
std::u16string Utf16(const std::string& s) { return platform::FromUtf8(s); }

// Order is position x,y,z, rotation x,y,z, scale x,y,z, the same order MotionFrom reads. The pivot
// is not written, so a motion read back keeps CMotion's default pivot.
ordered_json Motion(const scene::CMotion& m) {
  return ordered_json::array({FloatJson(m.m_position.x), FloatJson(m.m_position.y),
                              FloatJson(m.m_position.z), FloatJson(m.m_rotation.x),
                              FloatJson(m.m_rotation.y), FloatJson(m.m_rotation.z),
                              FloatJson(m.m_scale.x), FloatJson(m.m_scale.y),
                              FloatJson(m.m_scale.z)});
}

scene::CMotion MotionFrom(const json& j) {
  // Anything but an array of exactly 9 elements throws here. A non-numeric element throws from
  // get<float> below, so callers only need to catch json::exception.
  if (!j.is_array() || j.size() != 9) {
    throw json::type_error::create(302, "a motion is an array of 9 numbers", &j);
  }
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = j.at(i).get<float>();
  scene::CMotion m;
  m.m_position = {v[0], v[1], v[2]};
  m.m_rotation = {v[3], v[4], v[5]};
  m.m_scale = {v[6], v[7], v[8]};
  return m;
}

// Keys match those CellFrom reads, so a cell written here reads back the same; UTF-16 strings are
// written as UTF-8.
ordered_json Cell(const scene::CTimeLineData& c) {
  ordered_json j;
  j["kind"] = c.m_kind;
  j["words"] = Utf8(c.m_words);
  j["animation"] = Utf8(c.m_animation);
  j["skipMode"] = c.m_skipMode;
  j["targetFrame"] = c.m_targetFrame;
  j["sound"] = Utf8(c.m_sound);
  j["loop"] = c.m_loop;
  j["cameraAction"] = c.m_cameraAction;
  j["motion"] = Motion(c.m_motion);
  return j;
}

// A null buffer gives an empty string. A present but empty buffer still gets the digest of zero
// bytes, so the two cases stay apart.
std::string Hash(const std::shared_ptr<platform::ByteBuffer>& buffer) {
  return buffer ? Sha256Hex(buffer->data(), buffer->size()) : std::string();
}

// Only a digest of the decoded pixels is written, with width, height and channels beside it.
ordered_json Material(const scene::CMaterial& m) {
  ordered_json j;
  j["name"] = Utf8(m.m_name);
  j["color"] = ordered_json::array({FloatJson(m.m_color.x), FloatJson(m.m_color.y),
                                    FloatJson(m.m_color.z), FloatJson(m.m_color.w)});
  j["diffuse"] = FloatJson(m.m_diffuse);
  j["ambient"] = FloatJson(m.m_ambient);
  j["emissive"] = FloatJson(m.m_emissive);
  j["specular"] = FloatJson(m.m_specular);
  j["power"] = FloatJson(m.m_power);
  j["texture"] = Utf8(m.m_texture);
  j["alphaPlane"] = Utf8(m.m_alphaPlane);
  j["bump"] = Utf8(m.m_bump);
  j["width"] = m.m_width;
  j["height"] = m.m_height;
  j["channels"] = m.m_channels;
  j["pixelsSha256"] = Hash(m.m_pixels);
  return j;
}

// Vertices and faces appear as counts only. For each animation, "frames" lists one key count per
// bone; for example, 2 bones with 30 keys each give bones 2 and frames [30,30]. The name is empty
// when m_animationNames is shorter than m_animations.
ordered_json Model(const scene::CModel& m) {
  ordered_json j;
  j["name"] = Utf8(m.m_name);
  j["vertices"] = m.m_vertices.size();
  j["faces"] = m.m_faces.size();
  j["mirrorAxis"] = m.m_mirrorAxis;
  j["facet"] = FloatJson(m.m_facet);
  j["collisionMaterial"] = m.m_collisionMaterial;
  j["firstMaterial"] = m.m_firstMaterial;
  ordered_json animations = ordered_json::array();
  for (size_t a = 0; a < m.m_animations.size(); ++a) {
    ordered_json frames = ordered_json::array();
    for (const auto& bone : m.m_animations[a]) frames.push_back(bone.size());
    ordered_json anim;
    anim["name"] = a < m.m_animationNames.size() ? Utf8(m.m_animationNames[a]) : std::string();
    anim["bones"] = m.m_animations[a].size();
    anim["frames"] = std::move(frames);
    animations.push_back(std::move(anim));
  }
  j["animations"] = std::move(animations);
  return j;
}

// Copies every wave-format field but replaces the samples with their digest; "bytes" is
// m_sampleSize as stored.
ordered_json Sound(const scene::CWavData& s) {
  ordered_json j;
  j["name"] = Utf8(s.m_name);
  j["bytes"] = s.m_sampleSize;
  j["formatTag"] = s.m_format.formatTag;
  j["channels"] = s.m_format.channels;
  j["samplesPerSecond"] = s.m_format.samplesPerSec;
  j["avgBytesPerSecond"] = s.m_format.avgBytesPerSec;
  j["blockAlign"] = s.m_format.blockAlign;
  j["bitsPerSample"] = s.m_format.bitsPerSample;
  j["extraSize"] = s.m_format.extraSize;
  j["samplesSha256"] = Hash(s.m_samples);
  return j;
}

// The value under key when present, checked to be of the wanted kind.
const json* Member(const json& j, const char* key, json::value_t kind) {
  // An absent key gives nullptr and a present key of another type throws; the message only tells
  // "an array" from "an object".
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (it->type() != kind) {
    throw json::type_error::create(
        302, std::string("\"") + key + "\" must be " + (kind == json::value_t::array ? "an array" : "an object"),
        &j);
  }
  return &*it;
}

template <typename T>
void Read(const json& j, const char* key, T& out) {
  // An absent key leaves out unchanged; a present key that get<T> cannot convert throws.
  if (auto it = j.find(key); it != j.end()) out = it->get<T>();
}

void ReadString(const json& j, const char* key, std::u16string& out) {
  // The value must be a JSON string; it is converted from UTF-8 to UTF-16.
  if (auto it = j.find(key); it != j.end()) out = Utf16(it->get<std::string>());
}

scene::CTimeLineData CellFrom(const json& j) {
  // Starts from a default cell, so keys absent from the JSON keep CTimeLineData's defaults.
  scene::CTimeLineData c;
  Read(j, "kind", c.m_kind);
  ReadString(j, "words", c.m_words);
  ReadString(j, "animation", c.m_animation);
  Read(j, "skipMode", c.m_skipMode);
  Read(j, "targetFrame", c.m_targetFrame);
  ReadString(j, "sound", c.m_sound);
  Read(j, "loop", c.m_loop);
  Read(j, "cameraAction", c.m_cameraAction);
  if (auto it = j.find("motion"); it != j.end()) c.m_motion = MotionFrom(*it);
  return c;
}

}  // namespace

// std::to_chars with no precision gives the shortest text that reads back to the same float.
// Reading that text as a double makes the JSON number print short: 0.1f becomes 0.1 rather than
// 0.10000000149011612. 32 chars hold any float's shortest form plus the terminator.
ordered_json FloatJson(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  return ordered_json(std::strtod(buffer, nullptr));
}

ordered_json StoryToJson(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                         const std::vector<scene::CWavData>& sounds) {
  ordered_json j;
  // The version comes from FormatVersion(), not from the scene, so output always states the
  // current format.
  j["kind"] = Utf8(scene.m_fileKind);
  j["version"] = FloatJson(scene::FormatVersion());
  ordered_json settings;
  settings["frameCount"] = scene.m_frameCount;
  settings["backColor"] = scene.m_backColor;
  settings["playerMode"] = scene.m_playerMode;
  settings["cameraMoveTime"] = scene.m_cameraMoveTime;
  settings["fadeTime"] = scene.m_fadeTime;
  settings["fieldOfView"] = FloatJson(scene.m_fieldOfView);
  settings["soundFolder"] = Utf8(scene.m_soundFolder);
  settings["fontSize"] = FloatJson(scene.m_fontSize);
  settings["nearClip"] = FloatJson(scene.m_nearClip);
  settings["farClip"] = FloatJson(scene.m_farClip);
  settings["fontColor"] = scene.m_fontColor;
  j["settings"] = std::move(settings);
  j["viewCamera"] = Motion(scene.m_viewCamera);
  ordered_json files = ordered_json::array();
  for (const auto& f : scene.m_modelFiles) files.push_back(Utf8(f));
  j["modelFiles"] = std::move(files);
  ordered_json rowsJson = ordered_json::array();
  for (const auto& row : rows) {
    ordered_json r;
    r["name"] = Utf8(row.m_name);
    r["lock"] = row.m_lock;
    ordered_json cells = ordered_json::array();
    for (const auto& cell : row.m_cells) cells.push_back(Cell(cell));
    r["cells"] = std::move(cells);
    rowsJson.push_back(std::move(r));
  }
  j["rows"] = std::move(rowsJson);
  // Documents omit materials, models and sounds; only a package holds them decoded.
  if (scene.IsPackage()) {
    ordered_json materials = ordered_json::array();
    for (const auto& m : scene.m_materials) materials.push_back(Material(m));
    j["materials"] = std::move(materials);
    ordered_json models = ordered_json::array();
    for (const auto& m : scene.m_models) models.push_back(Model(m));
    j["models"] = std::move(models);
    ordered_json soundsJson = ordered_json::array();
    for (const auto& s : sounds) soundsJson.push_back(Sound(s));
    j["sounds"] = std::move(soundsJson);
  }
  return j;
}

void StoryFromJson(const json& j, scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  constexpr auto kArray = json::value_t::array;
  constexpr auto kObject = json::value_t::object;
  // "settings" must be an object if present; each setting inside is optional.
  if (auto it = Member(j, "settings", kObject)) {
    const json& s = *it;
    Read(s, "frameCount", scene.m_frameCount);
    Read(s, "backColor", scene.m_backColor);
    Read(s, "playerMode", scene.m_playerMode);
    Read(s, "cameraMoveTime", scene.m_cameraMoveTime);
    Read(s, "fadeTime", scene.m_fadeTime);
    Read(s, "fieldOfView", scene.m_fieldOfView);
    ReadString(s, "soundFolder", scene.m_soundFolder);
    Read(s, "fontSize", scene.m_fontSize);
    Read(s, "nearClip", scene.m_nearClip);
    Read(s, "farClip", scene.m_farClip);
    Read(s, "fontColor", scene.m_fontColor);
  }
  // Read without Member, so a viewCamera that is not an array fails in MotionFrom with its own
  // message.
  if (auto it = j.find("viewCamera"); it != j.end()) scene.m_viewCamera = MotionFrom(*it);
  if (auto it = Member(j, "modelFiles", kArray)) {
    // A present "modelFiles" replaces the whole list; a non-string element throws partway, leaving
    // the files read before it.
    scene.m_modelFiles.clear();
    for (const auto& f : *it) scene.m_modelFiles.push_back(Utf16(f.get<std::string>()));
  }
  if (auto it = Member(j, "rows", kArray)) {
    // Rows are cleared and rebuilt. If an element throws, rows keep only those pushed before it.
    rows.clear();
    for (const auto& r : *it) {
      // Rows and cells that are not objects throw explicitly, before any key lookup.
      if (!r.is_object()) throw json::type_error::create(302, "a row must be an object", &r);
      scene::CTimeLine row;
      ReadString(r, "name", row.m_name);
      Read(r, "lock", row.m_lock);
      if (auto cells = Member(r, "cells", kArray)) {
        for (const auto& c : *cells) {
          if (!c.is_object()) throw json::type_error::create(302, "a cell must be an object", &c);
          row.m_cells.push_back(CellFrom(c));
        }
      }
      rows.push_back(std::move(row));
    }
  }
}

}  // namespace cli
