// The search context: hits are copied once into compact (id, score) pairs;
// the combinations of one hit per item are walked in place like an
// odometer, pruned by their weighted score before any index lookup, and
// turned into record ids a batch at a time, so a caller that stops early
// pays for nothing more.
#include "engine/search_context.h"

#include "engine/index/data_manager.h"
#include "engine/result_browsers.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

constexpr std::uint32_t no_size = 0xFFFFFFFFu;

// The join whose fields best cover the context ids: the most ids covered,
// then the fewest fields, the earlier one on a tie; one that covers all ids
// with no field to spare ends the search. no_size when none covers any.
template <typename Count_fields, typename Field_at>
std::uint32_t best_join(std::uint32_t joins, const std::vector<std::uint32_t>& ids,
                        Count_fields count_fields, Field_at field_at)
{
  const auto wanted = static_cast<std::uint32_t>(ids.size());
  std::uint32_t best = no_size;
  std::uint32_t best_coverage = 0;
  std::uint32_t best_fields = no_size;
  // For ids {3, 7} and joins {3}, {3, 7, 9}, {7, 3}: the first is taken with coverage 1, the
  // second replaces it with coverage 2, and the third covers both ids with exactly 2 fields and is
  // returned at once. The order of fields within a join does not matter.
  for (std::uint32_t j = 0; j < joins; ++j) {
    const std::uint32_t fields = count_fields(j);
    std::uint32_t coverage = 0;
    for (std::uint32_t id : ids)
      for (std::uint32_t q = 0; q < fields; ++q)
        if (field_at(j, q) == id) {
          ++coverage;
          break;
        }
    bool better = false;
    if (coverage == wanted) {
      if (coverage == fields)
        return j;
      better = fields < best_fields || coverage > best_coverage;
    } else {
      better = coverage > 0 &&
               (coverage > best_coverage || (coverage == best_coverage && fields < best_fields));
    }
    if (better) {
      best = j;
      best_coverage = coverage;
      best_fields = fields;
    }
  }
  return best;
}

// Passes on the record ids alone, without the links' scores, and does not look for ids already in
// out.
void append_links(Relationship& relationship, std::uint32_t id, Search_browser_simple& out)
{
  const std::shared_ptr<Search_results> links = relationship.get_links(id);
  links->reset();
  Search_result_item link;
  while (links->next(&link))
    out.append(link.id);
}

} // namespace

void Search_context_impl::initialize(std::shared_ptr<Data_manager> data_manager)
{
  // Cleared first and set last, so that when the cursor's initialize throws, require_initialized_
  // fails instead of letting work go on with the old index.
  initialized_ = false;
  auto cursor = std::make_shared<Record_cursor_impl>();
  cursor->initialize(data_manager);
  data_manager_ = std::move(data_manager);
  record_cursor_ = std::move(cursor);
  // The browser's presence is the mark of a started context, so start has to be called again after
  // this.
  result_browser_.reset();
  score_limit_ = -1.0;
  items_.clear();
  exhausted_ = false;
  undo_stack_.clear();
  initialized_ = true;
}

void Search_context_impl::require_initialized_() const
{
  if (!initialized_)
    throw std::runtime_error("Search context is not initialized");
}

void Search_context_impl::require_started_() const
{
  require_initialized_();
  if (!result_browser_)
    throw std::runtime_error("Search context is not started");
}

void Search_context_impl::start()
{
  require_initialized_();
  score_limit_ = -1.0;
  items_.clear();
  exhausted_ = false;
  undo_stack_.clear();
  result_browser_ = std::make_shared<Search_browser_simple>();
}

void Search_context_impl::push_context(const std::shared_ptr<Search_results>& browser,
                                       std::uint32_t context_id)
{
  require_started_();
  auto item = std::find_if(items_.begin(), items_.end(),
                           [&](const Context_item& c) { return c.id == context_id; });
  // Noted before the hits go in. A field with 4 hits that gets 3 more leaves (id, 4), and the pop
  // cuts it back to 4; no_size tells the pop to erase the whole item.
  undo_stack_.emplace_back(context_id, item == items_.end()
                                           ? no_size
                                           : static_cast<std::uint32_t>(item->results.size()));
  if (item == items_.end()) {
    items_.emplace_back();
    items_.back().id = context_id;
    // emplace_back may have moved the vector's storage, so the iterator has to be taken anew.
    item = items_.end() - 1;
  }
  // An earlier replay or another search may have read the same browser, so its cursor can stand
  // anywhere.
  browser->reset();
  Search_result_item hits[256];
  for (std::size_t count; (count = browser->next_batch(hits, 256)) != 0;)
    for (std::size_t k = 0; k < count; ++k)
      item->results.push_back({hits[k].id, hits[k].score});
}

