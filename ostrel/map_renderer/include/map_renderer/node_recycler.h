// Nodes for a hash table that one thread fills and another empties, a node
// at a time and in great numbers, while one lock guards every change: a
// graphics layer's table of graphics and the label layer's list of animated
// labels (filled on the labelling task, emptied by the pulse and the fade
// steps). The heap's per-thread caches never see such a node come back to
// the thread that wants one, so every insert took a block from the heap's
// shared arena and every erase handed one back there. The recycler keeps
// the nodes given back on a list of its own, takes those first, and cuts
// new ones from chunks (16 nodes, doubling up to 1,024). The chunks hold
// room for the most nodes the table held at once plus the unused end of
// the last chunk cut: under twice that many, plus 16, and no more than
// 1,023 over it once the chunks stop doubling. They all go back as soon
// as the last node does (the table emptied), so an empty table keeps
// none; a table that never quite empties keeps them for good. A chunk of
// 16 KiB or more is the largest kept array (kept_arrays.h) that does not
// hold more nodes than planned: a table filled again every round (the
// graphics of each round's labels) finds its chunks' pages there.
//
// Only allocations of one node of the table's node size go through it
// (the first such size asked for); bucket arrays and any other size are
// kept arrays (kept_arrays.h): a table refilled every round rehashes
// through the same bucket counts again. The allocator does not change a table's order
// of elements: that follows its hash, buckets and history alone.
//
// Threads: none of its own. Every take and give must be serialised by the
// owner, which the table's own lock does.
#pragma once

#include "map_renderer/kept_arrays.h"

#include <cstddef>
#include <memory>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

class Node_recycler {
public:
  Node_recycler() = default;
  Node_recycler(const Node_recycler&) = delete;
  Node_recycler& operator=(const Node_recycler&) = delete;
  ~Node_recycler() { release_chunks_(); }

  // Whether a block of `size` bytes is one of this recycler's nodes: the
  // first size asked about becomes the node size.
  bool serves(std::size_t size) noexcept
  {
    if (node_size_ == 0 && size > 0 && size <= max_node_size)
      node_size_ = rounded_(size);
    return size > 0 && rounded_(size) == node_size_;
  }
  // One node; throws std::bad_alloc.
  void* take()
  {
    if (free_) {
      Link* const node = free_;
      free_ = node->next;
      ++live_;
      return node;
    }
    if (next_ == end_)
      add_chunk_();
    void* const node = next_;
    next_ += node_size_;
    ++live_;
    return node;
  }
  // A node from take.
  void give(void* node) noexcept
  {
    Link* const link = static_cast<Link*>(node);
    link->next = free_;
    free_ = link;
    if (--live_ == 0)
      release_chunks_();
  }

  // Observation for tests: nodes out, and the chunks held.
  std::size_t live_nodes() const noexcept { return live_; }
  std::size_t chunk_count() const noexcept
  {
    std::size_t n = 0;
    for (const Chunk* c = chunks_; c; c = c->next)
      ++n;
    return n;
  }

  static constexpr std::size_t max_node_size = 256;

private:
  struct Link {
    Link* next;
  };
  struct alignas(std::max_align_t) Chunk {
    Chunk* next;
    std::size_t bytes;
  };
  static constexpr std::size_t first_chunk_nodes = 16;
  static constexpr std::size_t last_chunk_nodes = 1024;

  static std::size_t rounded_(std::size_t size) noexcept
  {
    const std::size_t a = alignof(std::max_align_t);
    return (size + a - 1) / a * a;
  }
  // The bytes of a chunk planned for `nodes` nodes: from the kept arrays'
  // smallest size on, the power of two at or below them.
  std::size_t chunk_bytes_(std::size_t nodes) const noexcept
  {
    const std::size_t planned = sizeof(Chunk) + nodes * node_size_;
    if (planned < Kept_arrays::smallest_kept || planned > Kept_arrays::largest_kept)
      return planned;
    std::size_t bytes = Kept_arrays::smallest_kept;
    while (bytes <= planned / 2)
      bytes *= 2;
    return bytes;
  }
  void add_chunk_()
  {
    const std::size_t bytes = chunk_bytes_(chunk_nodes_);
    void* const block = Kept_arrays::take(bytes);
    Chunk* const chunk = static_cast<Chunk*>(block);
    chunk->next = chunks_;
    chunk->bytes = bytes;
    chunks_ = chunk;
    next_ = reinterpret_cast<char*>(chunk + 1);
    end_ = next_ + (bytes - sizeof(Chunk)) / node_size_ * node_size_;
    if (chunk_nodes_ < last_chunk_nodes)
      chunk_nodes_ *= 2;
  }
  void release_chunks_() noexcept
  {
    while (chunks_) {
      Chunk* const next = chunks_->next;
      Kept_arrays::give(chunks_, chunks_->bytes);
      chunks_ = next;
    }
    free_ = nullptr;
    next_ = end_ = nullptr;
    chunk_nodes_ = first_chunk_nodes;
  }

  std::size_t node_size_ = 0;
  std::size_t live_ = 0;
  std::size_t chunk_nodes_ = first_chunk_nodes;
  Link* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;
};

// A standard allocator whose single nodes come from a recycler (which must
// outlive every container using it) and everything else from the kept
// arrays.
template <class T>
class Node_recycling_allocator {
public:
  using value_type = T;

  explicit Node_recycling_allocator(Node_recycler& recycler) noexcept : recycler_(&recycler) {}
  template <class U>
  Node_recycling_allocator(
      const Node_recycling_allocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
      : recycler_(other.recycler_)
  {
  }

  T* allocate(std::size_t count)
  {
    if (recycled_(count))
      return static_cast<T*>(recycler_->take());
    return Kept_array_allocator<T>().allocate(count);
  }
  void deallocate(T* block, std::size_t count) noexcept
  {
    if (recycled_(count))
      recycler_->give(block);
    else
      Kept_array_allocator<T>().deallocate(block, count);
  }

  friend bool operator==(const Node_recycling_allocator& a,
                         const Node_recycling_allocator& b) noexcept
  {
    return a.recycler_ == b.recycler_;
  }
  friend bool operator!=(const Node_recycling_allocator& a,
                         const Node_recycling_allocator& b) noexcept
  {
    return a.recycler_ != b.recycler_;
  }

private:
  // A single node of the recycler's size. T may itself be a pointer (a
  // bucket array's element, which never comes from the recycler): its size
  // is the one asked about.
  bool recycled_(std::size_t count) const noexcept
  {
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    return count == 1 && alignof(T) <= alignof(std::max_align_t) && recycler_->serves(sizeof(T));
  }
  template <class U>
  friend class Node_recycling_allocator;
  Node_recycler* recycler_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
