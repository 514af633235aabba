// The origin-destination search; see od_search.h.
//
// An origin search matches a destination three ways: on the
// destination's own edge (from the origin's position when it is the
// origin's edge too, else from the edge's start), at a destination
// junction, and through a marker the destination searches left on an
// edge. Once every usable destination has a key, the cutoff is the
// largest of them widened by the edge a destination stands on, so that a
// cheaper approach from the edge's other end still gets popped.
#include "od_search.h"

#include "geodatabase/transportation_network.h"

#include "trevan/trevan_exception.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

std::size_t at_(int i)
{
  return static_cast<std::size_t>(i);
}

} // namespace

OD_search::OD_search(const View& view, const Route_cancel& cancel)
    : view_(view), expansions_{std::make_unique<Expansion_cache>(false, max_cached_relaxations_),
                               std::make_unique<Expansion_cache>(true, max_cached_relaxations_)},
      cancel_(cancel)
{
}

void OD_search::adopt_expansions(std::unique_ptr<Expansion_cache> cache)
{
  const bool forward = cache->forward();
  expansions_[forward ? 1 : 0] = std::move(cache);
}

std::unique_ptr<Expansion_cache>
OD_search::release_expansions(Shortest_path_search::Search_direction direction)
{
  const bool forward = direction == Shortest_path_search::Search_direction::forward;
  std::unique_ptr<Expansion_cache> released = std::move(expansions_[forward ? 1 : 0]);
  expansions_[forward ? 1 : 0] =
      std::make_unique<Expansion_cache>(forward, max_cached_relaxations_);
  return released;
}