void Search_context_impl::pop_context()
{
  require_started_();
  if (undo_stack_.empty())
    return;
  const auto undo = undo_stack_.back();
  undo_stack_.pop_back();
  auto item = std::find_if(items_.begin(), items_.end(),
                           [&](const Context_item& c) { return c.id == undo.first; });
  if (item == items_.end())
    return;
  if (undo.second == no_size) {
    items_.erase(item);
    return;
  }
  // Pops undo pushes in reverse order, so the hits past the noted count are exactly those of the
  // push being undone.
  item->results.resize(undo.second);
  // A position past the remaining hits would select a hit that is gone.
  if (item->position > undo.second)
    item->position = 0;
}

bool Search_context_impl::has_result()
{
  require_initialized_();
  return result_browser_ && result_browser_->has_results();
}

bool Search_context_impl::prepare_context()
{
  require_started_();
  std::vector<std::uint32_t> ids;
  ids.reserve(items_.size());
  for (const Context_item& item : items_)
    ids.push_back(item.id);

  Data_manager& dm = *data_manager_;
  std::vector<std::shared_ptr<Relationship>> relationships(dm.num_relationships());
  for (std::uint32_t j = 0; j < relationships.size(); ++j)
    relationships[j] = dm.get_relationship(j);
  const std::uint32_t r = best_join(
      static_cast<std::uint32_t>(relationships.size()), ids,
      [&](std::uint32_t j) { return relationships[j]->num_fields(); },
      [&](std::uint32_t j, std::uint32_t q) { return relationships[j]->get_field(q); });
  if (r == no_size)
    return false;
  const std::shared_ptr<Relationship>& relationship = relationships[r];

  // A one-field relationship leads from a hit's id straight to records, so it can serve a single
  // item only. The empty l2_dictionary_ is what later sends finilize_intermediate_result down that
  // direct path.
  if (relationship->num_fields() < 2) {
    if (items_.size() != 1)
      return false;
    relationship_ = relationship;
    l2_dictionary_.reset();
    return true;
  }

  std::vector<std::shared_ptr<Dictionary_l2>> dictionaries(dm.num_dictionaries_l2());
  for (std::uint32_t j = 0; j < dictionaries.size(); ++j)
    dictionaries[j] = dm.get_dictionary_l2(j);
  const std::uint32_t d = best_join(
      static_cast<std::uint32_t>(dictionaries.size()), ids,
      [&](std::uint32_t j) { return dictionaries[j]->num_fields(); },
      [&](std::uint32_t j, std::uint32_t q) { return dictionaries[j]->get_field(q); });
  if (d == no_size)
    return false;
  const std::shared_ptr<Dictionary_l2>& dictionary = dictionaries[d];

  std::vector<std::uint32_t> positions(items_.size(), no_size);
  std::size_t mapped = 0;
  const std::uint32_t fields = dictionary->num_fields();
  for (std::uint32_t q = 0; q < fields; ++q) {
    const std::uint32_t field = dictionary->get_field(q);
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].id == field) {
        positions[i] = q;
        ++mapped;
        break;
      }
  }
  // An item without a place in the key would later be written at index no_size. With dictionary
  // fields {5, 2, 8} and items 2 and 5, positions become {1, 0} and mapped is 2; field 8 has no
  // item, which is allowed, and its key part stays any_component.
  if (mapped != items_.size())
    return false;
  // Stored only once the checks have passed, so a false return leaves the former join in place.
  // The positions follow the order of items_: when a push adds an item or a pop removes one,
  // prepare_context has to run again before the next batch.
  l2_positions_ = std::move(positions);
  relationship_ = relationship;
  l2_dictionary_ = dictionary;
  return true;
}

void Search_context_impl::set_context_weights(const double* weights, std::uint32_t count)
{
  require_started_();
  if (count != items_.size())
    throw std::invalid_argument("Number of weights should match number of context elements");
  for (std::uint32_t i = 0; i < count; ++i)
    items_[i].weight = weights[i];
}

bool Search_context_impl::get_context(std::uint32_t index, int* id, double* score)
{
  require_started_();
  if (index >= items_.size())
    return false;
  const Context_item& item = items_[index];
  // True for an item without hits, and after the one-field path has used up its hits, which leaves
  // the position one past the last.
  if (item.position >= item.results.size())
    return false;
  *id = static_cast<int>(item.id);
  *score = item.results[item.position].score;
  return true;
}

bool Search_context_impl::filter_cursor_by_score_() const
{
  double sum = 0.0;
  // Positions must be in range, as they are not checked here. Weights 0.6 and 0.4 with scores 1.0
  // and 0.5 give 0.8, which passes a limit of 0.75 but not 0.85. Until weights are set the sum is
  // 0, above the initial limit of −1.
  for (const Context_item& item : items_)
    sum += item.weight * item.results[item.position].score;
  return score_limit_ <= sum;
}

