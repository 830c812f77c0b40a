// The editor's 3D view draws only when its picture changes: on the demo with its animations
// taken out, the open window stops drawing once it has settled, stays so while the pointer moves
// over the other panes, and draws again when another frame is chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/editor_gui/DemoEditorWindow.h"
#include "tests/editor_gui/EditorScreen.h"
#include "tests/support/DrawLog.h"

namespace editorgui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Point;

class StillViewWindow : public DemoEditorWindow {
 protected:
  StillViewWindow() : DemoEditorWindow("editor-still-view") {
    env_ = {"VARIRER_DRAW_LOG=1"};
    // Without its animations nothing in the demo moves by itself.
    editStory_ = [](const fs::path& story) {
      nlohmann::json json;
      std::ifstream(story) >> json;
      for (auto& row : json["rows"]) {
        for (auto& cell : row["cells"]) cell.erase("animation");
      }
      std::ofstream(story) << json.dump(1);
    };
  }
};

TEST_F(StillViewWindow, DrawsOnlyWhenThePictureChanges) {
  if (!Opened()) return;
  const auto geometry = session_->Geometry(window_);
  ASSERT_TRUE(geometry);
  std::optional<Point> grid;
  ASSERT_TRUE(testsupport::WaitUntil([&] { return (grid = GridOrigin(*session_, *geometry)).has_value(); },
                                     30s))
      << session_->Diagnosis("the timeline grid is not on the screen");

  const auto settled = testsupport::WaitForNoPaints(*session_, 2s, 90s);
  ASSERT_TRUE(settled) << session_->Diagnosis("the still story never stops drawing");
  ASSERT_GT(settled->calls, 0) << "the story was drawn through the device";

  // Over three seconds of the pointer moving over the row names (input wakes the view's tick,
  // which finds nothing changed), the view makes no draw call.
  for (int i = 0; i < 6; ++i) {
    session_->Xdotool({"mousemove", std::to_string(grid->x + 40 + 30 * (i % 3)),
                       std::to_string(grid->y + 50)});
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(testsupport::ReadDrawLog(session_->Output()), *settled) << "a still view drew";

  // Frame 1 of the camera row: the view draws the other frame, then rests again.
  session_->Click(GridCell(*grid, 1, 0));
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return testsupport::ReadDrawLog(session_->Output()).calls > settled->calls; }, 60s))
      << session_->Diagnosis("choosing another frame drew nothing");
  EXPECT_TRUE(testsupport::WaitForNoPaints(*session_, 2s, 60s))
      << session_->Diagnosis("the view never stops drawing after the frame changed");
}

}  // namespace
}  // namespace editorgui
