// Where a solve may go in the town: restrictions in use sorted into
// prohibiting and soft ones, the factors of junctions and edges compared
// with the writer's description, barriers on junctions, positions and
// stretches (merged where they touch), the usable stretch around a
// position, the continuations at every junction, and shortest paths over
// them compared with Boost.Graph's Dijkstra on the description's graph.
#include "transportation_network_town.h"

#include "geodatabase/geodatabase_exception.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Internal_error_exception;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Barriers = View::Network_barriers;

namespace {

// Oneway and closed come out as -1 in the factors below, which means prohibited. The two avoid
// restrictions are soft and scale a cost instead.
const std::vector<std::int32_t> all_restrictions = {oneway, avoid_avenues, avoid_north, closed};

class Traversal : public Town_test {
protected:
  // The base set-up runs first, because open_town and town_ rest on the fixture it prepares. Each
  // test then builds its own views over network_.
  void SetUp() override
  {
    Town_test::SetUp();
    network_ = open_town();
  }

  // The soft factor of a junction and of a directed edge by the
  // description, with the defaults 2 and 3.
  double junction_factor(std::int64_t j, double avenues = 2, double north = 3) const
  {
    const Town_model::Junction& junction = town_->junction(j);
    // Closed is tested before the soft factors, so a closed junction is -1 even where avoid
    // restrictions also cover it. Without it the soft factors multiply: 2 for avenues times 3 for
    // north gives 6.
    if (junction.closed)
      return -1.0;
    return (junction.avoid_avenues ? avenues : 1.0) * (junction.avoid_north ? north : 1.0);
  }
  double edge_factor(std::int64_t eid, double avenues = 2, double north = 3) const
  {
    const Town_model::Edge& edge = town_->edge_of(eid);
    // Stored edge k has two directed edges, 2k-1 along it and 2k against it, so edge 56 gives 111
    // and 112. One-way prohibits only the even one, the direction against the stored edge.
    if (eid % 2 == 0 && edge.one_way)
      return -1.0;
    return (edge.avoid_avenues ? avenues : 1.0) * (edge.avoid_north ? north : 1.0);
  }

  std::shared_ptr<Network> network_;
};

// Ranges are compared as text so that a mismatch shows every part at once. std::to_string writes
// six decimals, so differences smaller than that do not count.
std::string text_of(const View::Traversable_edge_range& r)
{
  return std::to_string(r.edge_range.eid) + " [" + std::to_string(r.edge_range.from_position) +
         ", " + std::to_string(r.edge_range.to_position) + "] " +
         (r.includes_from_end ? "from " : "") + (r.includes_to_end ? "to " : "") +
         std::to_string(r.penalty_factor);
}

TEST_F(Traversal, restrictions_in_use_give_every_element_its_factor)
{
  View view(network_, 3, &all_restrictions);
  EXPECT_EQ(all_restrictions, view.get_in_use_restriction_attributes());
  for (std::int64_t j = 1; j <= town_junctions; ++j)
    EXPECT_EQ(junction_factor(j), view.check_traversable_junction(j)) << j;
  // Junction 203 (row 10, column 2) lies under both soft restrictions.
  EXPECT_EQ(6.0, view.check_traversable_junction(203));
  for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
    // The query position matters only for a prohibited edge: its range shrinks to that position,
    // includes neither end and has factor -1. A usable edge without barriers gives its full
    // stretch from 0 to 1, whatever the position.
    const View::Traversable_edge_range r = view.get_traversable_edge_range({eid, 0.5});
    const double factor = edge_factor(eid);
    if (factor < 0) {
      EXPECT_EQ(text_of({{eid, 0.5, 0.5}, false, false, -1.0}), text_of(r));
    } else {
      EXPECT_EQ(text_of({{eid, 0.0, 1.0}, true, true, factor}), text_of(r));
    }
  }

