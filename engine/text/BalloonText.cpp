#include "engine/text/BalloonText.h"

#include <cairo.h>
#include <climits>
#include <algorithm>
#include <pango/pangocairo.h>

#include "platform/Encoding.h"

namespace engine {

struct BalloonText::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  PangoFontDescription* font = nullptr;

  ~Impl() {
    if (font) pango_font_description_free(font);
    if (layout) g_object_unref(layout);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

std::unique_ptr<BalloonText> BalloonText::Create(float fontPixels) {
  std::unique_ptr<BalloonText> text(new BalloonText);
  text->impl_ = std::make_unique<Impl>();
  Impl& impl = *text->impl_;
  // RGB24: 32 bits a pixel in BGRA byte order on little-endian machines, alpha unused.
  impl.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  if (cairo_surface_status(impl.surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl.cr = cairo_create(impl.surface);
  if (cairo_status(impl.cr) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl.layout = pango_cairo_create_layout(impl.cr);
  if (impl.layout == nullptr) return nullptr;

  // Sub-pixel antialiasing of the glyphs, without hinting of the metrics so that text scaled by
  // the resolution keeps its proportions.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(impl.layout), options);
  cairo_font_options_destroy(options);

  impl.font = pango_font_description_from_string("Meiryo, Noto Sans CJK JP, Noto Sans JP, sans");
  pango_font_description_set_weight(impl.font, PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(impl.font, PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(impl.font, PANGO_STRETCH_NORMAL);
  pango_font_description_set_absolute_size(impl.font, fontPixels * PANGO_SCALE);
  pango_layout_set_font_description(impl.layout, impl.font);
  pango_layout_set_alignment(impl.layout, PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(impl.layout, PANGO_WRAP_WORD_CHAR);
  return text;
}

BalloonText::~BalloonText() = default;

gpu::Result BalloonText::Render(const std::u16string& words, float dpi,
                                const scene::Float4& background) {
  Impl& impl = *impl_;
  cairo_t* cr = impl.cr;
  const double scale = dpi / 96.0;
  // The target's size in device-independent pixels at this resolution.
  const double width = kSize / scale;
  const double height = kSize / scale;

  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, background.x, background.y, background.z);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  if (!words.empty()) {
    cairo_scale(cr, scale, scale);
    pango_cairo_update_layout(cr, impl.layout);
    const std::string text = platform::ToUtf8(words);
    pango_layout_set_text(impl.layout, text.data(), static_cast<int>(text.size()));
    // A huge cell scale (from a document or package) makes the target enormous in its own
    // units; the wrap width is kept within what Pango's integer units hold.
    const double wrap = std::min(width * PANGO_SCALE, static_cast<double>(INT_MAX));
    pango_layout_set_width(impl.layout, static_cast<int>(wrap));
    PangoRectangle logical{};
    pango_layout_get_extents(impl.layout, nullptr, &logical);
    const double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    cairo_move_to(cr, 0.0, (height - textHeight) / 2.0);
    const scene::COLORREF c = brush_;
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
    pango_cairo_show_layout(cr, impl.layout);
    cairo_identity_matrix(cr);
  }
  cairo_surface_flush(impl.surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return gpu::kFail;
  // The alpha byte of RGB24 is undefined; the image is opaque.
  unsigned char* data = cairo_image_surface_get_data(impl.surface);
  const int stride = cairo_image_surface_get_stride(impl.surface);
  for (int y = 0; y < kSize; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < kSize; ++x) row[x * 4 + 3] = 255;
  }
  cairo_surface_mark_dirty(impl.surface);
  return gpu::kOk;
}

const std::uint8_t* BalloonText::Pixels() const {
  return cairo_image_surface_get_data(impl_->surface);
}

std::size_t BalloonText::RowPitch() const {
  return static_cast<std::size_t>(cairo_image_surface_get_stride(impl_->surface));
}

}  // namespace engine
