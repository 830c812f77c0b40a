/*
 * Plays a story held as rows of per-frame cells; row 0's key cells carry the camera's motion.
 * Current() is the frame on show and m_previous the frame the camera comes from. m_t runs from 0
 * to 1 as ticks move the camera between them: on a spline in modes 1 and 6, on a straight line in
 * mode 3, and round balloon centres in mode 5, while modes 2 and 4 walk. Events change the frame,
 * then EnterFrame applies the new frame's cells. Tick, button presses and wheel turns run inside
 * EventScope, so one that arrives during another is dropped.
 */
#include "player/CPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/math/ScreenFit.h"
#include "import/BonePose.h"
#include "scene/RowRoles.h"

namespace player {

using scene::CTimeLineData;
using scene::Float3;

namespace {

// Walking moves 15 units sideways and 20 forward or back per tick. The ground probe starts at the
// camera's y minus 10000 and puts the eye 200 from what it hits.
constexpr float kWalkSideways = 15.0f;
constexpr float kWalkForward = 20.0f;
constexpr float kProbeHeight = 10000.0f;
constexpr float kEyeHeight = 200.0f;
// 10200 = kProbeHeight + kEyeHeight, so with no ground Walk keeps the height: y - 10000 + 10200 -
// 200 = y.
constexpr float kNoGroundDistance = 10200.0f;
// A pick distance at or beyond this never selects a balloon.
constexpr float kPickStart = 1000000.0f;
constexpr float kWheelStep = 0.1f;
constexpr int kWheelNotch = 120;
constexpr float kSpinDecay = 0.98f;
// Mode 6 returns to frame 10 once no sound has played for more than 99 ticks on a frame of 30 or
// above.
constexpr std::int32_t kIdleFrom = 30;
constexpr std::int32_t kIdleLimit = 99;
constexpr std::int32_t kIdleReturnFrame = 10;

float Radians(float degrees) { return degrees * 3.14159265358979f / 180.0f; }

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return p1 * (2 * t3 - 3 * t2 + 1) + (p2 - p0) / 2 * (t3 - 2 * t2 + t) + p2 * (3 * t2 - 2 * t3) +
         (p3 - p1) / 2 * (t3 - t2);
}

Float3 CatmullRom(const Float3& p0, const Float3& p1, const Float3& p2, const Float3& p3, float t) {
  return {CatmullRom(p0.x, p1.x, p2.x, p3.x, t), CatmullRom(p0.y, p1.y, p2.y, p3.y, t),
          CatmullRom(p0.z, p1.z, p2.z, p3.z, t)};
}

Float3 Lerp(const Float3& a, const Float3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

CPlayback::CPlayback(scene::DOrezErodoz3O& scene, scene::RowList& rows, PlaybackPorts ports,
                     std::u16string programFolder)
    : m_scene(scene), m_rows(rows), m_ports(ports), m_programFolder(std::move(programFolder)) {}

float CPlayback::Step() const {
  // Example: a move time of 1000 gives 1 / (1000 * 30 / 1000) = 1/30, so m_t reaches 1 after 30
  // ticks; 500 gives 1/15.
  return 1.0f / (static_cast<float>(m_scene.m_cameraMoveTime) * 30.0f / 1000.0f);
}

const CTimeLineData& CPlayback::Cell(size_t row, std::int32_t frame) const {
  static const CTimeLineData kMissing;
  // A row out of range reads as one shared default cell, so reading never fails on a bad row.
  return row < m_rows.size() ? m_rows[row].CellOrDefault(frame) : kMissing;
}

CTimeLineData& CPlayback::CellForWrite(size_t row, std::int32_t frame) {
  auto& line = m_rows[row];
  // The frame is made a key cell of the row first, so a write is not lost to a default cell. A
  // negative frame is treated as frame 0. The row itself is not range-checked and must exist.
  if (frame < 0 || static_cast<size_t>(frame) >= line.m_cells.size() || !line.IsKey(frame)) {
    line.MakeKey(std::max(frame, 0));
  }
  return line.m_cells[std::max(frame, 0)];
}

bool CPlayback::IsStillModel(size_t i) const {
  if (!HasModel(i)) return false;
  const auto& animations = m_scene.m_models[i].m_animations;
  // A model counts as still when it has no animation, or when its first animation's first entry is
  // empty.
  return animations.empty() || animations[0].empty() || animations[0][0].empty();
}

void CPlayback::SetAnimationFromCell(size_t i, const CTimeLineData& cell) {
  if (!HasModel(i)) return;
  auto& model = m_scene.m_models[i];
  for (size_t a = 0; a < model.m_animations.size(); ++a) {
    const std::u16string name =
        a < model.m_animationNames.size() ? model.m_animationNames[a] : std::u16string();
    // The animation named in the cell starts at frame 0 with the cell's loop flag. A slot past the
    // names list counts as unnamed, and with several matches the last one wins.
    if (name == cell.m_animation) {
      model.m_currentAnimation = static_cast<std::int32_t>(a);
      model.m_animationFrame = 0;
      model.m_loop = cell.m_loop;
    }
  }
}

void CPlayback::SetCameraFromRowZero() {
  if (!m_rows.empty() && m_rows[0].IsKey(Current())) {
    // Only a key cell of row 0 moves the camera; otherwise the camera stays where it was.
    m_scene.m_viewCamera = m_rows[0].m_cells[Current()].m_motion;
  }
}

// ---- Operations --------------------------------------------------------------------------

bool CPlayback::PickBalloon(int x, int y) {
  float best = kPickStart;
  int hit = -1;
  // Row 0 is skipped. Of the visible balloon rows the renderer hits, the nearest wins;
  // m_selectedRow is left unchanged when none is hit.
  for (size_t i = 1; i < m_scene.m_models.size() && i < m_rows.size(); ++i) {
    if (!scene::IsBalloonRow(m_rows[i].m_name) || !m_scene.m_models[i].m_visible) continue;
    const auto distance = m_ports.renderer.PickModel(static_cast<int>(i), x, y);
    if (distance && *distance < best) {
      best = *distance;
      hit = static_cast<int>(i);
    }
  }
  if (hit < 0) return false;
  m_scene.m_selectedRow = hit;
  return true;
}

bool CPlayback::IsBalloonFocused(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !HasModel(row)) return false;
  if (!m_scene.m_models[row].m_visible) return false;
  const scene::Float4 p = m_ports.renderer.ProjectOrigin(row);
  const int w = m_ports.renderer.ViewportWidth();
  const int h = m_ports.renderer.ViewportHeight();
  const double dx = std::trunc(static_cast<double>(p.x) / p.w * (w / 2));
  const double dy = std::trunc(static_cast<double>(p.y) / p.w * (h / 2));
  // A point on the camera's plane projects nowhere: it is not in view.
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::abs(dx) > 1e9 || std::abs(dy) > 1e9) {
    return false;
  }
  const int sx = w / 2 + static_cast<int>(dx);
  const int sy = h / 2 - static_cast<int>(dy);
  // The focus band is the middle third across, and from a fifth of the height down to past the
  // bottom edge. For a 900 by 600 viewport: 300 < sx < 600 and 120 < sy < 700.
  return w / 3 < sx && sx < 2 * w / 3 && h / 5 < sy && sy < 7 * h / 6;
}

