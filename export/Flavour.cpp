/*
 * Names the two package flavours, maps each to its library folder and file list, and writes the
 * flavour's HTML page. The page loads RiravErizuvo.js and the story script and calls initWebGL on
 * load. The two pages differ in indentation and in canvas ids: Nivolux3D uses fixed ids, while
 * Kestrum3D derives them from the page's base name and passes them to initWebGL.
 */
#include "export/Flavour.h"

#include <string>

#include "export/ScriptEscape.h"
#include "export/ScriptText.h"

namespace exporter {

std::optional<Flavour> FlavourNamed(std::string_view name) {
  // The comparison is exact and case-sensitive, so "nivolux3d" gives none.
  if (name == "Nivolux3D") return Flavour::Nivolux3D;
  if (name == "Kestrum3D") return Flavour::Kestrum3D;
  return std::nullopt;
}

std::string_view FlavourName(Flavour flavour) {
  // Any value other than Nivolux3D is named Kestrum3D, the only other enumerator.
  return flavour == Flavour::Nivolux3D ? "Nivolux3D" : "Kestrum3D";
}

std::filesystem::path LibraryFolder(const std::filesystem::path& programFolder, Flavour flavour) {
  return programFolder / "DoNotTouch" / (flavour == Flavour::Nivolux3D ? "WebPlayer" : "Kestrum3D");
}

std::array<std::string_view, 12> LibraryFiles(Flavour flavour) {
  // Only the sixth and seventh entries depend on the flavour: the shader file and the flavour's
  // own script.
  const bool toon = flavour == Flavour::Kestrum3D;
  return {"BoneModel3D.js", "Material.js",     "Matrix3D.js",
          "Model2D.js",     "Model3D.js",      toon ? "ToonGLSL.js" : "GLSL.js",
          toon ? "Kestrum3D.js" : "Nivolux3D.js", "Sprite2D.js", "SpriteNumber.js",
          "TimeLine.js",    "Vector3D.js",     "RiravErizuvo.js"};
}

bool WriteHtmlPage(Flavour flavour, const std::filesystem::path& path, std::string_view baseName) {
  ScriptFile file;
  if (!file.Open(path)) return false;
  // The page's file title, as the story script's path and, in the second flavour, as the
  // canvases' ids and the texts that name them.
  const std::string src = UrlPathText(baseName) + ".js";
  // Each use of the base name gets the escaping of its context: a URL path in src, an HTML
  // attribute for the ids, and for initWebGL first a script string and then an attribute, since it
  // sits in a script string inside a single-quoted onload attribute. With "story" the canvases are
  // "story-Canvas" and "story-Canvas2D".
  const std::string id = HtmlAttributeText(baseName);
  const std::string idText = HtmlAttributeText(EscapeScriptString(baseName, false));
  file << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n";
  if (flavour == Flavour::Nivolux3D) {
    file << "<meta charset=\"UTF-8\">\n"
            "<title>Vurur Varirer Web Player</title>\n"
            "<link type=\"text/css\" rel=\"stylesheet\" href=\"fullScreen.css\" />\n"
            "<script type=\"text/javascript\" src=\"lib/RiravErizuvo.js\"></script>\n"
         << "<script type=\"text/javascript\" src=\"" << src << "\"></script>\n"
         << "<script type=\"text/javascript\">\n\n</script>\n"
            "</head>\n"
            "<body onload=\"initWebGL(true);\">\n"
            "<canvas id=\"Nivolux3D-Canvas\" width=\"800\" height=\"600\"></canvas>\n"
            "<canvas style='visibility:hidden;' id='Nivolux3D-Canvas2D' width='1024' height='1024'></canvas>\n";
  } else {
    file << "\t<meta charset=\"UTF-8\">\n"
            "\t<title>Vurur Varirer Web Player</title>\n"
            "\t<link type=\"text/css\" rel=\"stylesheet\" href=\"fullScreen.css\" />\n"
            "\t<script type=\"text/javascript\" src=\"lib/RiravErizuvo.js\"></script>\n"
         << "\t<script type=\"text/javascript\" src=\"" << src << "\"></script>\n"
         << "\t<script type=\"text/javascript\">\n\n\t</script>\n"
            "</head>\n"
         << "<body onload='initWebGL(\"" << idText << "-Canvas\",\"" << idText
         << "-Canvas2D\",true);'>\n"
         << "\t<canvas id=\"" << id << "-Canvas\" width=\"800\" height=\"600\"></canvas>\n"
         << "\t<canvas style='visibility:hidden;' id='" << id
         << "-Canvas2D' width='1024' height='1024'></canvas>\n";
  }
  file << "</body>\n</html>\n";
  return file.Close();
}

}  // namespace exporter
