/*
 * Drives a story playback the way a patient reader would, one call of Act per tick. Act restarts
 * its wait whenever the scene's frame changes, and Enter records that frame in shown_. It then
 * waits for the last voice line to end plus a reading pause sized by the words of the keyed
 * balloon rows. After that it either turns the wheel (player mode 3) or clicks a point on the
 * first clickable balloon, found by projecting face centres and probing them through the playback.
 * Act returns false once the next frame is unkeyed or already in shown_, which ends a looping
 * story.
 */
#include "video/AutoReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "scene/RowRoles.h"
#include "video/VideoSettings.h"

namespace video {

namespace {

// The base and per-character parts of ReadingPause: 20 readable characters give 0.6 + 20 × 0.07 =
// 2.0 seconds, turned into samples at kSampleRate.
constexpr double kPauseSeconds = 0.6;
constexpr double kSecondsPerCharacter = 0.07;
// Waiting longer than this for a frame that neither can be clicked on nor moves on by itself
// (a fade) ends the story.
constexpr double kLongestWaitSeconds = 10.0;

// Leaves out CR, LF, space, tab and the ideographic space U+3000, so line breaks and padding add
// no reading time; "ab c\n" counts 3.
std::size_t ReadableCharacters(const std::u16string& words) {
  return static_cast<std::size_t>(std::count_if(words.begin(), words.end(), [](char16_t c) {
    return c != u'\r' && c != u'\n' && c != u' ' && c != u'\t' && c != u'\u3000';
  }));
}

}  // namespace

// Rounds to the nearest whole sample.
std::int64_t ReadingPause(std::size_t characters) {
  return static_cast<std::int64_t>(
      std::llround((kPauseSeconds + kSecondsPerCharacter * static_cast<double>(characters)) *
                   kSampleRate));
}

// True when any row has a key at frame, so a frame no row keys counts as past the story's end.
bool AutoReader::Keyed(std::int32_t frame) const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [frame](const scene::CTimeLine& row) { return row.IsKey(frame); });
}

// shown_ only grows here, one entry per distinct frame entered, so a later return to any frame can
// be detected.
void AutoReader::Enter(std::int64_t now) {
  frame_ = scene_.m_frame;
  enteredAt_ = now;
  shown_.insert(frame_);
}

