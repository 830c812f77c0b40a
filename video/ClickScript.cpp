/*
 * Turns a JSON click script into tick-stamped input events, prompt answers and a video length.
 * ParseClickScript checks every entry and throws runtime_error naming the entry by its 1-based
 * index. It expands clicks, presses and keys into down/up pairs, then sorts all events by tick.
 * ReadClickScript loads a file and puts its path in front of any error. TickAt turns seconds into
 * ticks of kTickMs for both the events and the end.
 */
#include "video/ClickScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/Encoding.h"
#include "video/VideoSettings.h"

namespace video {

// Zero, negative and NaN all give tick 0. Otherwise ceil picks the first tick at or after the
// time, and the 1e-6 allowance pulls a product such as 3.0000000004 back to tick 3 instead of 4.
std::int64_t TickAt(double seconds) {
  if (!(seconds > 0)) return 0;
  // A small allowance keeps times written as whole ticks (0.03, 0.09) on their tick.
  return static_cast<std::int64_t>(std::ceil(seconds * 1000.0 / kTickMs - 1e-6));
}

namespace {

using Json = nlohmann::json;
// The upper bound Seconds accepts for any time.
constexpr double kLongest = 24 * 3600;  // a day

// Written as !(v >= 0) so that NaN is rejected along with negatives; values above a day are
// refused too.
double Seconds(const Json& value, const std::string& what) {
  if (!value.is_number() || !(value.get<double>() >= 0) || value.get<double>() > kLongest) {
    throw std::runtime_error(what + " needs a number of seconds from 0");
  }
  return value.get<double>();
}

// Needs exactly two integers; the point is not checked against the picture's size here.
void Point(const Json& value, const std::string& what, int& x, int& y) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
      !value[1].is_number_integer()) {
    throw std::runtime_error(what + " needs a point [x, y] in whole pixels");
  }
  x = value[0].get<int>();
  y = value[1].get<int>();
}

// A value that is not a string becomes an empty name and falls through to the throw.
player::MoveKey KeyOf(const Json& value, const std::string& what) {
  const std::string name = value.is_string() ? value.get<std::string>() : std::string();
  if (name == "left") return player::MoveKey::Left;
  if (name == "right") return player::MoveKey::Right;
  if (name == "forward") return player::MoveKey::Forward;
  if (name == "back") return player::MoveKey::Back;
  throw std::runtime_error(what + ": key needs left, right, forward or back");
}

}  // namespace

ClickScript ParseClickScript(const std::string& text) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(std::string("not JSON (") + e.what() + ")");
  }
  if (!json.is_object()) throw std::runtime_error("the script must be a JSON object");
  ClickScript script;
  // The latest tick of any event, up or down, from which the default end is derived.
  std::int64_t last = 0;
  using Kind = ScriptEvent::Kind;
  if (json.contains("answers")) {
    const Json& answers = json["answers"];
    if (!answers.is_array()) throw std::runtime_error("answers needs a list of texts");
    for (const Json& a : answers) {
      if (!a.is_string()) throw std::runtime_error("answers needs a list of texts");
      // Answers are converted from UTF-8 to UTF-16 and kept in file order.
      script.answers.push_back(platform::FromUtf8(a.get<std::string>()));
    }
  }
  if (json.contains("events")) {
    const Json& events = json["events"];
    if (!events.is_array()) throw std::runtime_error("events needs a list");
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Json& e = events[i];
      const std::string what = "event " + std::to_string(i + 1);
      if (!e.is_object() || !e.contains("at")) throw std::runtime_error(what + " needs \"at\"");
      ScriptEvent event;
      const double at = Seconds(e["at"], what + ": at");
      event.tick = TickAt(at);
      // A held button or key is let go at the tick of at + hold, at least one tick later.
      const std::int64_t release = std::max<std::int64_t>(
          event.tick + 1,
          e.contains("hold") ? TickAt(at + Seconds(e["hold"], what + ": hold")) : 0);
      ScriptEvent up = event;
      up.tick = release;
      // When several button fields are present, rightClick wins, then click, then press. Click and
      // rightClick release on the press's own tick, the down first because it is pushed first and
      // the sort is stable; press releases at the hold tick. For "at": 1.0 with "hold": 0.5, that
      // is TickAt(1.5); with no hold, it is one tick after the press.
      if (e.contains("click") || e.contains("rightClick") || e.contains("press")) {
        const bool right = e.contains("rightClick");
        const char* field = right ? "rightClick" : e.contains("click") ? "click" : "press";
        Point(e[field], what, event.x, event.y);
        event.kind = right ? Kind::RightDown : Kind::LeftDown;
        up.kind = right ? Kind::RightUp : Kind::LeftUp;
        up.tick = e.contains("click") || right ? event.tick : release;
        script.events.push_back(event);
        script.events.push_back(up);
        last = std::max(last, up.tick);
      } else if (e.contains("move")) {
        Point(e["move"], what, event.x, event.y);
        event.kind = Kind::Move;
        script.events.push_back(event);
      } else if (e.contains("wheel")) {
        if (!e["wheel"].is_number_integer()) throw std::runtime_error(what + ": wheel needs a whole delta");
        event.kind = Kind::Wheel;
        event.delta = e["wheel"].get<int>();
        script.events.push_back(event);
      } else if (e.contains("key")) {
        event.key = up.key = KeyOf(e["key"], what);
        event.kind = Kind::KeyDown;
        up.kind = Kind::KeyUp;
        script.events.push_back(event);
        script.events.push_back(up);
        last = std::max(last, up.tick);
      } else {
        throw std::runtime_error(what + " needs click, rightClick, press, move, wheel or key");
      }
      last = std::max(last, event.tick);
    }
  }
  // The stable sort keeps file order among equal ticks, so each down stays ahead of its same-tick
  // up.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
  // Without an end the video goes on three seconds after the last event.
  script.endSeconds = json.contains("end") ? Seconds(json["end"], "end")
                                           : static_cast<double>(last) * kTickMs / 1000 + 3.0;
  return script;
}

// An unreadable file throws before parsing. Parse errors are rethrown with the path in front, so
// the message names file, entry and fault.
ClickScript ReadClickScript(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": the script cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseClickScript(text.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

}  // namespace video