void OD_search::add_to_(Id_filter& filter, std::int64_t eid)
{
  const auto bit = static_cast<std::uint64_t>(eid) % (64 * filter.size());
  filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool OD_search::may_hold_(const Id_filter& filter, std::int64_t eid)
{
  const auto bit = static_cast<std::uint64_t>(eid) % (64 * filter.size());
  return (filter[bit / 64] >> (bit % 64) & 1u) != 0;
}

Common::Date_time OD_search::time_after_(double cost) const
{
  return start_time_ + Common::Date_time::round_seconds_to_nearest_tick(cost * time_factor_);
}

double OD_search::junction_cost_(std::int64_t junction, double cost_so_far) const
{
  if (timed_())
    return view_.get_junction_cost_at_time(junction, impedance_, time_after_(cost_so_far),
                                           View::Time_usage::query_time_is_before_traversal);
  return view_.get_junction_cost(junction, impedance_);
}

double OD_search::edge_cost_(const View::Edge_range& range, double cost_so_far) const
{
  if (timed_())
    return view_.get_edge_cost_at_time(range, impedance_, time_after_(cost_so_far),
                                       View::Time_usage::query_time_is_before_traversal);
  return view_.get_edge_cost(range, impedance_);
}

double OD_search::turn_cost_(std::int64_t turn, double cost_so_far) const
{
  if (timed_())
    return view_.get_turn_cost_at_time(turn, impedance_, time_after_(cost_so_far),
                                       View::Time_usage::query_time_is_before_traversal);
  return view_.get_turn_cost(turn, impedance_);
}

void OD_search::populate_matrix(const std::vector<Stop>& origins,
                                const std::vector<Stop>& destinations,
                                const Search_settings& settings,
                                const std::unordered_set<std::int64_t>& junctions,
                                Matrix<double>& matrix)
{
  if (matrix.get_row_count() != static_cast<int>(origins.size()) ||
      matrix.get_column_count() != static_cast<int>(destinations.size()))
    throw std::runtime_error("The size of the cost matrix does not match the number of the "
                             "origins and/or destinations.");
  initialize_solve_(settings, junctions, static_cast<int>(destinations.size()));

  destination_phase_ = true;
  for (std::size_t j = 0; j < destinations.size(); ++j) {
    if (cancel_.is_set())
      throw Trevan_exception(Exception_value::task_canceled, {});
    const int index = static_cast<int>(j);
    initialize_hierarchy_filter_();
    initialize_search_from_stop_(destinations[j], index, false);
    while (!queue_.empty()) {
      const Element* element = queue_.pop();
      ++phase_pops_[0];
      if (level_ < 2) {
        add_destination_path_marker_(element, index);
        continue;
      }
      if (update_hierarchical_filtering_(element))
        add_destination_path_marker_(element, index);
      expand_search_(element);
    }
  }

  destination_phase_ = false;
  junction_states_refused_ = false;
  junction_state_origins_ = 0;
  const int columns = matrix.get_column_count();
  for (std::size_t i = 0; i < origins.size(); ++i) {
    if (cancel_.is_set())
      throw Trevan_exception(Exception_value::task_canceled, {});
    const int row = static_cast<int>(i);
    initialize_hierarchy_filter_();
    initialize_search_from_stop_(origins[i], row, true);
    if (junction_states_ && !junction_states_refused_ && !time_dependent_ && !use_hierarchy_) {
      row_before_.resize(at_(columns));
      for (int j = 0; j < columns; ++j)
        row_before_[at_(j)] = matrix.get_value(row, j);
      const Junction_run run = search_origin_over_junctions_(matrix);
      if (run == Junction_run::done) {
        ++junction_state_origins_;
        continue;
      }
      // Over edge states from the start, as if it had not run.
      junction_states_refused_ = run == Junction_run::refused;
      for (int j = 0; j < columns; ++j)
        matrix.set_value(row, j, row_before_[at_(j)]);
      initialize_search_from_stop_(origins[i], row, true);
    }
    while (!queue_.empty()) {
      const Element* element = queue_.pop();
      if (element->key > cutoff_)
        break;
      ++phase_pops_[1];
      if (const Element* next = queue_.top()) {
        if (!pass_over_ || !expanded_junctions_.contains(next->record.at_junction_eid))
          expansions_[1]->prefetch(next->record);
        // The state popped after next is one of the top's children.
        const std::size_t children = std::min<std::size_t>(queue_.size(), 5);
        for (std::size_t k = 1; k < children; ++k)
          expansions_[1]->prefetch_listing(queue_.at(k)->record);
      }
      update_hierarchical_filtering_(element);
      match_edge_destinations_(element->record, matrix);
      match_junction_destinations_(element, matrix);
      match_destination_path_markers_(element, matrix);
      update_origin_search_cutoff_(matrix);
      expand_search_(element);
    }
  }
  queue_.clear();
  junction_queue_.clear();
  clear_expanders_();
  if (use_hierarchy_)
    widen_unconnected_cells_(origins, destinations, settings, junctions, matrix);
}

void OD_search::widen_unconnected_cells_(const std::vector<Stop>& origins,
                                         const std::vector<Stop>& destinations,
                                         const Search_settings& settings,
                                         const std::unordered_set<std::int64_t>& junctions,
                                         Matrix<double>& matrix)
{
  const int rows = matrix.get_row_count();
  const int columns = matrix.get_column_count();
  bool unconnected = false;
  for (int i = 0; i < rows && !unconnected; ++i)
    for (int j = 0; j < columns && !unconnected; ++j)
      unconnected = matrix.get_value(i, j) == DBL_MAX;
  if (!unconnected)
    return;
  // The classes the hierarchy dropped may be all that joins a pair: the
  // pairs it left unconnected take their costs from every class. The
  // cells it did connect keep the hierarchy's answer.
  Search_settings every_class = settings;
  every_class.use_hierarchy = false;
  Dense_matrix<double> wide(rows, columns, DBL_MAX);
  populate_matrix(origins, destinations, every_class, junctions, wide);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      if (matrix.get_value(i, j) == DBL_MAX)
        matrix.set_value(i, j, wide.get_value(i, j));
}

void OD_search::initialize_solve_(const Search_settings& settings,
                                  const std::unordered_set<std::int64_t>& junctions,
                                  int destinations)
{
  queue_.clear();
  destination_positions_.clear();
  destination_positions_.reserve(at_(destinations));
  lifted_junctions_.clear();
  junction_destinations_.clear();
  edge_destinations_.clear();
  markers_.clear();
  junction_filter_.fill(0);
  edge_filter_.fill(0);
  // The cost attribute may differ from the last solve's.
  for (const std::unique_ptr<Expansion_cache>& expansions : expansions_)
    expansions->use_cost_attribute(settings.cost_attribute_index);
  phase_pops_[0] = phase_pops_[1] = 0;
  use_hierarchy_ = settings.use_hierarchy;
  max_hierarchy_ = use_hierarchy_ ? view_.get_max_edge_hierarchy_value() : INT_MAX;
  start_time_ = settings.start_time;
  impedance_ = settings.cost_attribute_index;
  time_factor_ = settings.time_factor;
  time_dependent_ = settings.time_dependent && time_factor_ > 0.0;
  // The hierarchy counts every pop, so it has every state queued.
  pass_over_ = !time_dependent_ && !use_hierarchy_;
  usable_destinations_ = 0;
  if (use_hierarchy_)
    lifted_junctions_ = junctions;
}

void OD_search::initialize_hierarchy_filter_()
{
  level_ = max_hierarchy_;
  entries_ = pops_ = 0;
}

void OD_search::initialize_search_from_stop_(const Stop& stop, int index, bool origin)
{
  queue_.clear();
  expanded_junctions_.clear();
  clear_expanders_();
  bool push = true;
  if (origin) {
    cutoff_ = DBL_MAX;
    origin_position_ = 0.0;
    current_origin_ = index;
    remaining_destinations_ = usable_destinations_;
    best_keys_.assign(destination_positions_.size(), DBL_MAX);
  } else {
    if (index == 0)
      usable_destinations_ = 0;
    destination_positions_.push_back(0.0);
    push = use_hierarchy_;
  }

  const auto& location = stop.m_network_location;
  const auto& sources = view_.get_network()->get_definition().get_sources();
  if (location.source_index < 0 || location.source_index >= static_cast<int>(sources.size()))
    return;
  const View::Source_object source{location.source_index, location.object_id};

  if (sources[at_(location.source_index)].element_type == View::Element_type::junction) {
    const std::int64_t junction = view_.get_junction_for_source_object(source);
    if (initialize_search_from_junction_(junction, push) && !origin) {
      junction_destinations_.emplace(junction, index);
      add_to_(junction_filter_, junction);
      ++usable_destinations_;
    }
    return;
  }

  const auto positions = view_.get_edges_for_source_object(
      View::Source_object_position{source, location.position}, false);
  if (positions.size() != 2)
    throw std::runtime_error("Transportation_network_view::get_edges_for_source_object returned "
                             "an invalid number of Edge_position values");
  const bool along_first =
      view_.get_edge_direction(positions[0].eid) == View::Edge_direction::along;
  const View::Edge_position along = along_first ? positions[0] : positions[1];
  const View::Edge_position against = along_first ? positions[1] : positions[0];
  if (origin)
    origin_position_ = along.position;
  else
    destination_positions_.back() = along.position;

  // The input curb approach: the sequencing sets one side on the copies
  // of a stop whose sides it prices separately.
  const auto usable =
      Shortest_path_search::usable_directions(stop.m_curb_approach, location.right_side);
  bool any = false;
  for (const auto& [position, use] :
       {std::pair{along, usable.along}, std::pair{against, usable.against}}) {
    if (!use || !initialize_search_from_edge_(position, push))
      continue;
    any = true;
    if (!origin) {
      edge_destinations_.emplace(position.eid, index);
      add_to_(edge_filter_, position.eid);
    }
  }
  if (any && !origin)
    ++usable_destinations_;
}

bool OD_search::initialize_search_from_edge_(const View::Edge_position& position, bool push)
{
  Shortest_path_search::Edge_start start;
  const bool valid = Shortest_path_search::start_on_edge(
      view_, position, !destination_phase_,
      [this](const View::Edge_range& range) { return edge_cost_(range, 0.0); },
      [this](std::int64_t junction, double cost) { return junction_cost_(junction, cost); }, start);
  if (!valid || !push)
    return valid;
  if (Element* element = queue_.push(start.record, start.key))
    element->record = start.record;
  return true;
}

bool OD_search::initialize_search_from_junction_(std::int64_t junction, bool push)
{
  Search_record record;
  double key = 0.0;
  if (!Shortest_path_search::start_on_junction(
          view_, junction, [this](std::int64_t j, double cost) { return junction_cost_(j, cost); },
          record, key))
    return false;
  if (push)
    if (Element* element = queue_.push(record, key))
      element->record = record;
  return true;
}

bool OD_search::update_hierarchical_filtering_(const Element* element)
{
  if (!use_hierarchy_ || level_ <= 1)
    return false;
  const Search_record& record = element->record;
  if (record.hierarchy_level > level_)
    return true;
  ++pops_;
  bool entered = false;
  if (record.predecessor != nullptr && record.predecessor->record.hierarchy_level >= level_ &&
      record.hierarchy_level < level_ && record.at_turn_boundary()) {
    ++entries_;
    entered = true;
  }
  if (entries_ >= entry_threshold_ && pops_ >= pop_threshold_) {
    --level_;
    entries_ = pops_ = 0;
  }
  return entered;
}

void OD_search::expand_search_(const Element* element)
{
  const Search_record& from = element->record;
  if (from.at_junction_eid == View::null_eid)
    return;
  std::int32_t limit = level_;
  if (use_hierarchy_) {
    if (destination_phase_) {
      if (time_dependent_ || from.hierarchy_level <= 2)
        lifted_junctions_.insert(from.at_junction_eid);
    } else if (level_ < max_hierarchy_ && lifted_junctions_.count(from.at_junction_eid)) {
      limit = max_hierarchy_;
    }
  }
  if (!timed_()) {
    // Without a turn in progress a junction leads on the same way from
    // every edge into it, at the same costs, but for the way back along
    // the edge itself. Once a state that could also turn back has been
    // expanded, a later state into the junction (popped at a key no
    // lower) improves nothing: it is known but not queued, unless a
    // destination or a marker on its edge still needs it popped.
    const bool no_turn_in_progress = pass_over_ && from.turn_anchor_eid == View::null_eid;
    if (no_turn_in_progress && expanded_junctions_.contains(from.at_junction_eid))
      return;
    Expansion_cache& expansions = *expansions_[destination_phase_ ? 0 : 1];
    Expansion_cache::Span span;
    if (!expansions.held(from, limit, span))
      span = expansions.expansion(view_, from, limit);
    if (no_turn_in_progress && span.every_way)
      expanded_junctions_.insert(from.at_junction_eid);
    Search_record record;
    // The states reached are looked up in the queue's listing, at random:
    // all are started on before the first is needed.
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      double key = 0.0;
      expansions.relaxation(span, k).reach(element, record, key);
      queue_.prefetch(record);
    }
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      double key = 0.0;
      expansions.relaxation(span, k).reach(element, record, key);
      // A state into a junction that is expanded already, or that a
      // queued state will expand from every way in before this one is
      // popped, would be popped only to be passed over: it is left out,
      // unless its edge holds a destination.
      const bool passable = pass_over_ && record.turn_anchor_eid == View::null_eid &&
                            record.at_junction_eid != View::null_eid &&
                            !may_hold_(edge_filter_, record.edge_eid);
      if (passable && (expanded_junctions_.contains(record.at_junction_eid) ||
                       expanded_before_(record.at_junction_eid, key)))
        continue;
      Element* reached = queue_.push(record, key);
      if (reached == nullptr)
        continue;
      reached->record = record;
      if (passable)
        offer_expander_(reached);
    }
    return;
  }
  view_.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid, from.turn_anchor_eid,
                                      !destination_phase_, limit, adjacencies_);
  Shortest_path_search::Relaxation relaxed;
  for (const View::Adjacency& adjacency : adjacencies_) {
    if (!Shortest_path_search::relax(
            view_, element, adjacency,
            [this](std::int64_t turn, double cost) { return turn_cost_(turn, cost); },
            [this](const View::Edge_range& range, double cost) { return edge_cost_(range, cost); },
            [this](std::int64_t junction, double cost) { return junction_cost_(junction, cost); },
            relaxed))
      continue;
    if (Element* reached = queue_.push(relaxed.record, relaxed.key))
      reached->record = relaxed.record;
  }
}

