// The story and model scripts, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "export/ModelScript.h"
#include "export/ScriptEscape.h"
#include "export/ScriptText.h"
#include "export/StoryScript.h"
#include "export/VertexTable.h"
#include "platform/Encoding.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;
using exporter::WriteModelScript;
using exporter::WriteStoryScript;

// Writes story.js with the Story's rows and sounds and returns the text that ReadScript checks and
// normalises.
std::string StoryText(const Story& story, const ScratchFolder& dir) {
  const fs::path path = dir.path() / "story.js";
  EXPECT_TRUE(WriteStoryScript(story.scene, story.rows, story.sounds, path));
  return ReadScript(path);
}

// The index counts rows with the camera as 0, so the first added row is 1; the file is named name
// + ".js".
std::string ModelText(const Story& story, const ScratchFolder& dir, std::int32_t index,
                      const std::string& name) {
  const fs::path path = dir.path() / (name + ".js");
  EXPECT_TRUE(WriteModelScript(story.scene, story.rows, path, index));
  return ReadScript(path);
}

// AppendFixed must equal snprintf's "%.*f" for 1 to 4 decimals, including the sign of -0.0, values
// halfway between two outputs such as 2.5 and 0.125, floats widened to double, and huge values
// such as 1e20 and 3.4e38.
TEST(AppendFixed, WritesWhatPrintfWrites) {
  const double values[] = {0.0,     -0.0,     0.00005,  -0.00004, 1.5,       2.5,       0.125,
                           -0.125,  1e-9,     123456.789, 0.1f,   1.0f / 3,  -2.0f / 3, 100000.0,
                           0.99995, -0.99995, 1e20,     65.0 / 255, 255.0 / 255, 3.4e38};
  for (double v : values) {
    for (int decimals : {1, 2, 3, 4}) {
      // 3.4e38 printed in fixed notation has 39 digits before the point, so the buffer is sized
      // well past that.
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      std::string out;
      exporter::AppendFixed(out, v, decimals);
      EXPECT_EQ(out, expected) << v << " with " << decimals;
    }
  }
  // A fixed seed makes any failure repeat; ASSERT stops at the first mismatch instead of reporting
  // thousands.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-2000.0f, 2000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float v = any(random);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4f", v);
    std::string out;
    exporter::AppendFixed(out, v, 4);
    ASSERT_EQ(out, expected) << v;
  }
}

// With only the camera row and the stop entry, the script has one include, an empty sounds array
// and one cell with a rest motion and sound -1; the other values are what an untouched scene
// yields, and the player mode 4 set here appears at the end.
TEST(StoryScript, CameraRowAloneIsTheWholeScript) {
  Story story;
  story.scene.m_playerMode = 4;
  ScratchFolder dir;
  EXPECT_EQ(StoryText(story, dir),
            "document.write('<script type=\"text/javascript\" src=\"models/VarirerCamera.js\"></script>');\n"
            "\n"
            "var VarirerWebPlayer = function(models,audios,ext)\n"
            "{\n"
            "\tmodels.push(new VarirerCamera());\n"
            "\tvar sounds = [];\n"
            "\tfor ( i = 0; i < sounds.length; i++ )\n"
            "\t{\n"
            "\t\taudios.push(new Audio(\"sounds/\"+sounds[i]+ext));\n"
            "\t\taudios[i].load();\n"
            "\t}\n"
            "\tthis.setT(\"\",-1,2,[0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,1.0000,1.0000,1.0000],0,0,-1,0,-1);\n"
            "\tthis.setT2(\"Camera\");\n"
            "\n"
            "\tthis._cameraTime = 1500;\n"
            "\tthis._fadeTime = 1500;\n"
            "\t_fov = 30.0000;\n"
            "\t_near = 1.0000;\n"
            "\t_far = 100000.0000;\n"
            "\t_gl.clearColor(0.1176, 0.2549, 0.3529, 1);\n"
            "\t_fukidashiFontSize = 48.0;\n"
            "\t_fontColor= \"rgba(0, 0, 0, 255)\";\n"
            "\tthis._playerMode = 4;\n"
            "};\n"
            "VarirerWebPlayer.prototype = new TimeLine();\n");
}

