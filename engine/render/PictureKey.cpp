/*
 * Reduces all a frame is drawn from to one 64-bit value. KeyOfPicture feeds the kind, the view
 * settings, the mode-specific state, each row's state at the current frame, every model and every
 * material into a KeyHash in a fixed order. AddMotion, AddModel and AddCell keep one field order
 * for the shared structures, and objects such as the device and the buffers enter by their
 * address.
 */
#include "engine/render/PictureKey.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace engine {

namespace {

// FNV-1a over the bytes of each value, in order; a length goes before every string and list so
// that values cannot run into each other.
class KeyHash {
 public:
  // Hashes the value's raw object bytes, so a field enters the key exactly as it is stored; the
  // static_assert rejects types whose bytes are not the value, such as strings, which take the
  // overload below.
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    AddBytes(bytes, sizeof(T));
  }
  void Add(const std::u16string& text) {
    // The length prefix keeps neighbouring strings apart: "ab" then "c" and "a" then "bc" hash
    // different byte streams.
    Add(text.size());
    AddBytes(text.data(), text.size() * sizeof(char16_t));
  }
  void Add(const void* identity) { Add(reinterpret_cast<std::uintptr_t>(identity)); }
  std::uint64_t Value() const { return hash_; }

 private:
  void AddBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void AddMotion(KeyHash& key, const scene::CMotion& m) {
  key.Add(m.m_pivot);
  key.Add(m.m_position);
  key.Add(m.m_rotation);
  key.Add(m.m_scale);
}

void AddModel(KeyHash& key, const scene::CModel& model) {
  key.Add(model.m_visible);
  key.Add(model.m_currentAnimation);
  key.Add(model.m_animationFrame);
  key.Add(model.m_firstMaterial);
  key.Add(model.m_animations.size());
  key.Add(model.m_animationMaterials.size());
  key.Add(model.m_drawGroups.size());
  for (const auto& group : model.m_drawGroups) {
    key.Add(group.material);
    // The buffer's address stands for its contents: a new buffer changes the key, while writing
    // into the same buffer with the same vertex count does not.
    key.Add(group.vertexBuffer.get());
    key.Add(group.vertices.size());
    key.Add(group.weighted);
    key.Add(group.palette.size());
  }
}

void AddCell(KeyHash& key, const scene::CTimeLineData* cell) {
  // A presence flag goes first, so a row without a cell at the frame differs from any row that has
  // one.
  key.Add(cell != nullptr);
  if (!cell) return;
  key.Add(cell->m_kind);
  AddMotion(key, cell->m_motion);
  key.Add(cell->m_words);
  key.Add(cell->m_animation);
  key.Add(cell->m_tickValue);
  key.Add(cell->m_typedAnswer);
}

}  // namespace

PictureKey KeyOfPicture(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        ProgramKind kind) {
  KeyHash key;
  key.Add(kind);
  key.Add(scene.m_bufferWidth);
  key.Add(scene.m_bufferHeight);
  key.Add(scene.m_device.get());
  key.Add(scene.m_frame);
  key.Add(scene.m_backColor);
  key.Add(scene.m_fontColor);
  key.Add(scene.m_fontSize);
  key.Add(scene.m_fieldOfView);
  key.Add(scene.m_nearClip);
  key.Add(scene.m_farClip);
  key.Add(scene.m_fadeLevel);
  AddMotion(key, scene.m_viewCamera);
  // Player and editor keys hash different fields: the player hashes only its mode, and the editor
  // its selection, transform mode, gaze and the four manipulator models.
  if (kind == ProgramKind::Player) {
    key.Add(scene.m_playerMode);
  } else {
    key.Add(scene.m_selectedRow);
    key.Add(scene.m_transformMode);
    key.Add(scene.m_cameraGaze);
    for (const scene::CModel* handle : {&scene.m_translateModel, &scene.m_rotateModel,
                                        &scene.m_scaleModel, &scene.m_axisModel}) {
      AddModel(key, *handle);
    }
  }
  key.Add(rows.size());
  for (const auto& row : rows) {
    key.Add(row.m_name);
    key.Add(row.m_lock);
    key.Add(row.IsKey(scene.m_frame));
    AddCell(key, row.Cell(scene.m_frame));
  }
  key.Add(scene.m_models.size());
  for (const auto& model : scene.m_models) AddModel(key, model);
  key.Add(scene.m_materials.size());
  for (const auto& material : scene.m_materials) {
    key.Add(material.m_name);
    key.Add(material.m_color);
    key.Add(material.m_diffuse);
    key.Add(material.m_ambient);
    key.Add(material.m_emissive);
    key.Add(material.m_specular);
    key.Add(material.m_power);
    key.Add(material.m_texture);
    key.Add(material.m_textureView.get());
  }
  return {key.Value()};
}

}  // namespace engine