bool CPlayback::ProbeGround(const Float3& origin, const Float3& direction, float& distance) {
  const Float3 world{-origin.x, -origin.y, -origin.z};
  bool allHaveModels = true;
  bool anyEligible = false;
  // Rows are tried in order and the first hit is taken, not the nearest. Only rows keyed at the
  // current frame that have a pickable material count.
  for (size_t i = 1; i < m_rows.size(); ++i) {
    if (!HasModel(i)) {
      allHaveModels = false;
      continue;
    }
    if (!m_rows[i].IsKey(Current()) || !m_ports.renderer.HasPickableMaterial(static_cast<int>(i))) {
      continue;
    }
    anyEligible = true;
    if (auto d = m_ports.renderer.CastRay(static_cast<int>(i), world, direction)) {
      distance = *d;
      return true;
    }
  }
  // When every row has a model but none can be probed, the fixed distance keeps the height. A row
  // without a model makes the probe fail instead.
  if (allHaveModels && !anyEligible) {
    distance = kNoGroundDistance;
    return true;
  }
  return false;
}

void CPlayback::CameraSpline(std::int32_t a, std::int32_t b, float t) {
  if (m_rows.empty()) return;
  const auto& cells = m_rows[0].m_cells;
  const auto inside = [&](std::int32_t f) { return f >= 0 && static_cast<size_t>(f) < cells.size(); };
  if (!inside(a) || !inside(b)) return;
  // Catmull-Rom through row 0's frames a - 1, a, b and b + 1, with the end frames clamped. t of 0
  // gives frame a's motion and t of 1 gives frame b's.
  const auto& p0 = cells[std::max(a - 1, 0)].m_motion;
  const auto& p1 = cells[a].m_motion;
  const auto& p2 = cells[b].m_motion;
  const auto& p3 = inside(b + 1) ? cells[b + 1].m_motion : cells[b].m_motion;
  auto& camera = m_scene.m_viewCamera;
  camera.m_position = CatmullRom(p0.m_position, p1.m_position, p2.m_position, p3.m_position, t);
  camera.m_rotation = CatmullRom(p0.m_rotation, p1.m_rotation, p2.m_rotation, p3.m_rotation, t);
  camera.m_scale = CatmullRom(p0.m_scale, p1.m_scale, p2.m_scale, p3.m_scale, t);
}

