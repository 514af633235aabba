// Storage of a value tree read from text: values and container entries are
// placed one after another in a few large chunks instead of one heap node
// each, which is what made reading a document slow. The storage is held by
// a shared pointer; the scalar values alias it and every container's own
// control block holds it through its allocator, so the chunks are freed when
// the last value read from the text is released.
#pragma once

#include "common/json_value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_tree_storage {
public:
  // The first chunk is sized from the expected size of the tree, if known.
  explicit JSON_tree_storage(std::size_t size_hint);
  ~JSON_tree_storage();

  JSON_tree_storage(const JSON_tree_storage&) = delete;
  JSON_tree_storage& operator=(const JSON_tree_storage&) = delete;

  // Every value, entry and control block of a tree needs at most this.
  static constexpr std::size_t alignment = alignof(void*);

  // Uninitialised room, aligned for any value of the tree. Only the thread
  // building the tree allocates, and only while it builds.
  void* allocate(std::size_t size)
  {
    size = (size + alignment - 1) & ~(alignment - 1);
    if (size > static_cast<std::size_t>(end_ - next_))
      add_chunk_(size);
    void* room = next_;
    next_ += size;
    return room;
  }
  // Strings may own heap text, so they are destroyed with the storage; the
  // other scalar values own nothing and are not.
  JSON_string* add_string(std::string&& text)
  {
    strings_.push_back(nullptr);
    auto* value = new (allocate(sizeof(JSON_string))) JSON_string(std::move(text));
    strings_.back() = value;
    return value;
  }

private:
  void add_chunk_(std::size_t size);

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t next_chunk_size_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::vector<JSON_string*> strings_;
};

// Places the control block and the container of std::allocate_shared in the
// storage. Deallocation returns nothing: the chunks go back together.
template <class T>
class JSON_tree_allocator {
public:
  using value_type = T;

  explicit JSON_tree_allocator(std::shared_ptr<JSON_tree_storage> storage)
      : storage_(std::move(storage))
  {
  }
  template <class U>
  JSON_tree_allocator(const JSON_tree_allocator<U>& other) : storage_(other.storage_)
  {
  }

  T* allocate(std::size_t count)
  {
    return static_cast<T*>(storage_->allocate(count * sizeof(T)));
  }
  void deallocate(T*, std::size_t) {}

  template <class U>
  bool operator==(const JSON_tree_allocator<U>& other) const
  {
    return storage_ == other.storage_;
  }
  template <class U>
  bool operator!=(const JSON_tree_allocator<U>& other) const
  {
    return storage_ != other.storage_;
  }

private:
  template <class U>
  friend class JSON_tree_allocator;
  std::shared_ptr<JSON_tree_storage> storage_;
};

}  // namespace Common
}  // namespace Wexo_ostrel
