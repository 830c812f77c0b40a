/*
 * Shows a panes::AnimationList in a QTreeWidget and turns mouse presses into list operations. The
 * list holds the items, columns and selection; the view only copies them into rows, and Rebuild
 * runs in the order list rebuild, columns and headers, rows, selection. Every mouse handler first
 * asks whether the list is still current; a stale list is rebuilt and the click is dropped, so an
 * edit never lands on an item the author did not see. Each edit then marks the document modified.
 */
#include "editor/shell/panes/CAnimationView.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "editor/SoundImport.h"
#include "editor/shell/panes/PaneText.h"
#include "shell/QtPaths.h"

namespace editor::shell {

CAnimationView::CAnimationView(QWidget* parent, DocumentHost& document)
    : QTreeWidget(parent),
      m_document(document),
      m_list(document.Scene(), document.Rows(), document.SoundBank()) {
  setObjectName(QStringLiteral("AnimationView"));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(false);
  // No columns until the first Rebuild takes them from the list.
  setColumnCount(0);
}

void CAnimationView::ShowItems() {
  // clear() also drops the selection, which is why every ShowItems is followed by ShowSelection.
  clear();
  for (const auto& item : m_list.Items()) {
    auto* row = new QTreeWidgetItem(this);
    row->setText(0, ToQString(item.name));
    row->setText(1, ToQString(item.loop));
  }
}

void CAnimationView::ShowSelection() {
  const int selected = m_list.Selected();
  clearSelection();
  // A selection of -1 or one past the rows (for example 5 with 3 rows) leaves nothing selected.
  if (selected >= 0 && selected < topLevelItemCount()) {
    QTreeWidgetItem* item = topLevelItem(selected);
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
  }
}

void CAnimationView::Rebuild() {
  m_list.Rebuild();
  const auto& columns = m_list.Columns();
  setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const auto& column : columns) titles << ToQString(column.title);
  setHeaderLabels(titles);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
  }
  ShowItems();
  ShowSelection();
}

void CAnimationView::SelectCurrentItem() {
  m_list.SelectCurrentItem();
  ShowSelection();
}

// Other hints leave the list as shown; ShowIfOutOfDate catches changes they miss at the next
// click.
void CAnimationView::OnUpdate(CEditorPane*, int hint) {
  if (hint == kHintOpened || hint == kHintImported || hint == kHintSelectionChanged) Rebuild();
}

int CAnimationView::ItemAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  // -1 for a point in the empty area below the last row.
  return index.isValid() ? index.row() : -1;
}

void CAnimationView::OfferToAddSounds(const QPoint& where) {
  QMenu menu(this);
  QAction* add = menu.addAction(ToQString(std::u16string(editor::kAddSoundsMenuText)));
  // exec returns the chosen action or null when the menu is dismissed; anything but the one action
  // ends here.
  if (menu.exec(where) != add) return;
  const QStringList chosen = QFileDialog::getOpenFileNames(
      this, ToQString(std::u16string(editor::kAddSoundsTitle)), QDir::homePath(),
      ToQString(std::u16string(editor::kSoundFilter)));
  // A cancelled file dialog leaves chosen empty, and AddSoundFiles is then called with an empty
  // list.
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen) files.push_back(ToPath(file));
  m_document.AddSoundFiles(files);
}

bool CAnimationView::ShowIfOutOfDate() {
  if (m_list.IsCurrent()) return false;
  Rebuild();
  return true;
}

void CAnimationView::mousePressEvent(QMouseEvent* event) {
  const int index = ItemAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    if (ShowIfOutOfDate()) return;
    // index may be -1 when the press is below the rows.
    m_list.Assign(index);
    m_document.SetModifiedFlag(true);
    // The base handler runs after the assignment so the tree's own selection follows the press.
    QTreeWidget::mousePressEvent(event);
  } else if (event->button() == Qt::RightButton) {
    if (ShowIfOutOfDate()) return;
    // Below the sounds, the right button offers to add sound files instead of clearing the cell.
    if (index < 0 && m_list.IsSoundList()) {
      OfferToAddSounds(event->globalPosition().toPoint());
      return;
    }
    // Reached for a right press on an item, or below the rows of a list that is not the sound
    // list.
    m_list.Clear();
    m_document.SetModifiedFlag(true);
  } else {
    QTreeWidget::mousePressEvent(event);
  }
}

void CAnimationView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (ShowIfOutOfDate()) return;
  m_list.ToggleLoop(ItemAt(event->position().toPoint()));
  m_document.SetModifiedFlag(true);
  // The rows are redrawn so the toggled loop column shows the new value.
  ShowItems();
  ShowSelection();
}

}  // namespace editor::shell
