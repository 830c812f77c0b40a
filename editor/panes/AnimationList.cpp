/*
 * Keeps a windowless list of either the selected row's model animations or the sound bank's names,
 * and turns clicks on its items into edits of the selected row's cell at the current frame.
 * Rebuild fills the items and records in m_showsSounds which kind they were. IsCurrent compares
 * that record and the names against what the selection offers now, and each click handler rebuilds
 * instead of editing when they differ. Items carry only names and loop text; the cell is always
 * read through Cell() and written through the row's setters.
 */
#include "editor/panes/AnimationList.h"

#include <algorithm>

#include "engine/audio/SoundName.h"
#include "platform/Messages.h"

namespace editor::panes {

namespace {
// Name passed to Play by Clear after the cell's sound is emptied.
constexpr char16_t kStopSound[] = u"停止";
}

AnimationList::AnimationList(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                             const std::unique_ptr<engine::audio::CAudio>& bank)
    : m_scene(scene), m_rows(rows), m_audio(bank) {}

// Checks only against the rows; there may be fewer models than rows, so callers that index
// m_models check that too.
bool AnimationList::ValidRow() const {
  return m_scene.m_selectedRow >= 0 &&
         static_cast<std::size_t>(m_scene.m_selectedRow) < m_rows.size();
}

scene::CModel* AnimationList::SelectedModel() {
  if (!ValidRow() || static_cast<std::size_t>(m_scene.m_selectedRow) >= m_scene.m_models.size()) {
    return nullptr;
  }
  return &m_scene.m_models[static_cast<std::size_t>(m_scene.m_selectedRow)];
}

const scene::CTimeLineData& AnimationList::Cell() const {
  // The static default lets Cell always return a reference, even with no valid row.
  static const scene::CTimeLineData kNone;
  if (!ValidRow()) return kNone;
  return m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].CellOrDefault(m_scene.m_frame);
}

bool AnimationList::IsSoundList() const {
  // No valid row counts as a sound list, so the sound branch never indexes a model.
  if (!ValidRow()) return true;
  const auto row = static_cast<std::size_t>(m_scene.m_selectedRow);
  return row >= m_scene.m_models.size() || m_scene.m_models[row].m_animations.empty();
}

std::vector<std::u16string> AnimationList::CurrentNames() const {
  std::vector<std::u16string> names;
  if (IsSoundList()) {
    if (m_audio) {
      for (const auto& sound : m_audio->m_sounds) names.push_back(sound.m_name);
    }
    return names;
  }
  const auto& model = m_scene.m_models[static_cast<std::size_t>(m_scene.m_selectedRow)];
  for (std::size_t i = 0; i < model.m_animations.size(); ++i) {
    // A missing name is padded with an empty string, so item indices stay equal to animation
    // indices.
    names.push_back(i < model.m_animationNames.size() ? model.m_animationNames[i] : u"");
  }
  return names;
}

bool AnimationList::IsCurrent() const {
  if (m_showsSounds != IsSoundList()) return false;
  const auto names = CurrentNames();
  if (names.size() != m_items.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The bank lower-cases its names as it looks sounds up: a sound's name may differ in case
    // from the one listed and still be the same sound.
    const bool same = m_showsSounds
                          ? engine::audio::LowerSoundName(names[i]) ==
                                engine::audio::LowerSoundName(m_items[i].name)
                          : names[i] == m_items[i].name;
    if (!same) return false;
  }
  return true;
}

void AnimationList::ListItems() {
  m_showsSounds = IsSoundList();
  m_items.clear();
  for (auto& name : CurrentNames()) m_items.push_back({std::move(name), u""});
  const auto& cell = Cell();
  if (m_showsSounds) {
    // In a sound list only the sound the looping cell names is marked. A FindSound result of -1,
    // or one past the items, marks nothing.
    const std::int32_t looping = cell.m_loop && m_audio ? m_audio->FindSound(cell.m_sound) : -1;
    if (looping >= 0 && static_cast<std::size_t>(looping) < m_items.size()) {
      m_items[static_cast<std::size_t>(looping)].loop = kLoopText;
    }
    return;
  }
  // In an animation list every item is marked, because the loop flag belongs to the cell rather
  // than to any one animation.
  if (cell.m_loop) {
    for (auto& item : m_items) item.loop = kLoopText;
  }
}

