// The address parser of one locator. It holds the grammar (through the
// locator configuration), the index's dictionaries by the data field they
// serve and the matching settings read from the locator's properties, and
// answers the locator's two questions: which reference features an
// address (a map from input name to text) may mean, scored and ranked, and
// which feature lies nearest a point.
//
// An address is read against the grammar depth first with backtracking;
// every step is recorded on a parse stack, and each complete reading is
// evaluated into candidates through the alternatives' evaluators and the
// named searches, scored against the records the index gives.
//
// Threading: the locator serialises its calls; a parser is never used by
// two threads at once.
#pragma once

#include "engine/address_search.h"
#include "engine/candidate.h"
#include "engine/grammar_dictionary.h"
#include "engine/named_search.h"
#include "engine/parse_tree.h"
#include "engine/parser_input.h"
#include "engine/parser_results_array.h"
#include "engine/results_browser.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Geocoding {

class Candidate_formatter;
class Data_field_base;
class Data_manager;
class Dictionary;
class Halvenn_configuration;
class Record_cursor;
class Search_context_array;
class Search_strategy_impl;
class Text_variants;
class Virtual_row_impl;

// Keeps candidates inside a search extent; in geographic coordinates a
// feature is tried again one turn west and one turn east.
class Envelope_filter {
public:
  Envelope_filter() = default;
  Envelope_filter(std::shared_ptr<Geometry::Envelope> envelope,
                  const std::shared_ptr<Geometry::Spatial_reference>& reference);

  void set_envelope(std::shared_ptr<Geometry::Envelope> envelope)
  {
    envelope_ = std::move(envelope);
  }
  bool has_extent() const { return envelope_ != nullptr; }
  // True without an extent. Points must lie inside it, other geometries'
  // envelopes touch or overlap it. A null or empty geometry is outside any
  // extent.
  bool filter(const std::shared_ptr<Geometry::Geometry>& geometry) const;

private:
  bool wrap_ = false;
  std::shared_ptr<Geometry::Envelope> envelope_;
};

// The order of find_address: higher score, then lower rank (higher when
// lower_rank_first is false), then smaller text; ties keep their order. A
// score or rank that is not a number goes after every number.
void sort_found_candidates(Candidate_list& candidates, bool lower_rank_first);

// How far the reverse search's query lies from a feature: points by the
// planar distance in a projected reference and by the great-circle
// distance in degrees otherwise; lines and areas by the nearest
// coordinate of the feature, which nearest receives, and 0 inside an area.
// The largest double when the feature has no nearest coordinate.
double distance_to_feature(const Geometry::Geometry& feature, const Geometry::Point& query,
                           const std::shared_ptr<Geometry::Spatial_reference>& reference,
                           std::shared_ptr<Geometry::Geometry>* nearest);

// Of n features in the order delivered, each no nearer than its bound,
// the nearest at or within max_distance, the first delivered among equally
// near ones; n when none qualifies. The features are visited nearest bound
// first and measure(i) gives feature i's distance (not a number: no
// feature); it is asked only of features that could still win.
std::size_t nearest_delivered(const std::vector<double>& bounds, double max_distance,
                              const std::function<double(std::size_t)>& measure);

class Parser final : public Address_search {
public:
  static constexpr std::uint32_t none = 0xFFFFFFFFu;
  // The deepest parse stack a reading may build.
  static constexpr std::size_t max_stack_entries = 4096;
  // The most steps of the loop one parse may take. The depth limit alone
  // does not bound the work: a grammar that nests a symbol in itself twice
  // before any text (List = List List) has exponentially many paths under
  // that depth. Real grammars read an address in a few thousand steps; the budget
  // leaves room for a walk to the depth limit and back from every level.
  static constexpr std::uint64_t max_parse_steps =
      std::uint64_t{max_stack_entries} * max_stack_entries;

  // Saved dictionary match state of one indexed symbol, for retries.
  struct Indexes_result {
    std::shared_ptr<Match_results> browser;
    std::unique_ptr<Text_variants> variants;
  };

  // Reads the matching settings from the configuration's properties and
  // binds the grammar's indexed symbols to the index's dictionaries.
  // data_manager may be null (a locator without reference data).
  Parser(std::shared_ptr<Halvenn_configuration> configuration,
         const std::shared_ptr<Data_manager>& data_manager);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() override;

