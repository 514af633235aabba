// The open list of the network searches: an indexed 4-ary min-heap over
// elements taken from a slab pool, with an open-addressing table from a
// search state to its element, and an array by slot number for the states
// that have one of their own.
//
// The searches keep raw pointers to elements as predecessor links and
// meeting points and read them after the element has left the heap, so an
// element keeps its address until the queue is cleared. Taking elements
// from 8176-byte chunks of a few kept blocks spares a search the
// allocations per state and lets it drop everything at once; the element's heap
// position lets a key be lowered without looking for it in the heap. The
// table holds element pointers only (the element carries its record), is
// probed linearly, and is emptied through the list of slots in use, so a
// search that clears it often pays for what it filled, not for its size.
// The array by slot number holds 32-bit element numbers (chunk and slot in
// the chunk), not pointers: it is written at random, and half its size
// keeps more of it in the cache.
// Records pushed by group (the states into one junction) enter the heap
// one per group, the least, whose place a lower one takes.
#pragma once

#include "common/huge_page_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

// Fixed-size slots carved out of chunks; slots are never given back one by
// one, only all together. The chunks are cut from blocks that grow to 2 MB
// (on huge pages: a large search reads its elements at random) and that
// the pool keeps from one search to the next until it is destroyed.
class Memory_pool {
public:
  static constexpr std::size_t chunk_bytes = 8176;

  explicit Memory_pool(std::size_t slot_size)
      : slot_size_(round_up_(slot_size < sizeof(void*) ? sizeof(void*) : slot_size)),
        number_shift_(number_shift_for_(slots_per_chunk()))
  {
  }
  ~Memory_pool()
  {
    for (const Block& block : blocks_)
      Common::free_huge_page_block(block.memory);
  }
  Memory_pool(const Memory_pool&) = delete;
  Memory_pool& operator=(const Memory_pool&) = delete;

  // Throws std::bad_alloc when a chunk cannot be had: callers read a null
  // element as "this state is known", so null is never an answer here.
  void* allocate()
  {
    if (next_slot_ == chunk_end_)
      add_chunk_();
    void* slot = next_slot_;
    next_slot_ += slot_size_;
    // The lines of the slots handed out next are started on now, for
    // writing: a search fills new elements faster than their lines come
    // in one by one. Past the chunk's end the prefetch is only wasted.
    __builtin_prefetch(next_slot_ + prefetch_slots_ * slot_size_, 1);
    ++slots_handed_out_;
    ++next_number_;
    return slot;
  }

  // The number of the slot the last allocate handed out, valid until
  // clear: the chunk's place in the order chunks were cut since the last
  // clear, then the slot's place in its chunk.
  std::uint32_t last_number() const { return next_number_ - 1; }

  // The slot of a number last_number gave.
  void* slot(std::uint32_t number) const
  {
    return chunk_starts_[number >> number_shift_] +
           static_cast<std::size_t>(number & ((std::uint32_t{1} << number_shift_) - 1)) *
               slot_size_;
  }

  // Every slot is free again.
  void clear() noexcept
  {
    next_slot_ = chunk_end_ = nullptr;
    block_ = 0;
    chunk_in_block_ = 0;
    chunks_cut_ = 0;
  }

  std::size_t slot_size() const { return slot_size_; }
  std::size_t slots_per_chunk() const { return chunk_bytes / slot_size_; }
  std::size_t chunks_allocated() const { return chunks_allocated_; }
  std::size_t slots_handed_out() const { return slots_handed_out_; }

private:
  // Slot memory first, so that it starts on the chunk's own (cache line)
  // boundary; elements hold doubles.
  struct Chunk {
    alignas(8) unsigned char slots[chunk_bytes];
  };
  // Chunks start on a cache line's boundary: a slot of a line's size then
  // takes one line, not parts of two.
  static constexpr std::size_t line_bytes_ = 64;
  static constexpr std::size_t chunk_stride_ =
      (sizeof(Chunk) + line_bytes_ - 1) / line_bytes_ * line_bytes_;
  // Blocks of 8 chunks at first, doubling up to 256 (2 MB).
  static constexpr std::size_t first_block_chunks_ = 8;
  static constexpr std::size_t most_block_chunks_ = (std::size_t{2} << 20) / chunk_stride_;
  struct Block {
    unsigned char* memory;
    std::size_t chunks;
  };

  static std::size_t round_up_(std::size_t size) { return (size + 7) / 8 * 8; }
  // Bits enough for a slot's place in its chunk.
  static unsigned number_shift_for_(std::size_t slots)
  {
    unsigned shift = 0;
    while ((std::size_t{1} << shift) < slots)
      ++shift;
    return shift;
  }
  static constexpr std::size_t prefetch_slots_ = 4;

