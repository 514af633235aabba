// The least-cost path between two located stops: Dijkstra from both ends
// at once over directed-edge states (an edge entered, possibly in the
// middle of a turn over several edges), meeting where the two sides touch.
// Where the states into a junction go on alike (no turns, costs that do
// not depend on time, no hierarchy), over one state per junction instead.
//
// Costs may be evaluated at the time each element is reached (on the side
// whose time is known only), minor roads are dropped as each side grows
// when the hierarchy is used, and soft restrictions scale the keys the
// queues order by while the costs reported stay unscaled. Prohibitions,
// barriers and the U-turn policy are the network view's: the search sees
// only traversable adjacencies and cost factors.
#pragma once

#include "priority_queue.h"
#include "route_task_steps.h"

#include "geodatabase/transportation_network_view.h"
#include "trevan/route_settings.h"

#include "common/date_time.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

class Traversal_result;
class Expansion_cache;

// A set of element ids (small, not negative) as one bit per id, emptied
// in the time it took to fill. Asked of nearly every state a search
// reaches: a bit rather than a byte keeps a large network's set in the
// nearest cache.
class Id_flags {
public:
  bool contains(std::int64_t id) const
  {
    const auto index = static_cast<std::uint64_t>(id);
    return index / 64 < words_.size() && (words_[index / 64] >> (index % 64) & 1u) != 0;
  }
  void insert(std::int64_t id)
  {
    const auto index = static_cast<std::size_t>(id);
    if (index / 64 >= words_.size())
      words_.resize(std::max(index / 64 + 1, 2 * words_.size()), 0);
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if ((words_[index / 64] & bit) == 0) {
      words_[index / 64] |= bit;
      set_.push_back(id);
    }
  }
  void clear()
  {
    // Every bit set is listed: its word is emptied whole.
    for (const std::int64_t id : set_)
      words_[static_cast<std::size_t>(id) / 64] = 0;
    set_.clear();
  }

private:
  std::vector<std::uint64_t> words_;
  std::vector<std::int64_t> set_;
};

class Shortest_path_search {
public:
  enum class Search_direction : std::int32_t { forward = 0, backward = 1 };

  struct Search_record;
  using Element = Queue_element<Search_record, double>;

  // Ids in 32 bits, as the view counts its junctions and edges: an
  // element of 48 bytes rather than 64 lets more of a search's states
  // stay in the cache.
  struct Search_record {
    // Unscaled impedance from this side's stop to the end of the record.
    double cost = 0.0;
    // -1 when the record ends inside an edge or at a junction that may
    // not be passed.
    std::int32_t at_junction_eid = View::null_eid;
    // -1 for a stop standing on a junction.
    std::int32_t edge_eid = View::null_eid;
    // Where a turn still in progress began; -1 when none.
    std::int32_t turn_anchor_eid = View::null_eid;
    std::int32_t hierarchy_level = INT_MAX;
    const Element* predecessor = nullptr;

