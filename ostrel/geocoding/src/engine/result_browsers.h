// The four result browsers: inclusive id ranges delivered without being
// materialised (prefix hits on large dictionaries), ordered scored hits,
// the id list a search context fills by appending, and the matches of a
// dictionary, longest first. Every next() checks its cursor, so a browser
// asked again after its end answers false instead of reading on.
#pragma once

#include "engine/results_browser.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// First and last id, both included.
using Id_range = std::pair<std::uint32_t, std::uint32_t>;

class Search_browser_range final : public Search_results {
public:
  Search_browser_range() = default;
  Search_browser_range(Search_browser_range&& other) noexcept;

  // Takes the ranges and orders them by first id; ranges are not merged,
  // so ids shared by two ranges come twice. A range whose first id is above
  // its last holds nothing and is dropped.
  void set_ranges(std::vector<Id_range> ranges);

  void reset() override;
  // Inline, so that a caller holding the browser by its own class walks the
  // ids about as fast as a loop over the ranges would.
  bool next(Search_result_item* item) override
  {
    // Inside a range only the id moves; the last id of a range, and the
    // end (where both ids rest at no_id), take the slower path.
    if (next_id_ != last_id_) {
      *item = {next_id_++, false, 0.0};
      return true;
    }
    return next_at_range_end_(item);
  }
  // Whole stretches of a range at a time.
  std::size_t next_batch(Search_result_item* items, std::size_t capacity) override;
  bool has_results() const override { return !ranges_.empty(); }
  std::shared_ptr<Search_results> clone() const override;

  static std::shared_ptr<Search_results> create(std::vector<Id_range> ranges);

private:
  static constexpr std::uint32_t no_id = 0xFFFFFFFFu;

  void enter_range_(std::size_t index);
  // Writes the unscored items first, first + 1, ... (count of them).
  static void fill_ids_(Search_result_item* out, std::uint32_t first, std::size_t count);
  bool next_at_range_end_(Search_result_item* item);

  std::vector<Id_range> ranges_;
  std::size_t range_index_ = 0;
  std::uint32_t next_id_ = no_id;
  // The last id of the range being delivered.
  std::uint32_t last_id_ = no_id;
};

class Search_browser_vector final : public Search_results {
public:
  // Keeps each id's best item, ordered as order_search_results() says.
  void set_array(std::vector<Search_result_item> items);
  // The ids as unscored items, each once, ascending.
  void set_array(const std::vector<std::uint32_t>& ids);

  void reset() override { cursor_ = 0; }
  bool next(Search_result_item* item) override;
  std::size_t next_batch(Search_result_item* items, std::size_t capacity) override;
  bool has_results() const override { return !items_.empty(); }
  std::shared_ptr<Search_results> clone() const override;

  static std::shared_ptr<Search_results> create(std::vector<Search_result_item> items);
  static std::shared_ptr<Search_results> create(const std::vector<std::uint32_t>& ids);

private:
  std::vector<Search_result_item> items_;
  std::size_t cursor_ = 0;
};

// Filled after creation by appending; orders itself (ascending, each id
// once) at the first reset() after an append.
class Search_browser_simple final : public Search_results {
public:
  void append(std::uint32_t id)
  {
    ids_.push_back(id);
    sorted_ = false;
  }

  void reset() override;
  // Writes only the id; the item's other members keep what the caller put
  // there.
  bool next(Search_result_item* item) override;
  bool has_results() const override { return !ids_.empty(); }
  std::shared_ptr<Search_results> clone() const override;

private:
  std::vector<std::uint32_t> ids_;
  std::size_t cursor_ = 0;
  bool sorted_ = false;
};

class Match_browser_vector final : public Match_results {
public:
  // Shares the items' record browsers; orders by end position, descending.
  void set_array(std::vector<Match_result_item> items);

  void reset() override { cursor_ = 0; }
  // Hands out the item's own record browser, not a copy.
  bool next(Match_result_item* item) override;
  bool has_results() const override { return !items_.empty(); }
  // Clones every record browser too, so iterating the clone's records
  // leaves this browser's where they are.
  std::shared_ptr<Match_results> clone() const override;

  static std::shared_ptr<Match_results> create(std::vector<Match_result_item> items);

private:
  std::vector<Match_result_item> items_;
  std::size_t cursor_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