void CPlayback::StopNonLoopingSounds() {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // Looping sounds of the frame keep playing; each non-looping one is stopped by name.
    const CTimeLineData* cell = m_rows[i].Cell(Current());
    if (!cell) {
      m_ports.sounds.Stop(u"");
    } else if (!cell->m_loop) {
      m_ports.sounds.Stop(cell->m_sound);
    }
  }
}

void CPlayback::Walk() {
  if (!HasRowsAndModels()) return;
  auto& position = m_scene.m_viewCamera.m_position;
  float x = position.x, z = position.z;
  const float ry = m_scene.m_viewCamera.m_rotation.y;
  if (m_keyLeft || m_keyRight) {
    // Sideways steps go at 270 degrees (left) or 90 degrees (right) from the camera's yaw; forward
    // wins when forward and back are both held.
    const float a = Radians(ry + (m_keyLeft ? 270.0f : 90.0f));
    x -= std::cos(a) * kWalkSideways;
    z += std::sin(a) * kWalkSideways;
  }
  if (m_keyForward) {
    x -= std::cos(Radians(ry)) * kWalkForward;
    z += std::sin(Radians(ry)) * kWalkForward;
  } else if (m_keyBack) {
    x += std::cos(Radians(ry)) * kWalkForward;
    z -= std::sin(Radians(ry)) * kWalkForward;
  }
  const float probeY = position.y - kProbeHeight;
  float distance = 0;
  if (ProbeGround({x, probeY, z}, {0, -1, 0}, distance)) {
    // The camera takes the new x and z only when the probe succeeds; otherwise it does not move at
    // all.
    position = {x, probeY + distance - kEyeHeight, z};
  }
}

void CPlayback::AdvanceAnimations() {
  for (auto& model : m_scene.m_models) importer::AdvanceAnimation(model);
}

// ---- Frame entry -------------------------------------------------------------------------

void CPlayback::EnterFrame(float tStart) {
  switch (Mode()) {
    case 1:
    case 6:
      EnterFrameModes1And6(tStart);
      break;
    case 2:
      SetCameraFromRowZero();
      EnterFrameCommon(false, true);
      break;
    case 3:
      Mode3Step();
      break;
    case 4:
      SetCameraFromRowZero();
      EnterFrameCommon(true, false);
      break;
    case 5:
      Mode5Centres();
      EnterFrameCommon(false, true);
      break;
    default:
      break;
  }
}

