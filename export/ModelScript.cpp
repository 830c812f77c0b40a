/*
 * Writes one model as a JavaScript class. Its constructor calls this.init, then writes one
 * setMaterial line per material in the model's range, then the vertex and triangle lines. A
 * skinned model also gets the bone matrices of each animation, and every model ends with
 * this.initBuffers and a prototype line. A ScriptFile collects the text, and the vertex, index and
 * matrix loops call FlushWhenLarge so that a large model reaches the disk in blocks.
 * ModelMaterialEnd bounds the materials, IsSkinned picks the vertex form, and IsAnimated and the
 * row name pick the prototype.
 */
#include "export/ModelScript.h"

#include <algorithm>
#include <string>

#include "export/ScriptClassName.h"
#include "export/ScriptEscape.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "scene/RowRoles.h"

namespace exporter {
namespace {

void Fixed(std::string& out, float value, int decimals) { AppendFixed(out, value, decimals); }

// Argument order: colour RGBA and diffuse, a quarter of ambient, emissive and specular with three
// decimals, and power with two. Then come the texture argument and the three toon colour
// components. The toon texture is added only for a textured material that is not the balloon one,
// so an untextured material's call has one argument fewer.
void WriteMaterial(ScriptFile& file, const scene::CMaterial& m, const PublishedImages& images) {
  std::string& out = file.Text();
  out += "\tthis.setMaterial(";
  for (float v : {m.m_color.x, m.m_color.y, m.m_color.z, m.m_color.w, m.m_diffuse}) {
    Fixed(out, v, 3);
    out += ',';
  }
  AppendFixed(out, m.m_ambient * 0.25, 3);
  out += ',';
  Fixed(out, m.m_emissive, 3);
  out += ',';
  Fixed(out, m.m_specular, 3);
  out += ',';
  Fixed(out, m.m_power, 2);
  out += ',';
  // The balloon material passes the literal "Fukidashi" where other materials pass a texture or
  // null.
  const bool balloon = m.m_name == scene::kBalloonMaterial;
  if (balloon) {
    out += "\"Fukidashi\"";
  } else if (m.m_texture.empty()) {
    out += "null";
  } else {
    out += "initTexture(\"models/" +
           EscapeScriptString(UrlPathText(images.NameOf(m, m.m_texture)), false) + "\")";
  }
  for (float v : {m.m_toonColor.x, m.m_toonColor.y, m.m_toonColor.z}) {
    out += ',';
    Fixed(out, v, 3);
  }
  if (!balloon && !m.m_texture.empty()) {
    if (m.m_toonTexture.empty()) {
      out += ",null";
    } else {
      out += ",initTexture(\"models/" +
             EscapeScriptString(UrlPathText(images.NameOf(m, m.m_toonTexture)), false) + "\")";
    }
  }
  out += ");\n";
}

// Writes the call, the six position and normal floats, the material number and the two texture
// coordinates with four decimals. It leaves the argument list open so the caller can add bone data
// or close it.
void AppendVertexStart(std::string& out, const char* call, const VertexRecord& r) {
  out += call;
  for (int i = 0; i < 6; ++i) {
    Fixed(out, r.positionNormal[i], 4);
    out += ',';
  }
  AppendInt(out, r.material);
  out += ',';
  Fixed(out, r.uvBonesWeights[0], 4);
  out += ',';
  Fixed(out, r.uvBonesWeights[1], 4);
}

void WriteIndices(ScriptFile& file, const VertexTable& table, const char* call) {
  std::string& out = file.Text();
  // Takes the indices three at a time, and one or two trailing indices that make no whole triangle
  // are not written; for example, seven indices give two lines covering indices 0 to 5.
  for (std::size_t i = 0; i + 2 < table.indices.size(); i += 3) {
    out += call;
    AppendInt(out, table.indices[i]);
    out += ',';
    AppendInt(out, table.indices[i + 1]);
    out += ',';
    AppendInt(out, table.indices[i + 2]);
    out += ");\n";
    file.FlushWhenLarge();
  }
}

}  // namespace

// Takes the smallest m_firstMaterial among all models that lies above this model's, capped by the
// scene's material count. For example, first materials 0, 4 and 9 give model 1 an end of 9, unless
// its first animation list holds more than five entries. The result is never below first, so an
// empty range gives first. Precondition: index names a model.
std::int64_t ModelMaterialEnd(const scene::DOrezErodoz3O& scene, std::int32_t index) {
  const auto& models = scene.m_models;
  const std::int32_t first = models[index].m_firstMaterial;
  std::int64_t end = static_cast<std::int64_t>(scene.m_materials.size());
  for (const scene::CModel& other : models) {
    if (other.m_firstMaterial > first) end = std::min<std::int64_t>(end, other.m_firstMaterial);
  }
  // Animation material lists may name materials the model's faces do not use.
  if (!models[index].m_animationMaterials.empty()) {
    end = std::max<std::int64_t>(
        end, first + static_cast<std::int64_t>(models[index].m_animationMaterials[0].size()));
  }
  return std::max<std::int64_t>(end, first);
}

std::int32_t BoneIndexValue(float stored) {
  // Bone indices are integers stored as floats: truncated toward zero. A value that is no number
  // or lies beyond the integers names no bone.
  if (!(stored > -2147483648.0f && stored < 2147483648.0f)) return -1;
  return static_cast<std::int32_t>(stored);
}

bool IsAnimated(const scene::CModel& model) {
  return !model.m_animations.empty() && !model.m_animations[0].empty() &&
         !model.m_animations[0][0].empty();
}

// Unlike IsAnimated, no frame is needed: a model with bones but no frames gets setBV lines and
// still a Model3D or Model2D prototype.
bool IsSkinned(const scene::CModel& model) {
  return !model.m_animations.empty() && !model.m_animations[0].empty();
}

void WriteVertices(ScriptFile& file, const VertexTable& table) {
  std::string& out = file.Text();
  for (const VertexRecord& r : table.records) {
    AppendVertexStart(out, "\tthis.setV(", r);
    out += ");\n";
    file.FlushWhenLarge();
  }
  out += "\n";
  WriteIndices(file, table, "\tthis.setI(");
}

void WriteSkinnedVertices(ScriptFile& file, const VertexTable& table) {
  std::string& out = file.Text();
  for (const VertexRecord& r : table.records) {
    AppendVertexStart(out, "\tthis.setBV(", r);
    out += ",[";
    for (int b = 0; b < 4; ++b) {
      AppendInt(out, BoneIndexValue(r.uvBonesWeights[2 + b]));
      out += b < 3 ? "," : "],[";
    }
    for (int w = 0; w < 4; ++w) {
      Fixed(out, r.uvBonesWeights[6 + w], 4);
      out += w < 3 ? "," : "]);\n";
    }
    file.FlushWhenLarge();
  }
  out += "\n";
  WriteIndices(file, table, "\tthis.setBVI(");
}

// Each frame writes one setMatrix line per bone, followed by setMatrix2. After the last frame
// comes setMatrix3, with the animation's material list when it has one and with no argument
// otherwise.
void WriteBoneMatrices(ScriptFile& file, const scene::CModel& model) {
  std::string& out = file.Text();
  out += "\n";
  for (std::size_t a = 0; a < model.m_animations.size(); ++a) {
    const scene::BoneAnimation& animation = model.m_animations[a];
    // The frame count comes from the first bone only; later bones with more frames are cut to that
    // count.
    const std::size_t frames = animation.empty() ? 0 : animation[0].size();
    // One round is written even when the first bone has no frames; a bone short of frames
    // writes the identity.
    std::size_t k = 0;
    do {
      for (const auto& bone : animation) {
        const scene::Float4x4 m = k < bone.size() ? bone[k] : scene::Float4x4::Identity();
        out += "\tthis.setMatrix([";
        for (int column = 0; column < 4; ++column) {
          // Rows run inside columns, so the sixteen values are written column by column.
          for (int row = 0; row < 4; ++row) {
            Fixed(out, m(row, column), 4);
            out += column == 3 && row == 3 ? "]);\n" : ",";
          }
        }
      }
      out += "\tthis.setMatrix2();\n";
      file.FlushWhenLarge();
    } while (++k < frames);
    if (a < model.m_animationMaterials.size()) {
      const auto& list = model.m_animationMaterials[a];
      out += "\tthis.setMatrix3([";
      for (std::size_t i = 0; i < list.size(); ++i) {
        AppendInt(out, list[i]);
        if (i + 1 < list.size()) out += ',';
      }
      out += "]);\n";
    } else {
      out += "\tthis.setMatrix3();\n";
    }
  }
}

bool WriteModelScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::filesystem::path& path, std::int32_t index) {
  // Works out the published image names anew on each call. A caller that writes many models can
  // build PublishedImages once and use the five-argument overload.
  return WriteModelScript(scene, rows, path, index, PublishedImages(scene));
}

