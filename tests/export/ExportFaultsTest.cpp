// What a story's names and numbers must not do to the package: publish files from outside the
// model's folder, keep the export busy, break addresses, stop the page or corrupt a script.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include "export/ModelFileName.h"
#include "export/ModelScript.h"
#include "export/StoryScript.h"
#include "export/WebPackage.h"
#include "gpu/headless/HeadlessDevice.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;

// Starts no conversion at all, so sound conversions never run and leave no files.
struct NoConverter : exporter::SoundConverter {
  void Start(const exporter::Conversion&) override {}
};

// Creates the parent folders first, so a file can be written at any depth inside the scratch
// folder.
void Touch(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Runs the whole web package export with the do-nothing converter and a program folder that does
// not exist. Progress is written by the export but never read here.
exporter::WebExportReport RunExport(const Story& story, const fs::path& chosen,
                                    exporter::WebFileType type = exporter::WebFileType::JavaScript) {
  exporter::WebExportJob job;
  job.chosenPath = chosen;
  job.fileType = type;
  job.programFolder = chosen.parent_path() / "no-program";
  NoConverter converter;
  std::atomic<float> progress{0};
  return exporter::ExportWebPackage(job, story.scene, story.rows, story.sounds, converter, progress);
}

TEST(ExportFaults, OnlyImagesInTheModelsFolderArePublished) {
  ScratchFolder dir;
  const fs::path models = dir.path() / "doc" / "Models";
  Touch(dir.path() / "doc" / "private.png", "secret");
  Touch(models / "notes.txt", "not an image");
  Touch(models / "toon" / "u.png");
  Touch(models / "skin.png");
  // A symlink inside the models folder that points at a file outside it. Its name looks like an
  // image, but it must still be refused.
  fs::create_symlink(dir.path() / "doc" / "private.png", models / "link.png");
  struct Case {
    const char16_t* texture;
    const char16_t* toon;
    const char* published;  // the file that lands in models, or nullptr
  };
  const Case cases[] = {
      {u"skin.png", u"../private.png", "skin.png"},
      {u"notes.txt", u"toon\\u.png", "u.png"},
      {u"link.png", u"", nullptr},
      {u"..\\private.png", u"/etc/passwd", nullptr},
  };
  Story story;
  for (const Case& c : cases) {
    scene::CMaterial m;
    m.m_texture = c.texture;
    m.m_toonTexture = c.toon;
    m.m_textureFolder = platform::FromUtf8(models.string());
    story.scene.m_materials.push_back(m);
  }
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const auto report = RunExport(story, out / "story.js");
  std::set<std::string> published;
  for (const auto& entry : fs::directory_iterator(out / "models")) {
    published.insert(entry.path().filename().string());
  }
  EXPECT_EQ(published, (std::set<std::string>{"skin.png", "u.png"}));
  // Refused names are listed as written, in material order and with the texture before the toon
  // within one material. Empty names are not listed.
  const std::vector<std::u16string> refused = {u"../private.png", u"notes.txt", u"link.png",
                                               u"..\\private.png", u"/etc/passwd"};
  EXPECT_EQ(report.refusedImages, refused);
  EXPECT_TRUE(report.unwritten.empty());
}

// Two images of one file name from different folders are two images: each keeps a published name
// of its own, in the folder and in the scripts, while materials naming one file share its name.
// Images embedded in two models of one file name from different folders are told apart the same
// way.
TEST(ExportFaults, ImagesOfOneNameFromDifferentFoldersArePublishedUnderNamesOfTheirOwn) {
  ScratchFolder dir;
  const fs::path models = dir.path() / "doc" / "Models";
  Touch(models / "hair" / "diffuse.png", "hair");
  Touch(models / "body" / "diffuse.png", "body");
  Touch(models / "Diffuse-2.png", "lonely");
  const auto material = [&](const std::u16string& texture, const fs::path& folder) {
    scene::CMaterial m;
    m.m_texture = texture;
    m.m_textureFolder = platform::FromUtf8(folder.string());
    return m;
  };
  const auto embedded = [&](const fs::path& folder, std::uint8_t red) {
    scene::CMaterial m = material(u"scene_0.png", folder);
    // Both embedded images are named scene_0.png but come from folders a and b and hold different
    // pixel values, so they must be published as two files.
    m.m_pixels = std::make_shared<scene::PixelBuffer>(3, red);
    m.m_width = m.m_height = 1;
    m.m_channels = 3;
    return m;
  };
  Story story;
  // hair\DIFFUSE.png names the same file as hair/diffuse.png, so it shares that image's published
  // name. The body image takes diffuse-2.png, which clashes with Diffuse-2.png apart from case, so
  // that file becomes Diffuse-2-2.png.
  story.scene.m_materials = {
      material(u"hair/diffuse.png", models),  material(u"body/diffuse.png", models),
      material(u"hair\\DIFFUSE.png", models), material(u"Diffuse-2.png", models),
      embedded(models / "a", 10),            embedded(models / "b", 200),
  };
  for (int m = 0; m < 6; ++m) {
    auto& model = story.AddRow(u"m" + platform::FromUtf8(std::to_string(m)));
    // Model m starts at material m, so its script's initTexture call names the image of material
    // m.
    model.m_firstMaterial = m;
    MakeCube(model, m);
  }
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const auto report = RunExport(story, out / "story.js");
  EXPECT_TRUE(report.refusedImages.empty());
  EXPECT_TRUE(report.missingImages.empty());

  std::set<std::string> published;
  for (const auto& entry : fs::directory_iterator(out / "models")) {
    // Model scripts are skipped, so only the published images are compared.
    if (entry.path().extension() != ".js") published.insert(entry.path().filename().string());
  }
  EXPECT_EQ(published, (std::set<std::string>{"diffuse.png", "diffuse-2.png", "Diffuse-2-2.png",
                                               "scene_0.png", "scene_0-2.png"}));
  EXPECT_EQ(ReadBytes(out / "models" / "diffuse.png"), "hair");
  EXPECT_EQ(ReadBytes(out / "models" / "diffuse-2.png"), "body");
  EXPECT_EQ(ReadBytes(out / "models" / "Diffuse-2-2.png"), "lonely");
  EXPECT_NE(ReadBytes(out / "models" / "scene_0.png"), ReadBytes(out / "models" / "scene_0-2.png"));

  // Each model's script names the image its own material shows.
  const char* shown[] = {"diffuse.png", "diffuse-2.png", "diffuse.png", "Diffuse-2-2.png",
                         "scene_0.png", "scene_0-2.png"};
  for (int m = 0; m < 6; ++m) {
    const std::string script = ReadScript(out / "models" / ("m" + std::to_string(m) + ".js"));
    const std::string call = std::string("initTexture(\"models/") + shown[m] + "\")";
    EXPECT_NE(script.find(call), std::string::npos) << "model " << m << ":\n" << script;
  }
}

// Toon texture names are read from the model file as its text is decoded (CP932 here, whose
// "表" ends in the byte of the backslash), then confined and copied like textures.
TEST(ExportFaults, ToonNamesAreDecodedBeforeTheyAreConfinedAndCopied) {
  ScratchFolder dir;
  const fs::path models = dir.path() / "doc" / "Models";
  Touch(models / "toon" / "表.png", "toon");
  Touch(dir.path() / "doc" / "表.png", "secret");
  const std::string name = platform::ToCp932(u"表");
  ASSERT_EQ(name, "\x95\x5c");
  // The model text embeds the raw CP932 bytes. The first toon name stays inside the models folder,
  // and the second climbs out through ..\.
  const std::string model = "Metasequoia Document\r\nFormat Text Ver 1.0\r\nMaterial 2 {\r\n"
      "\t\"a\" col(1 1 1 1) toontex(\"toon\\" + name + ".png\")\r\n"
      "\t\"b\" col(1 1 1 1) toontex(\"..\\" + name + ".png\")\r\n}\r\n"
      "Object \"o\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
      "\tface 2 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t\t3 V(0 2 1) M(1)\r\n\t}\r\n}\r\nEof\r\n";
  Touch(models / "toon.mqo", model);

  Story story;
  // The scene gets a headless device before the model is read into the new row.
  story.scene.m_device = std::make_shared<gpu::HeadlessDevice>();
  scene::CModel& read = story.AddRow(u"Toon");
  ASSERT_TRUE(importer::ReadModel(story.scene, platform::FromUtf8((models / "toon.mqo").string()),
                                  read)
                  .ok());
  ASSERT_EQ(story.scene.m_materials.size(), 2u);
  // After decoding, the names keep their backslash separators, and confinement works on this
  // decoded text.
  EXPECT_EQ(story.scene.m_materials[0].m_toonTexture, u"toon\\表.png");
  EXPECT_EQ(story.scene.m_materials[1].m_toonTexture, u"..\\表.png");

  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const auto report = RunExport(story, out / "story.js");
  // The copy published under the decoded name must hold the toon file from inside the models
  // folder.
  std::ifstream copied(out / "models" / "表.png");
  std::string text;
  std::getline(copied, text);
  EXPECT_EQ(text, "toon");  // the model's own, not the one beside its folder
  EXPECT_EQ(report.refusedImages, std::vector<std::u16string>{u"..\\表.png"});
}

TEST(ExportFaults, AFaceNamingAHugeMaterialWritesOnlyTheModelsMaterials) {
  Story story;
  story.scene.m_materials.resize(3);
  auto& model = story.AddRow(u"hero");
  MakeCube(model, 1);
  model.m_firstMaterial = 1;
  // One face names a material index close to the int32 maximum. Even so, the model script must
  // hold exactly two setMaterial calls.
  model.m_faces[2].m_material = 2147483000;
  ScratchFolder dir;
  ASSERT_TRUE(exporter::WriteModelScript(story.scene, story.rows, dir.path() / "hero.js", 1));
  EXPECT_EQ(CountPrefix(ReadScript(dir.path() / "hero.js"), "\tthis.setMaterial("), 2u);
}

TEST(ExportFaults, TextureAndSoundNamesAreEscapedAsAddresses) {
  Story story;
  story.SetSounds({u"a#1?b%20c.wav"});
  scene::CMaterial m;
  m.m_texture = u"sub\\a#1?b%20c.png";
  m.m_toonTexture = u"t\"o'n.png";
  story.scene.m_materials.push_back(m);
  MakeCube(story.AddRow(u"hero"), 0);
  ScratchFolder dir;
  ASSERT_TRUE(exporter::WriteModelScript(story.scene, story.rows, dir.path() / "hero.js", 1));
  const std::string model = ReadScript(dir.path() / "hero.js");
  EXPECT_NE(model.find("initTexture(\"models/a%231%3Fb%2520c.png\")"), std::string::npos) << model;
  EXPECT_NE(model.find("initTexture(\"models/t%22o%27n.png\")"), std::string::npos) << model;
  ASSERT_TRUE(exporter::WriteStoryScript(story.scene, story.rows, story.sounds, dir.path() / "s.js"));
  // The sound name is escaped the same way and appears in the sounds array without its .wav
  // extension.
  EXPECT_NE(ReadScript(dir.path() / "s.js").find("\tvar sounds = [\"a%231%3Fb%2520c\"];\n"),
            std::string::npos);
}

TEST(ExportFaults, RowsThatNameNoFileStillGiveEveryRowAModel) {
  Story story;
  // ModelScriptFileName refuses this 300-character name but accepts one of 252, as the last two
  // checks show.
  const std::u16string tooLong(300, u'x');
  for (const std::u16string& name : {std::u16string(), std::u16string(u"."), std::u16string(u".."),
                                     tooLong, std::u16string(u"VarirerCamera"), std::u16string(u"hero")}) {
    MakeCube(story.AddRow(name), 0);
  }
  story.scene.m_materials.resize(1);
  ScratchFolder dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  // This file already exists and must stay untouched, because the row named VarirerCamera must not
  // overwrite it.
  Touch(out / "models" / "VarirerCamera.js", "camera");
  const auto report = RunExport(story, out / "s.js");
  EXPECT_TRUE(report.unwritten.empty());
  const std::string text = ReadScript(out / "s.js");
  // Four rows keep their places with the camera's empty model; the row named after the camera
  // has its own file and class.
  EXPECT_EQ(CountPrefix(text, "\tmodels.push(new VarirerCamera());"), 5u) << text;
  // The row named VarirerCamera gets the file VarirerCamera$.js and the class $VarirerCamera, so
  // it neither replaces the camera's script nor reuses its class name.
  EXPECT_NE(text.find("src=\"models/VarirerCamera$.js\""), std::string::npos);
  EXPECT_NE(text.find("\tmodels.push(new $VarirerCamera());"), std::string::npos);
  EXPECT_EQ(CountPrefix(text, "document.write("), 3u) << text;
  EXPECT_EQ(ReadBytes(out / "models" / "VarirerCamera.js"), "camera");
  EXPECT_EQ(ReadScript(out / "models" / "VarirerCamera$.js").rfind("var $VarirerCamera = function()", 0), 0u);
  EXPECT_FALSE(exporter::ModelScriptFileName(tooLong));
  EXPECT_TRUE(exporter::ModelScriptFileName(std::u16string(252, u'x')));
}

TEST(ExportFaults, APageNamedDotHtmlLoadsTheScriptItWrites) {
  Story story;
  ScratchFolder dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  // The page's own name is .html, and its script name is that whole name with .js appended. The
  // page's src must point at that exact file.
  RunExport(story, out / ".html", exporter::WebFileType::Html5);
  ASSERT_TRUE(fs::exists(out / ".html.js"));
  EXPECT_NE(ReadScript(out / ".html").find("src=\".html.js\""), std::string::npos);
}

TEST(ExportFaults, BoneIndicesThatAreNoIntegersNameNoBone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, std::int32_t> cases[] = {
      {2.9f, 2}, {-0.5f, 0}, {-1.0f, -1}, {nan, -1}, {inf, -1}, {-inf, -1},
      {3e9f, -1}, {-3e9f, -1}, {2147483520.0f, 2147483520}};
  for (const auto& [stored, written] : cases) {
    EXPECT_EQ(exporter::BoneIndexValue(stored), written) << stored;
  }
}

}  // namespace
