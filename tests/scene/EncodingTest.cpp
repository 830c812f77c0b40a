/*
 * Checks UTF-8 and CP932 conversion and the path helpers. Input that cannot convert becomes
 * U+FFFD, and UTF-8 that is overlong or encodes a surrogate is rejected. Paths may mix '/' and '\'
 * when they are split into folder, title and lowercase extension, and stored relative paths
 * resolve against a document folder.
 */
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/Paths.h"

using namespace platform;

TEST(Encoding, Utf8RoundTripsAndReplacesBrokenInput) {
  const std::u16string text = u"カメラ初期位置 😀 abc";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // The stray byte becomes a single U+FFFD, and conversion goes on with "b".
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  // A lone high surrogate is written as EF BF BD, which is the UTF-8 for U+FFFD.
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("日本語"));
  EXPECT_FALSE(IsValidUtf8("\x93\xFA\x96\x7B"));      // CP932 bytes
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));              // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));          // surrogate
}

TEST(Encoding, Cp932) {
  EXPECT_EQ(FromCp932("\x93\xFA\x96\x7B"), u"日本");
  EXPECT_EQ(FromCp932("\xB6\xDE"), u"ｶﾞ");  // half-width katakana stay half-width
  EXPECT_EQ(FromCp932("\x82\xA0" "a"), u"あa");
  // A lead byte with no trail byte at the end of the input gives one U+FFFD.
  EXPECT_EQ(FromCp932("a\x81"), u"a\uFFFD");  // truncated lead byte
  EXPECT_EQ(ToCp932(u"日本"), "\x93\xFA\x96\x7B");
}

TEST(Paths, FoldersTitlesAndStoredPaths) {
  EXPECT_EQ(FolderOf(u"a/b\\c.mqo"), u"a/b");
  EXPECT_EQ(FolderOf(u"c.mqo"), u"");
  // Only the last extension is dropped, so ".v2" stays in the title.
  EXPECT_EQ(FileTitle(u"C:\\models\\人.v2.mqo"), u"人.v2");
  EXPECT_EQ(FileTitle(u"dir/noext"), u"noext");
  // A dot in a folder name is not taken for an extension.
  EXPECT_EQ(FileTitle(u"dir.x/noext"), u"noext");
  EXPECT_EQ(ExtensionLower("a/Main.MRPAK"), "mrpak");
  EXPECT_EQ(ExtensionLower("a.b/noext"), "");
  EXPECT_TRUE(IsAbsoluteStored(u"/home/x.mqo"));
  EXPECT_TRUE(IsAbsoluteStored(u"C:\\x.mqo"));
  EXPECT_FALSE(IsAbsoluteStored(u"models\\x.mqo"));
  // Backslashes in a stored relative path act as separators when it is resolved.
  EXPECT_EQ(ResolveStored("/doc", u"models\\x.mqo"), std::filesystem::path("/doc/models/x.mqo"));
  EXPECT_EQ(ResolveStored("/doc", u"/abs/x.mqo"), std::filesystem::path("/abs/x.mqo"));
}