bool WriteModelScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::filesystem::path& path, std::int32_t index,
                      const PublishedImages& images) {
  // The index is checked before Open, so a bad index creates no file.
  if (index < 0 || static_cast<std::size_t>(index) >= scene.m_models.size()) return false;
  ScriptFile file;
  if (!file.Open(path)) return false;
  const scene::CModel& model = scene.m_models[index];
  // The class is the row's: the file may carry another name (see ModelScriptFileName).
  const std::string className =
      ScriptClassName(static_cast<std::size_t>(index) < rows.size()
                          ? rows[index].m_name
                          : platform::FromUtf8(path.stem().string()));
  file << "var " << className << " = function()\n{\n\tthis.init();\n\n";

  // The range starts at first plus the length of the first animation list and grows to one past
  // the highest face material. For example, first 4 with faces naming 4 and 6 and no animation
  // lists gives end 7 before the cap.
  const std::int32_t first = model.m_firstMaterial;
  std::int64_t end = first;
  if (!model.m_animationMaterials.empty()) {
    end += static_cast<std::int64_t>(model.m_animationMaterials[0].size());
  }
  for (const scene::CFace& face : model.m_faces) {
    end = std::max<std::int64_t>(end, static_cast<std::int64_t>(face.m_material) + 1);
  }
  // A face can name any number; the lines stop at the model's own materials.
  end = std::min(end, ModelMaterialEnd(scene, index));
  for (std::int64_t i = first; i < end; ++i) {
    // A material the scene does not hold keeps its place in the numbering as a plain one.
    const bool held = i >= 0 && static_cast<std::size_t>(i) < scene.m_materials.size();
    // A default CMaterial stands in for a number the scene does not hold, so the script's material
    // numbering stays aligned with the faces.
    WriteMaterial(file, held ? scene.m_materials[static_cast<std::size_t>(i)] : scene::CMaterial{},
                  images);
  }
  file << "\n";

  const bool skinned = IsSkinned(model);
  // The table carries the model's bone values only when setBV lines will read them.
  const VertexTable table =
      BuildVertexTable(model, skinned ? BoneValues::Model : BoneValues::None);
  if (skinned) {
    WriteSkinnedVertices(file, table);
    file << "\n";
    WriteBoneMatrices(file, model);
  } else {
    WriteVertices(file, table);
  }
  file << "\n\tthis.initBuffers();\n};\n";

  const std::u16string rowName =
      static_cast<std::size_t>(index) < rows.size() ? rows[index].m_name : std::u16string();
  // Animation takes precedence: an animated row named as a flat row still becomes BoneModel3D.
  const char* prototype = IsAnimated(model)    ? "BoneModel3D"
                          : scene::IsFlatRow(rowName) ? "Model2D"
                                               : "Model3D";
  file << className << ".prototype = new " << prototype << "();\n";
  return file.Close();
}

}  // namespace exporter