OD_search::Junction_run OD_search::search_origin_over_junctions_(Matrix<double>& matrix)
{
  // The start states move over from the queue they were put in. One
  // ending inside its edge leads nowhere but to destinations on it, which
  // are matched here for every start alike.
  junction_queue_.clear();
  while (const Element* start = queue_.pop()) {
    const Search_record& record = start->record;
    // A turn may begin on the origin's edge.
    if (record.turn_anchor_eid != View::null_eid)
      return Junction_run::refused;
    match_edge_destinations_(record, matrix);
    if (record.at_junction_eid == View::null_eid)
      continue;
    if (Element* element = junction_queue_.push(record, start->key))
      element->record = record;
  }
  while (!junction_queue_.empty()) {
    const Element* element = junction_queue_.pop();
    if (element->key > cutoff_)
      break;
    ++phase_pops_[1];
    if (const Element* next = junction_queue_.top()) {
      expansions_[1]->prefetch(next->record);
      // The state popped after next is one of the top's children.
      const std::size_t children = std::min<std::size_t>(junction_queue_.size(), 5);
      for (std::size_t k = 1; k < children; ++k)
        expansions_[1]->prefetch_listing(junction_queue_.at(k)->record);
    }
    match_junction_destinations_(element, matrix);
    update_origin_search_cutoff_(matrix);
    const Junction_run run = expand_junction_(element, matrix);
    if (run != Junction_run::done)
      return run;
  }
  return Junction_run::done;
}