    bool at_turn_boundary() const
    {
      return turn_anchor_eid == View::null_eid || turn_anchor_eid == edge_eid;
    }
  };
  // Here rather than out of line: the queues call both on every push.
  struct Search_record_hash {
    std::size_t operator()(const Search_record& record) const
    {
      return static_cast<std::uint32_t>(static_cast<std::uint64_t>(record.edge_eid) & 0xffffffffu);
    }
  };
  struct Search_record_equal {
    bool operator()(const Search_record& a, const Search_record& b) const
    {
      return a.edge_eid == b.edge_eid && a.turn_anchor_eid == b.turn_anchor_eid &&
             (a.predecessor == nullptr) == (b.predecessor == nullptr);
    }
  };
  // Most states enter an edge at a turn boundary, with no turn in
  // progress or starting one there: the edge's id is a slot of their own.
  // The two cannot meet on one edge, whose turn participation decides
  // which it is (turn_anchor_entering). Start states and states inside
  // turns go to the table.
  struct Search_record_dense_index {
    std::size_t operator()(const Search_record& record) const
    {
      return record.at_turn_boundary() && record.predecessor != nullptr && record.edge_eid >= 0
                 ? static_cast<std::size_t>(record.edge_eid)
                 : No_dense_index::no_index;
    }
  };
  using Queue = Priority_queue<Search_record, Search_record_hash, Search_record_equal, double,
                               Search_record_dense_index>;
  // Where the states into a junction go on alike (see
  // shortest_path_junction_search.cpp), a state reached from another is
  // its junction: the junction's id is its slot. Start states keep to the
  // table, apart from the state the search reaches their junction with
  // (both or neither predecessor).
  struct Junction_dense_index {
    std::size_t operator()(const Search_record& record) const
    {
      return record.turn_anchor_eid == View::null_eid && record.at_junction_eid >= 0 &&
                     record.predecessor != nullptr
                 ? static_cast<std::size_t>(record.at_junction_eid)
                 : No_dense_index::no_index;
    }
  };
  using Junction_queue = Priority_queue<Search_record, Search_record_hash, Search_record_equal,
                                        double, Junction_dense_index>;

  // The cost rules every network search of a solve shares. The cost
  // callables evaluate an element given the cost reached before it, so
  // that a search may read costs at times or plainly.

  // Which directions of a stop's edge its curb approach lets a search
  // start or end on (true = the stop lies right of the digitized
  // direction).
  struct Usable_directions {
    bool along = true;
    bool against = true;
  };
  static Usable_directions usable_directions(Curb_approach curb, bool right_side)
  {
    return {!((curb == Curb_approach::right_of_vehicle && !right_side) ||
              (curb == Curb_approach::left_of_vehicle && right_side)),
            !((curb == Curb_approach::right_of_vehicle && right_side) ||
              (curb == Curb_approach::left_of_vehicle && !right_side))};
  }

  // The state a search starts from on one direction of a stop's edge: the
  // part of the edge from the stop (forward) or up to it (backward), and
  // the junction beyond when that part reaches it and the junction may be
  // passed. False when no part of the edge is traversable or its cost is
  // negative.
  struct Edge_start {
    Search_record record;
    double key = 0.0;
    // The part of the key the far junction adds.
    double junction_key = 0.0;
    View::Edge_range range;
  };
  template <class Edge_cost, class Junction_cost>
  static bool start_on_edge(const View& view, const View::Edge_position& position, bool forward,
                            Edge_cost edge_cost, Junction_cost junction_cost, Edge_start& start)
  {
    const View::Traversable_edge_range traversable = view.get_traversable_edge_range(position);
    View::Edge_range range = traversable.edge_range;
    if (range.from_position == range.to_position && !traversable.includes_from_end &&
        !traversable.includes_to_end)
      return false;
    if (forward)
      range.from_position = position.position;
    else
      range.to_position = position.position;
    const double h = edge_cost(range);
    if (h < 0.0)
      return false;

    const auto ends = view.get_from_to_junctions(position.eid);
    const std::int64_t far = forward ? ends.second : ends.first;
    const bool reaches_far = forward ? traversable.includes_to_end : traversable.includes_from_end;
    std::int64_t junction = View::null_eid;
    double m = 0.0;
    double junction_factor = 0.0;
    if (reaches_far) {
      junction_factor = view.check_traversable_junction(far);
      if (junction_factor >= 0.0) {
        m = junction_cost(far, h);
        if (m >= 0.0)
          junction = far;
        else
          m = 0.0;
      }
    }
    if (junction == View::null_eid)
      junction_factor = 0.0;

    start.record = Search_record{};
    start.record.at_junction_eid = junction;
    start.record.edge_eid = position.eid;
    start.record.turn_anchor_eid =
        view.get_turn_participation_type(position.eid) == 1 ? position.eid : View::null_eid;
    start.record.cost = h + m;
    start.junction_key = m * junction_factor;
    start.key = h * traversable.penalty_factor + start.junction_key;
    start.range = range;
    return true;
  }

