#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/StringSeparator.h"

namespace importer {
namespace {

std::vector<std::string> Tokens(const StringSeparator& s) {
  std::vector<std::string> out;
  for (int k = 0; k < s.Count(); ++k) out.emplace_back(s.Token(k));
  return out;
}

std::vector<std::string> SplitLine(std::string_view line, bool utf8File = false) {
  StringSeparator s;
  s.SetUtf8File(utf8File);
  s.Split(line);
  return Tokens(s);
}

using Strings = std::vector<std::string>;

TEST(StringSeparator, SplitsByTheTokenTable) {
  struct Case {
    std::string line;
    Strings tokens;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"  \t ", {}},
      {"Metasequoia Document\r\n", {"Metasequoia", "Document"}},
      {"\t\t3 V(0 1 2) M(1)", {"3", "V", "(", "0", "1", "2", ")", "M", "(", "1", ")"}},
      {"a,b;c=d[e]{f}", {"a", ",", "b", ";", "c", "=", "d", "[", "e", "]", "{", "f", "}"}},
      {"\"mat 1\" col(1 0 0 1)", {"mat 1", "col", "(", "1", "0", "0", "1", ")"}},
      {"\"\" x", {"", "x"}},                          // a closed empty quote is a token
      {"ab\"c d\"ef", {"ab", "c d", "ef"}},           // a quote ends the pending token
      {"\"(,;=[]{})\"", {"(,;=[]{})"}},               // no one-character tokens inside quotes
      {"x \"open to the end", {"x", "open to the end"}},
      {"x \"", {"x"}},                                // an empty open quote is dropped
      {"a\rb c", {"a"}},                              // CR ends the line
      {std::string("a\0b", 3), {"a"}},                // so does NUL
      {"a\nb", {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLine(c.line), c.tokens) << c.line;
}

TEST(StringSeparator, CapsTokensAt4096Characters) {
  const std::string longToken(5000, 'x');
  const Strings tokens = SplitLine(longToken + " y \"" + longToken + "\"");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0], std::string(4096, 'x'));
  EXPECT_EQ(tokens[1], "y");
  EXPECT_EQ(tokens[2], std::string(4096, 'x'));
  // The cap counts characters, not bytes: 5000 kana of 3 UTF-8 bytes keep 4096 kana.
  std::string kana;
  for (int i = 0; i < 5000; ++i) kana += "\xE3\x81\x82";
  const Strings wide = SplitLine(kana);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].size(), 4096u * 3);
}

TEST(StringSeparator, ReadsEachLineAsUtf8OrCp932) {
  // "材質" in UTF-8 and in CP932; the CP932 line comes out as UTF-8 too.
  const std::string utf8 = "\xE6\x9D\x90\xE8\xB3\xAA";
  const std::string cp932 = "\x8D\xDE\x8E\xBF";
  EXPECT_EQ(SplitLine("\"" + utf8 + "\" col(1 1 1 1)")[0], utf8);
  EXPECT_EQ(SplitLine("\"" + cp932 + "\" col(1 1 1 1)")[0], utf8);
  // A CP932 second byte that is a separator in ASCII stays part of the character: "表" is 95 5C
  // and "ソ" is 83 5C.
  EXPECT_EQ(SplitLine("\x95\x5C\x83\x5C x"), (Strings{"\xE8\xA1\xA8\xE3\x82\xBD", "x"}));
  // Once the file declared UTF-8, invalid bytes become U+FFFD instead of CP932 characters.
  EXPECT_EQ(SplitLine("\xFF\xFE", true)[0], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringSeparator, KeywordsCompareWithoutLetterCase) {
  StringSeparator s;
  s.Split("format TEXT ver 1.1");
  EXPECT_TRUE(s.Is(0, "Format"));
  EXPECT_TRUE(s.Is(1, "text"));
  EXPECT_FALSE(s.Is(3, "1.10"));
  EXPECT_FALSE(s.Is(4, ""));  // out of range is never a match
  EXPECT_FALSE(s.Is(-1, ""));
  EXPECT_EQ(s.Token(9), "");
  EXPECT_TRUE(s.LastIs("1.1"));
}

class AsciiFileStringTest : public ::testing::Test {
 protected:
  AsciiFileString& Open(const std::string& bytes) {
    data_ = bytes;
    stream_ = fmemopen(data_.data(), data_.size(), "rb");
    reader_ = std::make_unique<AsciiFileString>(stream_);
    return *reader_;
  }
  void TearDown() override {
    reader_.reset();
    if (stream_) std::fclose(stream_);
  }

 private:
  std::string data_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<AsciiFileString> reader_;
};

TEST_F(AsciiFileStringTest, ReadsLinesOfAnyLengthAndTheLastWithoutLineEnd) {
  std::string huge;
  for (int i = 0; i < 200000; ++i) huge += "1 ";  // 400,000 bytes, longer than the read buffer
  auto& reader = Open("a b\r\n\r\n" + huge + "\nlast line");
  EXPECT_EQ(reader.ReadLine(), 2);
  EXPECT_EQ(reader.ReadLine(), 0);
  EXPECT_EQ(reader.ReadLine(), 200000);
  EXPECT_EQ(reader.ReadLine(), 2);
  EXPECT_EQ(reader.Token(1), "line");
  EXPECT_EQ(reader.ReadLine(), -1);
  EXPECT_EQ(reader.Count(), -1);
  EXPECT_EQ(reader.ReadLine(), -1);
}

TEST_F(AsciiFileStringTest, SkipsAndReadsBinaryBlocksByCount) {
  auto& reader = Open("Vector 2 [4]\n\n\n{}after\nrest\n");
  EXPECT_EQ(reader.ReadLine(), 5);
  EXPECT_TRUE(reader.Skip(4));
  EXPECT_EQ(reader.ReadLine(), 1);
  EXPECT_EQ(reader.Token(0), "after");
  char bytes[2];
  EXPECT_TRUE(reader.Read(bytes, 2));
  EXPECT_EQ(std::string(bytes, 2), "re");
  EXPECT_FALSE(reader.Skip(10));  // fewer bytes remain
}

}  // namespace
}  // namespace importer
