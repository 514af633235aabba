// The relaxations a search reads back instead of asking the view again:
// they must be the view's adjacencies and costs for the state asked about,
// whether held, dropped at the cap and worked out again, or worked out for
// another cost attribute.
#include "expansion_cache.h"
#include "route_network_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Expansion_cache;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using View = gdb::Transportation_network_view;
using Search_record = Shortest_path_search::Search_record;

class Expansion_cache_test : public Route_network_test {
protected:
  // A state entering a directed edge at a turn boundary, as the search
  // makes them, at the junction ahead in the direction searched.
  static Search_record entering(const View& view, std::int64_t edge, bool forward)
  {
    const auto ends = view.get_from_to_junctions(edge);
    Search_record record;
    record.edge_eid = edge;
    record.at_junction_eid = forward ? ends.second : ends.first;
    record.turn_anchor_eid = view.get_turn_participation_type(edge) == 1 ? edge : View::null_eid;
    return record;
  }

  // check(view, Minutes, policy, forward) on the 60 x 60 grid (Oneway and
  // the soft AvoidAvenues in use) under U-turn policies 0 and 3, searching
  // each way, until a check fails.
  template <class Check>
  void on_grid60_views(Check check)
  {
    const auto grid = open_grid60();
    const Definition& definition = grid->get_definition();
    const std::vector<std::int32_t> in_use = {definition.find_attribute("Oneway"),
                                              definition.find_attribute("AvoidAvenues")};
    const std::int32_t minutes = definition.find_attribute("Minutes");
    for (const int policy : {0, 3}) {
      const View view(grid, policy, &in_use);
      for (const bool forward : {true, false}) {
        SCOPED_TRACE(std::string(forward ? "forward" : "backward") + ", policy " +
                     std::to_string(policy));
        check(view, minutes, policy, forward);
        if (HasFailure())
          return;
      }
    }
  }

  // The cached relaxations against the view's own answers: every
  // adjacency with no negative cost, in the view's order, with its costs
  // and its penalty-scaled keys.
  static void expect_view_answers(const View& view, std::int32_t impedance, bool forward,
                                  const Search_record& from, std::int32_t limit,
                                  const Expansion_cache& cache, const Expansion_cache::Span& span)
  {
    std::vector<View::Adjacency> adjacencies;
    view.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid, from.turn_anchor_eid,
                                       forward, limit, adjacencies);
    std::size_t k = span.first;
    bool way_back = false;
    for (const View::Adjacency& adjacency : adjacencies) {
      way_back =
          way_back || (from.edge_eid != View::null_eid &&
                       adjacency.edge_range.eid == Shortest_path_search::way_back(from.edge_eid));
      const double t =
          adjacency.turn_eid >= 0 ? view.get_turn_cost(adjacency.turn_eid, impedance) : 0.0;
      const double e = view.get_edge_cost(adjacency.edge_range, impedance);
      if (t < 0.0 || e < 0.0)
        continue;
      ASSERT_LT(k, span.first + span.count);
      EXPECT_EQ(cache.keys_not_lowered(span, k),
                (adjacency.turn_eid < 0 || adjacency.turn_penalty_factor >= 0.0) &&
                    adjacency.edge_penalty_factor >= 0.0);
      const Expansion_cache::Relaxation relaxation = cache.relaxation(span, k++);
      EXPECT_EQ(relaxation.edge_eid, adjacency.edge_range.eid);
      EXPECT_EQ(relaxation.turn_cost, t);
      EXPECT_EQ(relaxation.edge_cost, e);
      EXPECT_EQ(relaxation.edge_key, e * adjacency.edge_penalty_factor);
      if (adjacency.turn_eid >= 0) {
        EXPECT_EQ(relaxation.turn_key, t * adjacency.turn_penalty_factor);
      }
      const bool enters = adjacency.junction_eid != View::null_eid &&
                          adjacency.junction_is_traversable &&
                          adjacency.junction_penalty_factor >= 0.0 &&
                          view.get_junction_cost(adjacency.junction_eid, impedance) >= 0.0;
      EXPECT_EQ(relaxation.junction_eid, enters ? adjacency.junction_eid : View::null_eid);
    }
    EXPECT_EQ(k, span.first + span.count);
    EXPECT_EQ(span.every_way, from.edge_eid == View::null_eid || way_back);
    // A state entering its edge at a turn boundary, every class in use, is
    // found by its edge, and so is whether it goes every way on.
    if (from.edge_eid != View::null_eid && from.at_turn_boundary() && limit == INT_MAX) {
      EXPECT_EQ(cache.held_every_way(from.edge_eid), span.every_way);
    }
  }
};

