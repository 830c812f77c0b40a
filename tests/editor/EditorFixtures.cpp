/*
 * Builds the fixtures the editor tests share. FillRows fills a scene with rows of key cells whose
 * position x encodes the row and frame, and Cells prints a row back in that encoding, so a failed
 * comparison shows which cells moved. ScratchFolder makes a uniquely named temporary folder when
 * constructed and deletes its whole tree when destroyed. Bytes reads a file whole, and
 * WriteQuadModel writes a text model with one material and one object of a single four-vertex
 * face.
 */
#include "tests/editor/EditorFixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace editortest {

void FillRows(scene::DOrezErodoz3O& scene, scene::RowList& rows, int rowCount, int frames) {
  for (int r = 0; r < rowCount; ++r) {
    scene.m_models.emplace_back();
    scene::CTimeLine row;
    // Names repeat after ten rows because of r % 10, so row 12 is named "R2".
    row.m_name = u"R" + std::u16string(1, static_cast<char16_t>(u'0' + r % 10));
    for (int f = 0; f < frames; ++f) {
      auto cell = scene::CTimeLineData::Key();
      // Row 1 at frame 3 gets x = 103, which Cells prints as "103".
      cell.m_motion.m_position.x = static_cast<float>(100 * r + f);
      row.m_cells.push_back(cell);
    }
    rows.push_back(std::move(row));
  }
  scene.m_frame = 0;
  scene.m_selectedRow = 0;
}

std::string Cells(const scene::CTimeLine& row) {
  std::ostringstream text;
  for (std::size_t f = 0; f < row.m_cells.size(); ++f) {
    if (f > 0) text << ' ';
    const auto& cell = row.m_cells[f];
    if (cell.m_kind == scene::kKeyCell) {
      // Rounds to the nearest whole number, so a position stored as 102.9999 still prints as 103.
      text << std::lround(cell.m_motion.m_position.x);
    } else {
      text << '-';
    }
  }
  return text.str();
}

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place and creates the folder. On failure it returns null, and
  // the throw stops the test before it can run without a folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A stream that failed to open yields no characters, so an unreadable file gives an empty
  // string.
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Uses the error_code overload so the destructor never throws, even when removal fails.
  fs::remove_all(path_, ec);
}

void WriteQuadModel(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
         "Material 1 {\r\n"
         "\t\"quad\" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) "
         "spc(0.000) power(5.00)\r\n}\r\n"
         "Object \"quad\" {\r\n\tdepth 0\r\n\tvisible 15\r\n\tfacet 59.5\r\n"
         "\tvertex 4 {\r\n\t\t-50 50 0\r\n\t\t50 50 0\r\n\t\t50 -50 0\r\n\t\t-50 -50 0\r\n\t}\r\n"
         "\tface 1 {\r\n\t\t4 V(0 1 2 3) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

}  // namespace editortest
