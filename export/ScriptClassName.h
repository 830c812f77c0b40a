#pragma once
// The JavaScript name of a row's model class in the generated scripts.
#include <string>
#include <string_view>

namespace exporter {

// The class name (UTF-8) for a row name. A name the browser can take as a global name of the
// story's own stays as it is: an identifier of ASCII letters, digits and underscores, Japanese
// kana and ideographs, full-width letters and digits or accented Latin letters, which is no
// reserved word and no name the page, the player library or the browser window already holds.
// Any other name is written as "$" followed by its UTF-16 units, ASCII letters, digits and the
// underscore as they are and every other unit as "$" and four lower-case hex digits. Kept names
// never start with "$" and the written form reads back, so two rows share a class only when their
// names are equal.
std::string ScriptClassName(std::u16string_view rowName);

// True for a name the generated scripts cannot declare as a global class: a JavaScript reserved
// word or literal, the player library's namespace object "Varirer", a name the story and model
// scripts or the page are written with (TimeLine, Model3D, initTexture, _fov, initWebGL and so
// on), or a property of the browser window that the player relies on or that cannot be replaced.
bool IsTakenScriptName(std::u16string_view name);

}  // namespace exporter
