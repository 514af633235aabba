// What a directions evaluator works out per leg about each record's edge
// part and about the adjacent edges of the records asked about: one value
// per record, and a list per record only once one of its adjacent edges
// is asked for. Most keys are never read on most legs, so a reset for the
// next leg writes nothing per record: each record carries the number of
// the leg it was last asked on (Record_stamps), and a value is taken as
// unset until it is asked on the current leg. Only values that own
// something (shapes) are let go of at the reset, those asked and no more.
// Storage is kept, so a leg allocates nothing a longer leg before it
// already did.
//
// Not thread-safe, as its owners.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// Which records have been asked about on the current leg.
class Record_stamps {
public:
  // A new leg of record_count records, none asked about yet.
  void reset(std::size_t record_count)
  {
    if (++leg_ == 0) {
      // After 2^32 legs the numbers start again from a clean table.
      std::fill(stamps_.begin(), stamps_.end(), 0u);
      leg_ = 1;
    }
    if (stamps_.size() < record_count)
      stamps_.resize(record_count, 0u);
  }
  bool is_marked(std::size_t record) const { return stamps_[record] == leg_; }
  // Marks the record: true when it was not marked on this leg yet.
  bool mark(std::size_t record)
  {
    if (stamps_[record] == leg_)
      return false;
    stamps_[record] = leg_;
    return true;
  }

private:
  std::vector<std::uint32_t> stamps_;
  std::uint32_t leg_ = 0;
};

// A value per record worked out at most once a leg.
template <class T>
class Record_memo {
  static_assert(std::is_trivially_destructible_v<T>, "a value kept past its leg must own nothing");

public:
  void reset(std::size_t record_count)
  {
    stamps_.reset(record_count);
    if (values_.size() < record_count)
      values_.resize(record_count);
  }
  bool has(std::size_t record) const { return stamps_.is_marked(record); }
  const T& get(std::size_t record) const { return values_[record]; }
  const T& set(std::size_t record, const T& value)
  {
    stamps_.mark(record);
    return values_[record] = value;
  }

private:
  Record_stamps stamps_;
  std::vector<T> values_;
};

template <class T>
class Record_slots {
public:
  // Every value of the new leg's records starts as unset.
  void reset(std::size_t record_count, const T& unset)
  {
    unset_ = unset;
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (std::int32_t record : edges_asked_)
        edges_[static_cast<std::size_t>(record)] = T();
      edges_asked_.clear();
    }
    stamps_.reset(record_count);
    if (edges_.size() < record_count)
      edges_.resize(record_count);
    for (std::int32_t record : asked_)
      adjacent_[static_cast<std::size_t>(record)].clear();
    asked_.clear();
    if (adjacent_.size() < record_count)
      adjacent_.resize(record_count);
  }

  // Slot 0 is the record's edge part, slot k + 1 its adjacent edge k. The
  // record is not checked, as the evaluators' reads are not.
  T& at(std::int32_t record, std::size_t slot)
  {
    const auto r = static_cast<std::size_t>(record);
    if (slot == 0) {
      if (stamps_.mark(r)) {
        edges_[r] = unset_;
        if constexpr (!std::is_trivially_destructible_v<T>)
          edges_asked_.push_back(record);
      }
      return edges_[r];
    }
    std::vector<T>& slots = adjacent_[r];
    if (slots.empty())
      asked_.push_back(record);
    if (slots.size() < slot)
      slots.resize(slot, unset_);
    return slots[slot - 1];
  }

private:
  T unset_{};
  // A record's edge value holds what it was last set to on an earlier leg
  // until it is asked on this one.
  std::vector<T> edges_;
  Record_stamps stamps_;
  // The records whose edge values may own something.
  std::vector<std::int32_t> edges_asked_;
  std::vector<std::vector<T>> adjacent_;
  // The records whose adjacent lists hold values.
  std::vector<std::int32_t> asked_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
