#pragma once
// A row's cells: a vector of cells that notices every access that could change it.
//
// It offers the vector's interface; every member that hands out a way to write (a non-const
// reference, pointer or iterator) or changes the list itself marks the list touched. The editor's
// undo history reads the mark to record only the rows that may have changed since its last step,
// and shares the recorded state of every other row. Reads through a const list never mark it.
//
// The vector is a private base so that no code can reach the cells as a plain vector, past the
// mark.
#include <initializer_list>
#include <utility>
#include <vector>

#include "scene/CTimeLineData.h"

namespace scene {

class CellList : private std::vector<CTimeLineData> {
  using Base = std::vector<CTimeLineData>;

 public:
  using Base::allocator_type;
  using Base::const_iterator;
  using Base::const_pointer;
  using Base::const_reference;
  using Base::const_reverse_iterator;
  using Base::difference_type;
  using Base::iterator;
  using Base::pointer;
  using Base::reference;
  using Base::reverse_iterator;
  using Base::size_type;
  using Base::value_type;

  CellList() = default;
  explicit CellList(size_type count) : Base(count) {}
  CellList(size_type count, const CTimeLineData& cell) : Base(count, cell) {}
  CellList(std::initializer_list<CTimeLineData> cells) : Base(cells) {}
  template <typename It>
  CellList(It first, It last) : Base(first, last) {}
  CellList(const Base& cells) : Base(cells) {}
  CellList(Base&& cells) : Base(std::move(cells)) {}
  CellList(const CellList& other) : Base(other) {}
  CellList(CellList&& other) noexcept : Base(std::move(other)) { other.Touch(); }
  ~CellList() = default;

  CellList& operator=(const CellList& other) {
    Touch();
    Base::operator=(other);
    return *this;
  }
  CellList& operator=(CellList&& other) noexcept {
    Touch();
    other.Touch();
    Base::operator=(std::move(other));
    return *this;
  }
  CellList& operator=(std::initializer_list<CTimeLineData> cells) {
    Touch();
    Base::operator=(cells);
    return *this;
  }

  // Reading: never marks.
  using Base::capacity;
  using Base::cbegin;
  using Base::cend;
  using Base::crbegin;
  using Base::crend;
  using Base::empty;
  using Base::get_allocator;
  using Base::max_size;
  using Base::reserve;
  using Base::shrink_to_fit;
  using Base::size;
  const_reference operator[](size_type i) const { return Base::operator[](i); }
  const_reference at(size_type i) const { return Base::at(i); }
  const_reference front() const { return Base::front(); }
  const_reference back() const { return Base::back(); }
  const CTimeLineData* data() const noexcept { return Base::data(); }
  const_iterator begin() const noexcept { return Base::begin(); }
  const_iterator end() const noexcept { return Base::end(); }
  const_reverse_iterator rbegin() const noexcept { return Base::rbegin(); }
  const_reverse_iterator rend() const noexcept { return Base::rend(); }
  // The cells as a plain vector, read only.
  const Base& Cells() const noexcept { return *this; }

  // Writing: marks.
  reference operator[](size_type i) { return Touch(), Base::operator[](i); }
  reference at(size_type i) { return Touch(), Base::at(i); }
  reference front() { return Touch(), Base::front(); }
  reference back() { return Touch(), Base::back(); }
  CTimeLineData* data() noexcept { return Touch(), Base::data(); }
  iterator begin() noexcept { return Touch(), Base::begin(); }
  iterator end() noexcept { return Touch(), Base::end(); }
  reverse_iterator rbegin() noexcept { return Touch(), Base::rbegin(); }
  reverse_iterator rend() noexcept { return Touch(), Base::rend(); }

  void assign(size_type count, const CTimeLineData& cell) { Touch(), Base::assign(count, cell); }
  template <typename It>
  void assign(It first, It last) {
    Touch(), Base::assign(first, last);
  }
  void assign(std::initializer_list<CTimeLineData> cells) { Touch(), Base::assign(cells); }
  void clear() noexcept { Touch(), Base::clear(); }
  iterator insert(const_iterator pos, const CTimeLineData& cell) {
    return Touch(), Base::insert(pos, cell);
  }
  iterator insert(const_iterator pos, CTimeLineData&& cell) {
    return Touch(), Base::insert(pos, std::move(cell));
  }
  iterator insert(const_iterator pos, size_type count, const CTimeLineData& cell) {
    return Touch(), Base::insert(pos, count, cell);
  }
  template <typename It>
  iterator insert(const_iterator pos, It first, It last) {
    return Touch(), Base::insert(pos, first, last);
  }
  iterator insert(const_iterator pos, std::initializer_list<CTimeLineData> cells) {
    return Touch(), Base::insert(pos, cells);
  }
  template <typename... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    return Touch(), Base::emplace(pos, std::forward<Args>(args)...);
  }
  iterator erase(const_iterator pos) { return Touch(), Base::erase(pos); }
  iterator erase(const_iterator first, const_iterator last) {
    return Touch(), Base::erase(first, last);
  }
  void push_back(const CTimeLineData& cell) { Touch(), Base::push_back(cell); }
  void push_back(CTimeLineData&& cell) { Touch(), Base::push_back(std::move(cell)); }
  template <typename... Args>
  reference emplace_back(Args&&... args) {
    return Touch(), Base::emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { Touch(), Base::pop_back(); }
  void resize(size_type count) { Touch(), Base::resize(count); }
  void resize(size_type count, const CTimeLineData& cell) { Touch(), Base::resize(count, cell); }
  void swap(CellList& other) noexcept {
    Touch();
    other.Touch();
    Base::swap(other);
  }

  // For the undo history. TakeTouched: whether the list may have changed since the call before
  // the last one (a way to write handed out before one step can still be used after it), and the
  // mark starts afresh. ForgetTouch: the list was just set to a recorded state by the history.
  bool TakeTouched() noexcept {
    const bool touched = m_touched || m_touchedBefore;
    m_touchedBefore = m_touched;
    m_touched = false;
    return touched;
  }
  void ForgetTouch() noexcept { m_touched = false; }
  // What TakeTouched would answer, leaving the mark as it is (for a look that is no step).
  bool MayHaveChanged() const noexcept { return m_touched || m_touchedBefore; }

 private:
  void Touch() noexcept { m_touched = true; }

  // A new list counts as changed until the history has looked at it twice.
  bool m_touched = true;
  bool m_touchedBefore = true;
};

}  // namespace scene
