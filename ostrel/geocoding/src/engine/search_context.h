// Search contexts: where the parser leaves the dictionary hits of each
// address component it matched (pushed under the component's data field),
// and from which it takes the reference records that carry all of them.
// Pushes and pops form a stack so that the parser can take back an
// interpretation when it backtracks. Search_context_impl does the work;
// the named searches wrap it.
//
// Threading: a context belongs to one parser and serves one thread at a
// time; nothing here locks.
#pragma once

#include "engine/record_cursor.h"
#include "engine/results_browser.h"

#include "geometry/envelope.h"
#include "geometry/point_2d.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Data_manager;
class Dictionary_l2;
class Relationship;
class Search_browser_simple;

class Search_context {
public:
  virtual ~Search_context() = default;
  virtual void start() = 0;
  virtual void push_context(const std::shared_ptr<Search_results>& browser,
                            std::uint32_t context_id) = 0;
  virtual void pop_context() = 0;
  virtual bool has_result() = 0;
  // The next non-empty batch of records; false when there is none.
  virtual bool finilize_intermediate_result() = 0;
  // The current batch, filtered by the envelope when one is given.
  virtual std::shared_ptr<Record_cursor>
  get_result(const std::shared_ptr<Geometry::Envelope>& envelope) = 0;
  virtual void dispose_intermediate_result() = 0;
  // The records whose geometry lies within distance of the point.
  virtual bool find_reverse(const Geometry::Point_2D& point, double distance,
                            std::shared_ptr<Record_cursor>* out) = 0;
  // The field id and hit score that item index adds to the current
  // combination; false past the items or the item's hits.
  virtual bool get_context(std::uint32_t index, int* id, double* score) = 0;
  virtual void set_context_weights(const double* weights, std::uint32_t count) = 0;
  virtual std::uint32_t get_context_size() = 0;
  virtual void set_score_limit(double limit) = 0;
  // Chooses how the pushed fields are joined; false when nothing joins them.
  virtual bool prepare_context() = 0;
};

class Search_context_impl final : public Search_context {
public:
  struct Scored_id {
    std::uint32_t id;
    double score;
  };

  struct Context_item {
    std::uint32_t id = 0;
    double weight = 0.0;
    std::vector<Scored_id> results;
    // The hit of results that this item adds to the current combination.
    std::uint32_t position = 0;
  };

  // Binds the context to an index and makes its record cursor (which
  // throws what Record_cursor_impl::initialize throws).
  void initialize(std::shared_ptr<Data_manager> data_manager);

  // Every operation but set_score_limit and get_context_size throws
  // std::runtime_error "Search context is not initialized" before
  // initialize, and those that need a started context throw
  // "Search context is not started" before start.
  void start() override;
  void push_context(const std::shared_ptr<Search_results>& browser,
                    std::uint32_t context_id) override;
  void pop_context() override;
  bool has_result() override;
  bool finilize_intermediate_result() override;
  std::shared_ptr<Record_cursor>
  get_result(const std::shared_ptr<Geometry::Envelope>& envelope) override;
  void dispose_intermediate_result() override;
  bool find_reverse(const Geometry::Point_2D& point, double distance,
                    std::shared_ptr<Record_cursor>* out) override;
  bool get_context(std::uint32_t index, int* id, double* score) override;
  // Throws std::invalid_argument "Number of weights should match number of
  // context elements" for a count other than the item count.
  void set_context_weights(const double* weights, std::uint32_t count) override;
  std::uint32_t get_context_size() override { return static_cast<std::uint32_t>(items_.size()); }
  void set_score_limit(double limit) override { score_limit_ = limit; }
  bool prepare_context() override;

  const std::vector<Context_item>& context_items() const { return items_; }
  const std::shared_ptr<Relationship>& relationship() const { return relationship_; }
  const std::shared_ptr<Dictionary_l2>& l2_dictionary() const { return l2_dictionary_; }

private:
  void require_initialized_() const;
  void require_started_() const;
  bool filter_cursor_by_score_() const;
  // One odometer step (the first item turns fastest), then on until a
  // combination passes the score limit; false when the combinations run out.
  bool move_to_next_cursor_state_();
  bool get_l2_results_();

  std::shared_ptr<Data_manager> data_manager_;
  std::shared_ptr<Record_cursor_impl> record_cursor_;
  double score_limit_ = -1.0;
  bool initialized_ = false;
  std::shared_ptr<Search_browser_simple> result_browser_;
  std::vector<Context_item> items_;
  // Per push: the item's id and its hit count before the push (no_size when
  // the push made the item).
  std::deque<std::pair<std::uint32_t, std::uint32_t>> undo_stack_;
  bool exhausted_ = false;
  std::shared_ptr<Dictionary_l2> l2_dictionary_;
  std::vector<std::uint32_t> l2_positions_;
  std::shared_ptr<Relationship> relationship_;
  std::vector<std::uint32_t> l2_key_;
  std::vector<std::uint32_t> l2_ids_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
