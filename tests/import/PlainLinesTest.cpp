/*
 * Checks that the plain line readers for vertex and face lines either decline a line or read it
 * exactly as the general reader would. ReadPlainVertexLine and ReadPlainFaceLine are first called
 * directly on the forms they must take, including the offset where each stops. Every other check
 * builds a whole model text and reads it twice through modeltest::ReadModelText, once with plain
 * lines on and once off, then compares the result code and the fields read. The inputs are
 * hand-picked tricky lines, a list of awkward number tokens, randomly mutated lines, and a text
 * long enough to cross the reader's buffer refills many times.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "import/LoaderMQO.h"
#include "import/PlainLines.h"
#include "scene/DOrezErodoz3O.h"
#include "tests/support/ModelTextRead.h"

namespace importer {
namespace {

using namespace std::string_view_literals;

// Read with the scene's two materials, by which the faces' materials are offset.
modeltest::TextRead Load(const std::string& text, bool plainLines) {
  // EXPECT rather than ASSERT, so a failed open still hands back the read for the comparison.
  const modeltest::TextRead read = modeltest::ReadModelText(text, plainLines, 2);
  EXPECT_TRUE(read.opened);
  return read;
}

// Builds one object with two vertex chunks and one face chunk, all lines ending in CRLF. The
// chunks declare 3, 2 and 2 entries whatever number of lines is given (the first chunk also gets a
// fixed "0 0 0"). That way both readers also meet chunks that are shorter or longer than declared.
std::string Model(const std::vector<std::string>& vertexLines,
                  const std::vector<std::string>& faceLines) {
  std::string text = "Metasequoia Document\r\nFormat Text Ver 1.1\r\nMaterial 1 {\r\n\"m\"\r\n}\r\n"
                     "Object \"o\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n";
  for (const auto& line : vertexLines) text += line;
  text += "\t}\r\n\tvertex 2 {\r\n";
  for (const auto& line : vertexLines) text += line;
  text += "\t}\r\n\tface 2 {\r\n";
  for (const auto& line : faceLines) text += line;
  return text + "\t}\r\n}\r\n";
}

void ExpectSameBothWays(const std::string& text) {
  const modeltest::TextRead plain = Load(text, true);
  const modeltest::TextRead general = Load(text, false);
  // ASSERT ends the calling test at the first text the two ways disagree on, naming that text.
  ASSERT_EQ(plain.result, general.result) << text;
  ASSERT_TRUE(plain.fields == general.fields) << text;
}

// Numbers of every kind the general reader takes, and some the plain readers must decline.
const std::vector<std::string> kNumbers = {
    "0", "-0", "7", "-12", "1.5", "-28.1565781", "+1.5", ".5", "-.5", "5.", ".", "-", "+",
    "1e3", "1E-3", "2.5e+2x", "0x1A", "inf", "-nan", "1.5.2", "1-2", "12abc", "00000000000000000001",
    "123456789012345678", "1234567890123456789", "-123456789012345678", "99999999999999999999",
    "0.1234567890123456789012", "0.12345678901234567890123", "9007199254740993", "3.4028236e38",
    "2147483648", "-2147483649", "4294967297", "1,5", std::string(5000, '0') + "1.5",
    std::string(60, '0') + "3", "\"7\"", "\x82\x50", "1\x82", "0.00100", "300.0000",
};

TEST(PlainLines, ReadPlainFormsDirectly) {
  // The forms the readers are for must be taken by them, not left to the general way.
  float xyz[3];
  std::size_t stop = 0;
  // The stop of 21 is two tabs plus "-28.1565781" (11), a space, "0.5", a space and "+3.", which
  // lands on the '\r'. The "1 2 3" line after it is never read.
  EXPECT_TRUE(ReadPlainVertexLine("\t\t-28.1565781 0.5 +3.\r\n1 2 3\n", xyz, stop));
  EXPECT_EQ(xyz[0], -28.1565781f);
  EXPECT_EQ(xyz[2], 3.0f);
  EXPECT_EQ(stop, 21u);
  // Anything after the three numbers, such as a bone block, sends the line to the general way, and
  // so does an exponent.
  EXPECT_FALSE(ReadPlainVertexLine("1 2 3 B(1)\n", xyz, stop));
  EXPECT_FALSE(ReadPlainVertexLine("1 2 1e3\n", xyz, stop));
  EXPECT_FALSE(ReadPlainVertexLine("1 2 3", xyz, stop));  // more of the line may follow

  PlainFace face;
  // Here the stop of 41 is again the index of the '\r'. "-0" reads as an index, and ".25" and "7."
  // as UV values.
  ASSERT_TRUE(ReadPlainFaceLine("\t\t3 V(0 -1 22) M(1) UV(0.5 0 1 .25 -0 7.)\r\n", face, stop));
  EXPECT_EQ(stop, 41u);
  EXPECT_EQ(face.corners, 3);
  EXPECT_EQ(face.indices[1], -1);
  EXPECT_EQ(face.indices[2], 22);
  EXPECT_TRUE(face.hasMaterial);
  EXPECT_EQ(face.material, 1);
  EXPECT_TRUE(face.hasUvs);
  EXPECT_EQ(face.uvs[3], 0.25f);
  EXPECT_EQ(face.uvs[5], 7.0f);
  // Lower-case keys, spaces around parentheses and a trailing COL block are still taken. The stop
  // of 44 is the NUL, and the byte after it is not looked at. The same kind of bytes placed before
  // the newline make the reader decline. The sv literal keeps the embedded NUL.
  ASSERT_TRUE(ReadPlainFaceLine("4 v ( 1 2 3 4 ) uv(1 2 3 4 5 6 7 8) COL(1 2)\0\x82\n"sv, face, stop));
  EXPECT_FALSE(face.hasMaterial);
  EXPECT_TRUE(face.hasUvs);
  EXPECT_EQ(stop, 44u);
  // A missing line end, a quoted key and stray high bytes each make the plain reader decline.
  EXPECT_FALSE(ReadPlainFaceLine("3 V(1 2 3) M(0) UV(1 2 3 4 5 6)", face, stop));
  EXPECT_FALSE(ReadPlainFaceLine("3 V(1 2 3) \"M\"(0)\n", face, stop));
  EXPECT_FALSE(ReadPlainFaceLine("3 V(1 2 3) M(0) UV(1 2 3 4 5 6) \x82\xa0\n", face, stop));
}

TEST(PlainLines, TrickyLinesReadAsTheGeneralWayReadsThem) {
  // Each vertex line goes into both vertex chunks. Each face line is followed by a plain triangle,
  // so reading goes on past the odd line.
  const std::vector<std::string> vertexLines = {
      "1 2 3\r\n", "\t1.5\t-2.25 +3.\n", "1 2 3", "1 2\n", "1 2 3 4\n", "1 2 3 B(1)\n",
      "1 2 3 B ( 2 ) W ( 0.5 ) P ( 1 )\n", "1 2 3\0 4\n", "1 2 3\r4\n", "1 2 }\n", "} 1 2\n",
      "1 2 3 \"\x82\"\n", "\"1\" 2 3\n", "1(2 3\n", "1 2 3)\n",
  };
  const std::vector<std::string> faceLines = {
      "3 V(0 1 2)\r\n", "3 V(0 1 2) M(0) UV(0 0 1 0 1 1)\r\n", "4 V(0 1 2 3) UV(1 2 3 4 5 6 7 8)\n",
      "3 v(0 1 2) m(0) uv(0 0 1 0 1 1)\n", "3 V(0 1 2) M(0) COL(1) UV(0 0 1 0 1 1)\n",
      "3 V(0 1 2) COL(1) M(0)\n", "3 V(0 1 2) M(1)\n", "3 V(0 1 2) M(-1)\n", "3 V(0 1 2) M(\n",
      "3 V(0 1 2) M\n", "3 V(0 1 2) M(0 1)\n", "3 V(0 1 2) M(0)UV(0 0 1 0 1 1)\n",
      "3 V(0 1 2) UV(0 0 1 0 1)\n", "3 V(0 1 2) UV(0 0 1 0 1 1 1)\n", "3 V(0 1 2) UV 0 0\n",
      "3 V(0 1 2) \"UV\"(0 0 1 0 1 1)\n", "3 V(0 1 2) M(0) \"UV\"(0 0 1 0 1 1)\n",
      "3 V(0 1 2) M(\"0\")\n", "3 V(0 1)\n", "3 V(0 1 2 3)\n", "3 V 0 1 2\n", "3V(0 1 2)\n",
      "+3 V(0 1 2)\n", "03 V(0 1 2)\n", "5 V(0 1 2 0 1)\n", "2 V(0 1)\n", "1 V(0)\n", "0 V()\n",
      "-1 V(0 1 2)\n", "3 VV(0 1 2)\n", "3 V[0 1 2]\n", "3 V(0,1,2)\n", "3 V(0 1 2) \x82\xa0\n",
      "3 V(0 1 2) UV(0 0 1 0 1 1) \"\x82\xa0\"\n", "3 V(0 1 2)\0 M(0)\n", "3 V(0 1\r 2)\n",
      "3 V(0 1 2) M(0) UV(0 0 1 0 1 1", "\x82\xa0 3 V(0 1 2)\n", "3 V(0 1 2) U\x82V\n", "}\n",
      "\n", "3 V(2147483648 1 2)\n", "3 V(4294967296 1 2)\n", "3 V(-2147483649 1 2)\n",
  };
  for (const auto& line : vertexLines) ExpectSameBothWays(Model({line}, {"3 V(0 1 2)\n"}));
  for (const auto& line : faceLines) ExpectSameBothWays(Model({"1 2 3\n"}, {line, "3 V(0 1 2)\n"}));
  // Each token is tried in every numeric slot: as the last and the first coordinate, as a face
  // index, a material, a UV value and the corner count.
  for (const auto& number : kNumbers) {
    ExpectSameBothWays(Model({"1 2 " + number + "\n", number + " 1 2\n"},
                             {"3 V(" + number + " 1 2)\n"}));
    ExpectSameBothWays(Model({}, {"3 V(0 1 2) M(" + number + ") UV(0 " + number + " 1 0 1 1)\n",
                                  number + " V(0 1 2)\n"}));
  }
}

// Turns a plain line into a random near miss: characters replaced, inserted or removed.
std::string Mutate(std::string line, std::mt19937& random) {
  // The NUL is added through std::string(1, '\0') because inside a string literal it would end the
  // text.
  static const std::string kChars = std::string("0123456789 \t()\"-+.eExXVvMmUu,[]{}\r\n") +
                                    std::string(1, '\0') + "\x82\xa0";
  const int edits = static_cast<int>(random() % 3);
  for (int e = 0; e < edits && !line.empty(); ++e) {
    const std::size_t at = random() % line.size();
    const char c = kChars[random() % kChars.size()];
    switch (random() % 3) {
      case 0: line[at] = c; break;
      case 1: line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c); break;
      default: line.erase(at, 1); break;
    }
  }
  return line;
}

TEST(PlainLines, RandomLinesReadAsTheGeneralWayReadsThem) {
  // A fixed seed makes every failing line repeatable.
  std::mt19937 random(20261213);
  const auto number = [&] { return kNumbers[random() % kNumbers.size()]; };
  const auto digits = [&](std::size_t count) {
    std::string s;
    for (std::size_t k = 0; k < count; ++k) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  // Decimals of 0 to 9 digits before and after the point, around the readers' 7-digit runs.
  const auto decimal = [&] {
    std::string s = random() % 2 ? "-" : "";
    s += digits(random() % 10);
    if (random() % 4) s += "." + digits(random() % 10);
    return s;
  };
  // One value in four is an awkward token from kNumbers instead of a decimal.
  const auto value = [&] { return random() % 4 == 0 ? number() : decimal(); };
  int tookPlain = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> vertices, faces;
    for (int i = 0; i < 3; ++i) {
      vertices.push_back(Mutate("\t\t" + value() + " " + value() + " " + value() + "\r\n", random));
    }
    for (int i = 0; i < 3; ++i) {
      const int n = 1 + static_cast<int>(random() % 4);
      std::string line = "\t\t" + std::to_string(n) + " V(";
      for (int k = 0; k < n; ++k) {
        // Most indices are 1 to 9 digits, which stay below 10^9 and so within int32, but may lie
        // far past the three vertices. One in eight is an awkward token.
        line += (k ? " " : "") + (random() % 8 == 0 ? number() : digits(1 + random() % 9));
      }
      line += ")";
      if (random() % 2) line += " M(" + std::to_string(random() % 3) + ")";
      if (random() % 2) {
        line += " UV(";
        for (int k = 0; k < 2 * n; ++k) line += (k ? " " : "") + value();
        line += ")";
      }
      if (random() % 4 == 0) line += " COL(4294967295)";
      line += "\r\n";
      PlainFace face;
      std::size_t stop = 0;
      // The plain reader is counted on the line before mutation. 20000 rounds of three lines make
      // 60000 face lines in all.
      if (ReadPlainFaceLine(line, face, stop)) ++tookPlain;
      faces.push_back(Mutate(line, random));
    }
    ExpectSameBothWays(Model(vertices, faces));
    // Stops at the first mismatch instead of reporting thousands of them.
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tookPlain, 20000);  // most unmutated face lines are plain
}

TEST(PlainLines, LinesAcrossTheReadBufferReadAsTheGeneralWayReadsThem) {
  // Enough lines of varied length for many of them to straddle the reader's buffer refills.
  std::mt19937 random(7);
  std::vector<std::string> vertices, faces;
  for (int i = 0; i < 20000; ++i) {
    std::string spaces(random() % 40, ' ');
    // Leading spaces of 0 to 39 and numbers of varying width make the line lengths differ, so line
    // ends fall at many offsets relative to the buffer.
    vertices.push_back(spaces + std::to_string(random() % 1000) + ".25 -1." +
                       std::to_string(random()) + " " + std::to_string(random() % 100000) + "\r\n");
    faces.push_back(spaces + "3 V(0 1 " + std::to_string(random() % 3) + ") M(0) UV(0." +
                    std::to_string(random()) + " 1 0 1 0 0." + std::to_string(random() % 100) +
                    ")" + (random() % 5 == 0 ? "\0 \x82" : "") + "\r\n");
  }
  const std::string text = Model(vertices, faces);
  // 1 MiB is 16 times the 64 KiB buffer, so the text needs many refills.
  ASSERT_GT(text.size(), 1u << 20);  // the buffer holds 64 KiB
  const modeltest::TextRead plain = Load(text, true);
  const modeltest::TextRead general = Load(text, false);
  // The chunks hold 20000 lines against their declared 3 and 2, yet the read must still succeed.
  EXPECT_EQ(plain.result, kLoadOk);
  EXPECT_EQ(plain.result, general.result);
  EXPECT_TRUE(plain.fields == general.fields);
  // Both reads end with every line read: the stop of a plain line leads to its own line end.
  EXPECT_EQ(plain.fields.size(), general.fields.size());
}

}  // namespace
}  // namespace importer