void CPlayback::EnterFrameModes1And6(float tStart) {
  m_t = tStart;
  // Entering frame 0 starts over: the camera comes from frame 0, and earlier answers are dropped.
  if (Current() < 1) {
    m_previous = 0;
    m_answers.clear();
  }
  // A package link replaces the story mid-way; the loop goes on over the new rows.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // The cell is copied, not referenced, because a package link opened below may replace the rows
    // it came from.
    const CTimeLineData cell = Cell(i, Current());
    SetAnimationFromCell(i, cell);
    if (HasModel(i)) m_scene.m_models[i].m_visible = m_rows[i].IsKey(Current());
    if (!m_rows[i].IsKey(Current())) continue;
    if (cell.m_skipMode == scene::kSkipCheckBox) ShowCheckBoxState(static_cast<int>(i), Current());
    if (IsStillModel(i)) m_ports.sounds.Play(cell.m_sound, cell.m_loop);
    if (scene::IsFadeInRow(m_rows[i].m_name)) {
      m_scene.m_fadeLevel = 1;
    } else if (scene::IsFadeOutRow(m_rows[i].m_name)) {
      m_scene.m_fadeLevel = 0;
    }
    const bool balloon = scene::IsBalloonRow(m_rows[i].m_name);
    OpenBalloonLinks(cell, true);
    // A camera action of n sets m_t to n - 1: 1 restarts the move from the previous frame, and 2
    // puts the camera on this frame at once.
    if (balloon && cell.m_cameraAction > 0) m_t = static_cast<float>(cell.m_cameraAction - 1);
  }
  m_earlierHistory.push_back(m_beforePrevious);
  m_history.push_back(m_previous);
}

void CPlayback::EnterFrameCommon(bool resetSoundStarted, bool playSounds) {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const CTimeLineData cell = Cell(i, Current());
    SetAnimationFromCell(i, cell);
    if (resetSoundStarted) m_rows[i].m_soundStarted = false;
    if (HasModel(i)) m_scene.m_models[i].m_visible = m_rows[i].IsKey(Current());
    if (!m_rows[i].IsKey(Current())) continue;
    if (playSounds && (scene::IsBalloonRow(m_rows[i].m_name) || IsStillModel(i))) {
      m_ports.sounds.Play(cell.m_sound, cell.m_loop);
    }
    OpenBalloonLinks(cell, false);
  }
}

void CPlayback::Mode3Step() {
  // Advances only from frame 0, or once the wheel has raised m_t past 1. Past row 0's last cell it
  // wraps to frame 0.
  if (!(Current() == 0 || m_t > 1)) return;
  m_previous = Current();
  Current() += 1;
  m_t = 0;
  if (!m_rows.empty() && !m_rows[0].Cell(Current())) {
    Current() = 0;
    m_previous = 0;
  }
  EnterFrameCommon(false, true);
}

Float3 CPlayback::NegatedBalloonMean(std::int32_t frame, bool firstCells, bool& found) const {
  Float3 sum{};
  int count = 0;
  for (const auto& row : m_rows) {
    if (!scene::IsBalloonRow(row.m_name)) continue;
    const std::int32_t f = firstCells ? 0 : frame;
    if (!row.IsKey(f)) continue;
    const Float3& p = row.m_cells[f].m_motion.m_position;
    sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    ++count;
  }
  found = count > 0;
  // Example: balloons at x 10 and x 30 give a centre at x -20.
  if (!found) return {};
  const float n = static_cast<float>(count);
  return {-sum.x / n, -sum.y / n, -sum.z / n};
}

void CPlayback::Mode5Centres() {
  // The four orbit points slide along by one. A frame without balloon keys keeps the earlier
  // centre.
  m_orbit[0] = m_orbit[1];
  m_orbit[1] = m_orbit[2];
  bool found = false;
  const Float3 here = NegatedBalloonMean(Current(), false, found);
  if (found) m_orbit[2] = here;
  const Float3 next = NegatedBalloonMean(Current() + 1, false, found);
  m_orbit[3] = found ? next : m_orbit[2];
  m_t = 0;
  // On frame 0, m_t starts at 1, so the pivot rests on the current centre.
  if (Current() < 1) {
    m_t = 1;
    m_previous = 0;
  }
}

// ---- Going back (mode 1) -----------------------------------------------------------------

void CPlayback::PopFrames() {
  // Both history stacks must be non-empty. EnterFrameModes1And6 pushes them together, one pair per
  // frame entered.
  m_previous = m_earlierHistory.back();
  m_earlierHistory.pop_back();
  Current() = m_history.back();
  m_history.pop_back();
}