  // The state a search starts from at a stop standing on a junction;
  // false when the junction may not be passed or its cost is negative.
  template <class Junction_cost>
  static bool start_on_junction(const View& view, std::int64_t junction,
                                Junction_cost junction_cost, Search_record& record, double& key)
  {
    const double factor = view.check_traversable_junction(junction);
    if (factor < 0.0)
      return false;
    const double cost = junction_cost(junction, 0.0);
    if (cost < 0.0)
      return false;
    record = Search_record{};
    record.at_junction_eid = junction;
    record.cost = cost;
    key = cost * factor;
    return true;
  }

  // The state one adjacency of a popped element leads to, with its key
  // and the turn taken into it; false when a negative turn or edge cost
  // bars it. A junction that may not be entered or whose cost is negative
  // is left out of the state.
  struct Relaxation {
    Search_record record;
    double key = 0.0;
    double turn_cost = 0.0;
    double turn_factor = 0.0;
    // The parts the record's cost and key are summed from, kept so that a
    // search whose costs do not depend on time can reuse a relaxation
    // from another element of the same state.
    double edge_cost = 0.0;
    double edge_factor = 0.0;
    double junction_cost = 0.0;
    double junction_factor = 0.0;

    // The record's predecessor, cost and key from the element relaxed.
    void chain(const Element* element)
    {
      record.predecessor = element;
      record.cost = element->record.cost + turn_cost + edge_cost + junction_cost;
      key = element->key + turn_factor * turn_cost + edge_cost * edge_factor +
            junction_cost * junction_factor;
    }
  };
  // The turn anchor of a state entering an edge of this turn
  // participation type from a state with the given anchor.
  static std::int64_t turn_anchor_entering(std::int32_t participation, std::int64_t edge,
                                           std::int64_t anchor)
  {
    switch (participation) {
    case 0:
      return View::null_eid;
    case 1:
      return edge;
    default:
      return anchor;
    }
  }
  // participation: the new edge's turn participation type when the caller
  // has it already, -1 to ask the view.
  template <class Turn_cost, class Edge_cost, class Junction_cost>
  static bool relax(const View& view, const Element* element, const View::Adjacency& adjacency,
                    Turn_cost turn_cost, Edge_cost edge_cost, Junction_cost junction_cost,
                    Relaxation& out, std::int32_t participation = -1)
  {
    const Search_record& from = element->record;
    const double v = from.cost;
    double t = 0.0;
    if (adjacency.turn_eid >= 0) {
      t = turn_cost(adjacency.turn_eid, v);
      if (t < 0.0)
        return false;
    }
    const double e = edge_cost(adjacency.edge_range, v + t);
    if (e < 0.0)
      return false;
    std::int64_t junction = View::null_eid;
    double j = 0.0;
    // A far junction that may not be entered (a closed one, a barrier)
    // ends the state inside the edge, whatever it costs.
    if (adjacency.junction_eid != View::null_eid && adjacency.junction_is_traversable &&
        adjacency.junction_penalty_factor >= 0.0) {
      j = junction_cost(adjacency.junction_eid, v + t + e);
      if (j < 0.0)
        j = 0.0;
      else
        junction = adjacency.junction_eid;
    }
    const std::int64_t edge = adjacency.edge_range.eid;
    Search_record& record = out.record;
    record = Search_record{};
    record.at_junction_eid = junction;
    record.edge_eid = edge;
    record.turn_anchor_eid = turn_anchor_entering(
        participation >= 0 ? participation : view.get_turn_participation_type(edge), edge,
        from.turn_anchor_eid);
    record.hierarchy_level = adjacency.edge_hierarchy_value;
    out.turn_cost = t;
    out.turn_factor = adjacency.turn_eid >= 0 ? adjacency.turn_penalty_factor : 0.0;
    out.edge_cost = e;
    out.edge_factor = adjacency.edge_penalty_factor;
    out.junction_cost = j;
    out.junction_factor = junction != View::null_eid ? adjacency.junction_penalty_factor : 0.0;
    out.chain(element);
    return true;
  }

