// A package written and read back holds the same story.
#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "scene/FormatVersion.h"
#include "scene/RowRoles.h"

using namespace scene;

// Every stored field gets a value other than its default, so a field skipped on writing or reading
// shows up as a mismatch after the round trip.
TEST(PackageRoundTrip, EveryStoredFieldComesBack) {
  DOrezErodoz3O scene;
  RowList rows;
  scene.m_fileKind = u"mrpak";
  // One relative path with a forward slash and one absolute Windows path with a non-ASCII name;
  // both must come back exactly as written.
  scene.m_modelFiles = {u"DoNotTouch/Camera.mrmqo", u"C:\\models\\人.mqo"};
  scene.m_frameCount = 123;
  scene.m_backColor = 0x010203;
  scene.m_playerMode = 5;
  scene.m_cameraMoveTime = 700;
  scene.m_fadeTime = 600;
  scene.m_fieldOfView = 42.5f;
  scene.m_soundFolder = u"音";
  scene.m_fontSize = 50.0f;
  scene.m_nearClip = 0.5f;
  scene.m_farClip = 9999.0f;
  scene.m_fontColor = 0xABCDEF;
  scene.m_viewCamera.m_position = {1, 2, 3};

  CMaterial material;
  material.m_name = scene::kBalloonMaterial;
  material.m_color = {0.1f, 0.2f, 0.3f, 0.4f};
  material.m_diffuse = 0.8f;
  material.m_ambient = 0.6f;
  material.m_emissive = 0.1f;
  material.m_specular = 0.2f;
  material.m_power = 5.0f;
  material.m_texture = u"tex.png";
  material.m_alphaPlane = u"alpha.png";
  material.m_bump = u"bump.png";
  material.m_width = 3;
  material.m_height = 2;
  material.m_channels = 4;
  // The 24 bytes are 3 wide by 2 high by 4 channels, matching m_width, m_height and m_channels.
  material.m_pixels = std::make_shared<PixelBuffer>(24);
  for (size_t i = 0; i < 24; ++i) (*material.m_pixels)[i] = static_cast<std::uint8_t>(i * 7);
  scene.m_materials = {material, CMaterial{}};

  CModel model;
  model.m_name = u"人";
  model.m_mirrorAxis = 1;
  model.m_facet = 59.5f;
  model.m_vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
  CFace tri;
  tri.m_material = 1;
  tri.m_indices = {0, 1, 2};
  tri.m_uvs = {{0, 0}, {1, 0}, {1, 1}};
  CFace quad;
  quad.m_indices = {0, 1, 2, 3};
  quad.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  model.m_faces = {tri, quad};
  model.m_animationNames = {u"walk", u"run"};
  Float4x4 m = Float4x4::Identity();
  m(3, 0) = 10;
  // The first animation holds two matrix lists, of two and of one matrices, and the second holds
  // none, so uneven and empty nesting both go through the archive. The 10 at (3, 0) makes m differ
  // from the identity.
  model.m_animations = {{{m, m}, {m}}, {}};
  model.m_vertexBones.assign(4, {0, 1, -1, -1});
  model.m_vertexWeights.assign(4, {0.5f, 0.5f, 0, 0});
  model.m_vertexPairBones = {0, -1, 1, -1};
  model.m_collisionMaterial = 1;
  model.m_animationMaterials = {{0, 1}, {}};
  model.m_firstMaterial = 0;
  scene.m_models = {model};

  AppendRow(scene, rows, u"カメラ初期位置");
  AppendRow(scene, rows, u"Fukidashi");
  rows[1].m_lock = true;
  // After loading, the row has four cells, and cell 1, which is never set, reads back as
  // kEmptyCell.
  rows[1].SetWords(3, u"一行目\n二行目");
  rows[1].SetAnimation(3, u"walk");
  rows[1].SetSound(3, u"voice.wav");
  rows[1].SetLoop(3, true);
  rows[1].SetSkipMode(3, 1);
  rows[1].SetTargetFrame(3, 9);
  rows[1].SetCameraAction(3, 2);

  std::vector<CWavData> sounds(2);
  sounds[0].m_name = u"voice.wav";
  sounds[0].m_format = {1, 1, 22050, 44100, 2, 16, 0};
  sounds[0].m_samples = std::make_shared<SampleBuffer>(SampleBuffer{1, 2, 3, 4});
  sounds[0].m_sampleSize = 4;
  // This entry has a name and no samples; it is not stored, so only one sound is read back.
  sounds[1].m_name = u"停止";

  const fixtures::Bytes bytes = fixtures::Store(scene, rows, &sounds);

  DOrezErodoz3O back;
  RowList backRows;
  std::vector<CWavData> backSounds;
  // Set to the stored scene's kind before loading, as the version tests do before every load.
  back.m_fileKind = u"mrpak";
  fixtures::Load(bytes, back, backRows, &backSounds);

  EXPECT_EQ(back.m_modelFiles, scene.m_modelFiles);
  EXPECT_EQ(back.m_frameCount, 123);
  EXPECT_EQ(back.m_backColor, 0x010203u);
  EXPECT_EQ(back.m_playerMode, 5);
  EXPECT_EQ(back.m_cameraMoveTime, 700);
  EXPECT_EQ(back.m_fadeTime, 600);
  EXPECT_EQ(back.m_fieldOfView, 42.5f);
  EXPECT_EQ(back.m_soundFolder, u"音");
  EXPECT_EQ(back.m_fontSize, 50.0f);
  EXPECT_EQ(back.m_nearClip, 0.5f);
  EXPECT_EQ(back.m_farClip, 9999.0f);
  EXPECT_EQ(back.m_fontColor, 0xABCDEFu);
  EXPECT_EQ(back.m_viewCamera, scene.m_viewCamera);

  ASSERT_EQ(back.m_materials.size(), 2u);
  const auto& bm = back.m_materials[0];
  EXPECT_EQ(bm.m_name, material.m_name);
  EXPECT_EQ(bm.m_color, material.m_color);
  EXPECT_EQ(bm.m_power, 5.0f);
  EXPECT_EQ(bm.m_alphaPlane, u"alpha.png");
  EXPECT_EQ(bm.m_bump, u"bump.png");
  EXPECT_EQ(bm.m_width, 3);
  EXPECT_EQ(bm.m_height, 2);
  ASSERT_TRUE(bm.m_pixels);
  EXPECT_EQ(*bm.m_pixels, *material.m_pixels);
  // A material without pixels comes back with a null pointer rather than an empty buffer.
  EXPECT_EQ(back.m_materials[1].m_pixels, nullptr);

  ASSERT_EQ(back.m_models.size(), 1u);
  const auto& b = back.m_models[0];
  EXPECT_EQ(b.m_name, u"人");
  EXPECT_EQ(b.m_mirrorAxis, 1);
  EXPECT_EQ(b.m_facet, 59.5f);
  EXPECT_EQ(b.m_vertices, model.m_vertices);
  ASSERT_EQ(b.m_faces.size(), 2u);
  EXPECT_EQ(b.m_faces[0].m_material, 1);
  EXPECT_EQ(b.m_faces[1].m_indices, quad.m_indices);
  EXPECT_EQ(b.m_faces[1].m_uvs, quad.m_uvs);
  EXPECT_EQ(b.m_animationNames, model.m_animationNames);
  EXPECT_EQ(b.m_animations, model.m_animations);
  EXPECT_EQ(b.m_vertexBones, model.m_vertexBones);
  EXPECT_EQ(b.m_vertexWeights, model.m_vertexWeights);
  EXPECT_EQ(b.m_vertexPairBones, model.m_vertexPairBones);
  EXPECT_EQ(b.m_collisionMaterial, 1);
  EXPECT_EQ(b.m_animationMaterials, model.m_animationMaterials);

  ASSERT_EQ(backRows.size(), 2u);
  EXPECT_TRUE(backRows[1].m_lock);
  ASSERT_EQ(backRows[1].m_cells.size(), 4u);
  const auto& cell = backRows[1].m_cells[3];
  EXPECT_EQ(cell.m_words, u"一行目\n二行目");
  EXPECT_EQ(cell.m_animation, u"walk");
  EXPECT_EQ(cell.m_sound, u"voice.wav");
  EXPECT_TRUE(cell.m_loop);
  EXPECT_EQ(cell.m_skipMode, 1);
  EXPECT_EQ(cell.m_targetFrame, 9);
  EXPECT_EQ(cell.m_cameraAction, 2);
  EXPECT_EQ(backRows[1].m_cells[1].m_kind, kEmptyCell);

  ASSERT_EQ(backSounds.size(), 1u) << "the stop entry is not stored";
  EXPECT_EQ(backSounds[0].m_name, u"voice.wav");
  EXPECT_EQ(backSounds[0].m_format, sounds[0].m_format);
  EXPECT_EQ(*backSounds[0].m_samples, *sounds[0].m_samples);

  // Writing what was read gives the same bytes.
  backSounds.push_back(sounds[1]);
  // The stop entry dropped on storing is put back first, so this write gets the same input.
  // Comparing whole buffers also covers fields the checks above skip, such as the lighting
  // factors, the texture and the triangle's UVs.
  EXPECT_EQ(fixtures::Store(back, backRows, &backSounds), bytes);
}

