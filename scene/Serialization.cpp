// The stored form of every scene class: each Serialize writes or reads its items in one fixed
// order. Lists are counted; a count read from a file is checked against the bytes that remain,
// using the fewest bytes one element can occupy, before the list is resized.
#include <algorithm>
#include <cstring>

#include "scene/Archive.h"
#include "scene/CFace.h"
#include "scene/CMaterial.h"
#include "scene/CModel.h"
#include "scene/CMotion.h"
#include "scene/CTimeLine.h"
#include "scene/CTimeLineData.h"
#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/FormatVersion.h"
#include "scene/PixelColumns.h"

namespace scene {

namespace {

// The fewest bytes each stored element can take.
constexpr std::size_t kMinString = 1;
// Each value is the byte size of the smallest element: an int32 is 4 bytes, three float32 take 12,
// four take 16 and a 4x4 float32 matrix takes 64.
constexpr std::size_t kMinInt32 = 4;
constexpr std::size_t kMinFloat3 = 12;
constexpr std::size_t kMinFloat4 = 16;
constexpr std::size_t kMinMatrix = 64;
constexpr std::size_t kMinUv = 8;
constexpr std::size_t kMinFace = 12;
constexpr std::size_t kMinMaterial = 40;
constexpr std::size_t kMinModel = 37;
constexpr std::size_t kMinCell = 52;
constexpr std::size_t kMinSound = 23;

// IoFloats is given the address of x and a count, so x, y, z (and w) are read or written as one
// run of floats in member order.
void IoFloat3(CArchive& ar, Float3& v) { ar.IoFloats(&v.x, 3); }
void IoFloat4(CArchive& ar, Float4& v) { ar.IoFloats(&v.x, 4); }

void IoStrings(CArchive& ar, std::vector<std::u16string>& list) {
  // When loading, IoCount has resized the list before this loop, so the loop fills the new
  // strings.
  ar.IoCount(list, kMinString);
  for (auto& s : list) ar.Io(s);
}

template <typename List>
void IoInts(CArchive& ar, List& list) {
  ar.IoCount(list, kMinInt32);
  // The whole list moves as one raw block of 4-byte ints, so three indices make 12 bytes. When
  // loading, IoCount has already resized the list, so data() has room for size() * 4 bytes.
  ar.IoBytes(reinterpret_cast<std::uint8_t*>(list.data()), list.size() * 4);
}

void IoFloat4s(CArchive& ar, std::vector<Float4>& list) {
  ar.IoCount(list, kMinFloat4);
  static_assert(sizeof(Float4) == 16);
  ar.IoBytes(reinterpret_cast<std::uint8_t*>(list.data()), list.size() * 16);
}

// Reads width, height and channels and checks that the pixels fit in what remains.
std::size_t ReadPixelSize(CArchive& ar, std::int32_t& w, std::int32_t& h, std::int32_t& c) {
  // The offset from before the three sizes goes into the error, so it names where the bad header
  // starts.
  const std::size_t at = ar.Offset();
  ar.Io(w);
  ar.Io(h);
  ar.Io(c);
  const std::uint64_t remaining = ar.Remaining();
  const auto bad = [&] {
    return ArchiveError(ArchiveError::Kind::BadCount, at,
                        "bad texture size " + std::to_string(w) + "x" + std::to_string(h) + "x" +
                            std::to_string(c) + " at offset " + std::to_string(at));
  };
  if (w < 0 || h < 0 || c < 0) throw bad();
  const std::uint64_t wh = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  // Width times height is checked before the channels are multiplied in. For example,
  // 100000x100000 is rejected at once when only 1,000,000 bytes are left.
  if (wh > remaining) throw bad();
  const std::uint64_t bytes = wh * static_cast<std::uint64_t>(c);
  // The full size is checked too. For example, 1024x1024x4 needs 4,194,304 bytes, and with fewer
  // left the load throws BadCount.
  if (bytes > remaining) throw bad();
  return static_cast<std::size_t>(bytes);
}

}  // namespace

void CMotion::Serialize(CArchive& ar) {
  IoFloat3(ar, m_position);
  IoFloat3(ar, m_rotation);
  IoFloat3(ar, m_scale);
}

void CUV::Serialize(CArchive& ar) {
  ar.Io(u);
  ar.Io(v);
}

void CFace::Serialize(CArchive& ar) {
  ar.Io(m_material);
  IoInts(ar, m_indices);
  ar.IoCount(m_uvs, kMinUv);
  for (auto& uv : m_uvs) uv.Serialize(ar);
}

void CMaterial::Serialize(CArchive& ar) {
  ar.Io(m_name);
  IoFloat4(ar, m_color);
  ar.Io(m_diffuse);
  ar.Io(m_ambient);
  ar.Io(m_emissive);
  ar.Io(m_specular);
  ar.Io(m_power);
  ar.Io(m_texture);
  ar.Io(m_alphaPlane);
  ar.Io(m_bump);
  // With no texture name, no size and no pixels are stored. A loaded material also drops any
  // pixels it held.
  if (m_texture.empty()) {
    if (ar.IsLoading()) {
      m_pixels.reset();
      m_width = m_height = m_channels = 0;
    }
    return;
  }
  if (ar.IsStoring()) {
    // A material whose image is missing or smaller than its size says stores an empty image,
    // so that the stored size always matches the bytes that follow.
    const std::size_t bytes = static_cast<std::size_t>(std::max(m_width, 0)) *
                              static_cast<std::size_t>(std::max(m_height, 0)) *
                              static_cast<std::size_t>(std::max(m_channels, 0));
    // For example, 2x2x3 needs 12 bytes, so a 10-byte buffer is stored as 0x0x0 with no pixels
    // after it.
    const bool whole = m_pixels && bytes > 0 && m_pixels->size() >= bytes;
    std::int32_t w = whole ? m_width : 0, h = whole ? m_height : 0, c = whole ? m_channels : 0;
    ar.Io(w);
    ar.Io(h);
    ar.Io(c);
    if (!whole) return;
    // Whole columns at a time, about one archive buffer each, made on several threads at once.
    const std::size_t column = static_cast<std::size_t>(h) * static_cast<std::size_t>(c);
    // The file holds the image column by column, each column h * c bytes, while memory holds it
    // row by row. A column larger than kFlushBytes still gives a step of one column.
    const std::size_t step = std::max<std::size_t>(1, CArchive::kFlushBytes / column);
    const std::uint8_t* rows = m_pixels->data();
    ar.AppendPieces(bytes, step * column,
                    [&](std::uint8_t* columns, std::size_t offset, std::size_t size) {
                      // Every piece is a whole number of columns, so offset / column is its first
                      // column and size / column is how many columns it holds.
                      const std::size_t x0 = offset / column;
                      RowsToColumns(rows, columns, w, h, c, x0, x0 + size / column);
                    });
    return;
  }
  // The sizes are checked against the bytes that remain before any buffer is made, so a damaged
  // size throws instead of allocating.
  const std::size_t bytes = ReadPixelSize(ar, m_width, m_height, m_channels);
  auto pixels = std::make_shared<PixelBuffer>(bytes);
  if (bytes > 0) {
    // Whole columns at a time, about one column piece each. Pieces hold different columns, so
    // they fill different bytes of the rows and may be turned on several threads at once.
    const std::size_t column = static_cast<std::size_t>(m_height) * m_channels;
    const std::size_t step = std::max<std::size_t>(1, CArchive::kColumnPieceBytes / column);
    std::uint8_t* rows = pixels->data();
    platform::FaultInBulk(rows, bytes);
    ar.TakePieces(bytes, step * column,
                  [&](const std::uint8_t* columns, std::size_t offset, std::size_t size) {
                    const std::size_t x0 = offset / column;
                    ColumnsToRows(columns, rows, m_width, m_height, m_channels, x0,
                                  x0 + size / column);
                  });
  }
  // The new buffer replaces m_pixels only after every piece was read, so a read that throws leaves
  // the old pixels in place.
  m_pixels = std::move(pixels);
}

void CModel::Serialize(CArchive& ar) {
  ar.Io(m_name);
  ar.IoCount(m_vertices, kMinFloat3);
  std::int32_t faceCount = static_cast<std::int32_t>(m_faces.size());
  if (ar.IsStoring()) {
    ar.Io(faceCount);
  } else {
    faceCount = ar.ReadCount(kMinFace);
    // The face count comes early, but the faces themselves come last, after every other list. This
    // order must be the same on both sides.
    m_faces.resize(static_cast<std::size_t>(faceCount));
  }
  ar.Io(m_mirrorAxis);
  ar.Io(m_facet);
  static_assert(sizeof(Float3) == 12);
  // The vertex bytes follow the mirror axis and facet, not their own count. The list was sized by
  // IoCount when the count was read.
  ar.IoBytes(reinterpret_cast<std::uint8_t*>(m_vertices.data()), m_vertices.size() * 12);
  IoStrings(ar, m_animationNames);
  IoFloat4s(ar, m_vertexBones);
  ar.IoCount(m_animations, kMinInt32);
  for (auto& animation : m_animations) {
    ar.IoCount(animation, kMinInt32);
    for (auto& bone : animation) {
      ar.IoCount(bone, kMinMatrix);
      static_assert(sizeof(Float4x4) == 64);
      ar.IoBytes(reinterpret_cast<std::uint8_t*>(bone.data()), bone.size() * 64);
    }
  }
  ar.Io(m_collisionMaterial);
  ar.IoCount(m_animationMaterials, kMinInt32);
  for (auto& list : m_animationMaterials) IoInts(ar, list);
  ar.Io(m_firstMaterial);
  // Files older than 0.91 have no pair bones or weights, so loading them leaves both lists as they
  // were.
  if (ar.IsStoring() || ar.VersionAtLeast(0.91f)) {
    IoInts(ar, m_vertexPairBones);
    IoFloat4s(ar, m_vertexWeights);
  }
  for (auto& face : m_faces) face.Serialize(ar);
}

void CTimeLineData::Serialize(CArchive& ar) {
  ar.Io(m_animation);
  ar.Io(m_kind);
  ar.Io(m_words);
  ar.Io(m_skipMode);
  ar.Io(m_targetFrame);
  ar.Io(m_sound);
  ar.Io(m_loop);
  // Cells from files older than 1.72 keep the m_cameraAction they already had.
  if (ar.IsStoring() || VersionAtLeast(1.72f)) ar.Io(m_cameraAction);
  m_motion.Serialize(ar);
}

void CTimeLine::Serialize(CArchive& ar) {
  ar.Io(m_name);
  ar.Io(m_lock);
  ar.IoCount(m_cells, kMinCell);
  for (auto& cell : m_cells) cell.Serialize(ar);
}

void CWavData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The stored size is always the bytes that follow.
    m_sampleSize = m_samples ? static_cast<std::int32_t>(m_samples->size()) : 0;
    ar.Io(m_sampleSize);
  } else {
    // ReadCount(1) bounds the size by the bytes left, at one byte each. Require checks it again
    // just before the samples, since the name and format fields read in between use up bytes.
    m_sampleSize = ar.ReadCount(1);
  }
  ar.Io(m_name);
  ar.Io(m_format.extraSize);
  ar.Io(m_format.avgBytesPerSec);
  ar.Io(m_format.blockAlign);
  ar.Io(m_format.channels);
  ar.Io(m_format.samplesPerSec);
  ar.Io(m_format.bitsPerSample);
  ar.Io(m_format.formatTag);
  const auto size = static_cast<std::size_t>(m_sampleSize);
  if (ar.IsStoring()) {
    // A size of 0 skips the write, so a missing buffer is never touched.
    if (size > 0) ar.IoBytes(m_samples->data(), size);
  } else {
    ar.Require(size);
    auto samples = std::make_shared<SampleBuffer>(size);
    ar.IoBytes(samples->data(), size);
    m_samples = std::move(samples);
  }
}

