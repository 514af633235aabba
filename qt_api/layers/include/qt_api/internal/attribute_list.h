// The attributes of one graphic: name and value pairs in one array kept in
// the names' byte order, the order a map of them would walk. A query answer
// brings thousands of features with ten or so attributes each, and a node of
// their own for each attribute made reading a feature set, and releasing
// it, mostly the heap's work; a graphic's few attributes are found as
// quickly by a binary search as in a tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "map_renderer/variant.h"

namespace Gavlin {

class Attribute_list {
public:
  using Value = Wexo_ostrel::Map_renderer::Variant;
  using value_type = std::pair<std::string, Value>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void reserve(std::size_t count) { entries_.reserve(count); }

  const_iterator find(const std::string& name) const
  {
    const auto at = lower_bound_(name);
    return at != entries_.end() && at->first == name ? at : entries_.end();
  }
  std::size_t count(const std::string& name) const { return find(name) != entries_.end() ? 1 : 0; }

  // The value of the name, made empty if there was none.
  Value& operator[](const std::string& name)
  {
    const auto at = lower_bound_(name);
    if (at != entries_.end() && at->first == name)
      return at->second;
    return entries_.emplace(at, name, Value())->second;
  }

  // Names read in order, as a service writes them, go on the end.
  void insert_or_assign(std::string name, Value value)
  {
    if (entries_.empty() || entries_.back().first < name) {
      entries_.emplace_back(std::move(name), std::move(value));
      return;
    }
    const auto at = lower_bound_(name);
    if (at != entries_.end() && at->first == name)
      at->second = std::move(value);
    else
      entries_.emplace(at, std::move(name), std::move(value));
  }

  // Replaces the list with entries given in any order, as insert_or_assign
  // of each in turn would leave it. The entries are moved from; the caller
  // may clear and reuse them.
  void assign_unsorted(std::vector<value_type>& entries)
  {
    // A list of names is short: the positions are sorted in place,
    // stably, so that the last of equal names comes last.
    constexpr std::size_t on_stack = 64;
    std::size_t stack_order[on_stack];
    std::vector<std::size_t> heap_order;
    std::size_t* order = stack_order;
    if (entries.size() > on_stack) {
      heap_order.resize(entries.size());
      order = heap_order.data();
    }
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t at = i;
      while (at > 0 && entries[i].first < entries[order[at - 1]].first) {
        order[at] = order[at - 1];
        --at;
      }
      order[at] = i;
    }
    entries_.clear();
    entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (i + 1 < count && entries[order[i + 1]].first == entries[order[i]].first)
        continue;
      entries_.push_back(std::move(entries[order[i]]));
    }
  }

  // Takes entries already in the names' byte order, each name once, as
  // they are: a reader that sorted its columns once spares every row the
  // sort.
  void assign_sorted(std::vector<value_type>&& entries) { entries_ = std::move(entries); }

  std::size_t erase(const std::string& name)
  {
    const auto at = lower_bound_(name);
    if (at == entries_.end() || at->first != name)
      return 0;
    entries_.erase(at);
    return 1;
  }

private:
  iterator lower_bound_(const std::string& name)
  {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& entry, const std::string& key) { return entry.first < key; });
  }
  const_iterator lower_bound_(const std::string& name) const
  {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& entry, const std::string& key) { return entry.first < key; });
  }

  std::vector<value_type> entries_;
};

} // namespace Gavlin
