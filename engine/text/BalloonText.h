#pragma once
// The balloon text surface: words drawn centred and wrapped into a 1024 x 1024 image with Pango
// and Cairo, ready to be uploaded into the text texture the balloon material shows.
//
// The text format has a fixed size in device-independent pixels (48 in the editor, 50 in the
// player); drawing at a resolution other than 96 dpi scales the text and the layout width
// together, so the words come out size * dpi / 96 pixels high and wrap at the image's width.
#include <cstdint>
#include <memory>
#include <string>

#include "gpu/Result.h"
#include "scene/Types.h"

namespace engine {

class BalloonText {
 public:
  static constexpr int kSize = 1024;

  // A surface with the font family "Meiryo" (fontconfig substitutes a Japanese font where it is
  // missing) at `fontPixels` device-independent pixels; null when the surface cannot be made.
  static std::unique_ptr<BalloonText> Create(float fontPixels);
  ~BalloonText();
  BalloonText(const BalloonText&) = delete;
  BalloonText& operator=(const BalloonText&) = delete;

  // The brush colour of the words (red in the low byte).
  void SetBrush(scene::COLORREF colour) { brush_ = colour; }

  // Fills the image with `background` (red, green, blue in 0..1) and draws the words in the brush
  // colour, centred both ways, wrapped at the width, at `dpi` (96 = one pixel per unit). Line
  // breaks in the words start new lines. Returns kOk or a failure of the drawing library.
  gpu::Result Render(const std::u16string& words, float dpi, const scene::Float4& background);

  // The image: BGRA rows, top first, kSize * 4 bytes each; the alpha bytes are all 255 (the
  // surface ignores alpha, as a balloon is opaque).
  const std::uint8_t* Pixels() const;
  std::size_t RowPitch() const;

 private:
  BalloonText() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  scene::COLORREF brush_ = 0;
};

}  // namespace engine
