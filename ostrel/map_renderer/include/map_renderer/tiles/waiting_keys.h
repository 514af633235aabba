// The keys of tile requests that wait for a task, each with a value that
// travels with it (the layer keeps the request there, so taking the next
// one needs no look-up in its tile maps), taken smallest first in tile key
// order. Keys arrive in bursts (a whole view in ring order on one pulse)
// and leave one at a time: a burst is sorted once when the first key is
// taken, after which each take costs nothing but a step. Keys are kept as
// two packed numbers, so comparing them is cheap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "map_renderer/tiles/tile_key.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// A key's four numbers in two, ordered as the keys are (sub keys aside).
struct Packed_tile_key {
  std::uint64_t high, low; // level and row, then column and wrap column

  static Packed_tile_key pack(const Tile_key& key);
  Tile_key unpack() const;
  friend bool operator>(const Packed_tile_key& a, const Packed_tile_key& b)
  {
    return a.high != b.high ? a.high > b.high : a.low > b.low;
  }
};

template <class Value>
class Waiting_keys {
public:
  void push(const Tile_key& key, Value value)
  {
    fresh_.push_back(Entry{Packed_tile_key::pack(key), std::move(value)});
  }
  // The smallest key (sub keys are not kept) and its value; false when
  // none waits.
  bool pop(Tile_key& key, Value& value)
  {
    if (!fresh_.empty())
      settle_();
    if (sorted_.empty())
      return false;
    key = sorted_.back().key.unpack();
    value = std::move(sorted_.back().value);
    sorted_.pop_back();
    return true;
  }
  void clear()
  {
    sorted_.clear();
    fresh_.clear();
  }
  bool empty() const { return sorted_.empty() && fresh_.empty(); }

private:
  struct Entry {
    Packed_tile_key key;
    Value value;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const { return a.key > b.key; }
  };

  // Sorts the fresh keys into the sorted ones.
  void settle_()
  {
    std::sort(fresh_.begin(), fresh_.end(), Later());
    if (sorted_.empty()) {
      sorted_.swap(fresh_);
      return;
    }
    merged_.clear();
    merged_.reserve(sorted_.size() + fresh_.size());
    std::merge(std::make_move_iterator(sorted_.begin()), std::make_move_iterator(sorted_.end()),
               std::make_move_iterator(fresh_.begin()), std::make_move_iterator(fresh_.end()),
               std::back_inserter(merged_), Later());
    sorted_.swap(merged_);
    fresh_.clear();
    merged_.clear();
  }

  // Largest first, so that the smallest is taken from the back.
  std::vector<Entry> sorted_;
  std::vector<Entry> fresh_;
  std::vector<Entry> merged_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
