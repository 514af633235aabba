// Where a route may go during one solve: the restrictions in use, sorted
// per element type into prohibiting and soft ones (the prohibitions the
// index carries in its adjacency records are handed to it, the view tests
// the rest), the solve's barriers on junctions and stretches of edges, and
// the traversal queries every search step asks, with the penalty factors
// of the soft restrictions that apply.
#include "geodatabase/transportation_network_view.h"

#include "memory_mapped_network_index.h"
#include "transportation_network_evaluators.h"
#include "transportation_network_view_ids.h"

#include "common/exception.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Network_view_ids::index_edge;
using Network_view_ids::is_along;
using Edge_direction = Transportation_network_definition::Edge_direction;
using Value_type = Transportation_network_definition::Attribute_value_type;

// The name is joined to the prefix as adjacent string literals, so it must be a literal itself.
// The result is a compile-time constant, which lets callers keep it in a constexpr pointer.
#define VIEW_OPERATION(name) "Transportation_network_view::" name

using Fast_adjacency = Memory_mapped_network_index::Network_index::Fast_adjacency;

// The index's continuations at a junction at any hierarchy value, asked
// with the view's directed edges (each may be null_eid): count entries
// from the one returned, valid until the index is next asked.
const Fast_adjacency* every_adjacency(Memory_mapped_network_index::Network_index& index,
                                      std::int64_t junction_eid, std::int64_t from_edge_eid,
                                      std::int64_t turn_start_edge_eid, bool forward,
                                      std::int32_t& count)
{
  count = 0;
  const Fast_adjacency* first = nullptr;
  bool has_turn_restrictions = false;
  // The largest 32-bit value as the hierarchy limit keeps the limit from leaving out any edge. The
  // turn restriction flag is required by the call but not passed on to the caller.
  index.query_adjacencies(
      static_cast<std::int32_t>(junction_eid), index_edge(from_edge_eid), is_along(from_edge_eid),
      index_edge(turn_start_edge_eid), is_along(turn_start_edge_eid), forward,
      std::numeric_limits<std::int32_t>::max(), count, first, has_turn_restrictions);
  return first;
}

// The ways on at a junction (see append_ways_on) from its continuations,
// appended to out.
[[gnu::noinline]] void append_queried_ways(Memory_mapped_network_index::Network_index& index,
                                           std::int64_t junction_eid, std::int64_t from_edge_eid,
                                           std::int64_t turn_start_edge_eid, bool forward,
                                           std::int32_t back_edge_eid, bool back_along,
                                           std::vector<std::int32_t>& out)
{
  // The back edge arrives here already split into a stored edge and its direction, unlike in
  // append_ways_at, which takes a directed one.
  std::int32_t count = 0;
  const Fast_adjacency* first =
      every_adjacency(index, junction_eid, from_edge_eid, turn_start_edge_eid, forward, count);
  index.append_ways(first, count, back_edge_eid, back_along, out);
}

// The same, a plain junction's straight from the index's flat table:
// inline, since a route's every junction is asked in one loop.
inline void append_ways_at(Memory_mapped_network_index::Network_index& index,
                           std::int64_t junction_eid, std::int64_t from_edge_eid,
                           std::int64_t turn_start_edge_eid, bool forward,
                           std::int64_t back_edge_eid, std::vector<std::int32_t>& out)
{
  // Split once up front, since both the flat table and the full query take the back edge in this
  // form.
  const std::int32_t back = index_edge(back_edge_eid);
  const bool back_along = is_along(back_edge_eid);
  // The flat table is asked only when there is neither an edge arrived by nor a turn under way,
  // because it is given neither of them. If it answers false, the full query below does the work.
  if (from_edge_eid == Transportation_network_view::null_eid &&
      turn_start_edge_eid == Transportation_network_view::null_eid &&
      index.append_plain_ways(static_cast<std::int32_t>(junction_eid), forward, back, back_along,
                              out))
    return;
  append_queried_ways(index, junction_eid, from_edge_eid, turn_start_edge_eid, forward, back,
                      back_along, out);
}

[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

// Whether an evaluated restriction holds; a result that is no boolean has
// no answer to read.
bool holds(const Transportation_network_definition::Attribute_value& value)
{
  // The error names is_restricted whichever public query led here, since the evaluators are asked
  // from several of them.
  if (value.type != Value_type::boolean)
    invalid(VIEW_OPERATION("is_restricted"));
  return value.value.boolean;
}

} // namespace

