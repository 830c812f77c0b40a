#pragma once
// What playback needs from the outside world, as small interfaces. The Qt view implements them
// with the engine, the sound bank and real dialogs; tests implement them with fakes.
#include <optional>
#include <string>

#include "scene/Types.h"

namespace player {

// The frame renderer and the queries that need its matrices. "The current frame" is the scene's
// m_frame; "the current view" is the view matrix of the last drawn frame.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the player's frame now, unless it would repeat the frame drawn last.
  virtual void RenderFrame() = 0;
  // Asks for the window to be redrawn soon, when its picture changed.
  virtual void RequestRedraw() = 0;
  // The distance to the nearest pickable face of model `index` (at its world matrix of the current
  // frame, seen through the current view) along the pick ray through client point (x, y).
  virtual std::optional<float> PickModel(int index, int x, int y) = 0;
  // The distance to the nearest pickable face of model `index` at its world matrix of the current
  // frame along a ray in world coordinates.
  virtual std::optional<float> CastRay(int index, const scene::Float3& origin,
                                       const scene::Float3& direction) = 0;
  // True when the model has a material faces can be picked with.
  virtual bool HasPickableMaterial(int index) = 0;
  // The origin of model `index` at the current frame transformed by view x projection.
  virtual scene::Float4 ProjectOrigin(int index) = 0;
  // The viewport's width and height in pixels.
  virtual int ViewportWidth() = 0;
  virtual int ViewportHeight() = 0;
};

// The sound bank as playback uses it.
class Sounds {
 public:
  virtual ~Sounds() = default;
  // Restarts the named sound, looping when loop is set; "停止" stops every sound.
  virtual void Play(const std::u16string& name, bool loop) = 0;
  // True while any sound plays.
  virtual bool IsPlaying() = 0;
  // Stops every sound of that name (compared lower-cased) when anything plays.
  virtual void Stop(const std::u16string& name) = 0;
};

// The answer prompt: one line of text with OK and cancel.
class Prompt {
 public:
  struct Answer {
    bool confirmed = false;
    std::u16string text;  // as typed on OK; the pre-filled text after a cancel
  };
  virtual ~Prompt() = default;
  virtual Answer Ask(const std::u16string& prefilled) = 0;
};

// The 30 ms playback timer, stopped while a prompt is open.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void Stop() = 0;
  virtual void Start() = 0;
};

// Opens what balloons link to.
class Opener {
 public:
  virtual ~Opener() = default;
  // A web address, handed to the desktop's opener.
  virtual void OpenAddress(const std::u16string& address) = 0;
  // Another package, through the document's open operation (which resets playback).
  virtual void OpenPackage(const std::u16string& path) = 0;
};

}  // namespace player