  // Without restrictions in use, or with only ineffective ones, nothing is
  // restricted; parameter values decide before the sorting.
  const std::vector<View::Parameter_value> ineffective = {
      {avoid_avenues, "Restriction Usage", Value::of_double(1.0)},
      {avoid_north, "Restriction Usage", Value::of_double(1.0)},
      {closed, "Restriction Usage", Value::of_double(1.0)},
      {oneway, "Restriction Usage", Value::of_double(1.0)}};
  View plain(network_);
  View ineffective_view(network_, 3, &all_restrictions, &ineffective);
  for (const View* v : {&plain, &ineffective_view}) {
    for (std::int64_t j = 1; j <= town_junctions; ++j)
      EXPECT_EQ(1.0, v->check_traversable_junction(j));
    // The step of 7 is odd, so the sample 1, 8, 15 and so on alternates between edges along and
    // against their stored direction, and one-way edges are met from both sides.
    for (std::int64_t eid = 1; eid <= 2 * town_edges; eid += 7)
      EXPECT_EQ(1.0, v->get_traversable_edge_range({eid, 0.25}).penalty_factor);
  }
  const std::vector<View::Parameter_value> changed = {
      {avoid_north, "Restriction Usage", Value::of_double(5.0)},
      {avoid_avenues, "Restriction Usage", Value::of_double(-1.0)}};
  View changed_view(network_, 3, &all_restrictions, &changed);
  for (std::int64_t j = 1; j <= town_junctions; ++j) {
    // Avenues are made prohibiting here, so they decide first and their soft factor is passed as
    // 1. Junction 203, under both, becomes -1, while a junction only under the north restriction
    // becomes 5. Closed keeps its default and still gives -1.
    const double expected = town_->junction(j).avoid_avenues ? -1.0 : junction_factor(j, 1.0, 5.0);
    EXPECT_EQ(expected, changed_view.check_traversable_junction(j)) << j;
  }
}

TEST_F(Traversal, continuations_at_every_junction_follow_the_description)
{
  View view(network_, 3, &all_restrictions);
  std::vector<View::Adjacency> out;
  for (std::int64_t j = 1; j <= town_junctions; ++j)
    for (const bool forward : {true, false}) {
      // Every directed edge leaving (forward) or entering (backward) j.
      std::vector<std::string> expected;
      // The expected list comes from a scan over all directed edges of the description, so it owes
      // nothing to the adjacency lookup being tested.
      for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
        // An odd id runs from the stored from junction to the to junction, an even id the other
        // way, so the tail is picked by parity.
        const std::int64_t tail = eid % 2 ? town_->edge_of(eid).from : town_->edge_of(eid).to;
        const std::int64_t head = town_->head(eid);
        // Backward from j: the directed edges that end at j.
        if ((forward ? tail : head) != j || edge_factor(eid) < 0)
          continue;
        const std::int64_t far = forward ? head : tail;
        // A prohibited far junction does not remove the continuation: it stays in the list, marked
        // as not traversable and with factor -1. A prohibited edge, in contrast, is left out
        // altogether.
        const double far_factor = junction_factor(far);
        expected.push_back(std::to_string(eid) + ">" + std::to_string(far) + " " +
                           std::to_string(far_factor >= 0) + " " +
                           std::to_string(edge_factor(eid)) + " " + std::to_string(far_factor));
      }
      // Null for both the arrival edge and the turn start asks for the continuations with no
      // history, so no way back is held out and no turn applies. Hierarchy limit 2 lets both
      // avenues and streets through.
      view.query_traversable_adjacencies(j, View::null_eid, View::null_eid, forward, 2, out);
      std::vector<std::string> got;
      for (const View::Adjacency& a : out) {
        got.push_back(std::to_string(a.edge_range.eid) + ">" + std::to_string(a.junction_eid) +
                      " " + std::to_string(a.junction_is_traversable) + " " +
                      std::to_string(a.edge_penalty_factor) + " " +
                      std::to_string(a.junction_penalty_factor));
        EXPECT_EQ(-1, a.turn_eid);
        EXPECT_EQ(-1.0, a.turn_penalty_factor);
        EXPECT_EQ(town_->edge_of(a.edge_range.eid).level, a.edge_hierarchy_value);
        EXPECT_EQ(0.0, a.edge_range.from_position);
        EXPECT_EQ(1.0, a.edge_range.to_position);
      }
      // The order of continuations is not part of this test, so both lists are sorted. They stay
      // vectors, so an edge reported twice would still fail the comparison.
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(expected, got) << j << (forward ? " forward" : " backward");
    }
}