// ---------------------------------------------------------------- restrictions

void Transportation_network_view::check_restriction_attribute_index_(std::int32_t attribute_index,
                                                                     const char* operation) const
{
  // The index is checked first because the next line uses it as a subscript.
  check_attribute_index_(attribute_index, operation);
  if (m_attribute_types[static_cast<std::size_t>(attribute_index)] != Attribute_type::restriction)
    invalid(operation);
}

// A negative factor means that the restriction prohibits, 1.0 that it has no effect, and any other
// value that it scales the cost of an element it holds for.
double Transportation_network_view::get_restriction_attribute_penalty_factor(std::int32_t a) const
{
  check_restriction_attribute_index_(a, VIEW_OPERATION("get_restriction_attribute_penalty_factor"));
  return m_penalty_factors[static_cast<std::size_t>(a)];
}

// Rebuilds the per-element lists from the restrictions in use and their factors. The lists are
// derived data, so they go stale when either input changes and this has to run again.
void Transportation_network_view::separate_in_use_restrictions_()
{
  // sort_into only appends, so without this a second run would list restrictions twice and
  // multiply their factors in twice.
  for (std::vector<std::int32_t>* list :
       {&m_junction_soft_restrictions, &m_junction_prohibitions, &m_edge_soft_restrictions,
        &m_edge_prohibitions, &m_turn_soft_restrictions, &m_turn_prohibitions})
    list->clear();
  const auto sort_into = [&](std::int32_t c, std::vector<std::int32_t>& prohibitions,
                             std::vector<std::int32_t>& soft) {
    // With factors -1, 1.0 and 1.3, the first goes to the prohibitions, the last to the soft ones,
    // and the middle one to neither, as multiplying by 1.0 changes nothing.
    const double factor = m_penalty_factors[static_cast<std::size_t>(c)];
    if (factor < 0)
      prohibitions.push_back(c);
    else if (factor != 1.0)
      soft.push_back(c);
  };
  // The first argument picks the element type: 0 for junctions, 1 for edges, 2 for turns. A
  // restriction whose weight is constant false for a type is left out of that type's lists, so
  // searches spend no time testing it there.
  for (const std::int32_t c : m_in_use_restrictions)
    if (!m_index->is_constant_false_weight_value(0, 2 * c))
      sort_into(c, m_junction_prohibitions, m_junction_soft_restrictions);
  // An edge has a weight for each direction, 2c along and 2c + 1 against, so the restriction is
  // dropped only if both are constant false. One that holds in a single direction, as on a one-way
  // street, must stay.
  for (const std::int32_t c : m_in_use_restrictions)
    if (!(m_index->is_constant_false_weight_value(1, 2 * c) &&
          m_index->is_constant_false_weight_value(1, 2 * c + 1)))
      sort_into(c, m_edge_prohibitions, m_edge_soft_restrictions);
  for (const std::int32_t c : m_in_use_restrictions)
    if (!m_index->is_constant_false_weight_value(2, 2 * c))
      sort_into(c, m_turn_prohibitions, m_turn_soft_restrictions);
  // Comes last because it needs the finished prohibition lists. The three view lists are what the
  // adjacency queries test themselves; the full lists stay in use for queries about a single
  // junction or edge position, which have no adjacency record to read.
  m_index->set_in_use_restrictions(m_junction_prohibitions, m_edge_prohibitions,
                                   m_turn_prohibitions, m_junction_view_prohibitions,
                                   m_edge_view_prohibitions, m_turn_view_prohibitions);
}

// An evaluator, where one is assigned to this attribute and junction, takes precedence over the
// weight stored in the index.
bool Transportation_network_view::is_junction_restricted_(std::int64_t eid, std::int32_t c) const
{
  if (Transportation_network_evaluator* evaluator = m_evaluators->get_junction_evaluator(c, eid))
    return holds(evaluator->get_value(eid));
  return m_index->get_junction_boolean_weight_value(static_cast<std::int32_t>(eid), 2 * c);
}

