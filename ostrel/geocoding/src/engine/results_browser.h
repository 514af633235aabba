// The one form in which lists of record ids and match results travel
// between the locator index, the search contexts, the parser and the record
// cursor: a small forward-only iterator, always held by shared pointer.
// next() never removes an element, so has_results() stays true and reset()
// starts over. A browser serves one thread at a time; a clone shares
// nothing mutable with its origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

template <typename T>
class Results_browser {
public:
  virtual ~Results_browser() = default;
  // Back to the first element.
  virtual void reset() = 0;
  // Writes the next element into *item and returns true, or returns false
  // at the end (also when called again) and leaves *item alone.
  virtual bool next(T* item) = 0;
  // Writes up to capacity next elements to items and returns how many;
  // fewer than capacity only at the end (so 0 there). Mixes freely with
  // next(item): both move the same cursor.
  virtual std::size_t next_batch(T* items, std::size_t capacity)
  {
    std::size_t count = 0;
    while (count < capacity && next(items + count))
      ++count;
    return count;
  }
  // At least one element, wherever the cursor stands.
  virtual bool has_results() const = 0;
  // An independent browser over the same elements, at its first element.
  virtual std::shared_ptr<Results_browser<T>> clone() const = 0;
};

// One record id with the score of the hit that found it.
struct Search_result_item {
  std::uint32_t id = 0;
  // An exact hit; among equal scores exact hits come first. Set too on the
  // stand-in hit of a dictionary of an unmapped field.
  bool exact = false;
  double score = 0.0;
};

using Search_results = Results_browser<Search_result_item>;

// One way a dictionary matched the start of a text.
struct Match_result_item {
  // The input position, in characters from the start of the text, where the
  // match ends.
  std::uint32_t end_position = 0;
  // The records of that match.
  std::shared_ptr<Search_results> records;
};

using Match_results = Results_browser<Match_result_item>;

} // namespace Geocoding
} // namespace Wexo_ostrel
