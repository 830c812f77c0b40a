/*
 * Writes the story script: script tags for the camera and for each distinct row's model, the
 * VarirerWebPlayer constructor, its sound list, the timeline cells of every row and the scene
 * settings. Row 0 is the camera, and rows from 1 on line up with model indices. Class names come
 * from ScriptClassName, the same function WriteModelScript names its classes with, and file names
 * come from ModelScriptFileName.
 */
#include "export/StoryScript.h"

#include "engine/audio/SoundName.h"
#include "export/ModelFileName.h"
#include "export/ModelScript.h"
#include "export/ScriptClassName.h"
#include "export/ScriptEscape.h"
#include "export/ScriptText.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "scene/RowRoles.h"

namespace exporter {
namespace {

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

// Writes one setT line with these arguments: the words, the animation index, the kind, nine motion
// values, skip mode, target frame, the sound index (-1 when no sound matches), the loop flag as 0
// or 1, and the camera action lowered by one.
void WriteCell(std::string& out, const scene::DOrezErodoz3O& scene, std::int32_t row,
               const scene::CTimeLineData& cell, const std::vector<scene::CWavData>& sounds) {
  out += "\tthis.setT(\"";
  // With joinLines, a line break inside the words becomes kLineJoin, which the player turns back
  // into a break.
  out += EscapeScriptString(Utf8(cell.m_words), true);
  out += "\",";
  AppendInt(out, scene.FindAnimation(row, cell.m_animation));
  out += ',';
  AppendInt(out, cell.m_kind);
  out += ",[";
  const scene::CMotion& m = cell.m_motion;
  const float values[9] = {m.m_position.x, m.m_position.y, m.m_position.z,
                           m.m_rotation.x, m.m_rotation.y, m.m_rotation.z,
                           m.m_scale.x,    m.m_scale.y,    m.m_scale.z};
  for (int i = 0; i < 9; ++i) {
    AppendFixed(out, values[i], 4);
    out += i < 8 ? "," : "],";
  }
  AppendInt(out, cell.m_skipMode);
  out += ',';
  AppendInt(out, cell.m_targetFrame);
  out += ',';
  AppendInt(out, FindSoundIndex(sounds, cell.m_sound));
  out += ',';
  AppendInt(out, cell.m_loop ? 1 : 0);
  out += ',';
  // For example, a camera action of 0 is written as -1.
  AppendInt(out, static_cast<std::int64_t>(cell.m_cameraAction) - 1);
  out += ");\n";
}

}  // namespace

// Index 0 is always Camera. After that, animation is checked first, combined with the balloon
// test, and then the flat kinds in a fixed order. index must name a row.
std::string RowKindName(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        std::int32_t index) {
  if (index == 0) return "Camera";
  const std::u16string& name = rows[index].m_name;
  const bool animated = static_cast<std::size_t>(index) < scene.m_models.size() &&
                        IsAnimated(scene.m_models[index]);
  const bool balloon = scene::IsBalloonRow(name);
  if (animated) return balloon ? "Fukidashi_BoneModel3D" : "BoneModel3D";
  if (balloon) return "Fukidashi";
  if (scene::IsBackButtonRow(name)) return "EffectBack";
  if (scene::IsEffectRow(name)) return "Effect";
  if (scene::IsBackgroundRow(name)) return "Background";
  if (scene::IsFadeInRow(name)) return "FadeIn";
  if (scene::IsFadeOutRow(name)) return "FadeOut";
  return "Model3D";
}

// Names are compared after LowerSoundName, so case does not matter; the first match wins.
std::int32_t FindSoundIndex(const std::vector<scene::CWavData>& sounds, std::u16string_view name) {
  const std::u16string wanted = engine::audio::LowerSoundName(name);
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (engine::audio::LowerSoundName(sounds[i].m_name) == wanted) {
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

bool WriteStoryScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::vector<scene::CWavData>& sounds,
                      const std::filesystem::path& path) {
  ScriptFile file;
  if (!file.Open(path)) return false;
  std::string& out = file.Text();
  out += "document.write('<script type=\"text/javascript\" src=\"models/VarirerCamera.js\"></script>');\n";
  // A row whose name equals any earlier row's name, the camera row included, gets no second tag;
  // for example, rows Camera, A, B, A give tags for A and B only.
  for (std::size_t j = 1; j < rows.size(); ++j) {
    bool repeated = false;
    for (std::size_t k = 0; k < j && !repeated; ++k) repeated = rows[k].m_name == rows[j].m_name;
    const auto file = ModelScriptFileName(rows[j].m_name);
    if (repeated || !file) continue;
    out += "document.write('<script type=\"text/javascript\" src=\"models/";
    out += EscapeScriptString(UrlPathText(*file), false);
    out += "\"></script>');\n";
  }
  out += "\nvar VarirerWebPlayer = function(models,audios,ext)\n{\n\tmodels.push(new VarirerCamera());\n";
  for (std::size_t j = 1; j < rows.size(); ++j) {
    // A row whose name can name no script file keeps its place with the camera's empty model.
    const std::string model =
        ModelScriptFileName(rows[j].m_name) ? ScriptClassName(rows[j].m_name) : "VarirerCamera";
    out += "\tmodels.push(new " + model + "());\n";
  }
  out += "\tvar sounds = [";
  // Writes entries 0 to size minus 2, with commas between them; three sounds give two names, and
  // zero or one sound gives an empty list.
  for (std::size_t i = 0; i + 1 < sounds.size(); ++i) {
    out += '"';
    // The names only make the sounds' addresses.
    out += EscapeScriptString(UrlPathText(Utf8(platform::FileTitle(sounds[i].m_name))), false);
    out += '"';
    if (i + 2 < sounds.size()) out += ',';
  }
  out += "];\n";
  // The loop uses a global i, which is why "i" appears among the taken class names.
  out += "\tfor ( i = 0; i < sounds.length; i++ )\n\t{\n"
         "\t\taudios.push(new Audio(\"sounds/\"+sounds[i]+ext));\n"
         "\t\taudios[i].load();\n\t}\n";
  for (std::size_t m = 0; m < rows.size(); ++m) {
    for (const scene::CTimeLineData& cell : rows[m].m_cells) {
      WriteCell(out, scene, static_cast<std::int32_t>(m), cell, sounds);
      file.FlushWhenLarge();
    }
    out += "\tthis.setT2(\"" + RowKindName(scene, rows, static_cast<std::int32_t>(m)) + "\");\n";
  }
  // Reads one byte of the colour value; the shifts 0, 8 and 16 take its bytes from lowest to
  // highest.
  const auto byte = [](scene::COLORREF c, int shift) { return (c >> shift) & 0xFF; };
  out += "\n\tthis._cameraTime = ";
  AppendInt(out, scene.m_cameraMoveTime);
  out += ";\n\tthis._fadeTime = ";
  AppendInt(out, scene.m_fadeTime);
  out += ";\n\t_fov = ";
  AppendFixed(out, scene.m_fieldOfView, 4);
  out += ";\n\t_near = ";
  AppendFixed(out, scene.m_nearClip, 4);
  out += ";\n\t_far = ";
  AppendFixed(out, scene.m_farClip, 4);
  out += ";\n\t_gl.clearColor(";
  for (int shift : {0, 8, 16}) {
    // Scales each byte to the 0 to 1 range; for example, 255 gives 1.0000 and 128 gives 0.5020.
    AppendFixed(out, byte(scene.m_backColor, shift) / 255.0, 4);
    out += ", ";
  }
  out += "1);\n\t_fukidashiFontSize = ";
  AppendFixed(out, scene.m_fontSize, 1);
  out += ";\n\t_fontColor= \"rgba(";
  for (int shift : {0, 8, 16}) {
    AppendInt(out, byte(scene.m_fontColor, shift));
    out += ", ";
  }
  out += "255)\";\n\tthis._playerMode = ";
  AppendInt(out, scene.m_playerMode);
  out += ";\n};\nVarirerWebPlayer.prototype = new TimeLine();\n";
  return file.Close();
}

}  // namespace exporter