void SerializeSounds(CArchive& ar, std::vector<CWavData>& sounds) {
  if (ar.IsStoring()) {
    // A list of 5 sounds stores the count 4 and sounds 0 to 3. An empty list stores 0.
    std::int32_t count = sounds.empty() ? 0 : static_cast<std::int32_t>(sounds.size() - 1);
    ar.Io(count);
    for (std::int32_t i = 0; i < count; ++i) sounds[i].Serialize(ar);
  } else {
    // Loading reads exactly the stored count and serializes every element it got.
    ar.IoCount(sounds, kMinSound);
    for (auto& sound : sounds) sound.Serialize(ar);
  }
}

void DOrezErodoz3O::Serialize(CArchive& ar) {
  // Materials and models are in the file only when IsPackage holds. Otherwise only the model file
  // names and the settings travel.
  const bool package = IsPackage();
  IoStrings(ar, m_modelFiles);
  ar.Io(m_frameCount);
  ar.Io(m_backColor);
  // Each setting added in a later format is read only from files of at least that version, so
  // older files leave the member as it was. Storing always writes all of them.
  if (ar.IsStoring() || VersionAtLeast(0.4f)) ar.Io(m_playerMode);
  if (package) {
    ar.IoCount(m_materials, kMinMaterial);
    // Both counts come before the settings, but the materials and models themselves come only
    // after the camera.
    ar.IoCount(m_models, kMinModel);
  }
  if (ar.IsStoring() || VersionAtLeast(0.84f)) {
    ar.Io(m_cameraMoveTime);
    ar.Io(m_fadeTime);
  }
  if (ar.IsStoring() || VersionAtLeast(1.1f)) ar.Io(m_fieldOfView);
  if (ar.IsStoring() || VersionAtLeast(1.17f)) ar.Io(m_soundFolder);
  if (ar.IsStoring() || VersionAtLeast(1.31f)) ar.Io(m_fontSize);
  if (ar.IsStoring() || VersionAtLeast(1.35f)) {
    ar.Io(m_nearClip);
    ar.Io(m_farClip);
  }
  if (ar.IsStoring() || VersionAtLeast(1.38f)) ar.Io(m_fontColor);
  m_viewCamera.Serialize(ar);
  if (package) {
    for (auto& material : m_materials) material.Serialize(ar);
    for (std::size_t i = 0; i < m_models.size(); ++i) {
      m_models[i].Serialize(ar);
      if (ar.IsLoading()) ar.ModelReadWhole(i);
    }
  }
}

}  // namespace scene
