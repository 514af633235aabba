// The result browsers' iteration and copies.
#include "engine/result_browsers.h"

#include "engine/search_result_order.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {

Search_browser_range::Search_browser_range(Search_browser_range&& other) noexcept
    : ranges_(std::move(other.ranges_)),
      range_index_(other.range_index_),
      next_id_(other.next_id_),
      last_id_(other.last_id_) {
  other.ranges_.clear();
  other.reset();
}

void Search_browser_range::set_ranges(std::vector<Id_range> ranges) {
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const Id_range& r) { return r.first > r.second; }),
               ranges.end());
  std::sort(ranges.begin(), ranges.end(), [](const Id_range& a, const Id_range& b) { return a.first < b.first; });
  ranges_ = std::move(ranges);
  reset();
}

void Search_browser_range::reset() { enter_range_(0); }

bool Search_browser_range::next_at_range_end_(Search_result_item* item) {
  if (range_index_ >= ranges_.size()) return false;
  // Stepping to the next range instead of the next id, so that a range
  // ending at the largest id does not wrap around to 0.
  *item = {last_id_, false, 0.0};
  enter_range_(range_index_ + 1);
  return true;
}

void Search_browser_range::enter_range_(std::size_t index) {
  range_index_ = index;
  const bool inside = index < ranges_.size();
  next_id_ = inside ? ranges_[index].first : no_id;
  last_id_ = inside ? ranges_[index].second : no_id;
}

std::shared_ptr<Search_results> Search_browser_range::clone() const {
  auto copy = std::make_shared<Search_browser_range>();
  copy->ranges_ = ranges_;
  copy->reset();
  return copy;
}

std::shared_ptr<Search_results> Search_browser_range::create(std::vector<Id_range> ranges) {
  auto browser = std::make_shared<Search_browser_range>();
  browser->set_ranges(std::move(ranges));
  return browser;
}

void Search_browser_vector::set_array(std::vector<Search_result_item> items) {
  order_search_results(items);
  items_ = std::move(items);
  reset();
}

void Search_browser_vector::set_array(const std::vector<std::uint32_t>& ids) {
  std::vector<Search_result_item> items(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) items[i].id = ids[i];
  set_array(std::move(items));
}

bool Search_browser_vector::next(Search_result_item* item) {
  if (cursor_ >= items_.size()) return false;
  *item = items_[cursor_++];
  return true;
}

std::shared_ptr<Search_results> Search_browser_vector::clone() const {
  auto copy = std::make_shared<Search_browser_vector>();
  copy->items_ = items_;
  return copy;
}

std::shared_ptr<Search_results> Search_browser_vector::create(std::vector<Search_result_item> items) {
  auto browser = std::make_shared<Search_browser_vector>();
  browser->set_array(std::move(items));
  return browser;
}

std::shared_ptr<Search_results> Search_browser_vector::create(const std::vector<std::uint32_t>& ids) {
  auto browser = std::make_shared<Search_browser_vector>();
  browser->set_array(ids);
  return browser;
}

void Search_browser_simple::reset() {
  if (!sorted_) {
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    sorted_ = true;
  }
  cursor_ = 0;
}

bool Search_browser_simple::next(Search_result_item* item) {
  if (cursor_ >= ids_.size()) return false;
  item->id = ids_[cursor_++];
  return true;
}

std::shared_ptr<Search_results> Search_browser_simple::clone() const {
  auto copy = std::make_shared<Search_browser_simple>();
  copy->ids_ = ids_;
  copy->reset();
  return copy;
}

void Match_browser_vector::set_array(std::vector<Match_result_item> items) {
  std::stable_sort(items.begin(), items.end(), [](const Match_result_item& a, const Match_result_item& b) {
    return a.end_position > b.end_position;
  });
  items_ = std::move(items);
  reset();
}

bool Match_browser_vector::next(Match_result_item* item) {
  if (cursor_ >= items_.size()) return false;
  *item = items_[cursor_++];
  return true;
}

std::shared_ptr<Match_results> Match_browser_vector::clone() const {
  auto copy = std::make_shared<Match_browser_vector>();
  copy->items_.reserve(items_.size());
  for (const Match_result_item& item : items_)
    copy->items_.push_back({item.end_position, item.records ? item.records->clone() : nullptr});
  return copy;
}

std::shared_ptr<Match_results> Match_browser_vector::create(std::vector<Match_result_item> items) {
  auto browser = std::make_shared<Match_browser_vector>();
  browser->set_array(std::move(items));
  return browser;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
