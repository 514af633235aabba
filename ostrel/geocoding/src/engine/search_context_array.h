// The parser's registry of named searches. Each named search gets a
// context that only records the parser's pushes and pops (one vector
// append each, however many searches are open) and replays them into a
// real context when the search is evaluated. The registry is itself a
// context that hands every push and pop to all named searches.
//
// Threading: owned by one parser, used by one thread at a time.
#pragma once

#include "engine/named_search.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

class Data_manager;

class Search_context_array final : public Search_context {
public:
  explicit Search_context_array(std::shared_ptr<Data_manager> data_manager);

  // The entry of that name, made on first use (with a started context over
  // the index and a candidate list of that ranking order; a later call's
  // ranking order is ignored). Counts the use; the address stays valid
  // while the entry exists.
  Named_search* add_or_find_named_search(const std::string& name, bool ranking_order);
  Named_search* find_named_search(const std::string& name);
  // Undoes one use; the last one removes the entry.
  void discard_named_search(const std::string& name);
  // The uses counted for the name; 0 when it is not registered.
  int use_count(const std::string& name) const;
  std::size_t size() const { return named_searches_.size(); }

  void start() override;
  void push_context(const std::shared_ptr<Search_results>& browser,
                    std::uint32_t context_id) override;
  void pop_context() override;
  bool has_result() override { return true; }
  bool finilize_intermediate_result() override;
  std::shared_ptr<Record_cursor>
  get_result(const std::shared_ptr<Geometry::Envelope>& envelope) override;
  // Also empties every search's candidate list, best score included.
  void dispose_intermediate_result() override;
  bool find_reverse(const Geometry::Point_2D& point, double distance,
                    std::shared_ptr<Record_cursor>* out) override;
  bool get_context(std::uint32_t index, int* id, double* score) override;
  void set_context_weights(const double* weights, std::uint32_t count) override;
  std::uint32_t get_context_size() override { return 0; }
  void set_score_limit(double limit) override;
  bool prepare_context() override { return false; }

private:
  std::unordered_map<std::string, std::pair<Named_search, int>> named_searches_;
  std::shared_ptr<Data_manager> data_manager_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