OD_search::Junction_run OD_search::expand_junction_(const Element* element, Matrix<double>& matrix)
{
  const Search_record& from = element->record;
  Expansion_cache& expansions = *expansions_[1];
  Expansion_cache::Span span;
  if (!expansions.held(from, level_, span))
    span = expansions.expansion(view_, from, level_);
  if (!span.every_way) {
    // A state that may not turn back stands for the states into its
    // junction, as far as the junctions they reach go, only where it came
    // in a line from one that could (a start stands for nothing but
    // itself): the way back is then to a junction reached more cheaply.
    // (Asking the cache of the start adds to its lists, if anything; the
    // span read below stays valid.)
    const Element* predecessor = from.predecessor;
    if (predecessor != nullptr && predecessor->record.predecessor == nullptr &&
        !expansions.goes_every_way(view_, predecessor->record))
      return Junction_run::left;
    // Not for the edges they enter: a destination on the way back, or on
    // an edge the way back leads onto, may be reached only through a
    // state into a junction that is not the junction's least. A way back
    // that no state may take (a one-way street) changes nothing.
    if (!edge_destinations_.empty() && way_back_open_(from.edge_eid))
      return Junction_run::left;
  }
  Search_record record;
  if (span.compact) {
    // Read as kept: what reach would make of them, summed alike.
    record.turn_anchor_eid = View::null_eid;
    record.hierarchy_level = span.level;
    record.predecessor = element;
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      record.at_junction_eid = expansions.compact(k).junction_eid;
      junction_queue_.prefetch(record);
    }
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      const Expansion_cache::Compact_relaxation& relaxation = expansions.compact(k);
      record.at_junction_eid = relaxation.junction_eid;
      record.edge_eid = relaxation.edge_eid;
      record.cost = from.cost + 0.0 + relaxation.edge_cost + 0.0;
      match_edge_destinations_(record, matrix);
      if (record.at_junction_eid == View::null_eid)
        continue;
      if (Element* reached =
              junction_queue_.push(record, element->key + 0.0 + relaxation.edge_cost + 0.0))
        reached->record = record;
    }
    return Junction_run::done;
  }
  // The states reached are looked up in the queue's listing, at random:
  // all are started on before the first is needed.
  for (std::size_t k = span.first; k < span.first + span.count; ++k) {
    double key = 0.0;
    expansions.relaxation(span, k).reach(element, record, key);
    junction_queue_.prefetch(record);
  }
  for (std::size_t k = span.first; k < span.first + span.count; ++k) {
    if (!expansions.goes_on_alike(span, k))
      return Junction_run::refused;
    double key = 0.0;
    expansions.relaxation(span, k).reach(element, record, key);
    // Edges are not states here: a destination on one is matched from
    // the junction state it is entered from, which goes every way on.
    match_edge_destinations_(record, matrix);
    if (record.at_junction_eid == View::null_eid)
      continue;
    if (Element* reached = junction_queue_.push(record, key))
      reached->record = record;
  }
  return Junction_run::done;
}