TEST_F(Traversal, continuations_respect_hierarchy_arrival_and_arguments)
{
  View view(network_, 0);
  // The vector starts with one element so that the count of 4 below also shows that a query
  // replaces the old contents; appending would give 5.
  std::vector<View::Adjacency> out{View::Adjacency()};
  // Junction 22 (row 1, column 1): two avenues (level 1) and two streets.
  view.query_traversable_adjacencies(22, View::null_eid, View::null_eid, true, 2, out);
  EXPECT_EQ(4u, out.size());
  view.query_traversable_adjacencies(22, View::null_eid, View::null_eid, true, 1, out);
  ASSERT_EQ(2u, out.size());
  for (const View::Adjacency& a : out)
    EXPECT_EQ(1, a.edge_hierarchy_value);
  // Arriving on an edge, policy 0 never turns back onto it.
  view.query_traversable_adjacencies(22, View::null_eid, View::null_eid, true, 2, out);
  // Taken as a copy, because the next query refills out and a reference into it would no longer
  // hold this edge.
  const View::Adjacency first = out.front();
  // The other direction of an edge is its neighbour id: odd plus one, even minus one, as 111 and
  // 112. The first continuation leaves junction 22, so its other direction arrives there, and
  // turning back would mean taking the first one again. That leaves 3 of the 4.
  const std::int64_t arrival =
      first.edge_range.eid % 2 ? first.edge_range.eid + 1 : first.edge_range.eid - 1;
  view.query_traversable_adjacencies(22, arrival, View::null_eid, true, 2, out);
  EXPECT_EQ(3u, out.size());
  for (const View::Adjacency& a : out)
    EXPECT_NE(first.edge_range.eid, a.edge_range.eid);

  const char* text = "Transportation_network_view::query_traversable_adjacencies";
  // Gives back a callable, so that the query runs inside expect_raises and not while its arguments
  // are built. The ids are captured by value because the outer call's parameters are gone by then.
  const auto query = [&](std::int64_t j, std::int64_t from, std::int64_t turn, std::int32_t h) {
    return [&view, &out, j, from, turn, h] {
      view.query_traversable_adjacencies(j, from, turn, true, h, out);
    };
  };
  // Each call spoils one argument and keeps the others valid, so the exception can come from that
  // argument alone: hierarchy 0, junctions 0 and 401 on either side of the 400 in the town,
  // arrival edges just outside the range, and turn start -2.
  expect_raises<Invalid_argument_exception>(query(22, View::null_eid, View::null_eid, 0), text);
  expect_raises<Invalid_argument_exception>(query(0, View::null_eid, View::null_eid, 2), text);
  expect_raises<Invalid_argument_exception>(query(401, View::null_eid, View::null_eid, 2), text);
  expect_raises<Invalid_argument_exception>(query(22, 0, View::null_eid, 2), text);
  expect_raises<Invalid_argument_exception>(query(22, 2 * town_edges + 1, View::null_eid, 2), text);
  expect_raises<Invalid_argument_exception>(query(22, View::null_eid, -2, 2), text);
  // An edge that does not meet the junction: the index says so.
  expect_raises<Invalid_argument_exception>(query(22, 1, View::null_eid, 2),
                                            "Network_index::decode_adjacencies");
}

