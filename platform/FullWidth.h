#pragma once
// Full-width forms of text typed by readers, as the Windows locale mapping to full width gives
// them for a Japanese locale: printable ASCII to the full-width forms block, the space to the
// ideographic space, half-width katakana (with a following voiced or semi-voiced mark combined)
// to full-width katakana, and the other half-width forms to their full-width counterparts.
#include <string>
#include <string_view>

namespace platform {

std::u16string ToFullWidth(std::u16string_view text);

}  // namespace platform
