// The desktop's row roles over a table of awkward row names that the web player's test
// (tests/browser/row_roles.js) reads too, so the two players decide roles alike.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/RowClasses.h"
#include "export/StoryScript.h"
#include "platform/Encoding.h"
#include "tests/export/ExportFixture.h"

namespace {

using exporttest::Story;

nlohmann::json RoleTable() {
  std::ifstream in(VARIRER_SOURCE_DIR "/tests/browser/row_roles.json");
  return nlohmann::json::parse(in);
}

TEST(RowRoles, TheDesktopDecidesTheTablesRoles) {
  const nlohmann::json table = RoleTable();
  ASSERT_GT(table["rows"].size(), 10u);
  Story story;
  for (const auto& row : table["rows"]) {
    story.AddRow(platform::FromUtf8(row["name"].get<std::string>()));
  }
  std::int32_t index = 1;
  for (const auto& row : table["rows"]) {
    const std::string name = row["name"].get<std::string>();
    const std::u16string wide = platform::FromUtf8(name);
    EXPECT_EQ(engine::IsBackgroundRow(wide), row["background"].get<bool>()) << name;
    EXPECT_EQ(engine::IsOverlayRow(wide), row["overlay"].get<bool>()) << name;
    EXPECT_EQ(exporter::RowKindName(story.scene, story.rows, index), row["kind"].get<std::string>())
        << name;
    ++index;
  }
}

}  // namespace
