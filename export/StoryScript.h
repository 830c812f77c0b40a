#pragma once
// The story script of the browser package: the model scripts to load, the sounds, every row's
// cells as setT lines with the row's kind, and the story settings.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace exporter {

// The kind the player library gives row index (its setT2 argument).
std::string RowKindName(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                        std::int32_t index);

// The index of the sound-list entry named name, letter case aside (the stop entry counts), or -1.
std::int32_t FindSoundIndex(const std::vector<scene::CWavData>& sounds, std::u16string_view name);

// Writes the story script; sounds is the sound bank's list with the stop entry last. False when
// the file cannot be created.
bool WriteStoryScript(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                      const std::vector<scene::CWavData>& sounds,
                      const std::filesystem::path& path);

}  // namespace exporter
