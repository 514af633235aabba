// The updates a graphic buffer has recorded for its next apply, at most one
// per sequence, kept in the order they came. Taking them in that order
// hands the apply sequences in the order their owner built them, which is
// mostly their drawing order already; the entries lie in one array and the
// lookup by sequence is an open-addressed table of indices into it, so
// recording an update allocates nothing once the queue has grown.
//
// The table is filled only when a lookup needs it: a sequence that has
// never joined a buffer cannot have an entry, so the buffer appends its
// addition without looking (`push_new`), and a batch of new sequences
// added and then applied never touches the table, whose slots lie at
// random in memory. A sequence queued since the last entry left carries the
// queue's mark, which tells that it has an entry with no lookup: a fade
// step asks that of thousands just queued. Not thread-safe: the buffer's
// pending mutex guards it.
//
// While entries only come, the queue notes where they turn back in drawing
// order, comparing each with the one before it while both are at hand: an
// apply handed the ascending runs lists a batch from where it lies instead
// of reading it once more to find them.
#pragma once

#include "graphics_pipeline/low_level_renderer/draw_order_list.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "map_renderer/kept_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// A mark no queue has had before: one a queue holds while no entry has left
// it (see Pending_queue::holds). Never 0, which no sequence queued has.
inline std::uint64_t new_pending_mark()
{
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <typename Type>
class Pending_queue {
public:
  struct Entry {
    std::shared_ptr<Sequence> sequence;
    Type type{};
    // The sequence's keys, kept current by the buffer while the sequence
    // belongs to it; for a removal, the keys it is listed under (by the
    // time it is applied the sequence may belong to another buffer and
    // have others).
    Sequence_z_order z;
    // The sequence's membership the removal ends.
    std::uint32_t membership = 0;
  };
  // A batch of a round of labels is some ten thousand entries, queued and
  // then dropped with the buffer: the kept arrays serve the next round's
  // without fresh pages.
  using Entries = std::vector<Entry, Kept_array_allocator<Entry>>;

  bool empty() const { return live_ == 0; }
  std::size_t size() const { return live_; }

  // An entry found for change may change its keys: the runs are no
  // longer known.
  Entry* find(const Sequence* sequence)
  {
    Entry* found = lookup_(sequence);
    if (found)
      runs_known_ = false;
    return found;
  }
  const Entry* find(const Sequence* sequence) const
  {
    return const_cast<Pending_queue*>(this)->lookup_(sequence);
  }

  // Whether the sequence has an entry, as find says (and with what find
  // does when it has). A batch asks this of thousands of sequences queued
  // just before it, whose entries a lookup would first put in the table:
  // a sequence whose entry came while no entry left the queue carries the
  // queue's mark, and needs no lookup.
  bool holds(const Sequence* sequence)
  {
    if (sequence->pending_mark() == mark_) {
      runs_known_ = false;
      return true;
    }
    return find(sequence) != nullptr;
  }
  // Asks for what holds will read of the sequence's entry: nothing when
  // it carries the mark.
  void prefetch_holds(const Sequence* sequence) const
  {
    if (sequence->pending_mark() != mark_)
      prefetch_lookup(sequence);
  }

  // Queues `entry` unless its sequence has an entry; returns that entry and
  // whether it is the new one (whose keys are then not to be changed).
  std::pair<Entry*, bool> try_emplace(Entry&& entry)
  {
    if (Entry* found = find(entry.sequence.get()))
      return {found, false};
    push_new(std::move(entry));
    return {&entries_.back(), true};
  }

  // Room for `n` more entries, so that a batch grows the array once. The
  // array grows at least by half again: batches of a few entries each (one
  // graphic's sequences) would otherwise copy it on every batch.
  void reserve_more(std::size_t n)
  {
    const std::size_t wanted = entries_.size() + n;
    if (wanted > entries_.capacity())
      entries_.reserve(std::max(wanted, entries_.capacity() + entries_.capacity() / 2));
  }

  // Asks for the table slot a lookup of `sequence` starts at, for a caller
  // that will look it up soon; the slots lie at random in memory.
  void prefetch_lookup(const Sequence* sequence) const
  {
    if (!table_.empty())
      __builtin_prefetch(&table_[home_(sequence)], 1);
  }

  // Queues `entry`, whose sequence the caller knows to have no entry.
  void push_new(Entry&& entry)
  {
    entries_.push_back(std::move(entry));
    // Marked only once it has its entry: a push that fails to grow the
    // array must leave the sequence to the lookup, as if never queued.
    entries_.back().sequence->set_pending_mark(mark_);
    ++live_;
    if (runs_known_ && entries_.size() > 1) {
      const Entry& last = entries_.back();
      const Entry& before = entries_[entries_.size() - 2];
      if (Draw_order_list::less(last.z, last.sequence.get(), before.z, before.sequence.get())) {
        if (run_starts_.size() + 1 == Draw_order_list::most_merged_runs)
          runs_known_ = false;
        else
          run_starts_.push_back(entries_.size() - 1);
      }
    }
  }

  bool erase(const Sequence* sequence)
  {
    index_();
    const std::size_t slot = slot_of_(sequence);
    if (slot == npos)
      return false;
    Entry& entry = entries_[table_[slot].index];
    entry.sequence.reset();
    mark_ = new_pending_mark();
    entry.type = Type{};
    runs_known_ = false;
    remove_slot_(slot);
    --live_;
    // Erased entries are dropped once they outnumber the live ones.
    if (entries_.size() > 64 && entries_.size() > 2 * live_)
      compact_();
    return true;
  }

  // Moves out the entries for which `take` holds, in their order; the rest
  // stay queued in theirs.
  void take_if(const std::function<bool(const Entry&)>& take, Entries& out)
  {
    std::size_t kept = 0;
    for (Entry& entry : entries_) {
      if (!entry.sequence)
        continue;
      if (take(entry))
        out.push_back(std::move(entry));
      else
        entries_[kept++] = std::move(entry);
    }
    entries_.resize(kept);
    live_ = kept;
    mark_ = new_pending_mark();
    run_starts_.clear();
    runs_known_ = kept == 0;
    unindex_();
  }

  // Moves out every entry, in their order. Into an empty `out` with no
  // entry erased, the arrays change hands: nothing is moved one by one,
  // and the queue keeps the room `out` had. With `run_starts` given, true
  // when the ascending runs in drawing order the entries make in `out` are
  // known: where each begins, the first (0) included.
  bool take_all(Entries& out, std::vector<std::size_t>* run_starts = nullptr)
  {
    if (out.empty() && live_ == entries_.size()) {
      const bool known = run_starts && runs_known_;
      if (known) {
        run_starts->assign(1, 0);
        run_starts->insert(run_starts->end(), run_starts_.begin(), run_starts_.end());
      }
      out.swap(entries_);
      clear();
      return known;
    }
    out.reserve(out.size() + live_);
    for (Entry& entry : entries_)
      if (entry.sequence)
        out.push_back(std::move(entry));
    clear();
    return false;
  }

  template <typename Action>
  void for_each(Action&& action)
  {
    runs_known_ = false;
    for (Entry& entry : entries_)
      if (entry.sequence)
        action(entry);
  }

  void clear()
  {
    entries_.clear();
    live_ = 0;
    mark_ = new_pending_mark();
    run_starts_.clear();
    runs_known_ = true;
    unindex_();
  }

private:
  struct Slot {
    const Sequence* key = nullptr;
    std::uint32_t index = 0;
  };
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Entry* lookup_(const Sequence* sequence)
  {
    index_();
    const std::size_t slot = slot_of_(sequence);
    return slot == npos ? nullptr : &entries_[table_[slot].index];
  }

  std::size_t home_(const Sequence* key) const
  {
    // Fibonacci hashing of the address without its alignment bits.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t slot_of_(const Sequence* key) const
  {
    if (table_used_ == 0)
      return npos;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home_(key);; i = (i + 1) & mask) {
      if (table_[i].key == key)
        return i;
      if (!table_[i].key)
        return npos;
    }
  }
  void place_(const Sequence* key, std::uint32_t index)
  {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home_(key);
    while (table_[i].key)
      i = (i + 1) & mask;
    table_[i] = Slot{key, index};
    ++table_used_;
  }
  // Linear probing without tombstones: later members of the run move back.
  void remove_slot_(std::size_t hole)
  {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = (hole + 1) & mask; table_[i].key; i = (i + 1) & mask) {
      const std::size_t home = home_(table_[i].key);
      // Moves back when its home does not lie cyclically in (hole, i].
      if (((i - home) & mask) >= ((i - hole) & mask)) {
        table_[hole] = table_[i];
        hole = i;
      }
    }
    table_[hole] = Slot{};
    --table_used_;
  }
  // Puts the entries that came since the last lookup into the table.
  void index_()
  {
    if (indexed_ == entries_.size())
      return;
    if (live_ * 2 > table_.size()) {
      // Grown, and filled again from the start.
      std::size_t size = table_.empty() ? 64 : table_.size() * 2;
      while (size < live_ * 2)
        size *= 2;
      table_.assign(size, Slot{});
      table_used_ = 0;
      shift_ = 64;
      for (std::size_t s = size; s > 1; s >>= 1)
        --shift_;
      indexed_ = 0;
    }
    for (std::size_t i = indexed_; i < entries_.size(); ++i)
      if (entries_[i].sequence)
        place_(entries_[i].sequence.get(), static_cast<std::uint32_t>(i));
    indexed_ = entries_.size();
  }
  // Empties the table; the next lookup fills it again.
  void unindex_()
  {
    if (table_used_ != 0)
      std::fill(table_.begin(), table_.end(), Slot{});
    table_used_ = 0;
    indexed_ = 0;
  }
  void compact_()
  {
    std::size_t kept = 0;
    for (Entry& entry : entries_)
      if (entry.sequence)
        entries_[kept++] = std::move(entry);
    entries_.resize(kept);
    unindex_();
  }

  Entries entries_;
  // Where entries turn back in drawing order (the first run not listed),
  // while known: only entries added since the queue was last emptied, in
  // at most Draw_order_list::most_merged_runs runs.
  std::vector<std::size_t> run_starts_;
  bool runs_known_ = true;
  std::vector<Slot, Kept_array_allocator<Slot>> table_;
  unsigned shift_ = 64;
  std::size_t live_ = 0;
  // Entries before this index are in the table; slots in use.
  std::size_t indexed_ = 0;
  std::size_t table_used_ = 0;
  // Changed whenever an entry leaves, so that a sequence carrying it has
  // one (holds).
  std::uint64_t mark_ = new_pending_mark();
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
