// Damaged files fail the open cleanly; failed saves leave the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "ArchiveFixtures.h"

using namespace scene;
using fixtures::ByteWriter;
using fixtures::Bytes;

namespace {

// A small package with one of everything.
Bytes SmallPackage() {
  // Each kind of item is filled in: header, model file name, 2 x 1 x 4 = 8 texture bytes, a model
  // with one animation and per-vertex bone data, a row, and a six-sample sound. This way, cuts at
  // different offsets land inside different kinds of item.
  DOrezErodoz3O scene;
  RowList rows;
  scene.m_fileKind = u"mrpak";
  scene.m_modelFiles = {u"a.mqo"};
  CMaterial material;
  material.m_name = u"mat";
  material.m_texture = u"t.png";
  material.m_width = 2;
  material.m_height = 1;
  material.m_channels = 4;
  material.m_pixels = std::make_shared<PixelBuffer>(8, 0x7F);
  scene.m_materials.push_back(material);
  CModel model;
  model.m_name = u"a";
  model.m_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CFace face;
  face.m_indices = {0, 1, 2};
  face.m_uvs = {{0, 0}, {1, 0}, {0, 1}};
  model.m_faces = {face};
  model.m_animationNames = {u"wave"};
  model.m_animations = {{{Float4x4::Identity()}}};
  model.m_animationMaterials = {{0}};
  // Each of the bone arrays below has three entries, one per vertex, matching the three vertices
  // above.
  model.m_vertexBones.assign(3, {0, -1, -1, -1});
  model.m_vertexWeights.assign(3, {1, 0, 0, 0});
  model.m_vertexPairBones.assign(3, -1);
  scene.m_models.push_back(model);
  AppendRow(scene, rows, u"row");
  std::vector<CWavData> sounds(2);
  sounds[0].m_name = u"s.wav";
  sounds[0].m_samples = std::make_shared<SampleBuffer>(6, 1);
  return fixtures::Store(scene, rows, &sounds);
}

// Only whether the load throws matters here; the loaded values are discarded.
void LoadPackage(const Bytes& bytes) {
  DOrezErodoz3O scene;
  RowList rows;
  std::vector<CWavData> sounds;
  scene.m_fileKind = u"mrpak";
  fixtures::Load(bytes, scene, rows, &sounds);
}

}  // namespace

// Every strict prefix, including the empty one, must throw ArchiveError. Any other exception type
// escapes the catch and fails the test. The reported offset must lie within the bytes the load was
// given.
TEST(ArchiveFailure, EveryTruncationOfAPackageFails) {
  const Bytes whole = SmallPackage();
  // Loading the uncut package first rules out a fixture that fails for some other reason.
  EXPECT_NO_THROW(LoadPackage(whole));
  for (size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + length);
    try {
      LoadPackage(cut);
      ADD_FAILURE() << "a file cut to " << length << " of " << whole.size() << " bytes opened";
    } catch (const ArchiveError& e) {
      EXPECT_LE(e.offset(), length);
    }
  }
}

// Each case ends right after a count or length that no file this small could back. The load has to
// throw ArchiveError rather than allocate room for it. The string cases use the escape bytes to
// reach the wider length forms named in their labels.
TEST(ArchiveFailure, BadCountsFailWithoutAllocating) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"negative row count", ByteWriter().I32(-1).F32(2).bytes},
      {"row count beyond the file", ByteWriter().I32(0x7FFFFFFF).F32(2).bytes},
      {"model file count beyond the file", ByteWriter().I32(0).F32(2).I32(100000000).bytes},
      {"material count beyond the file",
       ByteWriter().I32(0).F32(2).I32(0).I32(1).I32(1).I32(1).I32(0x10000000).I32(0).bytes},
      {"huge string length", ByteWriter().I32(0).F32(2).I32(1).U8(0xFF).I16(0xFFFE).U8(0xFF)
                                 .I16(0xFFFF).I32(0x7FFFFFF0).bytes},
      {"64-bit string length", ByteWriter().I32(0).F32(2).I32(1).U8(0xFF).I16(0xFFFF)
                                   .I32(-1).I32(-1).I32(0x7FFFFFFF).bytes},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(LoadPackage(c.bytes), ArchiveError) << c.what;
  }
}

// The cases are a negative width, a product of 65536 x 65536 x 4 = 2^34 that does not fit in 32
// bits, all three sizes at the maximum, and a plain 4 x 4 x 4 whose 64 bytes are simply missing.
TEST(ArchiveFailure, TextureSizesBeyondTheFileFail) {
  for (auto size : {std::array{-1, 1, 1}, std::array{65536, 65536, 4},
                    std::array{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, std::array{4, 4, 4}}) {
    const Bytes bytes = ByteWriter()
                            .Str(u"m")
                            .Floats({0, 0, 0, 0, 0, 0, 0, 0, 0})
                            .Str(u"t.png").Str(u"").Str(u"")
                            .I32(size[0]).I32(size[1]).I32(size[2])
                            .bytes;
    CArchive ar(bytes);
    CMaterial m;
    EXPECT_THROW(m.Serialize(ar), ArchiveError) << size[0] << "x" << size[1] << "x" << size[2];
  }
}

TEST(ArchiveFailure, AFailedSaveKeepsTheOldFile) {
  // The process id in the folder name keeps parallel runs from sharing files.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("varirer-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "story.varirer";
  {
    std::ofstream(path, std::ios::binary) << "old contents";
  }
  DOrezErodoz3O scene;
  RowList rows;
  scene.m_fileKind = u"varirer";
  AppendRow(scene, rows, u"row");
  // 100000 characters are well past the 4096-byte file-size limit set below, so the write fails
  // part-way through.
  rows[0].SetWords(0, std::u16string(100000, u'x'));

  // A file-size limit makes the write fail part-way, like a full disk does (root ignores modes).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The old limit is restored on the next line, so the later saves and the cleanup run without the
  // cap.
  EXPECT_THROW(SaveDocumentFile(path, scene, rows, nullptr), std::system_error);
  ::setrlimit(RLIMIT_FSIZE, &old);

  std::ifstream in(path, std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(contents, "old contents");
  // Counting the folder's entries catches a temporary file left behind by the failed save.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";

  // A folder that does not exist fails too, and a good save replaces the file.
  EXPECT_THROW(SaveDocumentFile(folder / "missing" / "x.varirer", scene, rows, nullptr),
               std::system_error);
  // A save with no limit replaces the old contents, and reading it back checks that all 100000
  // characters arrived.
  SaveDocumentFile(path, scene, rows, nullptr);
  DOrezErodoz3O back;
  RowList backRows;
  back.m_fileKind = u"varirer";
  LoadDocumentFile(path, back, backRows, nullptr);
  EXPECT_EQ(backRows[0].m_cells[0].m_words.size(), 100000u);
  std::filesystem::remove_all(folder);
}
