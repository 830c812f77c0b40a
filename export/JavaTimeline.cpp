/*
 * Writes the timeline as a Java field initializer: one block per row, and one brace group per cell
 * holding the row's animation index from FindAnimation, then position, rotation and scale as nine
 * numbers with three decimals.
 */
#include "export/JavaTimeline.h"

#include "export/ScriptText.h"

namespace exporter {

bool WriteJavaTimeline(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                       const std::filesystem::path& path) {
  ScriptFile file;
  if (!file.Open(path)) return false;
  std::string& out = file.Text();
  out += "\tprivate double _timeLine[][][] = {\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "\t\t{\n\t\t\t";
    for (const scene::CTimeLineData& cell : rows[r].m_cells) {
      out += '{';
      AppendInt(out, scene.FindAnimation(static_cast<std::int32_t>(r), cell.m_animation));
      const scene::CMotion& m = cell.m_motion;
      for (float v : {m.m_position.x, m.m_position.y, m.m_position.z, m.m_rotation.x,
                      m.m_rotation.y, m.m_rotation.z, m.m_scale.x, m.m_scale.y, m.m_scale.z}) {
        out += ',';
        AppendFixed(out, v, 3);
      }
      // Java accepts the trailing comma after the last cell and the last row.
      out += "},";
      file.FlushWhenLarge();
    }
    out += "\n\t\t},\n";
  }
  out += "\t};\n";
  return file.Close();
}

}  // namespace exporter