// Both rows share one include line but each pushes its own instance, and each gets its own kind
// line.
TEST(StoryScript, RowsOfOneNameLoadOneScriptAndPushTwoModels) {
  Story story;
  story.AddRow(u"hero");
  story.AddRow(u"hero");
  ScratchFolder dir;
  const std::string text = StoryText(story, dir);
  EXPECT_EQ(CountPrefix(text, "document.write('<script type=\"text/javascript\" src=\"models/hero.js\"></script>');"), 1u);
  EXPECT_EQ(CountPrefix(text, "\tmodels.push(new hero());"), 2u);
  EXPECT_EQ(CountPrefix(text, "\tthis.setT2(\"Model3D\");"), 2u);
}

TEST(StoryScript, SoundsArrayAndSoundIndices) {
  Story story;
  story.SetSounds({u"a.wav", u"b.wav"});
  story.rows[0].SetSound(0, u"停止");
  story.rows[0].SetSound(1, u"B.WAV");
  // A name that matches no listed sound gives -1.
  story.rows[0].SetSound(2, u"missing.wav");
  ScratchFolder dir;
  const std::string text = StoryText(story, dir);
  // The array lists the names without their extension, and the stop entry is not in it.
  EXPECT_NE(text.find("\tvar sounds = [\"a\",\"b\"];\n"), std::string::npos);
  const auto lines = Lines(text);
  std::vector<std::string> cells;
  for (const auto& line : lines) {
    if (line.rfind("\tthis.setT(", 0) == 0) cells.push_back(line);
  }
  // Keys at cells 0, 1 and 2 give exactly three setT lines.
  ASSERT_EQ(cells.size(), 3u);
  // The stop entry is one past the array's last index; names match whatever their case.
  EXPECT_NE(cells[0].find("],0,0,2,0,-1);"), std::string::npos) << cells[0];
  EXPECT_NE(cells[1].find("],0,0,1,0,-1);"), std::string::npos) << cells[1];
  EXPECT_NE(cells[2].find("],0,0,-1,0,-1);"), std::string::npos) << cells[2];
}

// The row name ends in Fukidashi and the model has no animations, so its kind line reads
// "Fukidashi"; "Wave" is index 1 of the model's animation names and gives the 1 after the words.
TEST(StoryScript, CellFieldsInOrder) {
  Story story;
  auto& hero = story.AddRow(u"heroFukidashi");
  hero.m_animationNames = {u"Walk", u"Wave"};
  scene::CTimeLineData cell = scene::CTimeLineData::Key();
  cell.m_words = u"A\r\nB";
  cell.m_animation = u"Wave";
  cell.m_motion.m_position = {1.5f, -2, 3};
  cell.m_motion.m_rotation = {0, 90, -45.25f};
  cell.m_motion.m_scale = {2, 2, 2};
  // Skip mode 1 and target frame 7 follow the motion array, then -1 because the cell names no
  // sound.
  cell.m_skipMode = 1;
  cell.m_targetFrame = 7;
  cell.m_loop = true;
  cell.m_cameraAction = 2;
  story.rows[1].m_cells = {cell};
  ScratchFolder dir;
  const std::string text = StoryText(story, dir);
  EXPECT_NE(text.find("\tthis.setT(\"A\xEF\xBF\xA5\xEF\xBD\x8E" "B\",1,2,"
                      "[1.5000,-2.0000,3.0000,0.0000,90.0000,-45.2500,2.0000,2.0000,2.0000],"
                      "1,7,-1,1,1);\n\tthis.setT2(\"Fukidashi\");\n"),
            std::string::npos)
      << text;
}

