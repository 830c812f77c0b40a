#pragma once
// A story as the editor saved it, read back from its file for the window tests to look at.
#include <exception>
#include <filesystem>

#include "scene/DOrezErodoz3O.h"
#include "scene/Document.h"
#include "scene/RowList.h"

namespace editorgui {

struct Story {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
};

// Reads the document at path into story; false when it cannot be read (yet).
inline bool ReadStory(const std::filesystem::path& path, Story& story) {
  try {
    story.scene.m_fileKind = u"varirer";
    scene::LoadDocumentFile(path, story.scene, story.rows, nullptr);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace editorgui
