#pragma once
// A list that keeps up to N elements inside itself and moves to the heap only beyond that.
//
// Faces and their corners hold a few numbers each, and a model holds millions of faces: with a
// heap block per list, reading a model was mostly spent allocating. The interface is the part
// of std::vector the scene's users rely on (size, indexing, iteration, push_back, resize,
// assignment from braces or a vector, comparison with a vector), so code written against
// vector fields compiles unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scene {

template <typename T, std::size_t N>
class InlineList {
  static_assert(N > 0);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  InlineList() noexcept = default;
  InlineList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  explicit InlineList(size_type count) { resize(count); }
  InlineList(size_type count, const T& value) { resize(count, value); }
  InlineList(const std::vector<T>& items) { assign(items.begin(), items.end()); }
  InlineList(const InlineList& other) { assign(other.begin(), other.end()); }
  InlineList(InlineList&& other) noexcept { TakeFrom(other); }
  ~InlineList() { Release(); }

  InlineList& operator=(const InlineList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  InlineList& operator=(std::initializer_list<T> items) {
    assign(items.begin(), items.end());
    return *this;
  }
  InlineList& operator=(const std::vector<T>& items) {
    assign(items.begin(), items.end());
    return *this;
  }

  template <typename It>
  void assign(It first, It last) {
    clear();
    reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) ::new (static_cast<void*>(data() + size_++)) T(*first);
  }

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type capacity() const noexcept { return capacity_; }
  static constexpr size_type inline_capacity() noexcept { return N; }
  // True when the elements live inside the list, i.e. nothing was allocated.
  bool is_inline() const noexcept { return capacity_ == N; }

  T* data() noexcept { return is_inline() ? Inline() : heap_; }
  const T* data() const noexcept { return is_inline() ? Inline() : heap_; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size_; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size_; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  T& operator[](size_type i) noexcept { return data()[i]; }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& at(size_type i) {
    if (i >= size_) throw std::out_of_range("InlineList::at");
    return data()[i];
  }
  const T& at(size_type i) const {
    if (i >= size_) throw std::out_of_range("InlineList::at");
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size_ - 1]; }
  const T& back() const noexcept { return data()[size_ - 1]; }

  void reserve(size_type count) {
    if (count > capacity_) Grow(count);
  }
  void resize(size_type count) {
    reserve(count);
    while (size_ > count) data()[--size_].~T();
    while (size_ < count) ::new (static_cast<void*>(data() + size_++)) T();
  }
  void resize(size_type count, const T& value) {
    reserve(count);
    while (size_ > count) data()[--size_].~T();
    while (size_ < count) ::new (static_cast<void*>(data() + size_++)) T(value);
  }
  void clear() noexcept {
    T* d = data();
    for (size_type i = 0; i < size_; ++i) d[i].~T();
    size_ = 0;
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      // The argument may be an element of this list: build the new element first.
      T item(std::forward<Args>(args)...);
      Grow(static_cast<size_type>(capacity_) * 2);
      return *::new (static_cast<void*>(data() + size_++)) T(std::move(item));
    }
    return *::new (static_cast<void*>(data() + size_++)) T(std::forward<Args>(args)...);
  }
  void pop_back() noexcept { data()[--size_].~T(); }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const InlineList& a, const InlineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const InlineList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  T* Inline() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }
  const T* Inline() const noexcept { return std::launder(reinterpret_cast<const T*>(inline_)); }

  void Grow(size_type count) {
    if (count > UINT32_MAX) throw std::length_error("InlineList too long");
    T* fresh = std::allocator<T>().allocate(count);
    T* old = data();
    for (size_type i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(std::move(old[i]));
      old[i].~T();
    }
    if (!is_inline()) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = fresh;
    capacity_ = static_cast<std::uint32_t>(count);
  }

  void Release() noexcept {
    clear();
    if (!is_inline()) std::allocator<T>().deallocate(heap_, capacity_);
    capacity_ = N;
  }

  // Takes other's elements (moving them when inline, the heap block otherwise); other is left
  // empty. This list must hold nothing.
  void TakeFrom(InlineList& other) noexcept {
    if (other.is_inline()) {
      for (size_type i = 0; i < other.size_; ++i) {
        ::new (static_cast<void*>(Inline() + i)) T(std::move(other.Inline()[i]));
      }
      size_ = other.size_;
      other.clear();
    } else {
      heap_ = other.heap_;
      capacity_ = other.capacity_;
      size_ = other.size_;
      other.size_ = 0;
      other.capacity_ = N;
    }
  }

  union {
    alignas(T) unsigned char inline_[N * sizeof(T)];
    T* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
};

}  // namespace scene