// When lines are joined, only a CR LF pair becomes the fixed sequence; a lone CR or LF is still
// escaped. "\r\r\n\n" shows how pairs are matched from the left: the first CR stands alone, the
// next CR and LF pair up, and the last LF stands alone.
TEST(ScriptEscape, TheBrowserReadsExactlyTheWords) {
  struct Case {
    const char* words;
    bool joinLines;
    const char* written;
  };
  const Case cases[] = {
      {"A\r\nB", true, "A\xEF\xBF\xA5\xEF\xBD\x8E" "B"},
      {"A\r\nB", false, "A\\r\\nB"},
      {"say \"hi\"", true, "say \\\"hi\\\""},
      {"C:\\path", true, "C:\\\\path"},
      {"it's", true, "it\\'s"},
      {"one\ntwo", true, "one\\ntwo"},
      {"one\rtwo", true, "one\\rtwo"},
      {"\r\r\n\n", true, "\\r\xEF\xBF\xA5\xEF\xBD\x8E\\n"},
      {"名前=", true, "名前="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exporter::EscapeScriptString(c.words, c.joinLines), c.written) << c.words;
  }
}

// The kind depends on the row name and on whether the model has animation frames. The Fukidashi
// suffix is checked before EffectBack, so EffectBackFukidashi gives Fukidashi. Lower-case
// "fukidashi" falls through to Model3D, and an animated Fukidashi row combines both kinds.
TEST(StoryScript, KindLineByNameAndModel) {
  struct Case {
    const char16_t* name;
    bool animated;
    const char* kind;
  };
  const Case cases[] = {
      {u"BalloonFukidashi", true, "Fukidashi_BoneModel3D"},
      {u"Robo", true, "BoneModel3D"},
      {u"EffectBackFukidashi", false, "Fukidashi"},
      {u"MyEffectBack", false, "EffectBack"},
      {u"Effect1", false, "Effect"},
      {u"BackgroundFadeIn", false, "Background"},
      {u"FadeIn", false, "FadeIn"},
      {u"FadeOut", false, "FadeOut"},
      {u"fukidashi", false, "Model3D"},
      {u"Stage", false, "Model3D"},
  };
  Story story;
  for (const Case& c : cases) {
    auto& model = story.AddRow(c.name);
    // One animation holding one bone with one identity frame is enough to count as animated.
    if (c.animated) model.m_animations = {{{scene::Float4x4::Identity()}}};
  }
  // A model whose first animation has a bone but no frames is not animated.
  story.AddRow(u"Bare").m_animations = {{{}}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(exporter::RowKindName(story.scene, story.rows, static_cast<std::int32_t>(i + 1)),
              cases[i].kind)
        << platform::ToUtf8(cases[i].name);
  }
  // Row 0 is the camera row and is always "Camera" here.
  EXPECT_EQ(exporter::RowKindName(story.scene, story.rows, 0), "Camera");
  // Index 11 is the "Bare" row added after the ten cases; its empty bone makes it a plain Model3D.
  EXPECT_EQ(exporter::RowKindName(story.scene, story.rows, std::size(cases) + 1), "Model3D");
}

// Each corner gives one setV record: position, normal, a material number and a UV. The material
// line lists the colour, the other material values and the toon colour, and null in place of a
// texture.
TEST(ModelScript, TriangleIsTheWholeScript) {
  Story story;
  story.scene.m_materials.resize(2);
  scene::CMaterial& m = story.scene.m_materials[1];
  m.m_color = {1, 0.5f, 0.25f, 1};
  m.m_diffuse = 0.8f;
  m.m_ambient = 0.6f;
  m.m_emissive = 0.1f;
  m.m_specular = 0.2f;
  m.m_power = 5;
  m.m_toonColor = {0.1f, 0.2f, 0.3f};
  auto& model = story.AddRow(u"Tri");
  model.m_firstMaterial = 1;
  model.m_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  scene::CFace face;
  face.m_material = 1;
  face.m_indices = {0, 1, 2};
  face.m_corners.resize(3);
  for (auto& c : face.m_corners) c.normal = {0, 0, 1};
  face.m_uvs = {{0, 0}, {1, 0.5f}};  // the third corner has no UV: (0, 0)
  model.m_faces = {face};
  ScratchFolder dir;
  EXPECT_EQ(ModelText(story, dir, 1, "Tri"),
            "var Tri = function()\n"
            "{\n"
            "\tthis.init();\n"
            "\n"
            "\tthis.setMaterial(1.000,0.500,0.250,1.000,0.800,0.150,0.100,0.200,5.00,null,0.100,0.200,0.300);\n"
            "\n"
            "\tthis.setV(0.0000,0.0000,0.0000,0.0000,0.0000,1.0000,0,0.0000,0.0000);\n"
            "\tthis.setV(1.0000,0.0000,0.0000,0.0000,0.0000,1.0000,0,1.0000,0.5000);\n"
            "\tthis.setV(0.0000,1.0000,0.0000,0.0000,0.0000,1.0000,0,0.0000,0.0000);\n"
            "\n"
            "\tthis.setI(0,1,2);\n"
            "\n"
            "\tthis.initBuffers();\n"
            "};\n"
            "Tri.prototype = new Model3D();\n");
}

