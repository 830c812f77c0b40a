// Models that travel with their story: a model file copied into the story's "models" folder with
// the textures it names, never over another file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "editor/ModelCopy.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

using editortest::Bytes;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A model naming textures beside it, below it, above it and at an absolute path.
std::string ModelText(const std::string& colour) {
  return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 3 {\r\n"
         "\t\"a\" col(" + colour + ") tex(\"skin.png\") aplane(\"parts/mask.png\")\r\n"
         "\t\"b\" col(1 1 1 1) tex(\"skin.png\") bump(\"../outside.png\")\r\n"
         "\t\"c\" col(1 1 1 1) tex(\"/etc/hostname\")\r\n}\r\nEof\r\n";
}

class ModelCopy : public ::testing::Test {
 protected:
  ScratchFolder scratch_{"model-copy"};
  fs::path kit_ = scratch_.Path() / "kit";
  fs::path story_ = scratch_.Path() / "story";
};

TEST_F(ModelCopy, TheTexturesAModelNamesAreFoundInItsMaterials) {
  Write(kit_ / "Girl.mqo", ModelText("1 0 0 1"));
  EXPECT_EQ(editor::ModelTextureNames(kit_ / "Girl.mqo"),
            (std::vector<std::string>{"skin.png", "parts/mask.png", "../outside.png",
                                      "/etc/hostname"}));
  EXPECT_TRUE(editor::ModelTextureNames(kit_ / "missing.mqo").empty());
}

TEST_F(ModelCopy, AModelGoesIntoTheModelsFolderWithTheTexturesBesideOrBelowIt) {
  Write(kit_ / "Girl.mqo", ModelText("1 0 0 1"));
  Write(kit_ / "skin.png", "skin");
  Write(kit_ / "parts" / "mask.png", "mask");
  Write(scratch_.Path() / "outside.png", "outside");

  const auto copied = editor::CopyModelInto(kit_ / "Girl.mqo", story_);
  ASSERT_FALSE(copied.error) << copied.error.reason;
  EXPECT_EQ(copied.model, story_ / "models" / "Girl.mqo");
  EXPECT_EQ(Bytes(copied.model), Bytes(kit_ / "Girl.mqo"));
  EXPECT_EQ(Bytes(story_ / "models" / "skin.png"), "skin");
  EXPECT_EQ(Bytes(story_ / "models" / "parts" / "mask.png"), "mask");
  // Names that reach out of the model's folder are not followed.
  EXPECT_FALSE(fs::exists(story_ / "outside.png"));
  EXPECT_FALSE(fs::exists(story_ / "models" / "etc"));

  // The same model again is the same copy; another model of the same name gets a folder of its own
  // for itself and its textures, and leaves the first one and its textures as they were.
  EXPECT_EQ(editor::CopyModelInto(kit_ / "Girl.mqo", story_).model, copied.model);
  Write(scratch_.Path() / "other" / "Girl.mqo", ModelText("0 0 1 1"));
  Write(scratch_.Path() / "other" / "skin.png", "other skin");
  const auto second = editor::CopyModelInto(scratch_.Path() / "other" / "Girl.mqo", story_);
  ASSERT_FALSE(second.error) << second.error.reason;
  EXPECT_EQ(second.model, story_ / "models" / "Girl-2" / "Girl.mqo");
  EXPECT_EQ(Bytes(second.model), Bytes(scratch_.Path() / "other" / "Girl.mqo"));
  EXPECT_EQ(Bytes(story_ / "models" / "Girl-2" / "skin.png"), "other skin");
  EXPECT_EQ(Bytes(copied.model), Bytes(kit_ / "Girl.mqo"));
  EXPECT_EQ(Bytes(story_ / "models" / "skin.png"), "skin");

  EXPECT_TRUE(editor::CopyModelInto(kit_ / "None.mqo", story_).error);
}

// A model file linked into a folder from elsewhere brings the textures beside the file it links
// to, under the name it was chosen by.
TEST_F(ModelCopy, ALinkedModelTravelsWithTheTexturesBesideTheFileItLinksTo) {
  Write(scratch_.Path() / "library" / "Girl.mqo", ModelText("1 0 0 1"));
  Write(scratch_.Path() / "library" / "skin.png", "skin");
  Write(scratch_.Path() / "library" / "parts" / "mask.png", "mask");
  fs::create_directories(kit_);
  fs::create_symlink(scratch_.Path() / "library" / "Girl.mqo", kit_ / "Linked.mqo");

  const auto copied = editor::CopyModelInto(kit_ / "Linked.mqo", story_);
  ASSERT_FALSE(copied.error) << copied.error.reason;
  EXPECT_EQ(copied.model, story_ / "models" / "Linked.mqo");
  EXPECT_FALSE(fs::is_symlink(copied.model));
  EXPECT_EQ(Bytes(copied.model), Bytes(scratch_.Path() / "library" / "Girl.mqo"));
  EXPECT_EQ(Bytes(story_ / "models" / "skin.png"), "skin");
  EXPECT_EQ(Bytes(story_ / "models" / "parts" / "mask.png"), "mask");
}

TEST_F(ModelCopy, AnObjTravelsWithItsMaterialLibraryAndTexturesButNothingOutsideItsFolder) {
  Write(kit_ / "crate.obj",
        "mtllib crate.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Crate\nf 1 2 3\n"
        "usemtl Far\nf 1 3 2\n");
  Write(kit_ / "crate.mtl",
        "newmtl Crate\nmap_Kd tex/crate.png\nnewmtl Far\nmap_Kd ../far.png\n");
  Write(kit_ / "tex" / "crate.png", "png bytes");
  Write(scratch_.Path() / "far.png", "not ours");
  EXPECT_EQ(editor::ModelTextureNames(kit_ / "crate.obj"),
            (std::vector<std::string>{"crate.mtl", "tex/crate.png"}));
  const auto copied = editor::CopyModelInto(kit_ / "crate.obj", story_);
  ASSERT_FALSE(copied.error) << copied.error.reason;
  EXPECT_EQ(copied.model, story_ / "models" / "crate.obj");
  EXPECT_EQ(Bytes(story_ / "models" / "crate.mtl"), Bytes(kit_ / "crate.mtl"));
  EXPECT_EQ(Bytes(story_ / "models" / "tex" / "crate.png"), "png bytes");
  EXPECT_FALSE(fs::exists(story_ / "far.png"));
}

// A glTF model naming a buffer and a texture beside it, as two folders of a download may hold.
void WriteGltfSet(const fs::path& folder, const std::string& gltfNote, const std::string& buffer,
                  const std::string& texture) {
  Write(folder / "scene.gltf",
        R"({"asset":{"version":"2.0","generator":")" + gltfNote + R"("},)"
        R"("buffers":[{"uri":"scene.bin","byteLength":36}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
        R"("min":[0,0,0],"max":[1,1,0]}],)"
        R"("images":[{"uri":"body.png"}],"textures":[{"source":0}],)"
        R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)"
        R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})");
  std::string bytes(36, '\0');
  bytes.replace(0, std::min(buffer.size(), bytes.size()), buffer);
  Write(folder / "scene.bin", bytes);
  Write(folder / "body.png", texture);
}