  void add_chunk_()
  {
    if (slots_per_chunk() == 0)
      throw std::bad_alloc();
    if (block_ < blocks_.size() && chunk_in_block_ == blocks_[block_].chunks) {
      ++block_;
      chunk_in_block_ = 0;
    }
    if (block_ == blocks_.size()) {
      const std::size_t chunks = blocks_.empty()
                                     ? first_block_chunks_
                                     : std::min(2 * blocks_.back().chunks, most_block_chunks_);
      blocks_.reserve(blocks_.size() + 1);
      auto* memory = static_cast<unsigned char*>(
          Common::allocate_huge_page_block(chunks * chunk_stride_, line_bytes_));
      blocks_.push_back({memory, chunks});
    }
    // A number holds the chunk's place in 32 - number_shift_ bits: past
    // that (above a hundred gigabytes of elements) the search
    // fails rather than mixing elements up.
    if (chunks_cut_ >= (std::size_t{1} << (32 - number_shift_)))
      throw std::length_error("Memory_pool: more slots than 32-bit slot numbers reach");
    unsigned char* slots = blocks_[block_].memory + chunk_in_block_ * chunk_stride_;
    // The blocks are cut in the same order after a clear: a chunk's place
    // gives the same start again.
    if (chunks_cut_ == chunk_starts_.size())
      chunk_starts_.push_back(slots);
    next_number_ = static_cast<std::uint32_t>(chunks_cut_ << number_shift_);
    ++chunks_cut_;
    ++chunk_in_block_;
    ++chunks_allocated_;
    // Slots are handed out in address order. Nothing is written into the
    // chunk before its slots are used: a search's elements are spread over
    // more memory than the caches hold, and a list threaded through the
    // slots would bring each of their lines in twice.
    next_slot_ = slots;
    chunk_end_ = slots + slots_per_chunk() * slot_size_;
  }

  std::size_t slot_size_;
  std::vector<Block> blocks_;
  // The block the next chunk is cut from, and how many it has given.
  std::size_t block_ = 0;
  std::size_t chunk_in_block_ = 0;
  // The current chunk's next free slot and its end; equal when it has
  // none left (or there is none).
  unsigned char* next_slot_ = nullptr;
  unsigned char* chunk_end_ = nullptr;
  // Slot numbers: the start of every chunk cut since the pool was made,
  // in the order they are cut after each clear; how many have been cut
  // since the last one; the number of the next slot handed out.
  unsigned number_shift_;
  std::vector<unsigned char*> chunk_starts_;
  std::size_t chunks_cut_ = 0;
  std::uint32_t next_number_ = 0;
  std::size_t chunks_allocated_ = 0;
  std::size_t slots_handed_out_ = 0;
};

// Outside the queue, so that a record can point to the element of another
// record before the queue's type is complete.
// The key and heap position first: most reads of an element away from
// its pop are of these, and they then share a line with each other
// however the element lies across lines.
template <typename Record, typename Key>
struct Queue_element {
  Key key;
  // Position in the heap; -1 once popped.
  int heap_index;
  Record record;
};

// Records are found through the table only: none has a slot of its own.
struct No_dense_index {
  template <typename Record>
  std::size_t operator()(const Record&) const
  {
    return no_index;
  }
  static constexpr std::size_t no_index = static_cast<std::size_t>(-1);
};

// Dense_index gives the records that most searches hold a small slot
// number of their own (equal records the same one, records that are not
// equal different ones) or No_dense_index::no_index: such records are
// found by one read of an array rather than by probing the table, whose
// probes compare records that lie elsewhere in memory.
template <typename Record, typename Hash, typename Equal, typename Key,
          typename Dense_index = No_dense_index>
class Priority_queue {
public:
  using Element_info = Queue_element<Record, Key>;

  explicit Priority_queue(bool reopen_settled)
      : reopen_settled_(reopen_settled), pool_(sizeof(Element_info)), slots_(16, nullptr)
  {
    static_assert(alignof(Element_info) <= 8, "pool slots are aligned on 8 bytes");
    reserve_for_table_();
  }
  ~Priority_queue() { clear(); }
  Priority_queue(const Priority_queue&) = delete;
  Priority_queue& operator=(const Priority_queue&) = delete;

  // Inserts a new record, or lowers the key of a known one (with force,
  // sets a key that is not smaller and moves the element down). Returns
  // null, changing nothing, when the record is known with a key that is
  // not greater and force is off.
  Element_info* push(const Record& record, Key key, bool force = false)
  {
    return push_(record, key, force, true);
  }