// Each face has its own normal, so no corner record is shared between faces: 6 faces x 4 corners =
// 24 records. Each quad is split into two triangles, giving 12 setI lines.
TEST(ModelScript, CubeOfSixQuadsGives24VerticesAnd12Triangles) {
  Story story;
  story.scene.m_materials.resize(1);
  MakeCube(story.AddRow(u"Cube"), 0);
  ScratchFolder dir;
  const std::string text = ModelText(story, dir, 1, "Cube");
  EXPECT_EQ(CountPrefix(text, "\tthis.setV("), 24u);
  EXPECT_EQ(CountPrefix(text, "\tthis.setI("), 12u);
  // The first quad's corners 0, 1, 2 then 2, 3, 0 reuse records 2 and 0.
  EXPECT_NE(text.find("\tthis.setI(0,1,2);\n\tthis.setI(2,3,0);\n\tthis.setI(4,5,6);\n"),
            std::string::npos);
}

TEST(ModelScript, MaterialLineCases) {
  struct Case {
    const char16_t* name;
    const char16_t* texture;
    const char16_t* toon;
    const char* tail;
  };
  const Case cases[] = {
      {u"VururFukidashiMaterial", u"sub\\balloon.png", u"", "0.00,\"Fukidashi\",0.000,0.000,0.000);"},
      {u"plain", u"", u"toon.png", "0.00,null,0.000,0.000,0.000);"},
      {u"skin", u"sub\\skin.png", u"", "0.00,initTexture(\"models/skin.png\"),0.000,0.000,0.000,null);"},
      {u"both", u"a/b/t.png", u"toon\\u.png",
       "0.00,initTexture(\"models/t.png\"),0.000,0.000,0.000,initTexture(\"models/u.png\"));"},
  };
  Story story;
  auto& model = story.AddRow(u"Mats");
  for (const Case& c : cases) {
    scene::CMaterial m;
    m.m_name = c.name;
    m.m_texture = c.texture;
    m.m_toonTexture = c.toon;
    story.scene.m_materials.push_back(m);
  }
  // The faces name only the first material: the animation material list's length reaches the
  // other three.
  MakeCube(model, 0);
  model.m_animationMaterials = {{0, 1, 2, 3}};
  ScratchFolder dir;
  // Materials are picked out by line prefix, so the other lines of the model do not matter here.
  const auto lines = Lines(ModelText(story, dir, 1, "Mats"));
  std::vector<std::string> materials;
  for (const auto& line : lines) {
    if (line.rfind("\tthis.setMaterial(", 0) == 0) materials.push_back(line);
  }
  ASSERT_EQ(materials.size(), std::size(cases));
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const std::string& line = materials[i];
    EXPECT_EQ(line.substr(line.size() - std::string(cases[i].tail).size()), cases[i].tail) << line;
  }
}