// Row 0 is never a candidate, and the scan stops at the shorter of the two lists. Only a visible
// balloon row with skip mode 0 or 1 is returned, the first in row order.
std::optional<std::size_t> AutoReader::BalloonToClick() const {
  const std::int32_t frame = scene_.m_frame;
  for (std::size_t i = 1; i < rows_.size() && i < scene_.m_models.size(); ++i) {
    if (!scene::IsBalloonRow(rows_[i].m_name) || !rows_[i].IsKey(frame) ||
        !scene_.m_models[i].m_visible) {
      continue;
    }
    const std::int32_t skip = rows_[i].CellOrDefault(frame).m_skipMode;
    if (skip == 0 || skip == 1) return i;
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> AutoReader::PointOnBalloon(std::size_t row) {
  const scene::CModel& model = scene_.m_models[row];
  const scene::Float4x4 world = engine::GetWorldMatrix(rows_[row], scene_.m_frame);
  // Candidates: the window points of the faces' centres, nearest the middle of them all first.
  std::vector<std::pair<float, float>> points;
  // A face's centre is the mean of its in-range vertex indices; a face with none is dropped. The
  // centre is moved by the row's world matrix at this frame and kept only if ProjectToWindow
  // succeeds.
  for (const scene::CFace& face : model.m_faces) {
    scene::Float3 sum{};
    int n = 0;
    for (const std::int32_t index : face.m_indices) {
      if (index < 0 || static_cast<std::size_t>(index) >= model.m_vertices.size()) continue;
      const scene::Float3& v = model.m_vertices[static_cast<std::size_t>(index)];
      sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
      ++n;
    }
    if (n == 0) continue;
    const scene::Float3 centre =
        engine::Vec3TransformCoord({sum.x / n, sum.y / n, sum.z / n}, world);
    float x = 0, y = 0;
    if (engine::ProjectToWindow(scene_, centre, x, y)) points.emplace_back(x, y);
  }
  if (points.empty()) return std::nullopt;
  float mx = 0, my = 0;
  for (const auto& [x, y] : points) {
    mx += x;
    my += y;
  }
  mx /= static_cast<float>(points.size());
  my /= static_cast<float>(points.size());
  // The mean of all centres joins the candidates; its distance to itself is 0, so after the stable
  // sort it is tried first, and equal distances keep their insertion order.
  points.emplace_back(mx, my);
  std::stable_sort(points.begin(), points.end(), [mx, my](const auto& a, const auto& b) {
    return std::hypot(a.first - mx, a.second - my) < std::hypot(b.first - mx, b.second - my);
  });
  // PickBalloon may change m_selectedRow, so it is saved here and put back after probing. A point
  // counts only if the pick selected this very row, which rejects points where another balloon
  // lies in front.
  const std::int32_t selected = scene_.m_selectedRow;
  std::optional<std::pair<int, int>> found;
  for (const auto& [fx, fy] : points) {
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    // Coordinates are truncated toward zero, and points outside the draw buffer are skipped.
    if (x < 0 || y < 0 || x >= scene_.m_bufferWidth || y >= scene_.m_bufferHeight) continue;
    if (playback_.PickBalloon(x, y) && scene_.m_selectedRow == static_cast<std::int32_t>(row)) {
      found = std::make_pair(x, y);
      break;
    }
  }
  scene_.m_selectedRow = selected;
  return found;
}

bool AutoReader::Act(std::int64_t now) {
  // The first call, and any frame change made by the playback, restarts the wait from now.
  if (!started_ || scene_.m_frame != frame_) {
    started_ = true;
    Enter(now);
  }
  const std::int32_t frame = scene_.m_frame;
  std::size_t characters = 0;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    if (scene::IsBalloonRow(rows_[i].m_name) && rows_[i].IsKey(frame)) {
      characters += ReadableCharacters(rows_[i].CellOrDefault(frame).m_words);
    }
  }
  // The pause counts from the later of entering the frame and the end of the last voice, so a long
  // voice line delays the click.
  const std::int64_t heard = std::max(enteredAt_, sounds_.LastVoiceEnd());
  if (now < heard + ReadingPause(characters)) return true;

  const std::int64_t waited = now - heard - ReadingPause(characters);
  // Act still acts on this call but reports an end once the overrun passes kLongestWaitSeconds.
  const bool waitedTooLong = waited > static_cast<std::int64_t>(kLongestWaitSeconds * kSampleRate);
  const int mode = scene_.m_playerMode;

  if (mode == 3) {
    // The wheel moves on; past row 0's last cell the story would start over.
    const std::int32_t next = frame + 1;
    // Frame 0 always turns. Elsewhere the reader stops when row 0 has no key at the next frame, or
    // when that frame was already shown.
    if (frame != 0 && (rows_.empty() || !rows_[0].IsKey(next) || shown_.count(next) > 0)) {
      return false;
    }
    // -120 is one notch towards the user.
    playback_.Wheel(-120);
    return !waitedTooLong;
  }

  const std::optional<std::size_t> balloon = BalloonToClick();
  if (!balloon) return !waitedTooLong;  // a fade may still move on by itself
  const scene::CTimeLineData& cell = rows_[*balloon].CellOrDefault(frame);
  // Skip mode 1 jumps to the cell's target frame, otherwise to the next one. At frame 12 with
  // target 40, the story ends here if 40 was shown or nothing keys it.
  const std::int32_t next = cell.m_skipMode == 1 ? cell.m_targetFrame : frame + 1;
  if (shown_.count(next) > 0 || !Keyed(next)) return false;
  // When no point picks the balloon, nothing is clicked and the next tick tries again.
  if (const auto point = PointOnBalloon(*balloon)) {
    playback_.LeftDown(point->first, point->second);
    playback_.LeftUp();
  }
  return !waitedTooLong;
}

}  // namespace video
