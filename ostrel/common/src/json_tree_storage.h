// Storage of a value tree read from text: values, containers and their
// entries are placed one after another in a few large chunks instead of one
// heap node each, which is what made reading a document slow.
//
// Everything in the storage lives as long as the storage, and the storage
// as long as anything read from that text is held: every shared pointer to
// a value of the tree shares the storage's own count. The tree's entries
// that point within the tree hold no count at all (they are "uncounted"),
// so that releasing a tree that nobody else holds part of is freeing its
// chunks rather than visiting its containers, which, for a tree of a large
// document, is far out of the caches by then. Only the few containers that
// own something (a name or an index on the heap, an entry from elsewhere)
// are destroyed one by one, when the storage goes.
#pragma once

#include "common/json_value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_tree_storage {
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
  // entries go to separate chunks, so that a walk over the containers,
  // which reads most of them, reads less memory.
  void* allocate_scalar(std::size_t size) { return scalars_.allocate(size); }
  void* allocate_entries(std::size_t size) { return containers_.allocate(size); }

  // Strings whose text is on the heap are destroyed with the storage; the
  // other values, short strings among them, own nothing and are not, so
  // that a release does not visit them.
  JSON_string* add_string(std::string&& text)
  {
    const bool owns_text = text.capacity() > in_place_size;
    if (owns_text)
      strings_.push_back(nullptr);
    auto* value = new (allocate_scalar(sizeof(JSON_string))) JSON_string(std::move(text));
    if (owns_text)
      strings_.back() = value;
    return value;
  }
  JSON_string* add_string(const char* text, std::size_t size)
  {
    const bool owns_text = size > in_place_size;
    if (owns_text)
      strings_.push_back(nullptr);
    auto* value = new (allocate_scalar(sizeof(JSON_string))) JSON_string(text, size);
    if (owns_text)
      strings_.back() = value;
    return value;
  }

  void* allocate_container(std::size_t size) { return containers_.allocate(size); }

  // A new storage, owned by the count that every pointer into its tree
  // will share; the count tells its trees' values from any other.
  static std::shared_ptr<JSON_tree_storage> make(std::size_t text_size);
  // The storage whose count the value shares, if it is of a tree read from
  // text; null for any other value.
  static JSON_tree_storage* of(const JSON_value_ptr& value);

  // Called once, by the builder, with the shared pointer that owns the
  // storage: the count that every pointer into the tree shares.
  void set_owner(const std::shared_ptr<JSON_tree_storage>& owner);

  // Which trees a tree holds parts of, as its changed containers come to
  // hold them, so that a put never makes a tree hold itself through
  // others. Notes are kept until the storage goes, even once the parts are
  // taken out again: a note too many only makes a put copy where it could
  // have shared. Only called under the lock of the puts that check them.
  void note_held(const std::shared_ptr<JSON_tree_storage>& other);
  // Whether this tree holds the other through the trees it notes, directly
  // or through further ones.
  bool holds(const JSON_tree_storage& other) const;
  static std::mutex& holds_lock();
  // The storage as its owner holds it; empty once it is going.
  std::shared_ptr<JSON_tree_storage> owner() const { return self_.lock(); }

  // Makes the slot, raw memory or an empty pointer, point at a value of
  // the tree without counting: an entry of the tree's own.
  void place_uncounted(JSON_value_ptr& slot, const JSON_value* value) const
  {
    const Shared_words words{value, count_};
    std::memcpy(static_cast<void*>(&slot), &words, sizeof words);
  }
  // Whether the pointer shares the storage's count: held by one of the
  // tree's own containers, it must be uncounted, or the tree would hold
  // itself.
  bool shares_count(const JSON_value_ptr& value) const
  {
    Shared_words words;
    std::memcpy(&words, static_cast<const void*>(&value), sizeof words);
    return words.count == count_;
  }
  // The value of an uncounted slot as a counted pointer, the slot left
  // empty.
  static JSON_value_ptr take_uncounted(JSON_value_ptr& slot)
  {
    JSON_value_ptr counted = slot;
    forget(slot);
    return counted;
  }
  // Empties an uncounted slot without touching the count.
  static void forget(JSON_value_ptr& slot) { new (&slot) JSON_value_ptr(); }

  // A container of the tree that has come to own something: destroyed, once,
  // when the storage goes. Any thread may ask, once the tree is built.
  void destroy_with_storage(JSON_value* container)
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    doomed_.push_back(container);
  }
  // Something the tree's values use that is not in the storage: released
  // when the storage goes, after the containers.
  void keep(std::shared_ptr<void> block)
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(std::move(block));
  }

private:
  // The longest text a string holds inside itself.
  static inline const std::size_t in_place_size = std::string().capacity();

  // The words of a shared pointer, in the order every standard library
  // keeps them.
  struct Shared_words {
    const void* pointer;
    const void* count;
  };
  static_assert(sizeof(Shared_words) == sizeof(JSON_value_ptr),
                "a shared pointer is a pointer and its count");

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

  Region_ scalars_;
  Region_ containers_;
  std::vector<JSON_string*> strings_;
  // The storage's own count, which the tree's pointers share.
  const void* count_ = nullptr;
  std::mutex mutex_;
  std::vector<JSON_value*> doomed_;
  std::vector<std::shared_ptr<void>> kept_;
  // Watched, not held: a note must not keep a tree whose parts are gone.
  std::vector<std::weak_ptr<JSON_tree_storage>> held_;
  std::weak_ptr<JSON_tree_storage> self_;
};

// A container's link to the tree read from text that holds it, if any: the
// tree's storage, whose count the container's entries of the same tree
// share without counting, and a bit set once the container's destruction
// is arranged (by the storage, or by the row block that holds it). A
// container of a tree is destroyed only if it comes to own something.
class JSON_tree_link {
public:
  explicit JSON_tree_link(std::uintptr_t& link) : link_(link) {}

  JSON_tree_storage* storage() const { return storage_of(link_); }
  // The storage of a link as it is, for a reader that changes nothing.
  static JSON_tree_storage* storage_of(std::uintptr_t link)
  {
    return reinterpret_cast<JSON_tree_storage*>(link & ~(destroyed_with_tree | held_by_trees));
  }
  // Before the container first owns something: an entry from elsewhere,
  // or a list of its own.
  void arrange_destruction(JSON_value& container)
  {
    if (storage() != nullptr && (link_ & destroyed_with_tree) == 0) {
      link_ |= destroyed_with_tree;
      storage()->destroy_with_storage(&container);
    }
  }

  static constexpr std::uintptr_t destroyed_with_tree = 1;
  // Of a container made outside any tree, the only bit it may have: trees
  // read from text hold it, and it has notes of them.
  static constexpr std::uintptr_t held_by_trees = 2;

private:
  std::uintptr_t& link_;
};

} // namespace Common
} // namespace Wexo_ostrel