// Barriers on directed edge 111 (stored edge 56 along, from junction 56 to
// 76): each case's barriers, then usable stretches at positions.
TEST_F(Traversal, barriers_merge_and_leave_usable_stretches_between_them)
{
  const std::int64_t e = ten_minute_edge;
  struct Case {
    const char* label;
    Barriers barriers;
    std::vector<std::pair<double, View::Traversable_edge_range>> positions;
  };
  const auto ranges = [](std::vector<View::Edge_range> r) {
    Barriers barriers;
    barriers.edge_ranges = std::move(r);
    return barriers;
  };
  // A position inside or on the border of a barrier yields an empty range at the position asked
  // for, not the extent of the barrier.
  const auto blocked = [e](double q) {
    return View::Traversable_edge_range{{e, q, q}, false, false, -1.0};
  };
  Barriers at_half;
  at_half.edge_positions = {{e, 0.5}};
  Barriers whole;
  whole.edge_eids = {e};
  // Barrier borders are themselves blocked, and the two flags tell whether a stretch reaches the
  // edge's start or end. In the first case the ranges are given in descending order, yet 0.4 must
  // find the gap from 0.3 to 0.5. In the third, 0.15 to 0.35 joins its two neighbours into 0.1 to
  // 0.4 but leaves 0.8 to 0.9 alone, so 0.5 lies in a stretch from 0.4 to 0.8.
  const Case cases[] = {
      {"apart",
       ranges({{e, 0.5, 0.6}, {e, 0.2, 0.3}}),
       {{0.1, {{e, 0.0, 0.2}, true, false, 1.0}},
        {0.4, {{e, 0.3, 0.5}, false, false, 1.0}},
        {0.7, {{e, 0.6, 1.0}, false, true, 1.0}},
        {0.25, blocked(0.25)},
        {0.2, blocked(0.2)},
        {0.3, blocked(0.3)},
        {0.6, blocked(0.6)}}},
      {"touching ranges merge",
       ranges({{e, 0.2, 0.4}, {e, 0.4, 0.6}}),
       {{0.1, {{e, 0.0, 0.2}, true, false, 1.0}},
        {0.4, blocked(0.4)},
        {0.5, blocked(0.5)},
        {0.7, {{e, 0.6, 1.0}, false, true, 1.0}}}},
      {"one over several",
       ranges({{e, 0.1, 0.2}, {e, 0.3, 0.4}, {e, 0.8, 0.9}, {e, 0.15, 0.35}}),
       {{0.05, {{e, 0.0, 0.1}, true, false, 1.0}},
        {0.3, blocked(0.3)},
        {0.5, {{e, 0.4, 0.8}, false, false, 1.0}},
        {0.95, {{e, 0.9, 1.0}, false, true, 1.0}}}},
      {"a position splits the edge",
       at_half,
       {{0.4, {{e, 0.0, 0.5}, true, false, 1.0}},
        {0.5, blocked(0.5)},
        {0.6, {{e, 0.5, 1.0}, false, true, 1.0}}}},
      {"a whole edge", whole, {{0.0, blocked(0.0)}, {0.5, blocked(0.5)}, {1.0, blocked(1.0)}}},
  };
  for (const Case& c : cases) {
    // No restrictions are in use, so each usable stretch has factor 1 and a -1 can only come from
    // the barriers.
    View view(network_, 3, nullptr, nullptr, &c.barriers);
    for (const auto& p : c.positions)
      EXPECT_EQ(text_of(p.second), text_of(view.get_traversable_edge_range({e, p.first})))
          << c.label << " at " << p.first;
    // The other direction stays usable.
    EXPECT_EQ(text_of({{e + 1, 0.0, 1.0}, true, true, 1.0}),
              text_of(view.get_traversable_edge_range({e + 1, 0.5})))
        << c.label;
  }
}