  // The other direction of a directed edge: they are numbered 2b - 1
  // along and 2b against edge b.
  static std::int64_t way_back(std::int64_t edge) { return edge % 2 != 0 ? edge + 1 : edge - 1; }

  // junctions: where the side whose time is known may use every road
  // class again (the barrier preparation's lifted junctions).
  Shortest_path_search(const View& view, const std::unordered_set<std::int64_t>& junctions);
  ~Shortest_path_search();
  Shortest_path_search(const Shortest_path_search&) = delete;
  Shortest_path_search& operator=(const Shortest_path_search&) = delete;

  // Time forward: first to second, the start times are departures at
  // first. Otherwise second to first, arriving at first at the start
  // times. False when a stop has no start record or nothing connects them
  // over any road class: a hierarchical search that runs dry after it
  // dropped classes searches again over all of them.
  bool search(const Stop& first, const Stop& second, const Search_settings& settings,
              bool time_forward);

  // The search, and when it finds a path, the path written into result
  // (with a soft-restrictions condition appended when it uses any).
  bool find_shortest_path(const Stop& first, const Stop& second, const Search_settings& settings,
                          Traversal_result& result, Conditions& conditions, bool time_forward);

  // The soft restrictions (penalty factor above 1) in force on an
  // element; their positions in the settings' restrictions join applied.
  std::vector<std::string> get_applicable_restriction_names(const Search_settings& settings,
                                                            View::Element_type type,
                                                            std::int64_t eid,
                                                            std::set<std::int32_t>& applied) const;

  // After a successful search: the unscaled cost and the scaled key of
  // the path found, and its elements from the forward stop to the
  // backward stop (each element's record as its own side reached it).
  double best_cost() const { return best_cost_; }
  double best_key() const { return best_key_; }
  std::vector<const Element*> forward_chain() const;
  std::vector<const Element*> backward_chain() const;
  const Element* meeting_element(Search_direction direction) const
  {
    return meeting_[index_(direction)];
  }
  std::int32_t total_pops() const { return total_pops_; }
  // The relaxation caches, handed in and out so that a later search over
  // an equal view starts from what this one worked out
  // (relaxation_store.h): adopt replaces the cache of the cache's
  // direction, release hands it out: the search may not search again.
  void adopt_expansions(std::unique_ptr<Expansion_cache> cache);
  std::unique_ptr<Expansion_cache> release_expansions(Search_direction direction);
  // Whether a search may keep one state per junction where every state
  // into it goes on alike (on by default). Off, every directed edge
  // entered is a state of its own; the costs and paths found are the same.
  void use_junction_states(bool use) { junction_states_ = use; }
  // Whether the last search kept one state per junction to its end.
  bool held_junction_states() const { return held_junction_states_; }
  // The elements one side took from its queue in the last search.
  std::int32_t side_pops(Search_direction direction) const { return side_pops_[index_(direction)]; }

private:
  static int index_(Search_direction direction) { return static_cast<int>(direction); }
  static Search_direction opposite_(Search_direction direction)
  {
    return direction == Search_direction::forward ? Search_direction::backward
                                                  : Search_direction::forward;
  }