  // As push, but a new record is known without entering the heap, as if
  // it had been popped already: for a state its search will never expand.
  Element_info* push_closed(const Record& record, Key key)
  {
    return push_(record, key, false, false);
  }

  // As push, for a record of a group whose records the heap holds at
  // most one of, the least (the first of equal keys): the others are
  // known as if popped. Once the group's element has been popped, every
  // record of the group is known only. For states whose continuations
  // are the same from each of them (the states into one junction), the
  // rest would be popped only to be passed over. group: a small number,
  // not negative; a record keeps its group. Not with reopen_settled.
  Element_info* push_grouped(const Record& record, Key key, std::size_t group)
  {
    if (group >= group_keys_.size()) {
      group_keys_.resize(group + 1 > 2 * group_keys_.size() ? group + 1 : 2 * group_keys_.size());
      group_elements_.resize(group_keys_.size());
      group_bits_.resize((group_keys_.size() + 63) / 64, 0);
    }
    if (heap_.size() == heap_.capacity())
      heap_.reserve(2 * heap_.size() + 64);
    if (groups_used_.size() == groups_used_.capacity())
      groups_used_.reserve(2 * groups_used_.size() + 64);
    Element_info* element = push_(record, key, false, false);
    if (element == nullptr)
      return nullptr;
    const std::uint64_t bit = std::uint64_t{1} << (group % 64);
    if ((group_bits_[group / 64] & bit) == 0) {
      group_bits_[group / 64] |= bit;
      groups_used_.push_back(group);
      group_keys_[group] = key;
      group_elements_[group] = element;
      element->heap_index = static_cast<int>(heap_.size());
      heap_.push_back(key, element);
      sift_up_(element);
      return element;
    }
    // The group's key is kept apart from its element: most records of a
    // group come later at a higher key, and the element is then not read.
    Element_info*& open = group_elements_[group];
    if (open == element) {
      // Lowered in place; push_ moved it up.
      group_keys_[group] = element->key;
      return element;
    }
    if (element->key < group_keys_[group] && open->heap_index >= 0) {
      // The new least takes the old one's place and moves up from there.
      const int position = open->heap_index;
      open->heap_index = -1;
      element->heap_index = position;
      open = element;
      group_keys_[group] = element->key;
      heap_[static_cast<std::size_t>(position)] = {element->key, element};
      sift_up_(element);
    }
    return element;
  }

  // Whether a record of the group has been pushed at a key not above key.
  bool group_reached_by(std::size_t group, Key key) const
  {
    return group / 64 < group_bits_.size() && (group_bits_[group / 64] >> (group % 64) & 1u) != 0 &&
           !(key < group_keys_[group]);
  }

  // The element of least key, or null on an empty heap; it stays valid
  // until clear.
  Element_info* pop()
  {
    if (heap_.empty())
      return nullptr;
    Element_info* top = heap_.front().element;
    top->heap_index = -1;
    Element_info* last = heap_.back().element;
    heap_.pop_back();
    if (!heap_.empty()) {
      last->heap_index = 0;
      sift_down_(last, 0);
    }
    return top;
  }

  // The element of least key without taking it out; null on an empty heap.
  const Element_info* top() const { return heap_.empty() ? nullptr : heap_.front().element; }

  // Starts reading where an equal record's element is listed, for a push
  // or find that follows soon.
  void prefetch(const Record& record) const
  {
    const std::size_t dense = dense_index_(record);
    if (dense != No_dense_index::no_index && dense < dense_.size())
      __builtin_prefetch(&dense_[dense]);
  }

  // The element of an equal record, popped or not.
  Element_info* find(const Record& record) const
  {
    const std::size_t dense = dense_index_(record);
    if (dense != No_dense_index::no_index)
      return dense_held_(dense) ? dense_element_(dense) : nullptr;
    return slots_[slot_of_(record)];
  }

  // The element at a heap position (below size()): after the top, the
  // least one is among positions 1 to 4.
  const Element_info* at(std::size_t position) const { return heap_[position].element; }

  bool empty() const { return heap_.empty(); }
  std::size_t size() const { return heap_.size(); }
  bool reopen_settled() const { return reopen_settled_; }

