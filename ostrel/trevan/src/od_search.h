// The least impedance from every origin stop to every destination stop,
// written into a cost matrix: one forward Dijkstra search per origin that
// matches the destinations as it reaches them and stops once every
// destination that can be reached at all has a cost and nothing cheaper
// can follow.
//
// With the road hierarchy, one backward search per destination runs
// first, climbing to the most important road class and leaving markers
// on the edges it passes there, so that the origin searches, which drop
// the minor classes as they grow, can still finish their paths into the
// destinations' neighbourhoods. The searches share the records, queue and
// cost rules of the shortest path search between two stops.
#pragma once

#include "expansion_cache.h"
#include "matrix.h"
#include "shortest_path_search.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

class OD_search {
public:
  struct Search_settings {
    bool use_hierarchy = false;
    bool time_dependent = false;
    // The departure time of every origin search.
    Common::Date_time start_time;
    std::int32_t cost_attribute_index = -1;
    // Seconds per impedance unit.
    double time_factor = 0.0;
  };
  using Search_record = Shortest_path_search::Search_record;
  using Element = Shortest_path_search::Element;
  using Queue = Shortest_path_search::Queue;
  using Junction_queue = Shortest_path_search::Junction_queue;

  // A path from the end of a marked edge into a destination.
  struct Destination_path_marker {
    int destination_index = -1;
    // Unscaled, and scaled by the soft restrictions on the way.
    double cost = 0.0;
    double key = 0.0;
  };

  OD_search(const View& view, const Route_cancel& cancel);

  // Row i is origin i, column j destination j; pairs that nothing
  // connects keep the matrix's default. Under the hierarchy, pairs left at
  // the largest double (no path) are searched again over every road
  // class. junctions: where the origin
  // searches may use every road class again (the barrier preparation's
  // lifted junctions). Throws std::runtime_error, the matrix untouched,
  // when its dimensions do not match the stops, and the cancellation
  // failure before a stop's search once the cancel flag is set.
  void populate_matrix(const std::vector<Stop>& origins, const std::vector<Stop>& destinations,
                       const Search_settings& settings,
                       const std::unordered_set<std::int64_t>& junctions, Matrix<double>& matrix);

  // Pops of the last call's destination and origin searches.
  std::int32_t destination_pops() const { return phase_pops_[0]; }
  std::int32_t origin_pops() const { return phase_pops_[1]; }
  std::size_t marker_count() const { return markers_.size(); }
  // Whether origin searches may keep one state per junction where every
  // state into it goes on alike (on by default; see
  // search_origin_over_junctions_). Off, every directed edge entered is a
  // state of its own; the costs found are the same.
  void use_junction_states(bool use) { junction_states_ = use; }
  // The origin searches of the last call that kept one state per
  // junction to their end.
  std::int32_t junction_state_origins() const { return junction_state_origins_; }

  // The relaxation caches, handed in and out so that a later matrix over
  // an equal view starts from what this one worked out
  // (relaxation_store.h): adopt replaces the cache of the cache's
  // direction (backward for the destination searches, forward for the
  // origin searches), release hands it out and leaves an empty one.
  void adopt_expansions(std::unique_ptr<Expansion_cache> cache);
  std::unique_ptr<Expansion_cache>
  release_expansions(Shortest_path_search::Search_direction direction);

private:
  void widen_unconnected_cells_(const std::vector<Stop>& origins,
                                const std::vector<Stop>& destinations,
                                const Search_settings& settings,
                                const std::unordered_set<std::int64_t>& junctions,
                                Matrix<double>& matrix);
  void initialize_solve_(const Search_settings& settings,
                         const std::unordered_set<std::int64_t>& junctions, int destinations);
  void initialize_hierarchy_filter_();
  void initialize_search_from_stop_(const Stop& stop, int index, bool origin);
  bool initialize_search_from_edge_(const View::Edge_position& position, bool push);
  bool initialize_search_from_junction_(std::int64_t junction, bool push);
  // The steps of every pop are inline (and defined in od_search.cpp
  // alone): this library is built position-independent, where a function
  // that could be replaced at load time is not inlined otherwise.
  inline bool update_hierarchical_filtering_(const Element* element);
  void expand_search_(const Element* element);
  void add_destination_path_marker_(const Element* element, int destination);
  // The origin search over junction states, from the start states
  // initialize_search_from_stop_ queued. Unless done, nothing it found is
  // kept: refused, a state goes on otherwise than the other states into
  // its junction (a turn, a factor below zero); left, a state that may not
  // turn back may stand for the states into its junction no longer
  // (shortest_path_junction_search.cpp has the reasoning).
  enum class Junction_run { done, refused, left };
  Junction_run search_origin_over_junctions_(Matrix<double>& matrix);
  inline Junction_run expand_junction_(const Element* element, Matrix<double>& matrix);
  // Whether some part of the other direction of an edge may be travelled.
  bool way_back_open_(std::int64_t edge) const;
  // Edge destinations on the edge a state enters (its predecessor the
  // state it was reached from, none for a start).
  inline void match_edge_destinations_(const Search_record& record, Matrix<double>& matrix);
  inline void match_junction_destinations_(const Element* element, Matrix<double>& matrix);
  inline void match_destination_path_markers_(const Element* element, Matrix<double>& matrix);
  inline void update_origin_search_cutoff_(const Matrix<double>& matrix);
  // A destination reached at a key; false when it had a better one.
  inline bool reach_(int destination, double key);