// Odd widths and heights and one to five channels; each material is stored on its own and read
// back.
TEST(PackageRoundTrip, LargePixelBlocksSurviveTheTransposition) {
  for (auto [w, h, c] : {std::array{33, 65, 4}, std::array{100, 7, 3}, std::array{1, 40, 1},
                         std::array{31, 17, 2}, std::array{9, 9, 5}}) {
    CMaterial m;
    m.m_texture = u"t.png";
    m.m_width = w;
    m.m_height = h;
    m.m_channels = c;
    m.m_pixels = std::make_shared<PixelBuffer>(static_cast<size_t>(w * h * c));
    for (size_t i = 0; i < m.m_pixels->size(); ++i) (*m.m_pixels)[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    CArchive ar;
    m.Serialize(ar);
    // Pixel (x, y) channel k sits at 12 + (x * h + y) * c + k of the block.
    const auto& bytes = ar.Buffer();
    // The pixel block is taken to be the last m_pixels->size() bytes of what the material writes.
    const size_t block = bytes.size() - m.m_pixels->size();
    // Every third column and every second row is checked, with all channels.
    for (int x = 0; x < w; x += 3) {
      for (int y = 0; y < h; y += 2) {
        for (int k = 0; k < c; ++k) {
          // Archive order is column-major, x * h + y, while memory is row-major, y * w + x. For w
          // 33, h 65, c 4, pixel (3, 2) sits at (3 * 65 + 2) * 4 = 788 in the block and at (2 * 33
          // + 3) * 4 = 276 in memory.
          ASSERT_EQ(bytes[block + (static_cast<size_t>(x) * h + y) * c + k],
                    (*m.m_pixels)[(static_cast<size_t>(y) * w + x) * c + k]);
        }
      }
    }
    // Reading the same bytes back must undo the transposition exactly.
    CArchive in(bytes);
    CMaterial back;
    back.Serialize(in);
    EXPECT_EQ(*back.m_pixels, *m.m_pixels) << w << "x" << h << "x" << c;
  }
}

// Storing through a callback must give the same bytes as the in-memory buffer. The 1001 x 700 x 3
// = 2,102,100 pixel bytes and the 3u << 20 = 3,145,728 sample bytes make the output big enough to
// be handed over in pieces.
TEST(PackageRoundTrip, StreamedStoreMatchesTheInMemoryOne) {
  DOrezErodoz3O scene;
  RowList rows;
  scene.m_fileKind = u"mrpak";
  CMaterial m;
  m.m_texture = u"big.png";
  m.m_width = 1001;
  m.m_height = 700;
  m.m_channels = 3;
  m.m_pixels = std::make_shared<PixelBuffer>(1001u * 700u * 3u);
  for (size_t i = 0; i < m.m_pixels->size(); ++i) (*m.m_pixels)[i] = static_cast<std::uint8_t>(i % 251);
  scene.m_materials = {m};
  std::vector<CWavData> sounds(2);
  sounds[0].m_samples = std::make_shared<SampleBuffer>(3u << 20, 0x33);
  AppendRow(scene, rows, u"row");

  const fixtures::Bytes whole = fixtures::Store(scene, rows, &sounds);
  fixtures::Bytes streamed;
  size_t pieces = 0;
  CArchive ar([&](const std::uint8_t* data, std::size_t size) {
    streamed.insert(streamed.end(), data, data + size);
    ++pieces;
  });
  SerializeDocument(ar, scene, rows, &sounds);
  // Flush hands over whatever is still held, so the comparison also sees the tail.
  ar.Flush();
  // More than three pieces shows the output was not passed on as one block.
  EXPECT_GT(pieces, 3u);
  EXPECT_EQ(streamed, whole);
}