// Each case imports folder a, then folder b: b's model must come with b's own buffer and texture,
// and a's copy must stay as it was.
TEST_F(ModelCopy, AModelTravelsWithItsOwnCompanionsAndNeverTakesAnotherModels) {
  struct Case {
    const char* what;
    const char* bNote;
    const char* bBuffer;
    const char* bTexture;
    const char* bInto;  // folder of b's copy below models ("" = the models folder itself)
  };
  for (const Case& c : {
           Case{"everything the same", "a", "a", "a", ""},
           Case{"same model file, other buffer", "a", "b", "a", "scene-2"},
           Case{"same model file, other texture", "a", "a", "b", "scene-2"},
           Case{"other model file, other buffer and texture", "b", "b", "b", "scene-2"},
           Case{"other model file, same buffer and texture", "b", "a", "a", "scene-2"},
       }) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch("model-set");
    const fs::path a = scratch.Path() / "a";
    const fs::path b = scratch.Path() / "b";
    const fs::path story = scratch.Path() / "story";
    WriteGltfSet(a, "a", "a", "a");
    WriteGltfSet(b, c.bNote, c.bBuffer, c.bTexture);
    ASSERT_EQ(editor::ModelTextureNames(a / "scene.gltf"),
              (std::vector<std::string>{"scene.bin", "body.png"}));

    const auto first = editor::CopyModelInto(a / "scene.gltf", story);
    ASSERT_FALSE(first.error) << first.error.reason;
    EXPECT_EQ(first.model, story / "models" / "scene.gltf");
    const auto second = editor::CopyModelInto(b / "scene.gltf", story);
    ASSERT_FALSE(second.error) << second.error.reason;
    const fs::path into = story / "models" / c.bInto;
    EXPECT_EQ(second.model, into / "scene.gltf");
    for (const char* name : {"scene.gltf", "scene.bin", "body.png"}) {
      EXPECT_EQ(Bytes(story / "models" / name), Bytes(a / name)) << name;
      EXPECT_EQ(Bytes(into / name), Bytes(b / name)) << name;
    }
    // Importing b again finds its copy rather than making a third.
    EXPECT_EQ(editor::CopyModelInto(b / "scene.gltf", story).model, second.model);
    EXPECT_FALSE(fs::exists(story / "models" / "scene-3"));
  }
}

TEST_F(ModelCopy, ATextureNameThatClimbsOutAndBackIsNotCopiedOutsideTheModelsFolder) {
  // The model lies in dl/src and names its texture ../../dl/src/crate.png: the texture is beside
  // the model, but the same name from the story's models folder leads out of it.
  const fs::path from = scratch_.Path() / "dl" / "src";
  const fs::path story = scratch_.Path() / "home" / "story";
  Write(from / "crate.mqo", "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 1 {\r\n"
                            "\t\"a\" col(1 1 1 1) tex(\"../../dl/src/crate.png\")\r\n}\r\nEof\r\n");
  Write(from / "crate.png", "crate");
  const auto copied = editor::CopyModelInto(from / "crate.mqo", story);
  ASSERT_FALSE(copied.error) << copied.error.reason;
  EXPECT_EQ(copied.model, story / "models" / "crate.mqo");
  EXPECT_FALSE(fs::exists(scratch_.Path() / "home" / "dl"));
  EXPECT_FALSE(fs::exists(story / "dl"));
  std::vector<fs::path> made;
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.Path() / "home")) {
    made.push_back(entry.path());
  }
  EXPECT_EQ(made, (std::vector<fs::path>{story, story / "models", copied.model}));
}

TEST_F(ModelCopy, InsideMeansBelowTheFolderByWholeNames) {
  struct Case {
    const char* file;
    const char* folder;
    bool inside;
  };
  for (const Case& c : {Case{"/a/b/c.mqo", "/a/b", true}, Case{"/a/b/c/d.mqo", "/a/b/", true},
                        Case{"/a/bc/d.mqo", "/a/b", false}, Case{"/a/b", "/a/b", false},
                        Case{"/a/b/../c.mqo", "/a/b", false}, Case{"/x.mqo", "", false}}) {
    EXPECT_EQ(editor::IsInside(c.file, c.folder), c.inside) << c.file << " in " << c.folder;
  }
}

}  // namespace
}  // namespace editortest