  bool initialize_search_(const Stop& first, const Stop& second, const Search_settings& settings,
                          bool time_forward);
  // The search over junction states (shortest_path_junction_search.cpp),
  // from the start states initialize_search_ queued: whether it may run,
  // then the run itself. Unless done, nothing it found is kept: refused,
  // a state goes on otherwise than the other states into its junction (a
  // turn, a factor below zero); left, a state that may not turn back
  // comes in an unbroken line of such from a start.
  enum class Junction_run { done, refused, left };
  bool junction_states_apply_();
  Junction_run junction_search_();
  Junction_run expand_junction_(Element* element);
  // Joins the two sides' states at one junction where the forward one may
  // go on by the backward one's edge; false as junction_search_.
  bool join_junction_(Element* forward, Element* backward);
  void populate_search_space_(const Stop& stop, Search_direction direction);
  // Inline: asked on every pop (defined in the search's own file only).
  inline bool can_terminate_search_(const Element* element) const;
  inline void update_hierarchical_filtering_(const Element* element);
  void expand_search_(const Element* element);
  void expand_from_cache_(const Element* element, std::int32_t limit, bool no_turn_in_progress);
  // expand_from_cache_ for a compact span (relaxations first to first +
  // count, of road class level) without the hierarchy: what reach_state_
  // does, less the tests that such relaxations decide beforehand, in one
  // loop. back: the way back, as expand_from_cache_ has it.
  void expand_compact_(const Element* element, std::size_t first, std::size_t count,
                       std::int32_t level, std::int64_t back);
  // What one relaxation of element reached: queued, offered as a way into
  // the other side's stop, and joined with the other side. range: the
  // part of the edge the record covers, or null to ask the view.
  void reach_state_(const Element* element, const Search_record& record, double key, double t,
                    double turn_key, double junction_key, const View::Edge_range* range);
  // Queues a state reached from element (as passed over, into its
  // junction's group or plainly) and gives it its predecessor, cost,
  // junction and road class; null when the queue holds it at a key no
  // higher.
  Element* queue_reached_(const Element* element, const Search_record& record, double key,
                          bool passed_over, bool grouped);
  // Offers a state just queued as a meeting when it lies on the other
  // side's stop and may reach it. range: the part of the edge the record
  // covers, or null to ask the view.
  void offer_at_other_stop_(Element* reached, const Element* element, const Search_record& record,
                            const View::Edge_range* range);
  // Joins a state this side reached at a turn boundary with the other
  // side's equal state, if it has one; t and turn_key: the turn into it.
  void join_(const Element* element, const Search_record& record, double t, double turn_key);
  // Whether a state reached is queued with the others into its junction
  // (Priority_queue::push_grouped).
  bool joins_junction_(const Search_record& record);
  View::Edge_range adjacency_range_(const Element* element, std::int64_t edge) const;
  inline void adjust_search_direction_();
  bool origin_can_access_destination_(Element* element, const View::Edge_range& range,
                                      Search_direction direction);
  void offer_meeting_(Element* element, Search_direction direction);
  void populate_traversal_result_(const Search_settings& settings, Traversal_result& result,
                                  Conditions& conditions);

  bool timed_(Search_direction direction) const
  {
    return time_dependent_ && direction == time_direction_;
  }
  Common::Date_time time_after_(double cost) const;
  double junction_cost_(std::int64_t junction, double cost_so_far, Search_direction d) const;
  double edge_cost_(const View::Edge_range& range, double cost_so_far, Search_direction d) const;
  double turn_cost_(std::int64_t turn, double cost_so_far, Search_direction d) const;