void AnimationList::Rebuild() {
  m_columns.clear();
  m_selected = -1;
  if (IsSoundList()) {
    m_columns = {{u"サウンド名", 130}, {u"ループ", 50}};
    ListItems();
  } else {
    m_columns = {{u"アニメーション名", 130}, {u"ループ", 50}};
    ListItems();
    // Syncs every model that has a row, not just the selected one; min() skips rows without models
    // and models without rows.
    const std::size_t n = std::min(m_rows.size(), m_scene.m_models.size());
    for (std::size_t i = 0; i < n; ++i) {
      m_scene.m_models[i].m_loop = m_rows[i].CellOrDefault(m_scene.m_frame).m_loop;
    }
  }
  SelectCurrentItem();
}

void AnimationList::SelectCurrentItem() {
  const auto& cell = Cell();
  if (IsSoundList()) {
    m_selected = m_audio ? m_audio->FindSound(cell.m_sound) : -1;
    return;
  }
  // FindAnimation may return -1, which both clears the selection and stops the model's animation.
  const std::int32_t animation = m_scene.FindAnimation(m_scene.m_selectedRow, cell.m_animation);
  m_selected = animation;
  if (auto* model = SelectedModel()) {
    model->m_currentAnimation = animation;
    model->m_animationFrame = 0;
  }
  scene::ApplyFrameAnimations(m_scene, m_rows);
}

bool AnimationList::Assign(std::int32_t index) {
  if (!IsCurrent()) {
    Rebuild();
    return false;
  }
  if (IsSoundList()) {
    // An index off the list changes nothing but still returns true, since the list itself was
    // current.
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return true;
    const std::u16string name = m_items[static_cast<std::size_t>(index)].name;
    if (ValidRow()) {
      m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].SetSound(m_scene.m_frame, name);
    }
    // The cell is named before playing, so a failed play still leaves the sound assigned.
    if (!m_audio || m_audio->Play(name) < 0) platform::DebugOutput(u"Failed play wav.\n");
    m_selected = index;
    return true;
  }
  // This branch is reached only when IsSoundList is false, which requires a valid row that has a
  // model, so the pointer is non-null. The index is not range-checked here; -1 becomes the current
  // animation and names nothing.
  auto* model = SelectedModel();
  model->m_currentAnimation = index;
  model->m_animationFrame = 0;
  const bool named = index >= 0 && static_cast<std::size_t>(index) < model->m_animationNames.size();
  m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].SetAnimation(
      m_scene.m_frame, named ? model->m_animationNames[static_cast<std::size_t>(index)] : u"");
  m_selected = index;
  return true;
}

bool AnimationList::ToggleLoop(std::int32_t index) {
  if (!IsCurrent()) {
    Rebuild();
    return false;
  }
  if (!ValidRow() || index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return true;
  const auto& item = m_items[static_cast<std::size_t>(index)];
  // Inverts what the item shows: an item showing kLoopText sets the loop to false.
  const bool loop = item.loop != kLoopText;
  auto& row = m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)];
  // The cell names the item's sound first, so the loop flag applies to that sound.
  if (IsSoundList()) row.SetSound(m_scene.m_frame, item.name);
  row.SetLoop(m_scene.m_frame, loop);
  // Items are relisted so the loop markers reflect the new flag.
  ListItems();
  m_selected = index;
  return true;
}

bool AnimationList::Clear() {
  if (!IsCurrent()) {
    Rebuild();
    return false;
  }
  if (IsSoundList()) {
    if (ValidRow()) {
      m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].SetSound(m_scene.m_frame, u"");
    }
    if (m_audio) m_audio->Play(kStopSound);
    return true;
  }
  // Non-null for the same reason as in Assign.
  auto* model = SelectedModel();
  model->m_currentAnimation = -1;
  model->m_animationFrame = 0;
  m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].SetAnimation(m_scene.m_frame, u"");
  return true;
}

}  // namespace editor::panes