void CPlayback::StepBack() {
  PopFrames();
  if (m_scene.m_selectedRow >= 0) {
    const std::u16string line = FirstLine(Cell(m_scene.m_selectedRow, Current()).m_words);
    const size_t eq = line.find(u'=');
    // Takes back the answer recorded when this balloon was clicked, whose first line held '='
    // after its start.
    if (eq != std::u16string::npos && eq > 0 && !m_answers.empty()) m_answers.pop_back();
  }
  // Fade frames are passed over: going back lands on the frame before them.
  const size_t limit = m_rows.empty() ? 0 : m_rows[0].m_cells.size();
  // Bounded by row 0's cell count, so a run of fade frames cannot loop forever.
  for (size_t n = 0; n < limit; ++n) {
    bool onFade = false;
    for (const auto& row : m_rows) {
      if (row.IsKey(Current()) &&
          (scene::IsFadeInRow(row.m_name) || scene::IsFadeOutRow(row.m_name))) {
        onFade = true;
      }
    }
    if (!onFade || m_history.empty() || m_earlierHistory.empty()) break;
    PopFrames();
  }
  // m_t is set to 1, so the camera rests on the frame reached instead of moving again.
  m_t = 1;
  m_goingBack = false;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const CTimeLineData cell = Cell(i, Current());
    SetAnimationFromCell(i, cell);
    const bool keyed = m_rows[i].IsKey(Current());
    if (HasModel(i)) m_scene.m_models[i].m_visible = keyed;
    if (!keyed) continue;
    if (scene::IsBalloonRow(m_rows[i].m_name) || IsStillModel(i)) {
      m_ports.sounds.Play(cell.m_sound, cell.m_loop);
    }
    if (cell.m_skipMode == scene::kSkipCheckBox) ShowCheckBoxState(static_cast<int>(i), Current());
  }
}

// ---- Events ------------------------------------------------------------------------------

void CPlayback::AdvanceOnRequest() {
  // Each finished fade advances exactly one frame; the flag is cleared first, so the next tick
  // does not advance again.
  if (!m_scene.m_fadeFinished) return;
  m_scene.m_fadeFinished = false;
  m_previous = Current();
  Current() += 1;
  EnterFrame(0.0f);
}

