// The drawing order of a graphic buffer's sequences, held in one array:
// a visit walks it front to back without chasing nodes, and a batch of new
// sequences joins it in one merge. Each entry keeps the keys it was sorted
// under and the vertex buffer block the buffer gave its sequence, so the
// list stays ordered and the buffer can give back its own block even when
// the sequence has meanwhile gone to another buffer.
//
// Single insertions (the immediate buffer's additions, z-order changes)
// that do not fall at the end wait in a short unsorted tail that is merged
// in once it grows or when `settle` is called; walking the list requires a
// settled list. Not thread-safe: the buffer's draw-list lock guards it.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// A byte range of a graphic buffer's vertex buffer.
struct Buffer_block {
  std::int32_t start = 0;
  std::int32_t size = 0;
  friend bool operator==(const Buffer_block& a, const Buffer_block& b)
  {
    return a.start == b.start && a.size == b.size;
  }
};

class Draw_order_list {
public:
  struct Entry {
    Sequence_z_order z;
    std::shared_ptr<Sequence> sequence;
    // Not set until the buffer places the sequence; `leaving_block` once
    // the buffer has given it back and the entry waits to be dropped.
    Buffer_block block{Sequence::not_set, Sequence::not_set};
  };
  static constexpr Buffer_block leaving_block{Sequence::not_set, -2};
  using iterator = std::vector<Entry>::iterator;
  using const_iterator = std::vector<Entry>::const_iterator;

  // Drawing order: the z-order keys, then the lower address first.
  static bool less(const Sequence_z_order& za, const Sequence* a, const Sequence_z_order& zb,
                   const Sequence* b)
  {
    if (za != zb)
      return za < zb;
    return std::less<const Sequence*>()(a, b);
  }

  // A sequence's place in drawing order, with the caller's own index.
  struct Key {
    Sequence_z_order z;
    const Sequence* sequence;
    std::uint32_t index;
  };
  // Sorts keys into drawing order. Keys in a few ascending runs (sequences
  // made one after another lie mostly at rising addresses) are merged run
  // by run; others take a radix sort over the bits that differ: the keys
  // of one layer mostly share their z order, and addresses share their
  // high bits, so a few passes over the array do.
  static void sort_keys(std::vector<Key>& keys);
  // A range of keys, by index.
  struct Stretch {
    std::size_t begin;
    std::size_t end;
  };
  // Drawing order without moving the keys when they come in a few
  // ascending runs: true with the stretches that, read one after another,
  // give the keys in order. Otherwise the keys are sorted in place and the
  // result is false. A caller that reads the keys once in order (to make
  // the list's entries) thereby saves writing them out merged and reading
  // them back.
  static bool order_stretches(std::vector<Key>& keys, std::vector<Stretch>& stretches);
  // Ascending runs merged stretch by stretch move each item once; past
  // this many runs a sort does better.
  static constexpr std::size_t most_merged_runs = 64;
  // Plans the merge of `count` items that come in the ascending runs
  // starting at `starts` (the first at 0), compared by index through
  // `less(a, b)`: true with the stretches that, read one after another,
  // give them in order, each taken from the run with the lowest head up to
  // the next lowest head. False when the runs interleave so finely that the
  // stretches would be too short to pay.
  template <typename Less>
  static bool plan_runs(std::size_t count, const std::vector<std::size_t>& starts, Less less,
                        std::vector<Stretch>& out);

  bool empty() const { return entries_.empty() && tail_.empty(); }
  std::size_t size() const { return entries_.size() + tail_.size(); }

  // The entry of `sequence` listed under `z`, or null.
  Entry* find(const Sequence* sequence, const Sequence_z_order& z);
  const Entry* find(const Sequence* sequence, const Sequence_z_order& z) const;
  // Under the sequence's current keys.
  Entry* find(const Sequence& sequence) { return find(&sequence, sequence.z_order()); }
  bool contains(const Sequence& sequence) const
  {
    return find(&sequence, sequence.z_order()) != nullptr;
  }