bool OD_search::way_back_open_(std::int64_t edge) const
{
  if (edge == View::null_eid)
    return false;
  const View::Traversable_edge_range back =
      view_.get_traversable_edge_range({view_.get_edge_in_other_direction(edge), 0.0});
  return back.edge_range.from_position != back.edge_range.to_position || back.includes_from_end ||
         back.includes_to_end;
}

bool OD_search::expanded_before_(std::int64_t junction, double key) const
{
  // An expander popped has expanded its junction, which is looked at
  // first: one still listed is queued, at no more than the key listed.
  const auto index = static_cast<std::size_t>(junction);
  // Strictly lower: of equal keys the heap may pop either first.
  return index < expander_keys_.size() && expander_keys_[index] < key;
}

void OD_search::offer_expander_(const Element* element)
{
  const auto index = static_cast<std::size_t>(element->record.at_junction_eid);
  if (index < expander_keys_.size() && !(element->key < expander_keys_[index]))
    return;
  if (!expansions_[1]->held_every_way(element->record.edge_eid))
    return;
  if (index >= expander_keys_.size())
    expander_keys_.resize(std::max(index + 1, 2 * expander_keys_.size()), DBL_MAX);
  if (expander_keys_[index] == DBL_MAX)
    expanders_used_.push_back(index);
  expander_keys_[index] = element->key;
}