  bool timed_() const { return time_dependent_ && !destination_phase_; }
  Common::Date_time time_after_(double cost) const;
  double junction_cost_(std::int64_t junction, double cost_so_far) const;
  double edge_cost_(const View::Edge_range& range, double cost_so_far) const;
  double turn_cost_(std::int64_t turn, double cost_so_far) const;

  const View& view_;
  std::vector<View::Adjacency> adjacencies_;
  // The relaxations of the states expanded where costs do not depend on
  // time, by phase (destination searches, origin searches): the origin
  // searches expand the same states again and again.
  std::unique_ptr<Expansion_cache> expansions_[2];
  // Relaxations per phase (some 32 MiB): a 200 x 200 grid fits.
  static constexpr std::size_t max_cached_relaxations_ = std::size_t{1} << 19;
  const Route_cancel& cancel_;
  bool destination_phase_ = false;
  std::int32_t impedance_ = -1;
  bool time_dependent_ = false;
  Common::Date_time start_time_;
  double time_factor_ = 0.0;
  Queue queue_{false};
  Junction_queue junction_queue_{false};
  bool junction_states_ = true;
  // Within one call: a network whose states into a junction do not go on
  // alike (turns) shows it to the first origin search already, and the
  // ones after it keep to edge states. Searches left for a U-turn's sake
  // say nothing of the next origin's.
  bool junction_states_refused_ = false;
  std::int32_t junction_state_origins_ = 0;
  std::vector<double> row_before_;
  double cutoff_ = 0.0;
  double origin_position_ = 0.0;
  int usable_destinations_ = 0;
  int remaining_destinations_ = 0;
  int current_origin_ = 0;
  std::vector<double> destination_positions_;
  std::vector<double> best_keys_;
  std::unordered_set<std::int64_t> lifted_junctions_;
  std::unordered_multimap<std::int64_t, int> junction_destinations_;
  std::unordered_multimap<std::int64_t, int> edge_destinations_;
  std::unordered_multimap<std::int64_t, Destination_path_marker> markers_;
  // Bits by element id modulo their count: a clear bit means the id is in
  // none of the maps above, which spares most pops their lookups.
  using Id_filter = std::array<std::uint64_t, 64>;
  static void add_to_(Id_filter& filter, std::int64_t eid);
  static inline bool may_hold_(const Id_filter& filter, std::int64_t eid);
  Id_filter junction_filter_{};
  Id_filter edge_filter_{};
  bool use_hierarchy_ = false;
  std::int32_t max_hierarchy_ = INT_MAX;
  std::int32_t level_ = INT_MAX;
  static constexpr std::int32_t entry_threshold_ = 16;
  static constexpr std::int32_t pop_threshold_ = 2000;
  std::int32_t entries_ = 0;
  std::int32_t pops_ = 0;
  std::int32_t phase_pops_[2] = {0, 0};
  // Where costs do not depend on time and no level is dropped: the
  // junctions this search has expanded from every way in (see
  // expand_search_).
  bool pass_over_ = false;
  Id_flags expanded_junctions_;
  // Where junctions are passed over: per junction, the least key of a
  // queued state into it with no turn in progress whose cached expansion
  // goes every way on (DBL_MAX for none). A state into the junction at a
  // higher key is popped after it, when the junction is expanded already.
  std::vector<double> expander_keys_;
  std::vector<std::size_t> expanders_used_;
  inline bool expanded_before_(std::int64_t junction, double key) const;
  inline void offer_expander_(const Element* element);
  void clear_expanders_();
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