// A skinned cube writes setBV and setBVI lines in place of setV and setI, with the same 24 records
// and 12 triangles. The first animation has 3 frames x 2 bones = 6 setMatrix lines and the second
// has 2 x 2 = 4, with one setMatrix2 per frame.
TEST(ModelScript, BoneAnimationWritesFramesBonesAndMaterialLists) {
  Story story;
  story.scene.m_materials.resize(1);
  auto& model = story.AddRow(u"Robo");
  MakeCube(model, 0);
  // Bone 1.9 is written as the integer 1, as the expected "[0,1,-1,-1]" shows.
  model.m_vertexBones.assign(8, {0, 1.9f, -1, -1});
  model.m_vertexWeights.assign(8, {0.75f, 0.25f, 0, 0});
  scene::Float4x4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  // Two bones of three frames; a second animation whose second bone is short of frames.
  model.m_animations = {{{m, m, m}, {m, m, m}}, {{m, m}, {m}}};
  model.m_animationNames = {u"Wave", u"Nod"};
  model.m_animationMaterials = {{0}};
  ScratchFolder dir;
  const std::string text = ModelText(story, dir, 1, "Robo");
  EXPECT_EQ(CountPrefix(text, "\tthis.setBV("), 24u);
  EXPECT_EQ(CountPrefix(text, "\tthis.setBVI("), 12u);
  EXPECT_EQ(CountPrefix(text, "\tthis.setMatrix(["), 3u * 2 + 2u * 2);
  EXPECT_EQ(CountPrefix(text, "\tthis.setMatrix2();"), 3u + 2u);
  EXPECT_NE(text.find("[0,1,-1,-1],[0.7500,0.2500,0.0000,0.0000]);"), std::string::npos);
  // Stored elements m0, m4, m8, m12, m1, ...: the order the model file listed them.
  EXPECT_NE(text.find("\tthis.setMatrix([0.0000,4.0000,8.0000,12.0000,1.0000,5.0000,9.0000,13.0000,"
                      "2.0000,6.0000,10.0000,14.0000,3.0000,7.0000,11.0000,15.0000]);"),
            std::string::npos);
  // The first animation's material list comes after its last frame and before the next animation's
  // matrices.
  EXPECT_NE(text.find("\tthis.setMatrix3([0]);\n\tthis.setMatrix(["), std::string::npos);
  // The short bone of frame 1 is the identity; the second animation has no material list.
  EXPECT_NE(text.find("\tthis.setMatrix([1.0000,0.0000,0.0000,0.0000,0.0000,1.0000,0.0000,0.0000,"
                      "0.0000,0.0000,1.0000,0.0000,0.0000,0.0000,0.0000,1.0000]);\n"
                      "\tthis.setMatrix2();\n\tthis.setMatrix3();\n"),
            std::string::npos);
  EXPECT_NE(text.find("Robo.prototype = new BoneModel3D();"), std::string::npos);
  // Three frames of the first animation: 3 x (2 setMatrix + 1 setMatrix2), then setMatrix3.
  const auto lines = Lines(text);
  // The first setMatrix line starts the frames; the loop assumes such a line exists.
  std::size_t first = 0;
  while (lines[first].rfind("\tthis.setMatrix(", 0) != 0) ++first;
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(lines[first + frame * 3 + 0].rfind("\tthis.setMatrix([", 0), 0u);
    EXPECT_EQ(lines[first + frame * 3 + 1].rfind("\tthis.setMatrix([", 0), 0u);
    EXPECT_EQ(lines[first + frame * 3 + 2], "\tthis.setMatrix2();");
  }
  EXPECT_EQ(lines[first + 9], "\tthis.setMatrix3([0]);");
}

