// The files a story is read from, and an output found to be one of them under any name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "editor/StoryFiles.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

// Creates any missing parent folders first, so the fixture can write into nested paths. The stream
// is a temporary that closes at the end of the statement, so the file is complete before the next
// Write. Binary mode keeps the model text's "\r\n" line ends as written.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class StoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A model naming its texture in another case than on disk, a glTF model with its buffer, and a
    // sound folder holding a sound and a note.
    Write(story_ / "models" / "Girl.mqo",
          "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 1 {\r\n"
          "\t\"a\" col(1 1 1 1) tex(\"Skin.PNG\")\r\n}\r\nEof\r\n");
    // Girl.mqo names its texture "Skin.PNG" but the file on disk is "skin.png", so the first test
    // only passes if the texture is matched without regard to case.
    Write(story_ / "models" / "skin.png", "skin");
    // The one buffer is the file "tri.bin" with 36 bytes. That is three VEC3 positions of 4-byte
    // floats (componentType 5126 in glTF): 3 × 3 × 4 = 36. It matches the 36 zero bytes written
    // next.
    Write(story_ / "models" / "tri.gltf",
          R"({"asset":{"version":"2.0"},"buffers":[{"uri":"tri.bin","byteLength":36}],)"
          R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,)"
          R"("componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
          R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],)"
          R"("scenes":[{"nodes":[0]}],"scene":0})");
    Write(story_ / "models" / "tri.bin", std::string(36, '\0'));
    // The sound folder holds a file with an upper-case extension and a text note. The tests expect
    // the sound to be read and the note left out.
    Write(story_ / "Sounds" / "Voice.WAV", "RIFF");
    Write(story_ / "Sounds" / "notes.txt", "notes");
    Write(document_, "document");
    // The first model names a file that is never written. The list also mixes backslash and slash
    // separators, and the second test expects the listing to be gathered anyway.
    scene_.m_modelFiles = {u"DoNotTouch/Camera.mrmqo", u"models\\Girl.mqo", u"models/tri.gltf"};
    scene_.m_soundFolder = u"Sounds";
  }

  ScratchFolder scratch_{"story-files"};
  fs::path story_ = scratch_.Path() / "story";
  fs::path document_ = story_ / "story.varirer";
  scene::DOrezErodoz3O scene_;
};

TEST_F(StoryFiles, TheDocumentItsModelsWhatTheyNameAndItsSoundsAreRead) {
  const std::vector<fs::path> files = editor::StoryInputFiles(document_, scene_);
  for (const fs::path& file :
       {document_, story_ / "models" / "Girl.mqo", story_ / "models" / "skin.png",
        story_ / "models" / "tri.gltf", story_ / "models" / "tri.bin",
        story_ / "Sounds" / "Voice.WAV"}) {
    // fs::equivalent compares the files themselves rather than path spellings, so a listed path
    // still counts however it was written. The error_code overload returns false instead of
    // throwing when a listed path does not exist.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) {
      std::error_code ec;
      return fs::equivalent(f, file, ec);
    })) << file;
  }
  EXPECT_TRUE(std::none_of(files.begin(), files.end(), [&](const fs::path& f) {
    return f.filename() == "notes.txt";
  }));
}

TEST_F(StoryFiles, AnOutputIsAFileTheStoryReadsUnderAnyName) {
  // The hard link gives tri.bin a second name with another extension. The symlink gives the models
  // folder a second path.
  fs::create_hard_link(story_ / "models" / "tri.bin", scratch_.Path() / "linked.mp4");
  fs::create_symlink(story_ / "models", scratch_.Path() / "shortcut");
  const std::vector<fs::path> files = editor::StoryInputFiles(document_, scene_);
  struct Case {
    fs::path output;
    bool read;
  };
  // The true cases reach a read file by a ".." path, through the symlinked folder, and through the
  // hard link. The false cases are an unread note, a path that does not exist and a folder.
  for (const Case& c : {Case{document_, true},
                        Case{story_ / "models" / ".." / "story.varirer", true},
                        Case{scratch_.Path() / "shortcut" / "skin.png", true},
                        Case{scratch_.Path() / "linked.mp4", true},
                        Case{story_ / "Sounds" / "Voice.WAV", true},
                        Case{story_ / "Sounds" / "notes.txt", false},
                        Case{story_ / "story.mp4", false},
                        Case{story_ / "models", false}}) {
    // Both lookups must agree. InputAt searches a list gathered beforehand, while StoryFileAt
    // gathers from the document and scene itself. A non-empty result means the output is a read
    // file.
    EXPECT_EQ(!editor::InputAt(c.output, files).empty(), c.read) << c.output;
    EXPECT_EQ(!editor::StoryFileAt(c.output, document_, scene_).empty(), c.read) << c.output;
  }
}

}  // namespace
}  // namespace editortest