TEST_F(Traversal, barriers_change_the_continuations_that_meet_them)
{
  // Junction 56 (row 2, column 15): directed edge 111 leaves it north to
  // junction 76.
  const std::int64_t e = ten_minute_edge;
  const auto continuation = [&](const View& view, std::int64_t j, std::int64_t eid,
                                bool forward = true) -> const View::Adjacency* {
    // The result points into this static vector, so it holds only until the next call of the
    // helper. Null means that the edge is not among the continuations.
    static std::vector<View::Adjacency> out;
    view.query_traversable_adjacencies(j, View::null_eid, View::null_eid, forward, 2, out);
    for (const View::Adjacency& a : out)
      if (a.edge_range.eid == eid)
        return &a;
    return nullptr;
  };
  {
    Barriers barriers;
    barriers.edge_positions = {{e, 0.0}};
    View view(network_, 3, nullptr, nullptr, &barriers);
    EXPECT_EQ(nullptr, continuation(view, 56, e)) << "a barrier at the start";
    // Backward, the edge is entered at its end: usable up to the barrier.
    const View::Adjacency* back = continuation(view, 76, e, false);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0.0, back->edge_range.from_position);
    EXPECT_EQ(1.0, back->edge_range.to_position);
    // The barrier sits exactly at the start, so the stretch still reads 0 to 1, but junction 56
    // behind it cannot be entered.
    EXPECT_FALSE(back->junction_is_traversable);
  }
  {
    Barriers barriers;
    barriers.edge_positions = {{e, 0.7}};
    View view(network_, 3, nullptr, nullptr, &barriers);
    const View::Adjacency* a = continuation(view, 56, e);
    ASSERT_NE(nullptr, a) << "a barrier further along";
    EXPECT_EQ(0.0, a->edge_range.from_position);
    EXPECT_EQ(0.7, a->edge_range.to_position);
    EXPECT_FALSE(a->junction_is_traversable);
    // Junction 76 has no restriction or barrier of its own. It counts as refused because the
    // stretch ends at 0.7, before reaching it, while the edge keeps its factor of 1.
    EXPECT_EQ(-1.0, a->junction_penalty_factor);
    EXPECT_EQ(1.0, a->edge_penalty_factor);
  }
  {
    Barriers barriers;
    // The repeated id checks that a junction may be listed twice without being refused or changing
    // the result.
    barriers.junction_eids = {76, 76};
    View view(network_, 3, &all_restrictions, nullptr, &barriers);
    EXPECT_EQ(-1.0, view.check_traversable_junction(76));
    EXPECT_EQ(junction_factor(56), view.check_traversable_junction(56));
    const View::Adjacency* a = continuation(view, 56, e);
    ASSERT_NE(nullptr, a);
    EXPECT_FALSE(a->junction_is_traversable);
    EXPECT_EQ(-1.0, a->junction_penalty_factor);
  }
  // Barriers are checked while the view is being constructed, so building it is the whole test.
  // The text names the check expected to refuse them.
  const auto refused = [&](Barriers barriers, const char* text) {
    expect_raises<Invalid_argument_exception>(
        [&] { View view(network_, 3, nullptr, nullptr, &barriers); }, text);
  };
  Barriers bad;
  bad.junction_eids = {0};
  refused(bad, "Transportation_network_view::add_barrier_for_junction");
  bad.junction_eids = {town_junctions + 1};
  refused(bad, "Transportation_network_view::add_barrier_for_junction");
  // Cleared before each new case; otherwise the invalid entry of the previous case would still be
  // there and could raise the exception instead.
  bad = {};
  bad.edge_eids = {2 * town_edges + 1};
  refused(bad, "Transportation_network_view::add_barrier_for_edge_range");
  bad = {};
  bad.edge_positions = {{1, 1.5}};
  refused(bad, "Transportation_network_view::add_barrier_for_edge_range");
  bad = {};
  bad.edge_ranges = {{1, 0.5, 0.25}};
  refused(bad, "Transportation_network_view::add_barrier_for_edge_range");
  // Restrictions in use must be attributes of the network.
  for (const std::int32_t a : {-1, 8}) {
    // The valid oneway stands first, so the check has to go through the whole list and not stop at
    // the first entry.
    const std::vector<std::int32_t> restrictions = {oneway, a};
    expect_raises<Invalid_argument_exception>(
        [&] { View view(network_, 3, &restrictions); },
        "Transportation_network_view (invalid attribute parameter value)");
  }
  View view(network_);
  expect_raises<Invalid_argument_exception>([&] { view.check_traversable_junction(0); },
                                            "Transportation_network_view::junction_is_traversable");
  expect_raises<Invalid_argument_exception>(
      [&] {
        view.get_traversable_edge_range({1, -0.1});
      },
      "Transportation_network_view::get_traversable_edge_range");
}

// Shortest paths from a junction by Dijkstra over the view's continuations
// and edge costs: a step may enter its far junction only when it is
// traversable, and costs its edge times the edge's factor.
std::vector<double> view_distances(const View& view, std::int64_t source)
{
  const double infinity = std::numeric_limits<double>::infinity();
  // Ids start at 1, so the vector has one extra slot and index 0 stays unused. Infinity marks
  // junctions not reached.
  std::vector<double> distance(town_junctions + 1, infinity);
  using Item = std::pair<double, std::int64_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  distance[static_cast<std::size_t>(source)] = 0;
  queue.push({0, source});
  std::vector<View::Adjacency> out;
  while (!queue.empty()) {
    const auto [d, j] = queue.top();
    queue.pop();
    // Improved junctions are pushed again and their older entries stay queued. If a junction was
    // queued at 9 and later at 7, the 7 is expanded first and the 9 is dropped here.
    if (d > distance[static_cast<std::size_t>(j)])
      continue;
    view.query_traversable_adjacencies(j, View::null_eid, View::null_eid, true, 2, out);
    for (const View::Adjacency& a : out) {
      if (!a.junction_is_traversable)
        continue;
      // Only the edge's factor scales the cost; the soft factor of the far junction is left out,
      // as it is in the Boost graph's weights. An edge of 10 minutes with factor 2 counts as 20.
      const double next = d + view.get_edge_cost(a.edge_range, minutes) * a.edge_penalty_factor;
      if (next < distance[static_cast<std::size_t>(a.junction_eid)]) {
        distance[static_cast<std::size_t>(a.junction_eid)] = next;
        queue.push({next, a.junction_eid});
      }
    }
  }
  return distance;
}