void OD_search::clear_expanders_()
{
  for (const std::size_t index : expanders_used_)
    expander_keys_[index] = DBL_MAX;
  expanders_used_.clear();
}

void OD_search::add_destination_path_marker_(const Element* element, int destination)
{
  const Search_record& record = element->record;
  if (time_dependent_ || record.predecessor == nullptr || !record.at_turn_boundary())
    return;
  const Element* successor = record.predecessor;
  const std::int64_t junction = successor->record.at_junction_eid;
  const double junction_cost = view_.get_junction_cost(junction, impedance_);
  const double junction_factor = view_.check_traversable_junction(junction);
  view_.query_traversable_adjacencies(junction, successor->record.edge_eid,
                                      successor->record.turn_anchor_eid, false, INT_MAX,
                                      adjacencies_);
  double turn = 0.0;
  double turn_key = 0.0;
  for (const View::Adjacency& adjacency : adjacencies_) {
    if (adjacency.edge_range.eid != record.edge_eid)
      continue;
    if (adjacency.turn_eid >= 0) {
      turn = view_.get_turn_cost(adjacency.turn_eid, impedance_);
      turn_key = turn * adjacency.turn_penalty_factor;
    }
    break;
  }
  add_to_(edge_filter_, record.edge_eid);
  markers_.emplace(
      record.edge_eid,
      Destination_path_marker{destination, successor->record.cost - junction_cost + turn,
                              successor->key - junction_cost * junction_factor + turn_key});
}

bool OD_search::reach_(int destination, double key)
{
  double& best = best_keys_[at_(destination)];
  if (!(best > key))
    return false;
  if (best == DBL_MAX && remaining_destinations_ > 0)
    --remaining_destinations_;
  best = key;
  return true;
}