bool Transportation_network_view::is_edge_restricted_(std::int64_t eid, std::int32_t c) const
{
  // The evaluator is asked for a value with the directed edge, while the index wants the stored
  // edge and a weight chosen by direction. For eid 10 and c = 3 that is stored edge 5, against, so
  // weight 7; eid 9 is the same edge along, with weight 6.
  const std::int32_t edge = index_edge(eid);
  const bool along = is_along(eid);
  if (Transportation_network_evaluator* evaluator = m_evaluators->get_edge_evaluator(
          c, edge, along ? Edge_direction::along : Edge_direction::against))
    return holds(evaluator->get_value(eid));
  return m_index->get_edge_boolean_weight_value(edge, 2 * c + (along ? 0 : 1));
}

bool Transportation_network_view::is_turn_restricted_(std::int64_t eid, std::int32_t c) const
{
  if (Transportation_network_evaluator* evaluator = m_evaluators->get_turn_evaluator(c, eid))
    return holds(evaluator->get_value(eid));
  return m_index->get_turn_boolean_weight_value(static_cast<std::int32_t>(eid), 2 * c);
}

double
Transportation_network_view::get_junction_soft_restriction_penalty_factor_(std::int64_t eid) const
{
  // The factors of all soft restrictions that hold are multiplied: 1.5 and 2.0 together give 3.0.
  // With none holding the result is the neutral 1.0.
  double factor = 1.0;
  for (const std::int32_t c : m_junction_soft_restrictions)
    if (is_junction_restricted_(eid, c))
      factor *= m_penalty_factors[static_cast<std::size_t>(c)];
  return factor;
}

double
Transportation_network_view::get_edge_soft_restriction_penalty_factor_(std::int64_t eid) const
{
  // The eid is directed, so the two directions of one stored edge can get different factors.
  double factor = 1.0;
  for (const std::int32_t c : m_edge_soft_restrictions)
    if (is_edge_restricted_(eid, c))
      factor *= m_penalty_factors[static_cast<std::size_t>(c)];
  return factor;
}

double
Transportation_network_view::get_turn_soft_restriction_penalty_factor_(std::int64_t eid) const
{
  double factor = 1.0;
  for (const std::int32_t c : m_turn_soft_restrictions)
    if (is_turn_restricted_(eid, c))
      factor *= m_penalty_factors[static_cast<std::size_t>(c)];
  return factor;
}

// ---------------------------------------------------------------- traversal

double Transportation_network_view::check_traversable_junction(std::int64_t junction_eid) const
{
  check_junction_eid_(junction_eid, VIEW_OPERATION("junction_is_traversable"));
  // The full list is tested here, not the view's share of it, because no adjacency record is at
  // hand to tell what the index has already found. -1.0 stands for not traversable, which no
  // product of soft factors can give, as these are never negative.
  for (const std::int32_t c : m_junction_prohibitions)
    if (is_junction_restricted_(junction_eid, c))
      return -1.0;
  if (flagged_(m_junction_flags, junction_eid, has_barrier))
    return -1.0;
  return get_junction_soft_restriction_penalty_factor_(junction_eid);
}

// Finds the stretch around a position that can be travelled without meeting a barrier, with flags
// telling whether it reaches each end of the edge. The caller chooses the prohibitions: all of
// them for a single position, only the view's own for edges the index has already screened.
Transportation_network_view::Traversable_edge_range
Transportation_network_view::traversable_edge_range_(
    const Edge_position& position, const std::vector<std::int32_t>& prohibitions) const
{
  const std::int64_t e = position.eid;
  const double q = position.position;
  // The blocked answer is an empty range at the position itself with a factor of -1.0.
  // query_traversable_adjacencies recognizes it by its equal ends.
  const Traversable_edge_range blocked{{e, q, q}, false, false, -1.0};
  for (const std::int32_t c : prohibitions)
    if (is_edge_restricted_(e, c))
      return blocked;
  const double factor = get_edge_soft_restriction_penalty_factor_(e);
  if (!flagged_(m_edge_flags, e, has_barrier))
    return {{e, 0.0, 1.0}, true, true, factor};
  // The lookup is used without a test for a miss: add_barrier_ sets the flag and fills the list
  // together, so a flagged edge has at least one range. Code that removes barriers has to clear
  // both.
  const auto found = m_edge_barriers.find(e);
  const std::vector<Range>& ranges = found->second;
  // Before the first barrier the stretch starts at the edge's start, and after the last one it
  // runs to the edge's end. The comparisons are strict, so a position exactly on a barrier's end
  // falls through to the loop and is blocked.
  if (q < ranges.front().from_position)
    return {{e, 0.0, ranges.front().from_position}, true, false, factor};
  if (q > ranges.back().to_position)
    return {{e, ranges.back().to_position, 1.0}, false, true, factor};
  double previous_end = 0.0;
  // Only positions between the outermost barriers, or on one, get here. With barriers 0.2 to 0.3
  // and 0.6 to 0.7, position 0.5 passes the first, which sets previous_end to 0.3, then lies
  // before the second, giving 0.3 to 0.6 with neither end included. This relies on the list being
  // sorted and free of overlaps.
  for (const Range& range : ranges) {
    if (q <= range.to_position) {
      // Both ends of a barrier are blocked.
      if (q < range.from_position)
        return {{e, previous_end, range.from_position}, false, false, factor};
      return blocked;
    }
    previous_end = range.to_position;
  }
  return blocked;
}