namespace {
// Marks a playback event as running. A port may run the shell's event loop inside an event (a
// message box about a package link); the ticks and clicks it delivers then are dropped instead of
// changing the story under the event that is still running.
class EventScope {
 public:
  // entered_ is true only for the outermost scope, and only that scope clears the flag again.
  explicit EventScope(bool& running) : running_(running), entered_(!running) { running_ = true; }
  ~EventScope() {
    if (entered_) running_ = false;
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& running_;
  bool entered_;
};
}  // namespace

void CPlayback::Tick() {
  const EventScope event(m_inEvent);
  if (!event.Entered()) return;
  const float step = Step();
  switch (Mode()) {
    case 1:
      if (HasRowsAndModels()) {
        // The camera is placed for the old m_t before m_t moves on.
        CameraSpline(m_previous, Current(), m_t);
        if (Current() > 0) {
          if (!m_goingBack) {
            m_t = std::min(1.0f, m_t + step);
          } else {
            // Going back runs m_t down; once it falls below 0, StepBack restores the previous
            // frame pair.
            m_t -= step;
            if (m_t < 0 && !m_earlierHistory.empty()) StepBack();
          }
        }
      }
      if (m_scene.m_fadeFinished) {
        m_scene.m_fadeFinished = false;
        m_previous = Current();
        // With no selected row (-1), row 0 is read, but toTarget is false, so the story goes on to
        // the next frame. A selected kSkipToFrame balloon sends it to its target frame.
        const CTimeLineData& cell = Cell(static_cast<size_t>(std::max(m_scene.m_selectedRow, 0)), Current());
        const bool toTarget = m_scene.m_selectedRow >= 0 && cell.m_skipMode == scene::kSkipToFrame;
        Current() = toTarget ? cell.m_targetFrame : Current() + 1;
        EnterFrame(1.0f);
      }
      break;
    case 2:
    case 4:
      Walk();
      if (Mode() == 4) {
        m_ports.renderer.RenderFrame();
        for (size_t i = 0; i < m_rows.size(); ++i) {
          // In mode 4, a still model's sound starts once, on the first tick its origin lies in the
          // focus band. The frame is rendered before the projection is checked.
          if (IsStillModel(i) && IsBalloonFocused(static_cast<int>(i)) && !m_rows[i].m_soundStarted) {
            const CTimeLineData& cell = Cell(i, Current());
            m_ports.sounds.Play(cell.m_sound, cell.m_loop);
            m_rows[i].m_soundStarted = true;
          }
        }
      }
      AdvanceOnRequest();
      break;
    case 3:
      // Both frames need a cell in row 0 before the camera is placed between them.
      if (HasRowsAndModels() && m_rows[0].Cell(m_previous) && m_rows[0].Cell(Current())) {
        const auto& a = m_rows[0].m_cells[m_previous].m_motion;
        const auto& b = m_rows[0].m_cells[Current()].m_motion;
        auto& camera = m_scene.m_viewCamera;
        camera.m_position = Lerp(a.m_position, b.m_position, m_t);
        camera.m_rotation = Lerp(a.m_rotation, b.m_rotation, m_t);
        camera.m_scale = Lerp(a.m_scale, b.m_scale, m_t);
      }
      if (m_scene.m_fadeFinished) {
        m_scene.m_fadeFinished = false;
        Mode3Step();
      }
      break;
    case 5:
      m_scene.m_viewCamera.m_pivot = CatmullRom(m_orbit[0], m_orbit[1], m_orbit[2], m_orbit[3], m_t);
      if (Current() > 0) m_t = std::min(1.0f, m_t + step);
      // The spin left by a drag shrinks 2% a tick: 10 becomes 9.8, then 9.604.
      m_spin *= kSpinDecay;
      m_scene.m_viewCamera.m_rotation.y += m_spin;
      AdvanceOnRequest();
      break;
    case 6:
      if (!m_ports.sounds.IsPlaying()) {
        // The idle count runs only while nothing plays; any sound resets it.
        if (Current() >= kIdleFrom) {
          m_idleTicks += 1;
          if (m_idleTicks > kIdleLimit) {
            m_idleTicks = 0;
            m_previous = Current();
            Current() = kIdleReturnFrame;
            EnterFrame(0.0f);
            // Returns before this tick's redraw request and animation step.
            return;
          }
        }
      } else {
        m_idleTicks = 0;
      }
      if (HasRowsAndModels()) {
        CameraSpline(m_previous, Current(), m_t);
        if (Current() > 0) m_t = std::min(1.0f, m_t + step);
      }
      AdvanceOnRequest();
      break;
    default:
      break;
  }
  m_ports.renderer.RequestRedraw();
  AdvanceAnimations();
}

bool CPlayback::InMotion() const {
  if (m_scene.m_fadeFinished) return true;
  for (const auto& model : m_scene.m_models) {
    if (importer::AnimationMoves(model)) return true;
  }
  const std::int32_t frame = m_scene.m_frame;
  switch (Mode()) {
    case 1:
      return HasRowsAndModels() && frame > 0 && (m_goingBack || m_t < 1);
    case 2:
    case 4:
      return m_keyLeft || m_keyRight || m_keyForward || m_keyBack;
    case 5: {
      // The spin decays towards the smallest float and never quite reaches 0: it moves the
      // camera only while adding it still changes the rotation.
      const float y = m_scene.m_viewCamera.m_rotation.y;
      return (frame > 0 && m_t < 1) || y + m_spin * kSpinDecay != y;
    }
    case 6:
      return frame >= kIdleFrom || (HasRowsAndModels() && frame > 0 && m_t < 1);
    default:
      return false;
  }
}

void CPlayback::ClickMode1(int x, int y) {
  if (m_goingBack) return;
  const bool moving = Current() != 0 && m_t < 1;
  const bool fading = m_scene.m_fadeLevel > 0 && m_scene.m_fadeLevel < 1;
  // Balloons take no click while the camera moves or a fade is partway done.
  if (!moving && !fading && PickBalloon(x, y) &&
      scene::IsBalloonRow(m_rows[m_scene.m_selectedRow].m_name)) {
    const int row = m_scene.m_selectedRow;
    const CTimeLineData cell = Cell(row, Current());
    const std::int32_t s = cell.m_skipMode;
    if (s == scene::kSkipNext || s == scene::kSkipToFrame) {
      StopNonLoopingSounds();
      // The answer is recorded before the frame changes, while Current() is still the frame it was
      // asked on.
      RecordAdvanceAnswer(row, Current());
    }
    if (s == scene::kSkipNext || s == scene::kSkipToFrame) {
      // The old previous frame is kept in m_beforePrevious, so EnterFrame can push both for going
      // back.
      m_beforePrevious = m_previous;
      m_previous = Current();
      Current() = s == scene::kSkipNext ? Current() + 1 : cell.m_targetFrame;
    } else if (s == scene::kSkipCheckBox) {
      HandleCheckBoxClick(row, Current());
      return;
    } else if (s == scene::kSkipNone) {
      // kSkipNone ignores the click; a skip mode other than those named re-enters the same frame.
      return;
    }
    EnterFrame(0.0f);
  }
  if (m_t >= 1) {
    // The button's corner of the area the story is drawn in (the whole window at the story's
    // own shape: a twentieth of its width, a tenth of its height).
    const engine::ScreenFit fit = engine::FitScreen(m_scene.m_bufferWidth, m_scene.m_bufferHeight);
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (!m_rows[i].IsKey(Current()) || !scene::IsBackButtonRow(m_rows[i].m_name)) continue;
      // Any back-button row keyed here takes a click left of backRight and at or below backTop.
      // Going back starts only when there is history to return to.
      if (x < fit.backRight && y >= fit.backTop) {
        StopNonLoopingSounds();
        if (!m_earlierHistory.empty()) {
          m_t = 1;
          m_goingBack = true;
        }
      }
    }
  }
}

