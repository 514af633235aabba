// The named-search registry and the recording context behind each named
// search. The recording context keeps its pushes until the search is
// evaluated, replays them into its real context then, and pops them again
// when the batch is disposed, so the same pushes can be replayed later.
#include "engine/search_context_array.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// While a replay stands, between prepare_context and dispose_intermediate_result, a push or pop
// changes pending_ alone, so the pops made at disposal would no longer match the pushes replayed.
// The parser's pushes and pops therefore belong outside that span.
class Delayed_search_context final : public Search_context {
public:
  explicit Delayed_search_context(std::shared_ptr<Search_context> inner) : inner_(std::move(inner))
  {
  }

  void start() override
  {
    pending_.clear();
    inner_->start();
  }
  void push_context(const std::shared_ptr<Search_results>& browser,
                    std::uint32_t context_id) override
  {
    pending_.emplace_back(context_id, browser);
  }
  void pop_context() override
  {
    // The registry hands each pop to all searches, so one registered in the middle of an
    // interpretation also gets pops for pushes made before it existed; on an empty list they do
    // nothing.
    if (!pending_.empty())
      pending_.pop_back();
  }
  bool has_result() override { return true; }
  bool finilize_intermediate_result() override { return inner_->finilize_intermediate_result(); }
  std::shared_ptr<Record_cursor>
  get_result(const std::shared_ptr<Geometry::Envelope>& envelope) override
  {
    return inner_->get_result(envelope);
  }
  void dispose_intermediate_result() override
  {
    // One pop per replayed push. When no replay took place, the inner undo stack is empty and its
    // pops return at once.
    for (std::size_t i = 0; i < pending_.size(); ++i)
      inner_->pop_context();
    inner_->dispose_intermediate_result();
  }
  bool find_reverse(const Geometry::Point_2D& point, double distance,
                    std::shared_ptr<Record_cursor>* out) override
  {
    return inner_->find_reverse(point, distance, out);
  }
  bool get_context(std::uint32_t index, int* id, double* score) override
  {
    if (index >= pending_.size())
      return false;
    // Before the replay the inner context has no items, so the answer is false then too.
    if (!inner_->get_context(index, id, score))
      return false;
    *id = static_cast<int>(pending_[index].first);
    return true;
  }
  void set_context_weights(const double* weights, std::uint32_t count) override
  {
    inner_->set_context_weights(weights, count);
  }
  std::uint32_t get_context_size() override { return static_cast<std::uint32_t>(pending_.size()); }
  void set_score_limit(double limit) override { inner_->set_score_limit(limit); }
  bool prepare_context() override
  {
    // Oldest push first, so that the inner undo stack has the order of pending_. The pushes are
    // made even when the answer turns out false, so disposal has to follow in either case; a
    // second replay without it would append the hits twice.
    for (const auto& push : pending_)
      inner_->push_context(push.second, push.first);
    return inner_->prepare_context();
  }

private:
  std::shared_ptr<Search_context> inner_;
  std::vector<std::pair<std::uint32_t, std::shared_ptr<Search_results>>> pending_;
};

} // namespace

Search_context_array::Search_context_array(std::shared_ptr<Data_manager> data_manager)
    : data_manager_(std::move(data_manager))
{
}

Named_search* Search_context_array::add_or_find_named_search(const std::string& name,
                                                             bool ranking_order)
{
  auto found = named_searches_.find(name);
  if (found == named_searches_.end()) {
    auto inner = std::make_shared<Search_context_impl>();
    // The entry is stored only after this, so a throw here leaves the registry as it was.
    inner->initialize(data_manager_);
    auto delayed = std::make_shared<Delayed_search_context>(std::move(inner));
    // The recording starts empty: pushes handed out before this moment are not in it.
    delayed->start();
    auto results = std::make_shared<Parser_results_array>();
    results->set_ranking_order(ranking_order);
    found =
        named_searches_
            .emplace(name,
                     std::make_pair(Named_search{name, std::move(delayed), std::move(results)}, 0))
            .first;
  }
  // A new entry is stored with 0 uses, so the first call leaves 1 and a second call for the same
  // name 2. Rehashing an unordered_map does not move its elements, which keeps the returned
  // address valid.
  ++found->second.second;
  return &found->second.first;
}

Named_search* Search_context_array::find_named_search(const std::string& name)
{
  auto found = named_searches_.find(name);
  return found == named_searches_.end() ? nullptr : &found->second.first;
}

void Search_context_array::discard_named_search(const std::string& name)
{
  auto found = named_searches_.find(name);
  if (found == named_searches_.end())
    return;
  // Compares the count before the decrement: at 2 the entry stays with 1, at 1 it is erased and
  // pointers handed out for the name dangle.
  if (found->second.second-- <= 1)
    named_searches_.erase(found);
}

int Search_context_array::use_count(const std::string& name) const
{
  auto found = named_searches_.find(name);
  return found == named_searches_.end() ? 0 : found->second.second;
}

void Search_context_array::start()
{
  for (auto& entry : named_searches_)
    entry.second.first.context->start();
}

void Search_context_array::push_context(const std::shared_ptr<Search_results>& browser,
                                        std::uint32_t context_id)
{
  // The searches share one browser object and its cursor; this is no conflict because it is read
  // only at a replay, which resets it first.
  for (auto& entry : named_searches_)
    entry.second.first.context->push_context(browser, context_id);
}

void Search_context_array::pop_context()
{
  for (auto& entry : named_searches_)
    entry.second.first.context->pop_context();
}

bool Search_context_array::finilize_intermediate_result()
{
  // The searches' own answers are dropped; whether one of them has records has to be asked of its
  // own context.
  for (auto& entry : named_searches_)
    entry.second.first.context->finilize_intermediate_result();
  return true;
}

std::shared_ptr<Record_cursor>
Search_context_array::get_result(const std::shared_ptr<Geometry::Envelope>&)
{
  return nullptr;
}

void Search_context_array::dispose_intermediate_result()
{
  for (auto& entry : named_searches_) {
    entry.second.first.context->dispose_intermediate_result();
    entry.second.first.results->clear(true);
  }
}

bool Search_context_array::find_reverse(const Geometry::Point_2D&, double,
                                        std::shared_ptr<Record_cursor>*)
{
  return false;
}

bool Search_context_array::get_context(std::uint32_t, int*, double*)
{
  return false;
}

void Search_context_array::set_context_weights(const double*, std::uint32_t) {}

void Search_context_array::set_score_limit(double) {}

} // namespace Geocoding
} // namespace Wexo_ostrel