// The four 2D names give Model2D, and any other name keeps Model3D, whatever the cube inside.
TEST(ModelScript, PrototypeByRowName) {
  struct Case {
    const char16_t* name;
    const char* prototype;
  };
  const Case cases[] = {{u"EffectBack", "Model2D"}, {u"Background", "Model2D"},
                        {u"FadeIn", "Model2D"},     {u"FadeOut", "Model2D"},
                        {u"Fukidashi", "Model3D"},  {u"Stage", "Model3D"}};
  Story story;
  story.scene.m_materials.resize(1);
  for (const Case& c : cases) MakeCube(story.AddRow(c.name), 0);
  ScratchFolder dir;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = platform::ToUtf8(cases[i].name);
    const std::string text = ModelText(story, dir, static_cast<std::int32_t>(i + 1), name);
    EXPECT_NE(text.find(name + ".prototype = new " + cases[i].prototype + "();\n"),
              std::string::npos)
        << name;
  }
  // A row named exactly EffectBack also gets that kind.
  EXPECT_EQ(exporter::RowKindName(story.scene, story.rows, 1), "EffectBack");
}

// A bare Story has only the camera row, so index 1 is past the end and -1 is below it; neither
// call creates the file. Index 0 is valid, but the missing folder still makes both writers fail.
TEST(ModelScript, InvalidIndexOrFolderWritesNothing) {
  Story story;
  ScratchFolder dir;
  EXPECT_FALSE(WriteModelScript(story.scene, story.rows, dir.path() / "x.js", 1));
  EXPECT_FALSE(WriteModelScript(story.scene, story.rows, dir.path() / "x.js", -1));
  EXPECT_FALSE(fs::exists(dir.path() / "x.js"));
  EXPECT_FALSE(WriteModelScript(story.scene, story.rows, dir.path() / "none" / "x.js", 0));
  EXPECT_FALSE(WriteStoryScript(story.scene, story.rows, story.sounds, dir.path() / "none" / "s.js"));
}

// A model with shared corners, repeated records, 0 beside -0 and NaN positions.
scene::CModel RandomModel(std::uint32_t seed, int faces) {
  // The seed fixes the model, so a failing seed can be rerun as it is.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> small(0, 3);
  scene::CModel model;
  // 0.0 and -0.0 compare equal but differ in their bits, which tests whether equal records are
  // merged.
  const float values[] = {0.0f, -0.0f, 1.0f, 0.5f};
  for (int v = 0; v < 40; ++v) {
    model.m_vertices.push_back({values[small(random)], values[small(random)],
                                v == 7 ? std::numeric_limits<float>::quiet_NaN() : 0.0f});
    model.m_vertexBones.push_back({static_cast<float>(small(random)), -1, -1, -1});
    model.m_vertexWeights.push_back({values[small(random)], 0, 0, 0});
  }
  std::uniform_int_distribution<int> vertex(0, 39);
  for (int f = 0; f < faces; ++f) {
    scene::CFace face;
    // small gives 0 to 3, so n runs from 2 to 5.
    const int n = 2 + small(random) % 4;  // 2 to 5 corners: faces of 2 and 5 are passed over
    for (int k = 0; k < n; ++k) {
      face.m_indices.push_back(vertex(random));
      face.m_corners.push_back({{values[small(random)], 0, 1}, {}});
      // About three corners in four get a UV, so a face's UV list is often shorter than its corner
      // list.
      if (small(random) > 0) face.m_uvs.push_back({values[small(random)], 0});
    }
    face.m_material = small(random) % 2;
    model.m_faces.push_back(face);
  }
  return model;
}

// For 20 seeds and both bone modes, the hashed and the linear builds must give the same indices
// and the same records.
TEST(VertexTable, HashedTableEqualsTheLinearSearch) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const scene::CModel model = RandomModel(seed, 300);
    for (auto bones : {exporter::BoneValues::None, exporter::BoneValues::Model}) {
      const auto hashed = exporter::BuildVertexTable(model, bones);
      const auto linear = exporter::BuildVertexTableLinear(model, bones);
      ASSERT_EQ(hashed.indices, linear.indices) << seed;
      ASSERT_EQ(hashed.records.size(), linear.records.size());
      for (std::size_t i = 0; i < hashed.records.size(); ++i) {
        // The same first-seen record, bit for bit (so -0 stays -0 where it came first).
        ASSERT_EQ(std::memcmp(&hashed.records[i], &linear.records[i], sizeof(exporter::VertexRecord)), 0);
      }
    }
  }
}

}  // namespace