bool CPlayback::JumpFromPickedBalloon(int x, int y, bool needSoundStarted, bool setPrevious) {
  if (!PickBalloon(x, y)) return false;
  const int row = m_scene.m_selectedRow;
  if (!scene::IsBalloonRow(m_rows[row].m_name)) return false;
  if (needSoundStarted && !m_rows[row].m_soundStarted) return false;
  const CTimeLineData& cell = Cell(row, Current());
  if (setPrevious) m_previous = Current();
  // Any skip mode but kSkipNext goes to the cell's target frame.
  Current() = cell.m_skipMode == scene::kSkipNext ? Current() + 1 : cell.m_targetFrame;
  return true;
}

void CPlayback::LeftDown(int x, int y) {
  const EventScope event(m_inEvent);
  if (!event.Entered()) return;
  m_leftHeld = true;
  m_lastX = x;
  m_lastY = y;
  switch (Mode()) {
    case 1:
      ClickMode1(x, y);
      break;
    case 2:
      if (JumpFromPickedBalloon(x, y, false, false)) EnterFrame(0.0f);
      break;
    case 4:
      if (JumpFromPickedBalloon(x, y, true, false)) EnterFrame(0.0f);
      break;
    case 5:
      // Mode 5 takes clicks only on frame 0, or once the orbit move has finished.
      if ((Current() == 0 || m_t == 1.0f) && JumpFromPickedBalloon(x, y, false, true)) EnterFrame(0.0f);
      break;
    case 6:
      if (!(Current() != 0 && m_t < 1) && !m_ports.sounds.IsPlaying() &&
          JumpFromPickedBalloon(x, y, false, true)) {
        EnterFrame(0.0f);
      }
      break;
    default:
      break;
  }
}

void CPlayback::LeftUp() { m_leftHeld = false; }

void CPlayback::RightDown(int x, int y) {
  const EventScope event(m_inEvent);
  if (!event.Entered()) return;
  m_rightHeld = true;
  m_lastX = x;
  m_lastY = y;
}

void CPlayback::RightUp() { m_rightHeld = false; }

void CPlayback::MouseMove(int x, int y) {
  const int mode = Mode();
  if ((mode == 2 || mode == 4 || mode == 5) && HasRowsAndModels() && (m_leftHeld || m_rightHeld)) {
    const float dx = static_cast<float>(x - m_lastX);
    const float dy = static_cast<float>(y - m_lastY);
    // A drag turns the camera a tenth of a degree per pixel: 50 pixels across add 5 to the yaw.
    // Mode 5 also sets the spin to half of the last move across.
    m_scene.m_viewCamera.m_rotation.y += dx / 10;
    m_scene.m_viewCamera.m_rotation.x += dy / 10;
    if (mode == 5) m_spin = dx * 0.5f;
  }
  m_lastX = x;
  m_lastY = y;
}

