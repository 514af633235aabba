// Finds the members of a large JSON object by name. Small objects, the
// common case in service responses, are searched in order instead; the
// index holds member positions only, so the members can stay in one
// contiguous list.
#pragma once

#include "common/json_value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_member_index {
public:
  using Member = JSON_object::Member;
  // Whether two member names are the same. Names are short: up to
  // sixteen bytes they are compared in two overlapping words each, without
  // a call, since finding a member compares a few names every time.
  static bool same_name(std::string_view a, std::string_view b)
  {
    const std::size_t size = a.size();
    if (size != b.size())
      return false;
    if (size > 16)
      return std::memcmp(a.data(), b.data(), size) == 0;
    if (size >= 8)
      return word_<std::uint64_t>(a.data()) == word_<std::uint64_t>(b.data()) &&
             word_<std::uint64_t>(a.data() + size - 8) == word_<std::uint64_t>(b.data() + size - 8);
    if (size >= 4)
      return word_<std::uint32_t>(a.data()) == word_<std::uint32_t>(b.data()) &&
             word_<std::uint32_t>(a.data() + size - 4) == word_<std::uint32_t>(b.data() + size - 4);
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i])
        return false;
    }
    return true;
  }

  // Objects with more members than this are indexed.
  static constexpr std::size_t threshold = 16;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // The index works on positions only: name_at(position) gives the name of
  // the member at a position, from an object's list or from the entries a
  // tree being read keeps until the object is complete (the _by forms).

  // Indexes the first count members, whose names are unique.
  template <class Name_at>
  JSON_member_index(std::size_t count, const Name_at& name_at)
  {
    std::size_t table_size = 64;
    while (table_size < 2 * count)
      table_size *= 2;
    table_.assign(table_size, 0);
    for (std::size_t i = 0; i < count; ++i)
      place_(name_at, i);
    count_ = count;
  }
  JSON_member_index(const Member* members, std::size_t count)
      : JSON_member_index(count, Member_names{members})
  {
  }

  // The position of the member with the name, or none.
  template <class Name_at>
  std::size_t find_by(const Name_at& name_at, std::string_view name) const
  {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash_of_(name) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = table_[slot];
      if (entry == 0)
        return none;
      if (same_name(name_at(entry - 1), name))
        return entry - 1;
    }
  }
  std::size_t find(const Member* members, std::string_view name) const
  {
    return find_by(Member_names{members}, name);
  }

  // Adds the member at position, whose name is not indexed yet.
  template <class Name_at>
  void insert_by(const Name_at& name_at, std::size_t position)
  {
    if (2 * (count_ + 1) > table_.size())
      rehash_(name_at, 2 * table_.size());
    place_(name_at, position);
    ++count_;
  }
  void insert(const Member* members, std::size_t position)
  {
    insert_by(Member_names{members}, position);
  }

private:
  struct Member_names {
    const Member* members;
    std::string_view operator()(std::size_t i) const { return members[i].first; }
  };

  template <class Word>
  static Word word_(const char* at)
  {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }

  static std::size_t hash_of_(std::string_view name) { return std::hash<std::string_view>()(name); }

  template <class Name_at>
  void rehash_(const Name_at& name_at, std::size_t table_size)
  {
    std::vector<std::uint32_t> old(table_size, 0);
    old.swap(table_);
    for (const std::uint32_t entry : old) {
      if (entry != 0)
        place_(name_at, entry - 1);
    }
  }
  template <class Name_at>
  void place_(const Name_at& name_at, std::size_t position)
  {
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = hash_of_(name_at(position)) & mask;
    while (table_[slot] != 0)
      slot = (slot + 1) & mask;
    table_[slot] = static_cast<std::uint32_t>(position + 1);
  }

  // Member position plus one in each used slot, 0 in free ones; the size is
  // a power of two at least twice the member count.
  std::vector<std::uint32_t> table_;
  std::size_t count_ = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