bool Search_context_impl::move_to_next_cursor_state_()
{
  for (;;) {
    // With 2 and 3 hits the positions run (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); the next step
    // carries out of the last item, leaves both at 0 and returns false.
    std::size_t i = 0;
    for (; i < items_.size(); ++i) {
      Context_item& item = items_[i];
      if (++item.position < item.results.size())
        break;
      item.position = 0;
    }
    if (i == items_.size())
      return false;
    if (filter_cursor_by_score_())
      return true;
  }
}

// Needs a prepare_context that returned true for the present items, since the stored join is used
// unchecked. Each call goes on from where the last one stopped, by way of the items' positions and
// exhausted_.
bool Search_context_impl::finilize_intermediate_result()
{
  require_started_();
  // A new browser rather than an emptied one, so whoever still holds the previous batch keeps it
  // unchanged.
  result_browser_ = std::make_shared<Search_browser_simple>();
  // A finished odometer stands at all zeros again, just as at the start; without the flag the next
  // call would repeat the first combination.
  if (exhausted_ || items_.empty())
    return false;
  // An item without hits has no combination at all.
  for (const Context_item& item : items_)
    if (item.results.empty())
      return false;

  if (!l2_dictionary_) {
    Context_item& first = items_.front();
    // Hits whose id has no links are stepped over until one yields records. A hit under the limit
    // ends the batch without advancing, so the next call begins at that same hit.
    while (!result_browser_->has_results()) {
      if (first.position >= first.results.size() || !filter_cursor_by_score_())
        break;
      append_links(*relationship_, first.results[first.position].id, *result_browser_);
      ++first.position;
    }
    return result_browser_->has_results();
  }
  return get_l2_results_();
}

bool Search_context_impl::get_l2_results_()
{
  l2_key_.assign(l2_dictionary_->num_fields(), any_component);
  for (;;) {
    for (std::size_t d = 0; d < items_.size(); ++d)
      l2_key_[l2_positions_[d]] = items_[d].results[items_[d].position].id;
    l2_ids_.clear();
    l2_dictionary_->find(l2_key_.data(), l2_ids_);
    for (std::uint32_t id : l2_ids_)
      append_links(*relationship_, id, *result_browser_);
    // Advancing after the lookup leaves the positions on the next combination to look up. When
    // none is left, records just found still go out with true, and the following call returns
    // false.
    exhausted_ = !move_to_next_cursor_state_();
    if (exhausted_ || result_browser_->has_results())
      return result_browser_->has_results();
  }
}

std::shared_ptr<Record_cursor>
Search_context_impl::get_result(const std::shared_ptr<Geometry::Envelope>& envelope)
{
  require_started_();
  if (envelope)
    record_cursor_->set_search_result(result_browser_, *envelope);
  else
    record_cursor_->set_search_result(result_browser_);
  // There is one cursor per context: the next get_result or find_reverse gives new records to the
  // cursor a caller already holds.
  return record_cursor_;
}

void Search_context_impl::dispose_intermediate_result()
{
  require_started_();
  result_browser_ = std::make_shared<Search_browser_simple>();
  // Items, positions and weights stay; a position goes away with its item in pop_context.
  exhausted_ = false;
}

bool Search_context_impl::find_reverse(const Geometry::Point_2D& point, double distance,
                                       std::shared_ptr<Record_cursor>* out)
{
  require_initialized_();
  if (data_manager_->num_geometry_storages() == 0)
    return false;
  const std::shared_ptr<Geometry_storage> storage = data_manager_->get_geometry_storage(0);
  const std::vector<std::uint32_t> indexes = storage->get_geometries_indexes(point, distance);
  const std::uint32_t field = storage->get_field();
  std::shared_ptr<Relationship> relationship;
  const std::uint32_t count = data_manager_->num_relationships();
  // The indexes are ids of the storage's own field, so only a relationship over that single field
  // can turn them into records; the first such one is used.
  for (std::uint32_t j = 0; j < count && !relationship; ++j) {
    std::shared_ptr<Relationship> candidate = data_manager_->get_relationship(j);
    if (candidate->num_fields() == 1 && candidate->get_field(0) == field)
      relationship = std::move(candidate);
  }
  if (!relationship)
    return false;
  auto browser = std::make_shared<Search_browser_simple>();
  for (std::uint32_t index : indexes)
    append_links(*relationship, index, *browser);
  // When no geometry lies within the distance the browser is empty and the answer is still true;
  // false means that the index has no geometry storage or no fitting relationship, and *out is
  // then untouched.
  record_cursor_->set_search_result(browser);
  *out = record_cursor_;
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