Transportation_network_view::Traversable_edge_range
Transportation_network_view::get_traversable_edge_range(const Edge_position& position) const
{
  check_edge_position_(position, VIEW_OPERATION("get_traversable_edge_range"));
  return traversable_edge_range_(position, m_edge_prohibitions);
}

bool Transportation_network_view::is_adjacent_junction_traversable_(std::int64_t junction_eid) const
{
  // Only the view's own prohibitions are tested. The caller reads the rest from
  // junction_restricted in the adjacency record, so this answer alone does not say that the
  // junction is open.
  for (const std::int32_t c : m_junction_view_prohibitions)
    if (is_junction_restricted_(junction_eid, c))
      return false;
  return !flagged_(m_junction_flags, junction_eid, has_barrier);
}

bool Transportation_network_view::is_turn_prohibited_(std::int64_t turn_eid) const
{
  for (const std::int32_t c : m_turn_view_prohibitions)
    if (is_turn_restricted_(turn_eid, c))
      return true;
  return false;
}

// Lists the edges that can be entered from a junction, with the usable stretch and penalty factors
// of each. An edge that is cut off partway is still listed, with its far junction marked as not
// traversable, so that a search can reach a location on the near part.
void Transportation_network_view::query_traversable_adjacencies(
    std::int64_t junction_eid, std::int64_t from_edge_eid, std::int64_t turn_start_edge_eid,
    bool forward, std::int32_t max_hierarchy_value, std::vector<Adjacency>& out) const
{
  constexpr const char* operation = VIEW_OPERATION("query_traversable_adjacencies");
  check_adjacency_query_(junction_eid, from_edge_eid, turn_start_edge_eid, operation);
  // A limit below 1 is refused. The checks come before out is cleared, so a rejected call leaves
  // the caller's list as it was.
  if (max_hierarchy_value <= 0)
    invalid(operation);
  out.clear();

  // null_eid is stored edge 0, which the index reads as no edge.
  std::int32_t count = 0;
  const Memory_mapped_network_index::Network_index::Fast_adjacency* first = nullptr;
  bool has_turn_restrictions = false;
  m_index->query_adjacencies(static_cast<std::int32_t>(junction_eid), index_edge(from_edge_eid),
                             is_along(from_edge_eid), index_edge(turn_start_edge_eid),
                             is_along(turn_start_edge_eid), forward, max_hierarchy_value, count,
                             first, has_turn_restrictions);
  out.reserve(static_cast<std::size_t>(count));
  // Each test below is skipped where the view has nothing of its kind,
  // which is the common case in the innermost loop of a search.
  const bool soft_edges = !m_edge_soft_restrictions.empty();
  const bool soft_junctions = !m_junction_soft_restrictions.empty();
  const bool soft_turns = !m_turn_soft_restrictions.empty();
  const bool edge_prohibitions = !m_edge_view_prohibitions.empty();
  const bool junction_prohibitions = !m_junction_view_prohibitions.empty();
  const bool turn_prohibitions = !m_turn_view_prohibitions.empty();
  for (std::int32_t k = 0; k < count; ++k) {
    const auto& adjacency = first[k];
    // A turn prohibited by a restriction its records do not carry: the
    // index took the turn, the view refuses the continuation itself.
    if (turn_prohibitions && adjacency.turn_eid > 0 && is_turn_prohibited_(adjacency.turn_eid))
      continue;
    const std::int64_t e = 2 * static_cast<std::int64_t>(adjacency.adjacent_edge_eid) - 1 +
                           (adjacency.is_along ? 0 : 1);
    // The slow path is taken only for an edge with a barrier or when the view has edge
    // prohibitions to test. The position asked is the end next to the junction: 0.0 going forward,
    // 1.0 going backward. With a barrier from 0.4 to 0.5, forward gives 0.0 to 0.4 and backward
    // 0.5 to 1.0.
    const Traversable_edge_range range =
        edge_prohibitions || flagged_(m_edge_flags, e, has_barrier)
            ? traversable_edge_range_({e, forward ? 0.0 : 1.0}, m_edge_view_prohibitions)
            : Traversable_edge_range{{e, 0.0, 1.0},
                                     true,
                                     true,
                                     soft_edges ? get_edge_soft_restriction_penalty_factor_(e)
                                                : 1.0};
    // Nothing of the edge can be used from this junction.
    if (range.edge_range.from_position == range.edge_range.to_position)
      continue;
    const std::int64_t far = adjacency.adjacent_junction_eid;
    // The far junction counts as traversable only if the whole edge can be passed, so both ends
    // must be in the range. The barrier flag is tested on either branch:
    // is_adjacent_junction_traversable_ includes it.
    const bool traversable =
        !adjacency.junction_restricted && range.includes_from_end && range.includes_to_end &&
        (junction_prohibitions ? is_adjacent_junction_traversable_(far)
                               : !flagged_(m_junction_flags, far, has_barrier));
    // The soft restrictions are evaluated only for a junction that can be passed; otherwise the
    // factor is -1.0, in step with junction_is_traversable.
    const double junction_factor = !traversable ? -1.0
                                   : soft_junctions
                                       ? get_junction_soft_restriction_penalty_factor_(far)
                                       : 1.0;
    // Here -1.0 means that the continuation has no turn element, not that the turn is prohibited:
    // one the view prohibits was skipped at the top of the loop.
    const double turn_factor = adjacency.turn_eid <= 0 ? -1.0
                               : soft_turns
                                   ? get_turn_soft_restriction_penalty_factor_(adjacency.turn_eid)
                                   : 1.0;
    // Filled in place: a record built aside and copied in stalls on the
    // copy's wide loads of its narrow stores.
    Adjacency& result = out.emplace_back();
    result.edge_range = range.edge_range;
    result.junction_eid = far;
    result.turn_eid = adjacency.turn_eid;
    result.edge_hierarchy_value = adjacency.edge_hierarchy_value;
    result.junction_is_traversable = traversable;
    result.edge_penalty_factor = range.penalty_factor;
    result.junction_penalty_factor = junction_factor;
    result.turn_penalty_factor = turn_factor;
  }
}

