// What a directions evaluator works out per leg about each record's edge
// part and about the adjacent edges of the records asked about: one value
// per record, and a list per record only once one of its adjacent edges
// is asked for. A reset for the next leg empties only the lists that were
// filled and keeps every list's storage, so a leg allocates nothing a
// longer leg before it already did.
//
// Not thread-safe, as its owners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

template <class T>
class Record_slots {
public:
  // Every value of the new leg's records starts as unset.
  void reset(std::size_t record_count, const T& unset)
  {
    unset_ = unset;
    edges_.assign(record_count, unset);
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
    if (slot == 0)
      return edges_[r];
    std::vector<T>& slots = adjacent_[r];
    if (slots.empty())
      asked_.push_back(record);
    if (slots.size() < slot)
      slots.resize(slot, unset_);
    return slots[slot - 1];
  }

private:
  T unset_{};
  std::vector<T> edges_;
  std::vector<std::vector<T>> adjacent_;
  // The records whose adjacent lists hold values.
  std::vector<std::int32_t> asked_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
