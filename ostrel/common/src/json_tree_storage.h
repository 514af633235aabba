// Storage of a value tree read from text: values and container entries are
// placed one after another in a few large chunks instead of one heap node
// each, which is what made reading a document slow.
//
// The scalar values alias a few owners that hold the storage. Each container
// has a control block of its own, placed here by JSON_tree_allocator, so
// that it lives exactly as long as it is held; while any of them lives, the
// storage holds itself. The chunks are freed once neither is left.
#pragma once

#include "common/json_value.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#if defined(__GLIBCXX__)
#include <ext/atomicity.h>
#endif
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_tree_storage : public std::enable_shared_from_this<JSON_tree_storage> {
public:
  // Every value, entry and control block of a tree needs at most this.
  static constexpr std::size_t alignment = alignof(void*);

  // The first chunks are sized from the size of the text, if known.
  explicit JSON_tree_storage(std::size_t text_size);
  ~JSON_tree_storage();

  JSON_tree_storage(const JSON_tree_storage&) = delete;
  JSON_tree_storage& operator=(const JSON_tree_storage&) = delete;

  // Uninitialised room. Only the thread building the tree allocates, and
  // only while it builds. Scalar values and the containers with their
  // entries go to separate chunks, so that releasing a tree, which visits
  // only the containers, reads less memory.
  void* allocate_scalar(std::size_t size) { return scalars_.allocate(size); }
  void* allocate_entries(std::size_t size) { return containers_.allocate(size); }

  // Strings may own heap text, so they are destroyed with the storage; the
  // other scalar values own nothing and are not.
  JSON_string* add_string(std::string&& text)
  {
    strings_.push_back(nullptr);
    auto* value = new (allocate_scalar(sizeof(JSON_string))) JSON_string(std::move(text));
    strings_.back() = value;
    return value;
  }
  JSON_string* add_string(const char* text, std::size_t size)
  {
    strings_.push_back(nullptr);
    auto* value = new (allocate_scalar(sizeof(JSON_string))) JSON_string(text, size);
    strings_.back() = value;
    return value;
  }

  // The control block of a container: while one is alive, the storage
  // holds itself. The count is raised for many containers at once, since
  // an atomic step for each, on a tree of thousands of small containers,
  // took a few percent of the build; those not made are given back by
  // finish_build().
  void* allocate_container(std::size_t size)
  {
    if (unused_counts_ == 0)
      take_counts_();
    --unused_counts_;
    return containers_.allocate(size);
  }
  // Called once the tree is built, on the building thread, whether or not
  // the build succeeded: the count then is that of the live containers.
  void finish_build()
  {
    const int unused = unused_counts_;
    unused_counts_ = 0;
    if (unused != 0 && live_containers_.add(-unused) == unused)
      std::shared_ptr<JSON_tree_storage> last = std::move(self_);
  }
  // Any thread may release the last container.
  void release_container()
  {
    if (live_containers_.add(-1) == 1)
      std::shared_ptr<JSON_tree_storage> last = std::move(self_);
  }

private:
  // Counts the way shared pointers count: with atomic instructions only once
  // the process has started a second thread. Returns the previous count.
  class Counter_ {
  public:
    int add(int change)
    {
#if defined(__GLIBCXX__)
      return __gnu_cxx::__exchange_and_add_dispatch(&count_, change);
#else
      return count_.fetch_add(change, std::memory_order_acq_rel);
#endif
    }

  private:
#if defined(__GLIBCXX__)
    _Atomic_word count_ = 0;
#else
    std::atomic<int> count_{0};
#endif
  };

  // Chunks filled from the front.
  class Region_ {
  public:
    explicit Region_(std::size_t first_chunk_size);
    void* allocate(std::size_t size)
    {
      size = (size + alignment - 1) & ~(alignment - 1);
      if (size > static_cast<std::size_t>(end_ - next_))
        add_chunk_(size);
      void* room = next_;
      next_ += size;
      return room;
    }

  private:
    void add_chunk_(std::size_t size);

    // Full-size chunks may be kept for the next tree.
    struct Free_chunk_ {
      std::size_t size;
      void operator()(char* chunk) const;
    };
    std::vector<std::unique_ptr<char, Free_chunk_>> chunks_;
    std::size_t next_chunk_size_;
    char* next_ = nullptr;
    char* end_ = nullptr;
  };

  static constexpr int counts_taken_at_once = 64;
  void take_counts_()
  {
    if (live_containers_.add(counts_taken_at_once) == 0)
      self_ = shared_from_this();
    unused_counts_ = counts_taken_at_once;
  }

  Region_ scalars_;
  Region_ containers_;
  std::vector<JSON_string*> strings_;
  // The live containers, and the counts taken ahead for the building
  // thread's next containers.
  Counter_ live_containers_;
  int unused_counts_ = 0;
  std::shared_ptr<JSON_tree_storage> self_;
};

// Places the control block and the container of std::allocate_shared in the
// storage. Deallocation returns no memory: the chunks go back together.
template <class T>
class JSON_tree_allocator {
public:
  using value_type = T;

  explicit JSON_tree_allocator(JSON_tree_storage& storage) : storage_(&storage) {}
  template <class U>
  JSON_tree_allocator(const JSON_tree_allocator<U>& other) : storage_(other.storage_)
  {
  }

  T* allocate(std::size_t count)
  {
    return static_cast<T*>(storage_->allocate_container(count * sizeof(T)));
  }
  void deallocate(T*, std::size_t) { storage_->release_container(); }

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
  JSON_tree_storage* storage_;
};

} // namespace Common
} // namespace Wexo_ostrel