TEST_F(Expansion_cache_test, held_or_worked_out_again_after_the_cap_the_relaxations_are_the_views)
{
  on_grid60_views([&](const View& view, std::int32_t minutes, int, bool forward) {
    const std::int64_t edges = view.get_element_count(View::Element_type::edge);
    // A cap of a few states' relaxations: the cache is dropped again and
    // again on the way, and a state asked for twice is held the second
    // time only while nothing dropped it in between.
    Expansion_cache cache(forward, 40);
    cache.use_cost_attribute(minutes);
    // Lists kept plain (no turn cost, no soft restriction on the way) and
    // in full.
    int plain = 0, full = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (std::int64_t edge = 1; edge <= edges; edge += 7) {
        const Search_record from = entering(view, edge, forward);
        // A state under a road class limit is keyed apart from the same
        // state with every class in use.
        for (const std::int32_t limit : {INT_MAX, 1}) {
          const Expansion_cache::Span span = cache.expansion(view, from, limit);
          expect_view_answers(view, minutes, forward, from, limit, cache, span);
          if (HasFailure())
            return;
          ++(span.plain ? plain : full);
        }
      }
    EXPECT_GT(plain, 0);
    EXPECT_GT(full, 0);
    // A start state on a junction has no edge of its own.
    for (std::int64_t junction = 1; junction <= 3600; junction += 97) {
      Search_record from;
      from.at_junction_eid = junction;
      const Expansion_cache::Span span = cache.expansion(view, from, INT_MAX);
      expect_view_answers(view, minutes, forward, from, INT_MAX, cache, span);
      if (HasFailure())
        return;
    }
  });
}

// States into one junction that go every way on from it, no turn starting
// there, lead to the same relaxations: they are kept once and read by all
// of those states; what differs (a turn starting there, no way back) is
// kept apart.
TEST_F(Expansion_cache_test, states_of_one_junction_going_every_way_share_their_relaxations)
{
  on_grid60_views([&](const View& view, std::int32_t minutes, int policy, bool forward) {
    const std::int64_t edges = view.get_element_count(View::Element_type::edge);
    Expansion_cache cache(forward, std::size_t{1} << 20);
    cache.use_cost_attribute(minutes);
    std::size_t listed = 0;
    int shared = 0, turns_apart = 0;
    // Junction -> its first every-way list (where it starts, and whether
    // among the plain ones).
    std::map<std::int64_t, std::pair<std::size_t, bool>> first_of;
    // The second pass reads what the first kept.
    for (int pass = 0; pass < 2; ++pass)
      for (std::int64_t edge = 1; edge <= edges; ++edge) {
        const Search_record from = entering(view, edge, forward);
        if (from.at_junction_eid == View::null_eid)
          continue;
        const Expansion_cache::Span span = cache.expansion(view, from, INT_MAX);
        expect_view_answers(view, minutes, forward, from, INT_MAX, cache, span);
        if (HasFailure())
          return;
        if (pass == 1 || !span.every_way || span.count == 0) {
          listed += pass == 0 ? span.count : 0;
          continue;
        }
        listed += span.count;
        const auto known =
            first_of.emplace(from.at_junction_eid, std::pair{span.first, span.plain});
        if (known.second)
          continue;
        if (known.first->second == std::pair{span.first, span.plain})
          ++shared;
        else
          ++turns_apart;
      }
    if (policy == 0) {
      // Never a way back: nothing goes every way, nothing is shared.
      EXPECT_EQ(shared, 0);
      EXPECT_EQ(cache.size(), listed);
    } else {
      // Most junctions of the grid have four edges and no turn: the
      // relaxations kept are fewer than half of those read.
      EXPECT_GT(shared, 2 * static_cast<int>(first_of.size()));
      EXPECT_GT(turns_apart, 0);
      EXPECT_LT(2 * cache.size(), listed);
    }
  });
}

