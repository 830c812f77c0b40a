#pragma once
// The animation list without a window: the animations of the selected row's model, or the sounds
// of the sound bank when that model has none, and the rules that assign one to the selected cell,
// toggle its loop flag and clear it.
//
// The list holds only what it shows; every rule reads and writes the selected cell (the selected
// row's cell at the current frame) through the row's setters, which make the cell a key first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/CAudio.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor::panes {

inline constexpr char16_t kLoopText[] = u"Loop";

struct ListColumn {
  std::u16string title;
  std::int32_t width = 0;
  bool operator==(const ListColumn&) const = default;
};

struct ListItem {
  std::u16string name;
  std::u16string loop;  // "Loop" or empty
  bool operator==(const ListItem&) const = default;
};

class AnimationList {
 public:
  // bank is the document's sound bank, which a later open or setting may replace; while it is
  // empty the sound list is empty.
  AnimationList(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                const std::unique_ptr<engine::audio::CAudio>& bank);

  // True when the list shows sounds: no valid selected row, or its model has no animations.
  bool IsSoundList() const;
  // True while the items are what the selected row offers now: an undo, a removed model or a new
  // sound bank leaves a list built before them out of date.
  bool IsCurrent() const;

  // Deletes everything and lists the selected row's animations or the sounds, marks "Loop" where
  // the cell loops, sets every model's loop flag from its own cell (animation lists), then selects
  // the current item.
  void Rebuild();
  // Selects the item the cell names: its sound, or its animation, which also becomes the model's
  // current animation from frame 0 before the frame's animations are applied again.
  void SelectCurrentItem();

  // The three clicks below act on the items shown. On a list that is no longer current they
  // change nothing and rebuild it (an item of the old list must not land in another row's cell);
  // false then.
  //
  // A left press on item index (-1 for none): the sound is named in the cell and played, or the
  // animation is started and named in the cell (an index outside the names names none).
  bool Assign(std::int32_t index);
  // A double-click on item index: the loop flag becomes the opposite of what the item shows,
  // (sound lists) the cell names the item's sound, the items are listed again and index selected.
  bool ToggleLoop(std::int32_t index);
  // A right press: the cell names no sound and every sound stops, or the model's animation stops
  // and the cell names none.
  bool Clear();

  const std::vector<ListColumn>& Columns() const { return m_columns; }
  const std::vector<ListItem>& Items() const { return m_items; }
  std::int32_t Selected() const { return m_selected; }

 private:
  bool ValidRow() const;
  scene::CModel* SelectedModel();
  const scene::CTimeLineData& Cell() const;
  void ListItems();
  // The item names the list would show now.
  std::vector<std::u16string> CurrentNames() const;

  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  const std::unique_ptr<engine::audio::CAudio>& m_audio;
  std::vector<ListColumn> m_columns;
  std::vector<ListItem> m_items;
  std::int32_t m_selected = -1;
  bool m_showsSounds = true;  // what the items were listed as
};

}  // namespace editor::panes
