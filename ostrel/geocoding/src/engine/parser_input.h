// The buffers that hold one address field's text while it is parsed: a
// wide-character array that grows on demand, and the field's text with a
// mark byte per character (set on characters that came from a synonym
// replacement, so that dictionary matching can treat them apart). The text
// starts with one space at element 0, so that a word at the start has a
// separator before it like every other word.
//
// Threading: one parser, one thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

// A growable array of trivially copyable elements: indexing past the
// capacity first grows the block to twice the index, keeping what it held
// (elements gained that way are not initialised).
template <typename T>
class Unbounded_array {
public:
  explicit Unbounded_array(std::uint32_t capacity = 256) { grow_(capacity); }
  Unbounded_array(const Unbounded_array&) = delete;
  Unbounded_array& operator=(const Unbounded_array&) = delete;
  Unbounded_array(Unbounded_array&& other) noexcept : items_(other.items_), size_(other.size_)
  {
    other.items_ = nullptr;
    other.size_ = 0;
  }
  Unbounded_array& operator=(Unbounded_array&& other) noexcept
  {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~Unbounded_array() { std::free(items_); }

  T& operator[](std::uint32_t i)
  {
    reserve(i);
    return items_[i];
  }
  // Grows so that index i is inside the block.
  void reserve(std::uint32_t i)
  {
    if (i < size_)
      return;
    // Twice the index, without wrapping past the largest capacity.
    if (i == 0xFFFFFFFFu)
      throw std::length_error("array index too large");
    grow_(i < 1 ? 2 : static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * i, 0xFFFFFFFFu)));
  }
  T* data() { return items_; }
  const T* data() const { return items_; }
  std::uint32_t capacity() const { return size_; }

private:
  void grow_(std::uint32_t capacity)
  {
    void* block = std::realloc(items_, static_cast<std::size_t>(capacity) * sizeof(T));
    if (block == nullptr && capacity != 0)
      throw std::bad_alloc();
    items_ = static_cast<T*>(block);
    size_ = capacity;
  }

  T* items_ = nullptr;
  std::uint32_t size_ = 0;
};

class Parser_input {
public:
  // Element 0 a space, the text from element 1, a terminating 0; every mark
  // 0. trim drops white space at both ends first.
  void set(const wchar_t* text, bool trim);
  void set(const std::wstring& text, bool trim) { set(text.c_str(), trim); }
  // The empty input: element 0 and 1 are 0.
  void reset();

  // The characters from element 1 up to the terminator.
  const wchar_t* characters() const { return text.data() + 1; }

  Unbounded_array<wchar_t> text;
  // Indexed like text.
  Unbounded_array<std::uint8_t> flags;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