// Every field of a kept relaxation, the ones a compact list does not store
// (turn anchor, road class, turn and junction costs) included, is what a
// relaxation made from the view gives. The grid's lists come in each form:
// compact, plain but with a turn starting or a road class apart, and full.
TEST_F(Expansion_cache_test, every_form_of_list_gives_the_views_relaxations_field_by_field)
{
  on_grid60_views([&](const View& view, std::int32_t minutes, int, bool forward) {
    const std::int64_t edges = view.get_element_count(View::Element_type::edge);
    Expansion_cache cache(forward, std::size_t{1} << 20);
    cache.use_cost_attribute(minutes);
    std::map<std::pair<bool, bool>, int> forms;
    std::vector<View::Adjacency> adjacencies;
    for (int pass = 0; pass < 2; ++pass)
      for (std::int64_t edge = 1; edge <= edges; ++edge) {
        const Search_record from = entering(view, edge, forward);
        if (from.at_junction_eid == View::null_eid)
          continue;
        const Expansion_cache::Span span = cache.expansion(view, from, INT_MAX);
        ++forms[{span.plain, span.compact}];
        view.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid,
                                           from.turn_anchor_eid, forward, INT_MAX, adjacencies);
        Shortest_path_search::Element origin{0.0, -1, from};
        origin.record.cost = 0.0;
        std::size_t k = span.first;
        for (const View::Adjacency& adjacency : adjacencies) {
          Shortest_path_search::Relaxation relaxed;
          if (!Shortest_path_search::relax(
                  view, &origin, adjacency,
                  [&](std::int64_t turn, double) { return view.get_turn_cost(turn, minutes); },
                  [&](const View::Edge_range& range, double) {
                    return view.get_edge_cost(range, minutes);
                  },
                  [&](std::int64_t junction, double) {
                    return view.get_junction_cost(junction, minutes);
                  },
                  relaxed))
            continue;
          ASSERT_LT(k, span.first + span.count);
          const Expansion_cache::Relaxation kept = cache.relaxation(span, k++);
          EXPECT_EQ(kept.junction_eid, relaxed.record.at_junction_eid);
          EXPECT_EQ(kept.edge_eid, relaxed.record.edge_eid);
          EXPECT_EQ(kept.turn_anchor_eid, relaxed.record.turn_anchor_eid);
          EXPECT_EQ(kept.hierarchy_level, relaxed.record.hierarchy_level);
          EXPECT_EQ(kept.turn_cost, relaxed.turn_cost);
          EXPECT_EQ(kept.edge_cost, relaxed.edge_cost);
          EXPECT_EQ(kept.junction_cost, relaxed.junction_cost);
          EXPECT_EQ(kept.turn_key, relaxed.turn_factor * relaxed.turn_cost);
          EXPECT_EQ(kept.edge_key, relaxed.edge_cost * relaxed.edge_factor);
          EXPECT_EQ(kept.junction_key, relaxed.junction_cost * relaxed.junction_factor);
        }
        EXPECT_EQ(k, span.first + span.count);
        if (HasFailure())
          return;
      }
    EXPECT_GT((forms[{true, true}]), 0);
    EXPECT_GT((forms[{true, false}]), 0);
    EXPECT_GT((forms[{false, false}]), 0);
  });
}

// An expansion waits for the lines of its list: a compact list (four to a
// line) takes no more lines than its length needs, wherever the lists
// before it ended.
TEST_F(Expansion_cache_test, a_compact_list_takes_no_more_lines_than_its_length_needs)
{
  // Lists of two ways or more seen starting inside a line, where the fault
  // would show (the grid keeps most lists compact where U-turns are
  // allowed).
  int inside = 0;
  on_grid60_views([&](const View& view, std::int32_t minutes, int, bool forward) {
    const std::int64_t edges = view.get_element_count(View::Element_type::edge);
    Expansion_cache cache(forward, std::size_t{1} << 20);
    cache.use_cost_attribute(minutes);
    for (std::int64_t edge = 1; edge <= edges; ++edge) {
      const Search_record from = entering(view, edge, forward);
      if (from.at_junction_eid == View::null_eid)
        continue;
      const Expansion_cache::Span span = cache.expansion(view, from, INT_MAX);
      if (!span.compact || span.count == 0)
        continue;
      const auto first = reinterpret_cast<std::uintptr_t>(&cache.compact(span.first));
      const auto last =
          reinterpret_cast<std::uintptr_t>(&cache.compact(span.first + span.count - 1));
      const std::size_t bytes = span.count * sizeof(Expansion_cache::Compact_relaxation);
      EXPECT_EQ(last / 64 - first / 64 + 1, (bytes + 63) / 64)
          << "a list of " << span.count << " at " << first % 64 << " into its line";
      inside += span.count > 1 && first % 64 != 0;
      if (HasFailure())
        return;
    }
  });
  EXPECT_GT(inside, 0);
}

TEST_F(Expansion_cache_test, another_cost_attribute_drops_the_held_costs)
{
  const auto town = open_town();
  const std::int32_t minutes = town->get_definition().find_attribute("Minutes");
  const std::int32_t scaled = town->get_definition().find_attribute("Scaled");
  ASSERT_GE(minutes, 0);
  ASSERT_GE(scaled, 0);
  const View view(town);
  Expansion_cache cache(true, std::size_t{1} << 16);
  const std::int64_t edges = view.get_element_count(View::Element_type::edge);
  for (const std::int32_t impedance : {minutes, scaled, minutes}) {
    cache.use_cost_attribute(impedance);
    for (std::int64_t edge = 1; edge <= edges; edge += 3) {
      const Search_record from = entering(view, edge, true);
      if (from.at_junction_eid == View::null_eid)
        continue;
      const Expansion_cache::Span span = cache.expansion(view, from, INT_MAX);
      expect_view_answers(view, impedance, true, from, INT_MAX, cache, span);
      if (HasFailure())
        return;
    }
  }
}

} // namespace
