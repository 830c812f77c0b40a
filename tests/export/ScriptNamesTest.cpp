// Row names and page names the browser cannot take as they are: the class names and paths the
// generated scripts and pages give them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <iterator>
#include <set>
#include <sstream>

#include "export/Flavour.h"
#include "export/ModelScript.h"
#include "export/ScriptClassName.h"
#include "export/ScriptEscape.h"
#include "export/StoryScript.h"
#include "platform/Encoding.h"
#include "tests/export/ExportFixture.h"

namespace {

using namespace exporttest;
using exporter::ScriptClassName;

TEST(ScriptClassName, KeepsPlainNamesAndWritesOthersOut) {
  struct Case {
    const char16_t* row;
    const char* className;
  };
  const Case cases[] = {
      // Names the browser takes as they are.
      {u"Robo", "Robo"},
      {u"Fukidashi_Usagi", "Fukidashi_Usagi"},
      {u"カメラ初期位置", "カメラ初期位置"},
      {u"ロボ２号", "ロボ２号"},
      {u"ｒｏｂｏ", "ｒｏｂｏ"},
      {u"Café", "Café"},
      // Not identifiers.
      {u"tree-01", "$tree$002d01"},
      {u"my model", "$my$0020model"},
      {u"1st", "$1st"},
      {u"２号", "$$ff12$53f7"},
      {u"a.b", "$a$002eb"},
      {u"ロボ・改", "$$30ed$30dc$30fb$6539"},
      {u"\U0001F600", "$$d83d$de00"},
      {u"", "$"},
      // Reserved words and names the page, the library, the scripts or the window hold.
      {u"class", "$class"},
      {u"Varirer", "$Varirer"},
      {u"TimeLine", "$TimeLine"},
      {u"initTexture", "$initTexture"},
      {u"_fov", "$_fov"},
      {u"Reflect", "$Reflect"},
      // The library's classes live in its namespace object, so their names are free.
      {u"Material", "Material"},
      {u"Matrix3D", "Matrix3D"},
      {u"name", "$name"},
      {u"location", "$location"},
      {u"models", "$models"},
      // "$" starts only written names.
      {u"$x", "$$0024x"},
      {u"a$b", "$a$0024b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptClassName(c.row), c.className) << platform::ToUtf8(c.row);
  }
}

// Two different row names never share a class, and every written name is an ASCII identifier.
TEST(ScriptClassName, DifferentNamesGetDifferentClasses) {
  const std::u16string alphabet = u"a_$-0 .Zカ";
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> length(0, 5), pick(0, alphabet.size() - 1);
  std::map<std::string, std::u16string> seen;
  const std::regex identifier("[A-Za-z_$][A-Za-z0-9_$]*");
  for (int i = 0; i < 20000; ++i) {
    std::u16string name;
    for (std::size_t n = length(random); n > 0; --n) name += alphabet[pick(random)];
    const std::string className = ScriptClassName(name);
    const auto [at, added] = seen.emplace(className, name);
    EXPECT_TRUE(added || at->second == name)
        << platform::ToUtf8(name) << " and " << platform::ToUtf8(at->second) << " give " << className;
    if (className[0] == '$') {
      EXPECT_TRUE(std::regex_match(className, identifier)) << className;
    }
  }
}

// Every global the player libraries make counts as taken, so a row named after one cannot
// replace it: what a library file assigns to the window, and what a file that does not keep to a
// function of its own declares at its top.
TEST(ScriptClassName, TheLibrariesGlobalsAreTaken) {
  const std::regex declaration("^(?:var|function)\\s+([A-Za-z_$][A-Za-z0-9_$]*)");
  const std::regex assignment("window\\.([A-Za-z_$][A-Za-z0-9_$]*)\\s*=[^=]");
  std::set<std::string> globals;
  for (const char* library : {"WebPlayer", "Kestrum3D"}) {
    for (const auto& entry : fs::recursive_directory_iterator(
             fs::path(VARIRER_SOURCE_DIR) / "DoNotTouch" / library)) {
      if (entry.path().extension() != ".js") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const bool wrapped = text.find("\n(function (") != std::string::npos;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (!wrapped && std::regex_search(line, found, declaration)) globals.insert(found[1]);
        for (auto it = std::sregex_iterator(line.begin(), line.end(), assignment);
             it != std::sregex_iterator(); ++it) {
          globals.insert((*it)[1]);
        }
      }
    }
  }
  for (const char* name : {"Varirer", "TimeLine", "Model3D", "initTexture", "initWebGL", "VarirerCamera"}) {
    EXPECT_EQ(globals.count(name), 1u) << name;
  }
  for (const std::string& name : globals) {
    EXPECT_TRUE(exporter::IsTakenScriptName(platform::FromUtf8(name))) << name;
  }
}

TEST(ScriptClassName, StoryAndModelScriptsAgreeOnTheClass) {
  Story story;
  story.scene.m_materials.resize(1);
  for (const char16_t* name : {u"tree-01", u"TimeLine", u"a#1 'x'"}) MakeCube(story.AddRow(name), 0);
  ScratchFolder dir;
  ASSERT_TRUE(exporter::WriteStoryScript(story.scene, story.rows, story.sounds, dir.path() / "s.js"));
  const std::string text = ReadScript(dir.path() / "s.js");
  for (const char* line : {
           "document.write('<script type=\"text/javascript\" src=\"models/tree-01.js\"></script>');\n",
           "document.write('<script type=\"text/javascript\" src=\"models/TimeLine.js\"></script>');\n",
           "document.write('<script type=\"text/javascript\" src=\"models/a%231 %27x%27.js\"></script>');\n",
           "\tmodels.push(new $tree$002d01());\n",
           "\tmodels.push(new $TimeLine());\n",
           "\tmodels.push(new $a$00231$0020$0027x$0027());\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  // The model script is named after the row; its class is the one the story creates.
  ASSERT_TRUE(exporter::WriteModelScript(story.scene, story.rows, dir.path() / "a#1 'x'.js", 3));
  const std::string model = ReadScript(dir.path() / "a#1 'x'.js");
  EXPECT_EQ(model.rfind("var $a$00231$0020$0027x$0027 = function()\n", 0), 0u) << model.substr(0, 80);
  EXPECT_NE(model.find("\n$a$00231$0020$0027x$0027.prototype = new Model3D();\n"), std::string::npos);
}

TEST(ScriptEscape, PathsAndAttributesOfAwkwardNames) {
  EXPECT_EQ(exporter::UrlPathText("story"), "story");
  EXPECT_EQ(exporter::UrlPathText("物語 1"), "物語 1");
  EXPECT_EQ(exporter::UrlPathText("a%b#c?d\"e'f<g>h&i\\j\tk"),
            "a%25b%23c%3Fd%22e%27f%3Cg%3Eh%26i%5Cj%09k");
  EXPECT_EQ(exporter::HtmlAttributeText("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");

  // The second flavour names its canvases after the page: the ids and the texts that find them
  // stay whole inside their quotes.
  ScratchFolder dir;
  ASSERT_TRUE(exporter::WriteHtmlPage(exporter::Flavour::Kestrum3D, dir.path() / "k.html",
                                      "Taro's \"#1\""));
  const std::string page = ReadScript(dir.path() / "k.html");
  for (const char* part : {
           "\t<script type=\"text/javascript\" src=\"Taro%27s %22%231%22.js\"></script>\n",
           "<body onload='initWebGL(\"Taro\\&#39;s \\&quot;#1\\&quot;-Canvas\","
           "\"Taro\\&#39;s \\&quot;#1\\&quot;-Canvas2D\",true);'>\n",
           "\t<canvas id=\"Taro&#39;s &quot;#1&quot;-Canvas\" width=\"800\"",
           "\t<canvas style='visibility:hidden;' id='Taro&#39;s &quot;#1&quot;-Canvas2D'"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  }
}

}  // namespace