  // Every element pointer handed out before is invalid afterwards.
  void clear() noexcept
  {
    for (const std::size_t index : used_) {
      slots_[index]->~Element_info();
      slots_[index] = nullptr;
    }
    used_.clear();
    // The by-slot array is read only where its bit is set: clearing the
    // bits empties it, and a search that held many states does not
    // write its (far larger) array again.
    if (!std::is_trivially_destructible<Element_info>::value)
      for (const std::size_t index : dense_used_)
        dense_element_(index)->~Element_info();
    clear_bits_(dense_bits_, dense_used_);
    clear_bits_(group_bits_, groups_used_);
    heap_.clear();
    pool_.clear();
  }

  const Memory_pool& pool() const { return pool_; }

private:
  Element_info* push_(const Record& record, Key key, bool force, bool open)
  {
    const std::size_t dense = dense_index_(record);
    if (dense != No_dense_index::no_index)
      return push_dense_(dense, record, key, force, open);
    std::size_t index = slot_of_(record);
    if (slots_[index] == nullptr) {
      if (2 * (used_.size() + 1) > slots_.size()) {
        grow_();
        index = slot_of_(record);
      }
      slots_[index] = add_(used_, index, record, key, open);
      return slots_[index];
    }
    return update_(slots_[index], key, force);
  }

  // Clears the bits of the indices listed as used, or the whole set when
  // they are as many as its words, and empties the list.
  static void clear_bits_(std::vector<std::uint64_t>& bits, std::vector<std::size_t>& used)
  {
    if (used.size() >= bits.size())
      std::fill(bits.begin(), bits.end(), 0);
    else
      for (const std::size_t index : used)
        bits[index / 64] = 0;
    used.clear();
  }

  Element_info* push_dense_(std::size_t index, const Record& record, Key key, bool force, bool open)
  {
    if (index >= dense_.size()) {
      dense_.resize(index + 1 > 2 * dense_.size() ? index + 1 : 2 * dense_.size(), 0);
      dense_bits_.resize((dense_.size() + 63) / 64, 0);
    }
    if (!dense_held_(index)) {
      Element_info* element = add_(dense_used_, index, record, key, open);
      dense_[index] = pool_.last_number();
      dense_bits_[index / 64] |= std::uint64_t{1} << (index % 64);
      return element;
    }
    return update_(dense_element_(index), key, force);
  }

  Element_info* dense_element_(std::size_t index) const
  {
    return static_cast<Element_info*>(pool_.slot(dense_[index]));
  }

  // Through the bits first: they fit a cache where the array does not, and
  // most look-ups of a search are for states it does not hold.
  bool dense_held_(std::size_t index) const
  {
    return index / 64 < dense_bits_.size() && (dense_bits_[index / 64] >> (index % 64) & 1u) != 0;
  }

  // A new element for an empty slot, its index listed in used; the
  // caller stores it. Room first: nothing can fail once the element is
  // in place.
  Element_info* add_(std::vector<std::size_t>& used, std::size_t index, const Record& record,
                     Key key, bool open)
  {
    if (used.size() == used.capacity())
      used.reserve(2 * used.size() + 64);
    if (open && heap_.size() == heap_.capacity())
      heap_.reserve(2 * heap_.size() + 64);
    void* memory = pool_.allocate();
    auto* element =
        new (memory) Element_info{key, open ? static_cast<int>(heap_.size()) : -1, record};
    used.push_back(index);
    if (open) {
      heap_.push_back(key, element);
      sift_up_(element);
    }
    return element;
  }

  // A push of a record already known.
  Element_info* update_(Element_info* element, Key key, bool force)
  {
    if (key < element->key) {
      element->key = key;
      if (element->heap_index < 0 && reopen_settled_) {
        element->heap_index = static_cast<int>(heap_.size());
        heap_.push_back(key, element);
      }
      if (element->heap_index >= 0)
        sift_up_(element);
      return element;
    }
    if (force) {
      element->key = key;
      if (element->heap_index >= 0)
        sift_down_(element, static_cast<std::size_t>(element->heap_index));
      return element;
    }
    return nullptr;
  }

  // The slot holding an equal record, or the empty slot where it belongs.
  std::size_t slot_of_(const Record& record) const
  {
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = home_(hash_(record));
    while (slots_[index] != nullptr && !equal_(slots_[index]->record, record))
      index = (index + 1) & mask;
    return index;
  }

