// The stored bytes, spelled out.
#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "scene/FormatVersion.h"

using namespace scene;
using fixtures::ByteWriter;
using fixtures::Bytes;

namespace {

Bytes StringBytes(std::u16string s) {
  CArchive ar;
  ar.Io(s);
  return ar.TakeBuffer();
}

std::u16string ReadString(const Bytes& bytes) {
  CArchive ar(bytes);
  std::u16string s;
  ar.Io(s);
  EXPECT_EQ(ar.Remaining(), 0u);
  return s;
}

}  // namespace

// Each case pairs a length in UTF-16 characters with the exact prefix the writer puts before the
// text. The cases show the prefix growing at 255 characters and again at 0xFFFE, where the shorter
// length field runs out.
TEST(ArchiveBytes, StringLengthForms) {
  struct Case {
    size_t length;
    Bytes prefix;
  } cases[] = {
      {0, {0xFF, 0xFE, 0xFF, 0x00}},
      {1, {0xFF, 0xFE, 0xFF, 0x01}},
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  // Every string uses the same non-ASCII character, so the writer has to use its two-byte text
  // form. The size check proves the text after the prefix takes two bytes per character. Reading
  // back proves the reader accepts every length form the writer can produce.
  for (const auto& c : cases) {
    std::u16string s(c.length, u'あ');
    const Bytes bytes = StringBytes(s);
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length) << c.length;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
    // An empty string has no text byte after the prefix to check.
    if (c.length > 0) {
      EXPECT_EQ(bytes[c.prefix.size()], 0x42);  // あ is U+3042, little-endian
    }
    EXPECT_EQ(ReadString(bytes), s) << c.length;
  }
}

// Without the marker the leading count is a byte count, not a character count: four CP932 bytes
// decode to a two-character string, and two ASCII bytes decode to two characters.
TEST(ArchiveBytes, StringsWithoutTheMarkerAreCp932) {
  // "日本" in CP932 is 93 FA 96 7B.
  EXPECT_EQ(ReadString({0x04, 0x93, 0xFA, 0x96, 0x7B}), u"日本");
  EXPECT_EQ(ReadString({0x02, 'h', 'i'}), u"hi");
  EXPECT_EQ(ReadString({0x00}), u"");
  // The 16-bit byte-count form without a marker.
  Bytes longForm = {0xFF, 0x00, 0x01};
  // A first count byte of 0xFF escapes to the 16-bit count that follows, here 256, so exactly 256
  // bytes of text must follow.
  longForm.insert(longForm.end(), 256, 'a');
  EXPECT_EQ(ReadString(longForm), std::u16string(256, u'a'));
  // The 32-bit form without a marker.
  Bytes veryLong = {0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
  // With both the one-byte count and the 16-bit count at their escape values, a 32-bit count
  // follows, here 3.
  EXPECT_EQ(ReadString(veryLong), u"abc");
}

// A default scene with no rows stores only fixed header fields, in exactly this order. Adding a
// field or moving one changes this list.
TEST(ArchiveBytes, EmptySceneDocument) {
  DOrezErodoz3O scene;
  RowList rows;
  // The file kind is set, but it appears nowhere in the expected bytes.
  scene.m_fileKind = u"varirer";
  const Bytes expected = ByteWriter()
                             .I32(0)       // rows
                             .F32(2.0f)    // version
                             .I32(0)       // model files
                             .I32(300)     // frame count
                             .I32(0x5A411E)
                             .I32(1)       // player mode
                             .I32(1500)
                             .I32(1500)
                             .F32(30.0f)
                             .Str(u"WAV")
                             .F32(48.0f)
                             .F32(1.0f)
                             .F32(100000.0f)
                             .I32(0)  // font colour
                             .Floats({0, -100, -1000, 20, 315, 0, 1, 1, 1})
                             .bytes;
  EXPECT_EQ(fixtures::Store(scene, rows), expected);
}

// A "varirer" document stores no models, materials or sounds. Storing with two models, three
// materials and two sounds gives the same bytes as storing with none of them and a null sound
// list.
TEST(ArchiveBytes, DocumentLeavesOutModelsMaterialsAndSounds) {
  DOrezErodoz3O scene;
  RowList rows;
  scene.m_models.resize(2);
  scene.m_materials.resize(3);
  std::vector<CWavData> sounds(2);
  scene.m_fileKind = u"varirer";
  const Bytes document = fixtures::Store(scene, rows, &sounds);
  scene.m_models.clear();
  scene.m_materials.clear();
  EXPECT_EQ(fixtures::Store(scene, rows, nullptr), document);
}

// Only the end of the stored bytes is compared, because the header comes first. The row's name,
// lock byte and cell count come before the cell. In the cell, skip mode 1 and target frame 7
// follow the words, then the sound, the loop flag as one byte and camera action 2, and the nine
// motion floats come last, starting with the position.
TEST(ArchiveBytes, RowAndCellOrder) {
  DOrezErodoz3O scene;
  scene.m_fileKind = u"varirer";
  RowList rows(1);
  rows[0].m_name = u"Fukidashi";
  rows[0].m_lock = true;
  auto& cell = rows[0].m_cells.emplace_back(CTimeLineData::Key());
  cell.m_animation = u"A";
  cell.m_words = u"W";
  cell.m_skipMode = 1;
  cell.m_targetFrame = 7;
  cell.m_sound = u"S";
  cell.m_loop = true;
  cell.m_cameraAction = 2;
  cell.m_motion.m_position = {1, 2, 3};
  const Bytes all = fixtures::Store(scene, rows);
  const Bytes tail = ByteWriter()
                         .Str(u"Fukidashi")
                         .U8(1)
                         .I32(1)
                         .Str(u"A")  // animation before words
                         .I32(2)
                         .Str(u"W")
                         .I32(1)
                         .I32(7)
                         .Str(u"S")
                         .U8(1)
                         .I32(2)
                         .Floats({1, 2, 3, 0, 0, 0, 1, 1, 1})
                         .bytes;
  // This guards the iterator subtraction on the next line against a short buffer.
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(Bytes(all.end() - tail.size(), all.end()), tail);
}

// Both the 2 x 1 and the 1 x 2 image store the same six bytes. For a single row or a single
// column, column order equals row order, so only the size fields differ.
TEST(ArchiveBytes, PixelsAreStoredColumnByColumn) {
  struct Case {
    int width, height;
  } cases[] = {{2, 1}, {1, 2}};
  for (const auto& c : cases) {
    CMaterial m;
    m.m_texture = u"t.png";
    m.m_width = c.width;
    m.m_height = c.height;
    m.m_channels = 3;
    // The six bytes are two 3-channel pixels: A is 1 2 3 and B is 4 5 6.
    m.m_pixels = std::make_shared<PixelBuffer>(PixelBuffer{1, 2, 3, 4, 5, 6});  // A then B
    CArchive ar;
    m.Serialize(ar);
    const Bytes& bytes = ar.Buffer();
    const Bytes expected =
        ByteWriter().I32(c.width).I32(c.height).I32(3).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).bytes;
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(Bytes(bytes.end() - expected.size(), bytes.end()), expected)
        << c.width << "x" << c.height;
  }
  // A 2 x 2 texture shows the transposition: rows (A B / C D) are stored as A C B D.
  CMaterial m;
  m.m_texture = u"t.png";
  m.m_width = m.m_height = 2;
  m.m_channels = 1;
  m.m_pixels = std::make_shared<PixelBuffer>(PixelBuffer{'A', 'B', 'C', 'D'});
  CArchive ar;
  m.Serialize(ar);
  const Bytes& bytes = ar.Buffer();
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{'A', 'C', 'B', 'D'}));
  // Reading turns the columns back into rows. The in-memory buffer is row-major, and only the
  // stored form is column by column.
  CArchive in(bytes);
  CMaterial back;
  back.Serialize(in);
  EXPECT_EQ(*back.m_pixels, (PixelBuffer{'A', 'B', 'C', 'D'}));
}

