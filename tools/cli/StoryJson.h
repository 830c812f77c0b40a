#pragma once
// The JSON face of a story, as `varirer-cli info` prints it and `varirer-cli build` reads it.
// Keys once published keep their meaning. Strings are UTF-8; float32 values are printed as the
// shortest decimal that reads back to the same float32.
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace cli {

// The story as JSON; materials, models and sounds are included for a package.
nlohmann::ordered_json StoryToJson(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                                   const std::vector<scene::CWavData>& sounds);

// Fills settings, view camera, model files and rows from JSON of the same shape. Missing keys
// keep the scene's values; a key of the wrong type throws nlohmann::json::exception.
void StoryFromJson(const nlohmann::json& json, scene::DOrezErodoz3O& scene, scene::RowList& rows);

// A float32 as a JSON number that prints as its shortest round-trip decimal.
nlohmann::ordered_json FloatJson(float value);

}  // namespace cli