  // Spread hashes that differ in their low bits only over the table.
  std::size_t home_(std::size_t hash) const
  {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9e3779b97f4a7c15u) >>
                                    20) &
           (slots_.size() - 1);
  }

  void grow_()
  {
    std::vector<Element_info*> elements;
    elements.reserve(used_.size());
    for (const std::size_t index : used_)
      elements.push_back(slots_[index]);
    std::vector<std::size_t> used;
    used.reserve(2 * slots_.size());
    slots_.assign(2 * slots_.size(), nullptr);
    for (Element_info* element : elements) {
      const std::size_t index = slot_of_(element->record);
      slots_[index] = element;
      used.push_back(index);
    }
    used_.swap(used);
    reserve_for_table_();
  }

  // Every element the table can hold before it grows, in the list of
  // slots in use and in the heap.
  void reserve_for_table_()
  {
    used_.reserve(slots_.size() / 2);
    heap_.reserve(slots_.size() / 2);
  }

  // A heap entry carries its element's key, so that sifting compares
  // within the heap's own array.
  struct Heap_entry {
    Key key;
    Element_info* element;
  };

  // The heap's entries behind three unused ones, in storage that starts
  // on a cache line: the four children of an entry (16 bytes with a
  // double key) then share one line, which a sift reads whole.
  class Heap_array {
  public:
    Heap_array() : entries_(lead_) {}
    bool empty() const { return entries_.size() == lead_; }
    std::size_t size() const { return entries_.size() - lead_; }
    std::size_t capacity() const { return entries_.capacity() - lead_; }
    void reserve(std::size_t count) { entries_.reserve(count + lead_); }
    void clear() { entries_.resize(lead_); }
    Heap_entry& operator[](std::size_t position) { return entries_[position + lead_]; }
    const Heap_entry& operator[](std::size_t position) const { return entries_[position + lead_]; }
    const Heap_entry& front() const { return entries_[lead_]; }
    const Heap_entry& back() const { return entries_.back(); }
    // Field by field: an entry built on the stack and copied whole waits
    // for both of its halves to be stored first.
    void push_back(Key key, Element_info* element)
    {
      Heap_entry& entry = entries_.emplace_back();
      entry.key = key;
      entry.element = element;
    }
    void pop_back() { entries_.pop_back(); }

  private:
    static constexpr std::size_t lead_ = 3;
    std::vector<Heap_entry, Common::Huge_page_allocator<Heap_entry, 64>> entries_;
  };

  void place_(const Heap_entry& entry, std::size_t position)
  {
    heap_[position] = entry;
    entry.element->heap_index = static_cast<int>(position);
  }

  void sift_up_(Element_info* element)
  {
    auto position = static_cast<std::size_t>(element->heap_index);
    const Heap_entry moving{element->key, element};
    while (position > 0) {
      const std::size_t parent = (position - 1) / 4;
      if (!(moving.key < heap_[parent].key))
        break;
      place_(heap_[parent], position);
      position = parent;
    }
    place_(moving, position);
  }

  void sift_down_(Element_info* element, std::size_t position)
  {
    const std::size_t count = heap_.size();
    const Heap_entry moving{element->key, element};
    for (;;) {
      const std::size_t first_child = 4 * position + 1;
      if (first_child >= count)
        break;
      std::size_t best = first_child;
      Key best_key = heap_[first_child].key;
      const std::size_t end = first_child + 4 < count ? first_child + 4 : count;
      // The next level's line is read once the least child is known:
      // every child's children are started on now.
      for (std::size_t child = first_child; child < end && 4 * child + 1 < count; ++child)
        __builtin_prefetch(&heap_[4 * child + 1]);
      // Of equal children the one at the lower position wins. Selected
      // without branches: which child is least is a coin toss to the
      // branch predictor.
      for (std::size_t child = first_child + 1; child < end; ++child) {
        const Key key = heap_[child].key;
        const bool less = key < best_key;
        best = less ? child : best;
        best_key = less ? key : best_key;
      }
      if (!(best_key < moving.key))
        break;
      place_(heap_[best], position);
      position = best;
    }
    place_(moving, position);
  }

  bool reopen_settled_;
  Heap_array heap_;
  Memory_pool pool_;
  Hash hash_;
  Equal equal_;
  // A power of two in size, at most half full.
  std::vector<Element_info*> slots_;
  std::vector<std::size_t> used_;
  Dense_index dense_index_;
  // By dense index, the element's number in the pool; an entry is valid
  // only while its bit is set.
  std::vector<std::uint32_t> dense_;
  std::vector<std::size_t> dense_used_;
  // One bit per dense index, set while its slot holds an element.
  std::vector<std::uint64_t> dense_bits_;
  // By group (push_grouped): the element the heap holds or held and its
  // key, valid only while the group's bit is set; in two arrays, as most
  // records of a group read the key alone (half the lines).
  std::vector<Key> group_keys_;
  std::vector<Element_info*> group_elements_;
  std::vector<std::size_t> groups_used_;
  std::vector<std::uint64_t> group_bits_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
