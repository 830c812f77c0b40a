/*
 * Tests texture loading against the headless device. PNGs built by MakePng are written to a
 * TempDir, LoadTexture decodes them into a material's pixels and uploads BGRA, and Uploaded reads
 * back what the device received. Failure cases check that a missing file, a broken file or a
 * folder yields exactly one message and an emptied material, and that CreateTexture clears the
 * texture when the device fails. Reading a whole model file checks that texture names resolve
 * against the model's folder, and CopyTextureFile is checked for copying into an export folder's
 * models subfolder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "import/Texture.h"
#include "platform/Encoding.h"

namespace importer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The BGRA bytes the device received for a material's texture.
Bytes Uploaded(const scene::CMaterial& material) {
  // ViewImage returns the image recorded for the material's view; when it holds no BGRA bytes, the
  // helper returns an empty vector.
  const auto image = gpu::HeadlessDevice::ViewImage(material.m_textureView);
  return image.bgra ? *image.bgra : Bytes{};
}

TEST(LoadTexture, DecodesEveryChannelLayoutToBgra) {
  struct Case {
    const char* name;
    int colorType;
    int bitDepth;
    Bytes samples;  // one 2x1 image
    int channels;
    Bytes pixels;   // as stored in the material
    Bytes bgra;     // as uploaded
  };
  // Trace of the 48-bit case: the first pixel's samples 0x1234, 0xABCD and 0xFFFF keep their high
  // bytes 12 AB FF as stored RGB, and are uploaded reversed as FF AB 12 with alpha 255.
  const std::vector<Case> cases = {
      {"grey", 0, 8, {10, 200}, 1, {10, 200}, {10, 10, 10, 255, 200, 200, 200, 255}},
      {"grey and alpha", 4, 8, {10, 20, 200, 0}, 2, {10, 20, 200, 0},
       {10, 10, 10, 20, 200, 200, 200, 0}},
      {"24-bit", 2, 8, {1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
      {"32-bit", 6, 8, {1, 2, 3, 40, 4, 5, 6, 0}, 4, {1, 2, 3, 40, 4, 5, 6, 0},
       {3, 2, 1, 40, 6, 5, 4, 0}},
      // 16 bits per channel, big-endian in the file, reduced to the high byte.
      {"48-bit", 2, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0, 0, 1, 0, 0x80, 0x00}, 3,
       {0x12, 0xAB, 0xFF, 0, 1, 0x80}, {0xFF, 0xAB, 0x12, 255, 0x80, 1, 0, 255}},
  };
  // One folder serves every case, and each case overwrites t.png; a new device and material per
  // case keep the cases independent.
  test::TempDir dir;
  for (const auto& c : cases) {
    dir.Write("t.png", test::MakePng(2, 1, c.colorType, c.bitDepth, c.samples));
    gpu::HeadlessDevice device;
    scene::CMaterial material;
    material.m_texture = u"t.png";
    // m_texture is only a name, which is resolved against m_textureFolder.
    material.m_textureFolder = platform::FromUtf8(dir.path().string());
    ASSERT_TRUE(LoadTexture(material, &device)) << c.name;
    EXPECT_EQ(material.m_width, 2) << c.name;
    EXPECT_EQ(material.m_height, 1) << c.name;
    EXPECT_EQ(material.m_channels, c.channels) << c.name;
    ASSERT_TRUE(material.m_pixels) << c.name;
    EXPECT_EQ(Bytes(material.m_pixels->begin(), material.m_pixels->end()), c.pixels) << c.name;
    EXPECT_EQ(Uploaded(material), c.bgra) << c.name;
  }
}

TEST(LoadTexture, KeepsRowsTopFirst) {
  test::TempDir dir;
  // This is a 1x2 grey image, and the top sample 7 must come first in the upload, so rows are not
  // flipped.
  dir.Write("t.png", test::MakePng(1, 2, 0, 8, {7, 9}));
  gpu::HeadlessDevice device;
  scene::CMaterial material;
  material.m_texture = u"t.png";
  material.m_textureFolder = platform::FromUtf8(dir.path().string());
  ASSERT_TRUE(LoadTexture(material, &device));
  EXPECT_EQ(Uploaded(material), (Bytes{7, 7, 7, 255, 9, 9, 9, 255}));
}

TEST(LoadTexture, ReportsMissingOrUndecodableImages) {
  test::TempDir dir;
  dir.Write("broken.png", "not an image");
  // A folder named like an image exists on disk but cannot be decoded.
  std::filesystem::create_directories(dir.path() / "folder.png");
  for (const char16_t* name : {u"missing.png", u"broken.png", u"folder.png"}) {
    // Each name gets its own catcher, so each must produce exactly its own single message.
    test::MessageCatcher catcher;
    gpu::HeadlessDevice device;
    scene::CMaterial material;
    material.m_texture = name;
    material.m_textureFolder = platform::FromUtf8(dir.path().string());
    EXPECT_FALSE(LoadTexture(material, &device));
    EXPECT_EQ(catcher.messages, (std::vector<std::u16string>{std::u16string(name) +
                                                             u"の読み込みに失敗しました。"}));
    // On failure the material is reset: name, pixels, width and view are all cleared.
    EXPECT_TRUE(material.m_texture.empty());
    EXPECT_FALSE(material.m_pixels);
    EXPECT_EQ(material.m_width, 0);
    EXPECT_FALSE(material.m_textureView);
  }
}

TEST(CreateTexture, ReportsDeviceFailuresAndKeepsEverythingWithoutADevice) {
  scene::CMaterial material;
  material.m_texture = u"a.png";
  const Bytes rgb{1, 2, 3};
  material.m_pixels = std::make_shared<scene::PixelBuffer>(rgb.begin(), rgb.end());
  material.m_width = material.m_height = 1;
  material.m_channels = 3;
  // With no device, CreateTexture fails but leaves the material, texture name included, as it was.
  EXPECT_FALSE(CreateTexture(material, nullptr));
  EXPECT_EQ(material.m_texture, u"a.png");

  for (int allowed : {0, 1}) {  // the texture, then the view fails
    test::MessageCatcher catcher;
    gpu::HeadlessDevice device;
    device.FailCreationsAfter(allowed);
    // Each round works on a copy, so material keeps its name and pixels for the next round and for
    // the size check below.
    scene::CMaterial copy = material;
    EXPECT_FALSE(CreateTexture(copy, &device));
    EXPECT_EQ(catcher.messages.size(), 1u);
    EXPECT_TRUE(copy.m_texture.empty());
    EXPECT_FALSE(copy.m_textureView);
  }
  // Stored pixels too short for the stated size (a damaged package) are refused.
  test::MessageCatcher catcher;
  gpu::HeadlessDevice device;
  // Width 2, height 1 and 3 channels need 6 bytes, but the buffer holds only 3.
  material.m_width = 2;
  EXPECT_FALSE(CreateTexture(material, &device));
  EXPECT_EQ(catcher.messages.size(), 1u);
}

TEST(ReadModel, OpensTexturesBesideTheModelWhateverTheCurrentFolder) {
  test::TempDir dir;
  dir.Write("models/sub/a.png", test::MakePng(1, 1, 2, 8, {1, 2, 3}));
  // Materials 0 and 1 name the same image with a forward slash and a backslash, and material 2
  // names a file that does not exist.
  const auto file = dir.Write("models/m.mqo",
                              std::string(test::kHeader) +
                                  "Material 3 {\n"
                                  "\t\"fwd\" tex(\"sub/a.png\")\n"
                                  "\t\"back\" tex(\"sub\\a.png\")\n"
                                  "\t\"gone\" col(1 1 1 1) tex(\"nothing.png\") dif(0.5)\n"
                                  "}\n");
  test::MessageCatcher catcher;
  const auto previous = std::filesystem::current_path();
  // The current folder is the scratch root rather than the model's folder, so the textures are
  // found only if the read resolves names against the model file's own folder.
  std::filesystem::current_path(dir.path());
  auto loaded = test::ReadFile(file);
  EXPECT_EQ(std::filesystem::current_path(), dir.path());  // not changed by the read
  // Restored before the ASSERT below, which could otherwise return early and leave the process in
  // the scratch folder.
  std::filesystem::current_path(previous);
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& m = loaded.scene->m_materials;
  const std::u16string folder = platform::FromUtf8((dir.path() / "models").string());
  for (int i : {0, 1}) {
    EXPECT_EQ(m[i].m_width, 1);
    EXPECT_EQ(m[i].m_textureFolder, folder);
    EXPECT_EQ(Uploaded(m[i]), (Bytes{3, 2, 1, 255}));
  }
  // The name is kept as written, backslash included, even though the image behind it was found and
  // uploaded.
  EXPECT_EQ(m[1].m_texture, u"sub\\a.png");
  // A missing texture: one message, no texture name, and the rest of the line still read.
  EXPECT_EQ(catcher.messages, (std::vector<std::u16string>{u"nothing.pngの読み込みに失敗しました。"}));
  EXPECT_TRUE(m[2].m_texture.empty());
  EXPECT_EQ(m[2].m_textureFolder, folder);
  EXPECT_EQ(m[2].m_diffuse, 0.5f);
}

TEST(CopyTextureFile, CopiesFromTheTextureFolderIntoModels) {
  test::TempDir dir;
  dir.Write("src/sub/a.png", "image a");
  dir.Write("src/toon.bmp", "image t");
  // The existing 3-byte file must be overwritten; the size check below expects 7, the length of
  // "image a".
  dir.Write("out/models/a.png", "old");
  scene::CMaterial material;
  material.m_textureFolder = platform::FromUtf8((dir.path() / "src").string());
  material.m_texture = u"sub\\a.png";
  material.m_toonTexture = u"toon.bmp";
  // The sub folder is dropped, and the copy lands at models/a.png under its file name alone.
  EXPECT_TRUE(CopyTextureFile(material, dir.path() / "out"));
  EXPECT_TRUE(CopyToonTextureFile(material, dir.path() / "out"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "out/models/a.png"), 7u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out/models/toon.bmp"));
  // An absolute name is looked for below the texture folder, where it is not.
  material.m_texture = platform::FromUtf8((dir.path() / "src/sub/a.png").string());
  EXPECT_FALSE(CopyTextureFile(material, dir.path() / "out"));
  // No models folder in the export folder: the copy fails.
  material.m_texture = u"sub/a.png";
  EXPECT_FALSE(CopyTextureFile(material, dir.path() / "elsewhere"));
}

}  // namespace
}  // namespace importer
