// Contiguous entries of a JSON container: the members of an object or the
// elements of an array. A tree read from text places every container's
// entries in the tree's own storage block, so that reading a document does
// not allocate once per container; such entries are borrowed, and the first
// change that needs more room moves them to storage the list owns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace Wexo_ostrel {
namespace Common {

template <class T>
class JSON_node_list {
public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  JSON_node_list() = default;
  JSON_node_list(const JSON_node_list& other)
  {
    reserve(other.size_);
    for (const T& entry : other)
      push_back(T(entry));
  }
  JSON_node_list(JSON_node_list&& other) noexcept { swap(other); }
  JSON_node_list& operator=(JSON_node_list other) noexcept
  {
    swap(other);
    return *this;
  }
  ~JSON_node_list()
  {
    clear();
    release_();
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T& back() { return data_[size_ - 1]; }

  void reserve(std::size_t capacity)
  {
    if (capacity > capacity_)
      move_to_own_storage_(std::max<std::size_t>(capacity, size_));
  }
  void push_back(T&& entry)
  {
    if (size_ >= capacity_)
      move_to_own_storage_(
          std::max<std::size_t>({4, size_ + std::size_t(1), 2 * std::size_t(capacity_)}));
    new (data_ + size_) T(std::move(entry));
    ++size_;
  }
  // Moves the later entries down by one.
  void erase(std::size_t index)
  {
    std::move(data_ + index + 1, data_ + size_, data_ + index);
    data_[--size_].~T();
  }
  void clear()
  {
    while (size_ > 0)
      data_[--size_].~T();
  }
  // Takes over count constructed entries in storage that outlives the list
  // and that the list does not free; any previous entries are dropped.
  void adopt_borrowed(T* entries, std::size_t count)
  {
    clear();
    release_();
    data_ = count != 0 ? entries : nullptr;
    size_ = static_cast<std::uint32_t>(count);
  }
  // Lets go of borrowed entries without destroying them, for entries known
  // to own nothing.
  void forget_borrowed()
  {
    data_ = nullptr;
    size_ = 0;
  }
  void swap(JSON_node_list& other) noexcept
  {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

private:
  void move_to_own_storage_(std::size_t capacity)
  {
    T* fresh = std::allocator<T>().allocate(capacity);
    for (std::size_t i = 0; i < size_; ++i) {
      new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    release_();
    data_ = fresh;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void release_()
  {
    if (capacity_ != 0)
      std::allocator<T>().deallocate(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
  }

  // Sixteen bytes in all: trees hold very many small containers.
  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  // Entries the list owns room for; 0 while the entries are borrowed.
  std::uint32_t capacity_ = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