  // Candidates for the address, best first, at most max_candidates.
  // Required_field_missing_exception for an address that names no input the
  // grammar can read; Cannot_read_address_exception when no reading of the
  // whole address was found and some path was cut at max_stack_entries or
  // the parse stopped at its step budget.
  void find_address(const Address& address, bool best_only, bool exact_presearch,
                    const std::shared_ptr<Geometry::Envelope>& extent,
                    Candidate_list& out) override;
  // The feature of that kind nearest the point, within max_distance
  // (inclusive), or what the kind's plugin makes of the point.
  // Reverse_geocoding_not_supported_exception for a kind the locator does
  // not know.
  void find_location(const Geometry::Point& point, double search_distance, double max_distance,
                     const std::string& feature_type, Candidate_list& out) override;
  // The index's reference when the parser has an index, else the
  // configuration's.
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return spatial_reference_;
  }

  // The stages find_address runs, open for the locator and for tests.
  void reset();
  void set_address(const Address& address);
  bool parse();
  // Whether the last parse left a path because it reached
  // max_stack_entries: readings deeper than that were never tried.
  bool capped() const { return capped_; }
  // Whether the last parse stopped at the step budget, keeping the
  // readings found until then; the steps it took.
  bool out_of_steps() const { return out_of_steps_; }
  std::uint64_t steps() const { return steps_; }
  // The budget of later parses (max_parse_steps unless set).
  void set_step_budget(std::uint64_t steps) { step_budget_ = steps; }

  // What the evaluators and matchers read of the current parse.
  bool get_node_result(std::uint32_t index, Parser_state_result** out);
  bool get_parsed_terminal(std::uint32_t state_index, std::uint32_t n, Variant& out);
  // The candidates of a named search, generated once per parse. Internal
  // error for a name the parse never opened.
  void get_candidates(const std::string& name, bool own_values, Candidate_list& out);
  Data_field_base* get_data_field(std::uint32_t index) const;
  // The row through which candidates' values are read.
  const std::shared_ptr<Virtual_row_impl>& query_processor() const { return query_processor_; }
  // Rebuilds the parse tree of a complete parse: one node per stack entry,
  // linked as the entries say, each node initialised with the separator
  // set of the frame it lies in. Node 1 is the start symbol's frame.
  static void generate_parse_result_tree(const std::vector<Parse_state>& stack,
                                         std::vector<Result_node>& nodes);

  const Halvenn_configuration& configuration() const { return *configuration_; }
  bool exact_presearch() const { return exact_presearch_; }
  std::uint32_t max_candidates() const { return max_candidates_; }
  std::uint32_t max_perfect_candidates() const { return max_perfect_candidates_; }
  double minimum_match_score() const { return minimum_match_score_; }
  double spelling_sensitivity() const { return spelling_sensitivity_; }
  const std::vector<Parse_state>& stack() const { return stack_; }
  const Parse_state& cursor() const { return cursor_; }
  const std::vector<Parser_input>& inputs() const { return inputs_; }
  const Parser_input& single_line_input() const { return single_line_input_; }
  const Parser_results_array& results() const { return results_; }
  const std::unordered_map<std::uint32_t, std::shared_ptr<Dictionary>>& dictionaries() const
  {
    return dictionaries_;
  }
  // Parse results are counted here for tests of the loop: every complete
  // reading, before it is evaluated.
  void set_parse_observer(std::function<void(const Parser&)> observer)
  {
    observer_ = std::move(observer);
  }

private:
  // Construction.
  void calculate_dictionary_indeces_(const std::vector<Symbol*>& symbols,
                                     std::vector<std::pair<std::uint32_t, Symbol*>>& out);
  void set_dictionaries_(const std::shared_ptr<Data_manager>& data_manager,
                         const std::vector<std::pair<std::uint32_t, Symbol*>>& list);
  void disable_inputs_for_unused_dictionaries_();

  // The loop.
  bool is_separator_(wchar_t c) const;
  std::uint8_t effective_mode_() const;
  bool skip_separators_();
  bool check_post_separators_(wchar_t c);
  bool match_terminal_();
  bool match_pattern_(const Regexp& pattern);
  bool match_indexed_non_terminal_(bool retry);
  bool next_indexed_match_(Indexes_result& saved, Dictionary& dictionary);
  void match_dictionary_(Dictionary& dictionary, std::uint32_t length, Indexes_result& saved);
  bool push_search_context_();
  void pop_search_context_();
  bool match_optimized_non_terminal_(bool retry);
  bool should_skip_alternative_(const Alternative* alternative) const;
  bool backtrack_();
  void push_leaf_();
  void push_frame_();
  void close_frame_();
  void pop_into_cursor_();
  const Alternative* first_alternative_(const Symbol& symbol) const;

  // Evaluation.
  bool process_parse_result_();
  void format_candidate_(const std::shared_ptr<Candidate>& candidate,
                         Candidate_formatter* formatter, const std::string& address_type);
  void generate_search_candidates_(Named_search& search, bool own_values);
  void initialize_candidate_(std::shared_ptr<Candidate>& out,
                             const std::shared_ptr<Database_record>& record,
                             const std::shared_ptr<Virtual_row_impl>& row);
  // The reverse search without a plugin: the nearest of the cursor's
  // records at or within max_distance into answer (left empty if none).
  void nearest_record_(Record_cursor* cursor, const Geometry::Point& query, double max_distance,
                       std::shared_ptr<Candidate>& answer);

  std::shared_ptr<Search_strategy_impl> search_strategy_;
  std::shared_ptr<Data_manager> data_manager_;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  double spelling_sensitivity_ = 80.0;
  bool ranking_order_ = false;
  std::uint32_t max_perfect_candidates_ = 20;
  std::uint32_t max_candidates_ = 200;
  double minimum_match_score_ = 90.0;
  std::shared_ptr<Halvenn_configuration> configuration_;
  std::unordered_map<std::uint32_t, std::shared_ptr<Dictionary>> dictionaries_;
  std::shared_ptr<Virtual_row_impl> query_processor_;
  std::shared_ptr<Virtual_row_impl> reverse_query_processor_;
  Parse_state cursor_;
  std::vector<Parse_state> stack_;
  std::uint32_t current_frame_ = 0;
  bool retry_optimized_ = false;
  std::deque<Grammar_dictionary<Symbol>::Match_handle> match_handles_;
  bool retry_indexed_ = false;
  std::vector<Indexes_result> indexes_results_;
  Match_result_item current_match_;
  Parser_results_array results_;
  std::shared_ptr<Search_context_array> search_contexts_;
  Named_search default_search_;
  std::vector<Named_search*> search_stack_;
  std::vector<Parser_input> inputs_;
  Parser_input single_line_input_;
  double best_score_ = 0.0;
  bool stop_ = false;
  bool capped_ = false;
  bool out_of_steps_ = false;
  std::uint64_t steps_ = 0;
  std::uint64_t step_budget_ = max_parse_steps;
  // Whether the last parse reached the end of the address on some path.
  bool any_reading_ = false;
  bool exact_presearch_ = false;
  bool best_only_ = true;
  std::shared_ptr<Geometry::Envelope> extent_;
  std::function<void(const Parser&)> observer_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
