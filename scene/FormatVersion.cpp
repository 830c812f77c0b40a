/*
 * Holds the process-wide format version, which starts at the written version until set.
 */
#include "scene/FormatVersion.h"

namespace scene {

namespace {
float g_formatVersion = kWrittenFormatVersion;
}

float FormatVersion() { return g_formatVersion; }
void SetFormatVersion(float version) { g_formatVersion = version; }

}  // namespace scene