bool& CPlayback::KeyFlag(MoveKey key) {
  switch (key) {
    case MoveKey::Left: return m_keyLeft;
    case MoveKey::Right: return m_keyRight;
    case MoveKey::Forward: return m_keyForward;
    case MoveKey::Back: break;
  }
  // Back, and any value outside the enum, map to m_keyBack.
  return m_keyBack;
}

void CPlayback::KeyDown(MoveKey key) { KeyFlag(key) = true; }
void CPlayback::KeyUp(MoveKey key) { KeyFlag(key) = false; }

void CPlayback::Wheel(int delta) {
  // A turn with no vertical part (a tilt wheel, a sideways swipe) is no step.
  if (delta == 0) return;
  const EventScope event(m_inEvent);
  if (!event.Entered()) return;
  switch (Mode()) {
    case 3: {
      // Fine-grained wheels and touchpads send many small deltas: they add up to one step a
      // notch (120). A turn the other way starts counting afresh.
      if ((m_wheelRest < 0) != (delta < 0)) m_wheelRest = 0;
      m_wheelRest += delta;
      while (m_wheelRest <= -kWheelNotch || m_wheelRest >= kWheelNotch) {
        const bool towardsUser = m_wheelRest < 0;
        m_wheelRest += towardsUser ? kWheelNotch : -kWheelNotch;
        // A turn towards the user (negative) adds 0.1 to m_t; a turn away takes 0.1 off, down to
        // 0. Mode3Step advances once m_t exceeds 1. Example: deltas of 40, 40 and 40 reach 120 on
        // the third, which makes one step.
        m_t += towardsUser ? kWheelStep : -kWheelStep;
        m_t = std::max(m_t, 0.0f);
        Mode3Step();
      }
      break;
    }
    case 2:
    case 4:
    case 5: {
      // Example: a delta of 120 adds 0.06 to each scale axis; a scale at or below 0 is held at
      // 0.001.
      const float f = static_cast<float>(delta) / 2000.0f;
      for (float* s : {&m_scene.m_viewCamera.m_scale.x, &m_scene.m_viewCamera.m_scale.y,
                       &m_scene.m_viewCamera.m_scale.z}) {
        *s += f;
        if (*s <= 0) *s = 0.001f;
      }
      break;
    }
    default:
      break;
  }
}

void CPlayback::Reset(int hint) {
  // Hint 1 is a full restart: fades, check boxes, sounds, visibility and animations of the frame-0
  // keys, with m_t, m_previous and spin back to 0. Any hint resets the orbit and the camera
  // position.
  if (hint == 1) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (!m_rows[i].IsKey(0)) continue;
      if (scene::IsFadeInRow(m_rows[i].m_name)) {
        m_scene.m_fadeLevel = 1;
      } else if (scene::IsFadeOutRow(m_rows[i].m_name)) {
        m_scene.m_fadeLevel = 0;
      }
      if (Cell(i, Current()).m_skipMode == scene::kSkipCheckBox) {
        ShowCheckBoxState(static_cast<int>(i), Current());
      }
    }
    // Mode 4 plays no sound on entry; its sounds wait until a still model comes into focus during
    // Tick.
    if (Mode() != 4) {
      for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].IsKey(0)) continue;
        const CTimeLineData& cell = Cell(i, Current());
        m_ports.sounds.Play(cell.m_sound, cell.m_loop);
      }
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (HasModel(i)) m_scene.m_models[i].m_visible = m_rows[i].IsKey(Current());
      SetAnimationFromCell(i, Cell(i, Current()));
    }
    m_t = 0;
    m_previous = 0;
    m_spin = 0;
  }
  // All four orbit points collapse onto one point: the mean of the balloons' frame-0 cells in mode
  // 5, or the origin otherwise.
  m_orbit[2] = {};
  if (Mode() == 5) {
    bool found = false;
    const Float3 mean = NegatedBalloonMean(0, true, found);
    if (found) m_orbit[2] = mean;
  }
  m_orbit[0] = m_orbit[1] = m_orbit[3] = m_orbit[2];
  m_scene.m_viewCamera.m_pivot = m_orbit[2];
  m_scene.m_viewCamera.m_position = {0, 0, -1000};
}

}  // namespace player