void Transportation_network_view::query_adjacent_edges(std::int64_t junction_eid,
                                                       std::int64_t from_edge_eid,
                                                       std::int64_t turn_start_edge_eid,
                                                       bool forward,
                                                       std::vector<Adjacent_edge>& out) const
{
  // Unlike query_traversable_adjacencies, this applies none of the view's barriers, prohibitions
  // or penalty factors and sets no hierarchy limit. The index's continuations are passed on with
  // their edges turned into directed ones.
  constexpr const char* operation = VIEW_OPERATION("query_adjacent_edges");
  check_adjacency_query_(junction_eid, from_edge_eid, turn_start_edge_eid, operation);
  out.clear();
  std::int32_t count = 0;
  const Fast_adjacency* first =
      every_adjacency(*m_index, junction_eid, from_edge_eid, turn_start_edge_eid, forward, count);
  // Appended after a reserve: growing an emptied list by resize would
  // construct every entry before it is written.
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k)
    out.push_back({Network_view_ids::directed_eid(first[k].adjacent_edge_eid, !first[k].is_along),
                   first[k].turn_eid, !first[k].is_along});
}

void Transportation_network_view::append_ways_on(std::int64_t junction_eid,
                                                 std::int64_t from_edge_eid,
                                                 std::int64_t turn_start_edge_eid, bool forward,
                                                 std::int64_t back_edge_eid,
                                                 std::vector<std::int32_t>& out) const
{
  // The ways are added behind what out already holds; it is not cleared, so a caller can gather
  // several junctions in one list.
  constexpr const char* operation = VIEW_OPERATION("append_ways_on");
  check_adjacency_query_(junction_eid, from_edge_eid, turn_start_edge_eid, operation);
  append_ways_at(*m_index, junction_eid, from_edge_eid, turn_start_edge_eid, forward, back_edge_eid,
                 out);
}