// With an empty texture name, only the name, two float groups and three strings are stored. The
// size fields and pixels are left out.
TEST(ArchiveBytes, MaterialWithoutTextureHasNoPixelBlock) {
  CMaterial m;
  m.m_name = u"plain";
  m.m_width = 4;  // stale size without a texture name is not stored
  CArchive ar;
  m.Serialize(ar);
  const Bytes expected = ByteWriter()
                             .Str(u"plain")
                             .Floats({0, 0, 0, 0})
                             .Floats({0, 0, 0, 0, 0})
                             .Str(u"")
                             .Str(u"")
                             .Str(u"")
                             .bytes;
  EXPECT_EQ(ar.Buffer(), expected);
  CMaterial back;
  // The stale sizes and the three-byte buffer prove that reading resets these fields to zero and
  // null, rather than keeping what the material held.
  back.m_width = back.m_height = back.m_channels = 9;
  back.m_pixels = std::make_shared<PixelBuffer>(3);
  CArchive in(ar.Buffer());
  back.Serialize(in);
  EXPECT_EQ(back.m_width, 0);
  EXPECT_EQ(back.m_height, 0);
  EXPECT_EQ(back.m_channels, 0);
  EXPECT_EQ(back.m_pixels, nullptr);
}

TEST(ArchiveBytes, SoundCountLeavesOutTheStopEntry) {
  // The size field is made to match the sample count. The format fields are in the order format
  // tag, channels, rate, byte rate, block align, bits and extra size, as the labels in the
  // expected bytes below show.
  auto sound = [](std::u16string name, SampleBuffer samples) {
    CWavData w;
    w.m_name = std::move(name);
    w.m_samples = std::make_shared<SampleBuffer>(std::move(samples));
    w.m_sampleSize = static_cast<std::int32_t>(w.m_samples->size());
    w.m_format = {1, 2, 44100, 176400, 4, 16, 0};
    return w;
  };
  struct Case {
    std::vector<CWavData> list;
    std::int32_t stored;
  } cases[] = {
      {{}, 0},
      {{sound(u"停止", {})}, 0},
      {{sound(u"a.wav", {1, 2, 3, 4}), sound(u"停止", {})}, 1},
  };
  for (auto& c : cases) {
    CArchive ar;
    SerializeSounds(ar, c.list);
    std::int32_t count;
    // The count is copied rather than read through a cast, which avoids alignment assumptions on
    // the buffer.
    std::memcpy(&count, ar.Buffer().data(), 4);
    EXPECT_EQ(count, c.stored);
  }
  // One sound, byte for byte: size, name, then the format fields in stored order.
  CArchive ar;
  std::vector<CWavData> list{sound(u"a.wav", {9, 8, 7, 6}), sound(u"停止", {})};
  SerializeSounds(ar, list);
  // The stored order of the format fields differs from the order they were built in: extra size
  // comes first and format tag last. The raw samples follow. The stop entry adds nothing after
  // them.
  const Bytes expected = ByteWriter()
                             .I32(1)
                             .I32(4)
                             .Str(u"a.wav")
                             .I16(0)        // extra size
                             .I32(176400)   // average bytes per second
                             .I16(4)        // block align
                             .I16(2)        // channels
                             .I32(44100)    // samples per second
                             .I16(16)       // bits per sample
                             .I16(1)        // format tag
                             .U8(9).U8(8).U8(7).U8(6)
                             .bytes;
  EXPECT_EQ(ar.Buffer(), expected);
}
