// The click script: what its entries become, and clear reasons for what is wrong.
#include <gtest/gtest.h>

#include <stdexcept>

#include "video/ClickScript.h"

namespace videotest {
namespace {

using Kind = video::ScriptEvent::Kind;

// Entries are listed out of time order; the expected list shows them sorted by tick, with each
// click, press and key also yielding a release event.
TEST(ClickScript, EventsBecomeTicksInOrderWithTheirReleases) {
  const video::ClickScript script = video::ParseClickScript(R"({
    "answers": ["たろう"],
    "events": [
      {"at": 3.0, "key": "forward", "hold": 0.3},
      {"at": 0.03, "click": [10, 20]},
      {"at": 1.0, "press": [5, 6], "hold": 0.5},
      {"at": 1.2, "move": [50, 6]},
      {"at": 2.0, "wheel": -120}
    ]})");
  ASSERT_EQ(script.answers.size(), 1u);
  EXPECT_EQ(script.answers[0], u"たろう");
  struct Want {
    std::int64_t tick;
    Kind kind;
  };
  // The ticks run 100 per 3 seconds and round up: 1.0 s is 33.3, so 34; 2.0 s is 66.7, so 67. A
  // click's down and up share tick 1. The press held 0.5 s releases at 1.5 s, tick 50. The key
  // held 0.3 s releases at 3.3 s, tick 110.
  const std::vector<Want> want = {{1, Kind::LeftDown},  {1, Kind::LeftUp},    {34, Kind::LeftDown},
                                  {40, Kind::Move},     {50, Kind::LeftUp},   {67, Kind::Wheel},
                                  {100, Kind::KeyDown}, {110, Kind::KeyUp}};
  ASSERT_EQ(script.events.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(script.events[i].tick, want[i].tick) << i;
    EXPECT_EQ(script.events[i].kind, want[i].kind) << i;
  }
  EXPECT_EQ(script.events[0].x, 10);
  EXPECT_EQ(script.events[0].y, 20);
  // Indices 5 and 6 are positions in the sorted list, not in the JSON.
  EXPECT_EQ(script.events[5].delta, -120);
  EXPECT_EQ(script.events[6].key, player::MoveKey::Forward);
  // Without an end the video lasts three seconds past the last event.
  EXPECT_DOUBLE_EQ(script.endSeconds, 3.3 + 3.0);
  // An explicit end is taken as given, even with no events.
  EXPECT_DOUBLE_EQ(video::ParseClickScript(R"({"end": 2.5})").endSeconds, 2.5);
}

// Each case must throw a runtime_error whose message contains the reason. Events are counted from
// 1.
TEST(ClickScript, WrongEntriesAreNamed) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "JSON object"},
      {"{", "not JSON"},
      {R"({"events": [{"click": [1, 2]}]})", "event 1 needs \"at\""},
      {R"({"events": [{"at": -1, "click": [1, 2]}]})", "event 1: at needs a number"},
      {R"({"events": [{"at": 1, "click": [1]}]})", "event 1 needs a point"},
      {R"({"events": [{"at": 1, "click": [1.5, 2]}]})", "event 1 needs a point"},
      {R"({"events": [{"at": 1}, {"at": 2, "key": "up"}]})", "event 1 needs click"},
      {R"({"events": [{"at": 2, "key": "up"}]})", "key needs left, right, forward or back"},
      {R"({"events": [{"at": 2, "wheel": "down"}]})", "wheel needs a whole delta"},
      {R"({"answers": [1]})", "answers needs a list of texts"},
      {R"({"end": "soon"})", "end needs a number"},
  };
  for (const auto& c : cases) {
    try {
      video::ParseClickScript(c.json);
      // Reached only if parsing accepted the bad entry.
      ADD_FAILURE() << c.json << " was taken";
    } catch (const std::runtime_error& e) {
      // A substring match, so the message may carry more than the reason.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << c.json << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace videotest