TEST_F(Traversal, shortest_paths_match_boost_graph_with_and_without_restrictions_and_barriers)
{
  // With the restrictions come barriers on five junctions and on the far
  // half of three edges, which close those edges to the search.
  Barriers barriers;
  barriers.junction_eids = {57, 123, 250, 311, 399};
  // Ranges apply to one direction only, so the edges running the other way stay open. The last
  // range has no length, yet it still cuts its edge and keeps the far junction from being entered
  // over it.
  barriers.edge_ranges = {{ten_minute_edge, 0.5, 1.0}, {1, 0.9, 1.0}, {1400, 0.5, 0.5}};
  const auto barred = [&](std::int64_t eid) {
    for (const View::Edge_range& r : barriers.edge_ranges)
      if (r.eid == eid)
        return true;
    return false;
  };
  const auto barrier_junction = [&](std::int64_t j) {
    return std::find(barriers.junction_eids.begin(), barriers.junction_eids.end(), j) !=
           barriers.junction_eids.end();
  };
  using Graph =
      boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                            boost::property<boost::edge_weight_t, double>>;
  // The same graph from the description: every directed edge the
  // restrictions leave, into a junction that may be entered, weighted by
  // its cost and factor (no restrictions: every edge at its cost).
  const auto graph_of = [&](bool restricted) {
    // One vertex more than there are junctions, so that ids serve as vertex numbers; vertex 0 has
    // no edges.
    Graph graph(town_junctions + 1);
    for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
      const std::int64_t tail = eid % 2 ? town_->edge_of(eid).from : town_->edge_of(eid).to;
      const std::int64_t head = town_->head(eid);
      double weight = town_->cost(eid);
      if (restricted) {
        // These conditions must match what view_distances refuses: prohibited edges, far junctions
        // that are closed or barred, and edges cut by a barrier. If one is missing, the two
        // searches run over different graphs.
        if (edge_factor(eid) < 0 || junction_factor(head) < 0 || barred(eid) ||
            barrier_junction(head))
          continue;
        weight *= edge_factor(eid);
      }
      boost::add_edge(static_cast<std::size_t>(tail), static_cast<std::size_t>(head), weight,
                      graph);
    }
    return graph;
  };
  // A fixed seed repeats the same sources on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(153);
  std::uniform_int_distribution<std::int64_t> junction(1, town_junctions);
  for (const bool restricted : {false, true}) {
    const Graph graph = graph_of(restricted);
    View view(network_, 3, restricted ? &all_restrictions : nullptr, nullptr,
              restricted ? &barriers : nullptr);
    // 25 sources to every junction: 10,000 pairs.
    for (int k = 0; k < 25; ++k) {
      std::int64_t source = junction(random);
      // Neither search checks whether its source may be entered, so a closed or barred junction is
      // drawn again.
      while (restricted && (junction_factor(source) < 0 || barrier_junction(source)))
        source = junction(random);
      std::vector<double> expected(town_junctions + 1);
      boost::dijkstra_shortest_paths(
          graph, static_cast<std::size_t>(source),
          boost::distance_map(boost::make_iterator_property_map(
              expected.begin(), boost::get(boost::vertex_index, graph))));
      const std::vector<double> got = view_distances(view, source);
      int reached = 0;
      for (std::int64_t j = 1; j <= town_junctions; ++j) {
        const double e = expected[static_cast<std::size_t>(j)];
        const double g = got[static_cast<std::size_t>(j)];
        // Boost leaves the largest double at vertices it does not reach, while view_distances
        // leaves infinity. Both must agree that a junction is unreachable, and such pairs skip the
        // numeric comparison.
        if (e == std::numeric_limits<double>::max()) {
          EXPECT_EQ(std::numeric_limits<double>::infinity(), g) << source << " to " << j;
          continue;
        }
        ++reached;
        // The tolerance is relative above 1 and absolute below it, since sums may round
        // differently along the two searches: a distance of 200 may differ by 2e-7.
        EXPECT_NEAR(e, g, 1e-9 * std::max(1.0, e))
            << source << " to " << j << " restricted " << restricted;
      }
      // Guards against an empty success: if both searches reached almost nothing, every comparison
      // above would still agree.
      EXPECT_LT(300, reached) << source;
    }
  }
}

} // namespace