  // Lists the sequence under its current keys; false when it is listed.
  bool insert(const std::shared_ptr<Sequence>& sequence,
              Buffer_block block = {Sequence::not_set, Sequence::not_set});
  // Drops the entry listed under (sequence, z); false when there is none.
  bool erase(const Sequence* sequence, const Sequence_z_order& z);

  // Merges entries, none of them listed, in one pass; they are sorted
  // first unless they come in drawing order.
  void merge(std::vector<Entry>& fresh);
  // The same for entries the caller has put in drawing order (from sorted
  // keys): not checked again, which would read them all once more.
  void merge_in_order(std::vector<Entry>& fresh);
  // Marks the entry for drop_leaving. It keeps its keys until then, so
  // that lookups meanwhile still find the entries beside it: one without
  // its sequence would sort first among those of its z-order, and a search
  // for another of them could pass that one by.
  static void mark_leaving(Entry& entry) { entry.block = leaving_block; }
  // Drops the entries marked leaving.
  void drop_leaving();
  // Merges the unsorted tail; the list may then be walked.
  void settle();
  void clear();

  // Walking: only on a settled list.
  iterator begin();
  iterator end() { return entries_.end(); }
  const_iterator begin() const;
  const_iterator end() const { return entries_.end(); }

  // The sequences in drawing order, the tail included.
  std::vector<std::shared_ptr<Sequence>> sequences() const;

private:
  static bool entry_less(const Entry& a, const Entry& b)
  {
    return less(a.z, a.sequence.get(), b.z, b.sequence.get());
  }
  static void radix_sort_keys_(std::vector<Key>& keys);
  void merge_sorted_(std::vector<Entry>& sorted);
  // The entry's index, or the size when it is not there.
  std::size_t sorted_index_(const Sequence* sequence, const Sequence_z_order& z) const;
  std::size_t tail_index_(const Sequence* sequence, const Sequence_z_order& z) const;

  std::vector<Entry> entries_;
  std::vector<Entry> tail_;
};

template <typename Less>
bool Draw_order_list::plan_runs(std::size_t count, const std::vector<std::size_t>& starts,
                                Less less, std::vector<Stretch>& out)
{
  struct Run {
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Run> runs;
  runs.reserve(starts.size());
  for (std::size_t r = 0; r < starts.size(); ++r)
    runs.push_back(Run{starts[r], r + 1 < starts.size() ? starts[r + 1] : count});
  const std::size_t most_copies = count / 32 + runs.size();
  out.clear();
  out.reserve(std::min<std::size_t>(most_copies, 1024) + 1);
  while (runs.size() > 1) {
    if (out.size() >= most_copies)
      return false;
    std::size_t lowest = 0, next = 1;
    if (less(runs[next].begin, runs[lowest].begin))
      std::swap(lowest, next);
    for (std::size_t r = 2; r < runs.size(); ++r) {
      const std::size_t head = runs[r].begin;
      if (less(head, runs[lowest].begin)) {
        next = lowest;
        lowest = r;
      } else if (less(head, runs[next].begin)) {
        next = r;
      }
    }
    Run& run = runs[lowest];
    const std::size_t bound = runs[next].begin;
    // The stretch of this run below the next head: often the whole run,
    // else found by doubling steps, then halving.
    std::size_t stop = run.end;
    if (!less(run.end - 1, bound)) {
      std::size_t step = 1, low = run.begin;
      while (low + step < run.end && less(low + step, bound)) {
        low += step;
        step *= 2;
      }
      std::size_t first = low + 1, last = std::min(low + step, run.end);
      while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (less(middle, bound))
          first = middle + 1;
        else
          last = middle;
      }
      stop = first;
    }
    out.push_back(Stretch{run.begin, stop});
    run.begin = stop;
    if (run.begin == run.end)
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(lowest));
  }
  out.push_back(Stretch{runs.front().begin, runs.front().end});
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