  const View& view_;
  // Scratch vectors reused by every adjacency query: one for the
  // expansion, one for the access test it runs inside its loop.
  std::vector<View::Adjacency> adjacencies_;
  std::vector<View::Adjacency> access_adjacencies_;
  mutable std::vector<View::Adjacency> range_adjacencies_;
  // Per direction, the relaxations of the states expanded where costs do
  // not depend on time, kept from search to search while the cost
  // attribute stays: the view does not change.
  std::unique_ptr<Expansion_cache> expansions_[2];
  // Relaxations per direction (some 64 MiB).
  static constexpr std::size_t max_cached_relaxations_ = std::size_t{1} << 20;
  Search_direction current_ = Search_direction::forward;
  Search_direction time_direction_ = Search_direction::forward;
  Search_direction other_direction_ = Search_direction::backward;
  std::int32_t impedance_ = -1;
  bool time_dependent_ = false;
  View::Time_usage time_usage_ = View::Time_usage::query_time_is_before_traversal;
  Common::Date_time search_time_;
  double time_factor_ = 0.0;
  double best_cost_ = 0.0;
  double best_key_ = 0.0;
  Element* meeting_[2] = {nullptr, nullptr};
  Queue queues_[2] = {Queue(false), Queue(false)};
  std::unordered_set<std::int64_t> lifted_junctions_;
  // A stop lies on one junction or on the directions of one edge: a
  // couple of ids, looked up on every state a side reaches, by two
  // comparisons rather than a search of a list.
  class Stop_elements {
  public:
    bool empty() const { return count_ == 0; }
    void clear()
    {
      ids_[0] = ids_[1] = none_;
      count_ = 0;
    }
    void push_back(std::int64_t id)
    {
      if (count_ == 2)
        throw std::logic_error("Shortest_path_search: a stop lies on at most two elements");
      ids_[count_++] = id;
    }
    bool contains(std::int64_t id) const { return (id == ids_[0]) | (id == ids_[1]); }
    bool shares_with(const Stop_elements& other) const
    {
      return (count_ > 0 && other.contains(ids_[0])) || (count_ > 1 && other.contains(ids_[1]));
    }

  private:
    // No element has this id.
    static constexpr std::int64_t none_ = View::null_eid - 1;
    std::int64_t ids_[2] = {none_, none_};
    int count_ = 0;
  };
  Stop_elements stop_elements_[2];
  bool is_stop_element_(int side, std::int64_t eid) const
  {
    return stop_elements_[side].contains(eid);
  }
  bool stop_on_junction_[2] = {false, false};
  double stop_position_[2] = {0.0, 0.0};
  bool use_hierarchy_ = false;
  std::int32_t max_hierarchy_ = INT_MAX;
  std::int32_t level_[2] = {INT_MAX, INT_MAX};
  static constexpr std::int32_t entry_threshold_ = 16;
  static constexpr std::int32_t pop_threshold_ = 2000;
  std::int32_t entries_[2] = {0, 0};
  std::int32_t pops_[2] = {0, 0};
  std::int32_t total_pops_ = 0;
  std::int32_t side_pops_[2] = {0, 0};
  // The least keys of the two sides together bound every connection not
  // yet joined, less a junction that both halves of such a connection
  // count: the largest junction key met so far stands for it. Only while
  // every state has been at a turn boundary, where the sides join.
  bool sides_bound_connections_ = false;
  double largest_junction_key_ = 0.0;
  // Per side, the junctions from which every continuation has been
  // relaxed by a state with no turn in progress.
  Id_flags expanded_junctions_[2];
  // Per side, the junction states (junction_search_).
  Junction_queue junction_queues_[2] = {Junction_queue(false), Junction_queue(false)};
  // Per side, its start states at junctions (at most two), which the
  // junctions' slots do not hold.
  Element* junction_starts_[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  bool junction_states_ = true;
  bool held_junction_states_ = false;
  // Per cost attribute, how many junction searches ran to the end and
  // how many met a state that does not go on alike. Where such states are
  // everywhere (turns at every junction) most searches meet one early,
  // and the search keeps to edge states once they are most.
  struct Junction_runs {
    std::int32_t impedance = -1;
    std::int32_t done = 0;
    std::int32_t refused = 0;
  };
  std::vector<Junction_runs> junction_runs_;
  static constexpr std::int32_t refusals_let_pass_ = 4;
  Junction_runs& junction_runs_for_(std::int32_t impedance);
  // Joins met while a side's relaxations are read (the cache's lists stay
  // put until they are done), as (forward, backward) pairs.
  std::vector<std::pair<Element*, Element*>> junction_joins_;
  const std::unordered_set<std::int64_t> junctions_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