void OD_search::match_edge_destinations_(const Search_record& record, Matrix<double>& matrix)
{
  if (record.edge_eid == View::null_eid || !may_hold_(edge_filter_, record.edge_eid))
    return;
  const auto found = edge_destinations_.equal_range(record.edge_eid);
  if (found.first == found.second)
    return;
  const bool against = view_.get_edge_direction(record.edge_eid) == View::Edge_direction::against;
  const auto travel = [against](double stored) { return against ? 1.0 - stored : stored; };

  double start = 0.0;
  double prefix_cost = 0.0;
  double prefix_key = 0.0;
  if (const Element* predecessor = record.predecessor) {
    prefix_cost = predecessor->record.cost;
    prefix_key = predecessor->key;
    view_.query_traversable_adjacencies(
        predecessor->record.at_junction_eid, predecessor->record.edge_eid,
        predecessor->record.turn_anchor_eid, true, INT_MAX, adjacencies_);
    for (const View::Adjacency& adjacency : adjacencies_) {
      if (adjacency.edge_range.eid != record.edge_eid)
        continue;
      if (adjacency.turn_eid >= 0) {
        const double t = turn_cost_(adjacency.turn_eid, prefix_cost);
        if (t >= 0.0) {
          prefix_cost += t;
          prefix_key += t * adjacency.turn_penalty_factor;
        }
      }
      break;
    }
  } else {
    start = travel(origin_position_);
  }

  const View::Traversable_edge_range reach =
      view_.get_traversable_edge_range({record.edge_eid, start});
  for (auto it = found.first; it != found.second; ++it) {
    const int destination = it->second;
    const double l = travel(destination_positions_[at_(destination)]);
    if (l < start || l > reach.edge_range.to_position)
      continue;
    const double e = edge_cost_({record.edge_eid, start, l}, prefix_cost);
    if (e < 0.0)
      continue;
    if (reach_(destination, prefix_key + e * reach.penalty_factor))
      matrix.set_value(current_origin_, destination, prefix_cost + e);
  }
}

void OD_search::match_junction_destinations_(const Element* element, Matrix<double>& matrix)
{
  const Search_record& record = element->record;
  if (record.at_junction_eid == View::null_eid ||
      !may_hold_(junction_filter_, record.at_junction_eid))
    return;
  const auto found = junction_destinations_.equal_range(record.at_junction_eid);
  for (auto it = found.first; it != found.second; ++it)
    if (reach_(it->second, element->key))
      matrix.set_value(current_origin_, it->second, record.cost);
}

void OD_search::match_destination_path_markers_(const Element* element, Matrix<double>& matrix)
{
  const Search_record& record = element->record;
  if (record.edge_eid == View::null_eid || !may_hold_(edge_filter_, record.edge_eid))
    return;
  const auto found = markers_.equal_range(record.edge_eid);
  for (auto it = found.first; it != found.second; ++it) {
    const Destination_path_marker& marker = it->second;
    if (reach_(marker.destination_index, element->key + marker.key))
      matrix.set_value(current_origin_, marker.destination_index, record.cost + marker.cost);
  }
}

void OD_search::update_origin_search_cutoff_(const Matrix<double>& matrix)
{
  if (remaining_destinations_ != 0)
    return;
  double cutoff = 0.0;
  for (const auto& [junction, destination] : junction_destinations_)
    cutoff = std::max(cutoff, best_keys_[at_(destination)]);
  for (const auto& [edge, destination] : edge_destinations_) {
    const std::int64_t other = view_.get_edge_in_other_direction(edge);
    const View::Edge_range whole{other, 0.0, 1.0};
    const double cost = timed_() ? view_.get_edge_cost_at_time(
                                       whole, impedance_,
                                       time_after_(matrix.get_value(current_origin_, destination)),
                                       View::Time_usage::query_time_is_before_traversal)
                                 : view_.get_edge_cost(whole, impedance_);
    const double factor = view_.get_traversable_edge_range({other, 0.0}).penalty_factor;
    // A direction that cannot be travelled widens nothing.
    if (cost < 0.0 || factor < 0.0) {
      cutoff = std::max(cutoff, best_keys_[at_(destination)]);
      continue;
    }
    // The state entering the other direction is keyed with the junction
    // it reaches, which the way into the destination does not pass.
    double widening = cost * factor;
    const std::int64_t far = view_.get_from_to_junctions(other).second;
    const double junction_factor = view_.check_traversable_junction(far);
    if (junction_factor >= 0.0) {
      const double junction =
          junction_cost_(far, matrix.get_value(current_origin_, destination) + cost);
      if (junction >= 0.0)
        widening += junction * junction_factor;
    }
    cutoff = std::max(cutoff, best_keys_[at_(destination)] + widening);
  }
  cutoff_ = cutoff;
  remaining_destinations_ = -1;
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
