#pragma once
// The player's playback state machine: the camera glides between frames, clicks on balloons and
// the wheel advance, balloons ask and tick, fades and links act, in one of six interaction modes
// (the scene's m_playerMode). Events arrive as calls; the window shell translates its own events
// into them and implements the ports.
//
//   Tick()                  every 30 ms while InMotion() or the picture changes, and after
//                           every other event
//   LeftDown/LeftUp/RightDown/RightUp/MouseMove(x, y)   client coordinates
//   KeyDown/KeyUp(key)      movement keys
//   Wheel(delta)            120 a notch, negative towards the user; 0 (no vertical part) is
//                           ignored, smaller deltas add up
//   Events arriving while another one is handled (from an event loop a port runs) are dropped.
//   Reset(hint)             after every update of the document (hint 1 after an open)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/PlaybackPorts.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace player {

enum class MoveKey { Left, Right, Forward, Back };

struct PlaybackPorts {
  Renderer& renderer;
  Sounds& sounds;
  Prompt& prompt;
  Timer& timer;
  Opener& opener;
};

// The first line of balloon words: up to a line feed at a position above 0, without the character
// before it (normally a carriage return); the whole words when there is no such line feed.
std::u16string FirstLine(const std::u16string& words);

class CPlayback {
 public:
  // programFolder ends with a separator; package links are taken relative to it.
  CPlayback(scene::DOrezErodoz3O& scene, scene::RowList& rows, PlaybackPorts ports,
            std::u16string programFolder);

  // Events.
  void Tick();
  void LeftDown(int x, int y);
  void LeftUp();
  void RightDown(int x, int y);
  void RightUp();
  void MouseMove(int x, int y);
  void KeyDown(MoveKey key);
  void KeyUp(MoveKey key);
  void Wheel(int delta);
  void Reset(int hint);

  // Whether a tick would move anything without further input: the camera gliding or going back,
  // a walking key held, the orbit still spinning, a finished fade waiting to turn the page, the
  // idle countdown running, or a model's animation moving on. When it is false, ticks can stop
  // until the next event (the picture of a fade is the renderer's to tell).
  bool InMotion() const;

  // View state, readable by tests and the shell.
  float CameraProgress() const { return m_t; }
  std::int32_t PreviousFrame() const { return m_previous; }
  std::int32_t FrameBeforePrevious() const { return m_beforePrevious; }
  const std::vector<std::int32_t>& FrameHistory() const { return m_history; }
  const std::vector<std::int32_t>& EarlierHistory() const { return m_earlierHistory; }
  bool GoingBack() const { return m_goingBack; }
  std::int32_t IdleTicks() const { return m_idleTicks; }
  float Spin() const { return m_spin; }
  const std::array<scene::Float3, 4>& OrbitCentres() const { return m_orbit; }
  const std::vector<std::u16string>& Answers() const { return m_answers; }
  bool LeftHeld() const { return m_leftHeld; }
  bool RightHeld() const { return m_rightHeld; }

  // Playback operations, public for the renderer's mode-4 focus test and for tests.
  bool PickBalloon(int x, int y);
  bool IsBalloonFocused(int row);
  bool ProbeGround(const scene::Float3& origin, const scene::Float3& direction, float& distance);
  void CameraSpline(std::int32_t a, std::int32_t b, float t);
  void StopNonLoopingSounds();

  // Balloon forms.
  void RecordAdvanceAnswer(int row, std::int32_t frame);
  void HandleCheckBoxClick(int row, std::int32_t frame);
  std::u16string AskAnswer(int row, std::int32_t frame, const std::u16string& line);
  void ToggleCheckBox(int row, std::int32_t frame);
  void ShowCheckBoxState(int row, std::int32_t frame);
  std::u16string CollectTickValues(std::int32_t frame) const;
  std::u16string BuildAnswerQuery() const;
  void OpenBalloonLinks(const scene::CTimeLineData& cell, bool full);

 private:
  int Mode() const { return m_scene.m_playerMode; }
  std::int32_t& Current() { return m_scene.m_frame; }
  bool HasRowsAndModels() const { return !m_rows.empty() && !m_scene.m_models.empty(); }
  bool HasModel(size_t i) const { return i < m_scene.m_models.size(); }
  float Step() const;
  // The cell of row i at frame, or an empty default cell.
  const scene::CTimeLineData& Cell(size_t row, std::int32_t frame) const;
  // The cell of row i at frame for writing runtime strings: grown and keyed as needed.
  scene::CTimeLineData& CellForWrite(size_t row, std::int32_t frame);
  bool IsStillModel(size_t i) const;
  void SetAnimationFromCell(size_t i, const scene::CTimeLineData& cell);
  void SetCameraFromRowZero();
  void PaintCheckBox(int row, bool ticked);
  // The prompt, pre-filled with the cell's typed answer; stores the confirmed text full-width.
  std::u16string Ask(int row, std::int32_t frame, bool& confirmed);

  void EnterFrame(float tStart);
  void EnterFrameModes1And6(float tStart);
  void EnterFrameCommon(bool resetSoundStarted, bool playSounds);
  void Mode3Step();
  void Mode5Centres();
  void StepBack();
  void PopFrames();
  void Walk();
  void ClickMode1(int x, int y);
  // Modes 2, 4, 5 and 6: a click on a balloon jumps on.
  bool JumpFromPickedBalloon(int x, int y, bool needSoundStarted, bool setPrevious);
  scene::Float3 NegatedBalloonMean(std::int32_t frame, bool firstCells, bool& found) const;
  void AdvanceAnimations();
  bool& KeyFlag(MoveKey key);
  // The advance request of a finished fade: on to the next frame.
  void AdvanceOnRequest();

  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  PlaybackPorts m_ports;
  std::u16string m_programFolder;

  bool m_leftHeld = false, m_rightHeld = false;
  int m_lastX = 0, m_lastY = 0;
  bool m_keyLeft = false, m_keyRight = false, m_keyForward = false, m_keyBack = false;
  float m_t = 0;
  std::int32_t m_previous = 0;
  std::int32_t m_beforePrevious = 0;
  std::array<scene::Float3, 4> m_orbit{};
  float m_spin = 0;
  std::vector<std::int32_t> m_history;
  std::vector<std::int32_t> m_earlierHistory;
  bool m_goingBack = false;
  std::int32_t m_idleTicks = 0;
  std::vector<std::u16string> m_answers;
  // Wheel movement not yet making a whole notch (mode 3).
  int m_wheelRest = 0;
  // An event (tick, press, wheel) is being handled.
  bool m_inEvent = false;
};

}  // namespace player