void Transportation_network_view::append_ways_on(const std::vector<Ways_query>& queries,
                                                 std::vector<std::int32_t>& out,
                                                 std::vector<std::uint32_t>& ends) const
{
  constexpr const char* operation = VIEW_OPERATION("append_ways_on");
  // ends gets one entry per query, the size of out after it. If out starts empty and three queries
  // add 2, 0 and 3 ways, ends is 2, 2, 5, and the third query's ways are entries 2 to 4. out is
  // not cleared, so the first query's ways start at the size it had on entry.
  ends.clear();
  ends.reserve(queries.size());
  for (const Ways_query& query : queries) {
    if (query.junction_eid != null_eid) {
      // The edge arrived by also serves as the start of the turn, and the search direction is
      // always forward in this batch form.
      check_adjacency_query_(query.junction_eid, query.from_edge_eid, query.from_edge_eid,
                             operation);
      append_ways_at(*m_index, query.junction_eid, query.from_edge_eid, query.from_edge_eid, true,
                     query.back_edge_eid, out);
    }
    // Pushed for a query without a junction too, which gives it an empty span and keeps ends in
    // step with queries.
    ends.push_back(static_cast<std::uint32_t>(out.size()));
  }
}

// ---------------------------------------------------------------- barriers

void Transportation_network_view::add_barrier_(Element_type type, std::int64_t eid)
{
  switch (type) {
  case Element_type::junction:
    // A junction outside the network would never match: a caller's mistake
    // worth hearing of. A repeated junction is one barrier.
    check_junction_eid_(eid, VIEW_OPERATION("add_barrier_for_junction"));
    flag_junction_(eid, has_barrier);
    return;
  case Element_type::edge:
    // A barrier on a whole edge is the range from 0.0 to 1.0, both ends included, so any position
    // on that edge is blocked.
    add_barrier_(Edge_range{eid, 0.0, 1.0});
    return;
  case Element_type::turn:
    throw Common::Internal_error_exception("Barriers can not be applied to turns.",
                                           Common::component_geodatabase);
  }
}

void Transportation_network_view::add_barrier_(const Edge_position& position)
{
  // A range of no length blocks just that point, yet still parts the edge: with a barrier at 0.5,
  // position 0.3 can use 0.0 to 0.5 and position 0.8 can use 0.5 to 1.0, but neither can cross.
  add_barrier_(Edge_range{position.eid, position.position, position.position});
}

// Keeps each edge's barriers sorted by position, with no two overlapping or touching.
// traversable_edge_range_ depends on this when it reads only the first and last range and walks
// the gaps between.
void Transportation_network_view::add_barrier_(const Edge_range& range)
{
  check_edge_range_(range, VIEW_OPERATION("add_barrier_for_edge_range"));
  const double from = range.from_position;
  const double to = range.to_position;
  // Set together with the list entry, since the queries look into m_edge_barriers only for flagged
  // edges.
  flag_edge_(range.eid, has_barrier);
  std::vector<Range>& list = m_edge_barriers[range.eid];
  auto r = list.begin();
  // Passes the ranges that end before the new one begins. The strict comparison stops at one that
  // ends exactly at from, so that the two are merged.
  while (r != list.end() && r->to_position < from)
    ++r;
  if (r == list.end()) {
    list.push_back({from, to});
    return;
  }
  // The new range lies wholly in the gap before r, and inserting it there keeps the order.
  if (to < r->from_position) {
    list.insert(r, {from, to});
    return;
  }
  // Overlapping or touching: one range over all of them.
  const double merged_from = std::min(r->from_position, from);
  double merged_to = to;
  auto last = r;
  // Adding 0.2 to 0.6 to the barriers 0.1 to 0.3 and 0.5 to 0.7 takes in both and gives 0.1 to
  // 0.7. Comparing with to rather than merged_to is enough: if a range reaches past to, the next
  // one starts beyond that range's end.
  while (last != list.end() && last->from_position <= to) {
    merged_to = std::max(merged_to, last->to_position);
    ++last;
  }
  // Erasing invalidates the iterators from r on, so the insertion uses the one erase returns,
  // which marks the place where the removed ranges stood.
  r = list.erase(r, last);
  list.insert(r, {merged_from, merged_to});
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
