// Turns in a solve over the town with turn features (Turns_ND from
// tests/tools/network_index_writer.py turns): their stored and evaluated
// costs and values, their features, and the continuations at a junction
// given the edge a turn starts at, compared with the writer's description
// for every junction and edge: the turn a continuation takes, its soft
// factor, and the turns whose prohibition removes a continuation. Which
// restrictions are in use and their usage values decide the refusals and
// factors; a prohibition the turn records do not carry (Closed, or
// AvoidAvenues made prohibiting) refuses its turns as a carried one does.
#include "transportation_network_town.h"

#include "geodatabase/geodatabase_exception.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Wexo_ostrel::Common::JSON_object;
using Element = Definition::Element_type;

namespace {

constexpr std::int32_t turn_source = 3;
const std::vector<std::int32_t> all_restrictions = {oneway, avoid_avenues, avoid_north, closed};

// A turn as the description lists it: its directed edges in travel order,
// the junctions it passes and its weights.
struct Turn {
  std::int64_t eid = 0;
  std::vector<std::int64_t> edges;
  std::vector<std::int64_t> junctions;
  std::int64_t object_id = 0;
  double minutes = 0, travel_time = 0;
  // By attribute: oneway, avoid_avenues, avoid_north, closed.
  std::map<std::int32_t, bool> restricted;
};

class View_turns : public Town_test {
protected:
  void SetUp() override
  {
    Town_test::SetUp();
    copy_town_index("Turns_ND", "Turns_ND");
    gdb::Table_definition table;
    table.set_name("Turns");
    table.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                    gdb::Create_option::fail_existing);
    register_table(table);
    store(turns_definition());
    network_ = Schema::open(db_, "Turns_ND");

    const auto description = city_description_of("Turns_ND.json");
    const auto list = description->get_JSON_array("turns");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const auto t = std::static_pointer_cast<JSON_object>((*list)[i]);
      const auto w = t->get_JSON_object("w");
      Turn turn;
      turn.eid = t->get_int32("eid");
      turn.object_id = t->get_int32("oid");
      for (const char* key : {"edges", "junctions"}) {
        const auto ids = t->get_JSON_array(key);
        for (std::size_t k = 0; k < ids->size(); ++k)
          (key[0] == 'e' ? turn.edges : turn.junctions).push_back(ids->get_int32(k));
      }
      turn.minutes = w->get_double("minutes");
      turn.travel_time = w->get_double("travel_time");
      turn.restricted = {{oneway, w->get_bool("oneway")},
                         {avoid_avenues, w->get_bool("avoid_avenues")},
                         {avoid_north, w->get_bool("avoid_north")},
                         {closed, w->get_bool("closed")}};
      turns_.push_back(turn);
    }
  }

  // The junction a query meets the turn at and the edge it starts from:
  // forward where its last edge leaves, coming from its first edge;
  // backward where its first edge arrives, coming from its last.
  static std::tuple<std::int64_t, std::int64_t, std::int64_t> query_of(const Turn& turn,
                                                                       bool forward)
  {
    return forward ? std::make_tuple(turn.junctions.back(), turn.edges.front(), turn.edges.back())
                   : std::make_tuple(turn.junctions.front(), turn.edges.back(), turn.edges.front());
  }

  // Every junction from every edge arriving (forward) or leaving (back),
  // as the edge turned from, the turn start, both or neither:
  // query(eid, junction, from, start, forward).
  template <class Query>
  void for_each_adjacency_query(Query query) const
  {
    for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
      const std::int64_t tail = eid % 2 ? town_->edge_of(eid).from : town_->edge_of(eid).to;
      for (const bool forward : {true, false}) {
        const std::int64_t j = forward ? town_->head(eid) : tail;
        for (const auto& [from, start] : {std::pair<std::int64_t, std::int64_t>{eid, eid},
                                          {View::null_eid, eid},
                                          {View::null_eid, View::null_eid}})
          query(eid, j, from, start, forward);
      }
    }
  }

  std::shared_ptr<Network> network_;
  std::vector<Turn> turns_;
};

// A continuation as compared: edge, far junction, its factors and turn.
std::string text_of(const View::Adjacency& a)
{
  return std::to_string(a.edge_range.eid) + ">" + std::to_string(a.junction_eid) + " " +
         std::to_string(a.junction_is_traversable) + " " + std::to_string(a.edge_penalty_factor) +
         " " + std::to_string(a.junction_penalty_factor) + " turn " + std::to_string(a.turn_eid) +
         " " + std::to_string(a.turn_penalty_factor);
}

TEST_F(View_turns, turn_costs_and_values_are_the_stored_or_evaluated_weights)
{
  ASSERT_EQ(194u, turns_.size());
  // Adjustments on every junction and edge a turn passes: turns never
  // take them.
  View::Network_cost_adjustments adjustments;
  for (const Turn& turn : turns_) {
    for (const std::int64_t j : turn.junctions)
      adjustments.junction_adjustments.push_back(
          {j, {minutes, View::Cost_adjustment_type::add_cost, 5.0}});
    for (const std::int64_t e : turn.edges)
      adjustments.edge_adjustments.push_back(
          {e, {minutes, View::Cost_adjustment_type::scale_cost, 3.0}});
  }
  View plain(network_);
  View adjusted(network_, 3, nullptr, nullptr, nullptr, &adjustments);
  EXPECT_EQ(static_cast<std::int64_t>(turns_.size()), plain.get_element_count(Element::turn));
  const Date_time at = Date_time::from_unix_milliseconds(1767600000000);
  for (const Turn& turn : turns_) {
    const std::string label = "turn " + std::to_string(turn.eid);
    for (const View* view : {&plain, &adjusted}) {
      EXPECT_EQ(turn.minutes, view->get_turn_cost(turn.eid, minutes)) << label;
      EXPECT_EQ(turn.travel_time, view->get_turn_cost(turn.eid, travel_time)) << label;
      EXPECT_EQ(4 * turn.minutes, view->get_turn_cost(turn.eid, scaled)) << label;
      for (const auto usage : {View::Time_usage::query_time_is_before_traversal,
                               View::Time_usage::query_time_is_after_traversal})
        EXPECT_EQ(turn.minutes, view->get_turn_cost_at_time(turn.eid, minutes, at, usage)) << label;
    }
    EXPECT_EQ(Value::of_double(turn.minutes),
              plain.get_attribute_value(Element::turn, turn.eid, minutes))
        << label;
    EXPECT_EQ(Value::of_double(4 * turn.minutes),
              plain.get_attribute_value(Element::turn, turn.eid, scaled))
        << label;
    for (const auto& [attribute, value] : turn.restricted)
      EXPECT_EQ(Value::of_bool(value),
                plain.get_attribute_value(Element::turn, turn.eid, attribute))
          << label << " attribute " << attribute;
    EXPECT_EQ(Value::of_int32(0), plain.get_attribute_value(Element::turn, turn.eid, level))
        << label;
  }
  // Junction costs do take the adjustments, so the view used them.
  EXPECT_EQ(plain.get_junction_cost(turns_[0].junctions[0], minutes) + 5.0,
            adjusted.get_junction_cost(turns_[0].junctions[0], minutes));
}

TEST_F(View_turns, turn_features_map_to_their_turns_and_back)
{
  View view(network_);
  std::map<std::int64_t, std::vector<std::int64_t>> by_feature;
  for (const Turn& turn : turns_) {
    const View::Source_object source = view.get_source_object_for_turn(turn.eid);
    EXPECT_EQ(turn_source, source.source_index) << turn.eid;
    EXPECT_EQ(turn.object_id, source.object_id) << turn.eid;
    by_feature[turn.object_id].push_back(turn.eid);
  }
  for (const auto& [object_id, eids] : by_feature)
    EXPECT_EQ(eids, view.get_turns_for_source_object({turn_source, object_id})) << object_id;
  // Out of the turn source's id range, and a source of edges.
  const std::int64_t last = by_feature.rbegin()->first;
  expect_raises<Invalid_argument_exception>(
      [&] {
        view.get_turns_for_source_object({turn_source, last + 1});
      },
      "Network_index::get_eids_for_turn_source_oid");
  expect_raises<Invalid_argument_exception>(
      [&] {
        view.get_turns_for_source_object({0, 1});
      },
      "Network_index::get_eids_for_turn_source_oid");
  for (const std::int64_t eid : {std::int64_t{0}, static_cast<std::int64_t>(turns_.size()) + 1})
    expect_raises<Invalid_argument_exception>([&] { view.get_turn_cost(eid, minutes); },
                                              "Transportation_network_view::get_turn_cost");
}

// How a view's restrictions treat the turns: the usage value per
// restriction in use; the turn records carry Oneway only.
struct Turn_case {
  const char* label;
  std::vector<std::int32_t> in_use;
  std::vector<View::Parameter_value> parameters;
};

TEST_F(View_turns, continuations_take_the_turns_their_start_edge_begins)
{
  const auto usage = [](std::int32_t attribute, double factor) {
    return View::Parameter_value{attribute, "Restriction Usage", Value::of_double(factor)};
  };
  const std::vector<Turn_case> cases = {
      {"all in use", all_restrictions, {}},
      {"none in use: no refusals, every factor 1", {}, {}},
      {"soft Oneway refuses nothing, scales by 1.5", all_restrictions, {usage(oneway, 1.5)}},
      {"prohibiting AvoidAvenues, which the turn records do not carry",
       all_restrictions,
       {usage(avoid_avenues, -1.0), usage(avoid_north, 1.0)}},
      {"Oneway alone", {oneway}, {}},
  };
  const std::map<std::int32_t, double> defaults = {
      {oneway, -1.0}, {avoid_avenues, 2.0}, {avoid_north, 3.0}, {closed, -1.0}};
  std::vector<View::Adjacency> plain, out;
  for (const Turn_case& c : cases) {
    View view(network_, 3, &c.in_use, &c.parameters);
    std::map<std::int32_t, double> factor = defaults;
    for (const View::Parameter_value& p : c.parameters)
      factor[p.attribute_index] = p.value.value.float64;
    // (junction, forward, start edge) -> the turns there, by target edge.
    std::map<std::tuple<std::int64_t, bool, std::int64_t>, std::map<std::int64_t, const Turn*>>
        turns_at;
    for (const Turn& turn : turns_)
      for (const bool forward : {true, false}) {
        const auto [j, start, target] = query_of(turn, forward);
        turns_at[{j, forward, start}][target] = &turn;
      }
    // Every junction with every edge arriving there (forward) or leaving
    // (backward) as the turn start, and the starts of the longer turns.
    std::vector<std::tuple<std::int64_t, bool, std::int64_t>> queries;
    for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
      const std::int64_t tail = eid % 2 ? town_->edge_of(eid).from : town_->edge_of(eid).to;
      queries.push_back({town_->head(eid), true, eid});
      queries.push_back({tail, false, eid});
    }
    for (const auto& entry : turns_at)
      queries.push_back(entry.first);
    int turned = 0, refused = 0;
    for (const auto& [j, forward, start] : queries) {
      view.query_traversable_adjacencies(j, View::null_eid, View::null_eid, forward, 2, plain);
      const auto found = turns_at.find({j, forward, start});
      std::vector<std::string> expected;
      for (View::Adjacency a : plain) {
        const Turn* turn = nullptr;
        if (found != turns_at.end()) {
          const auto target = found->second.find(a.edge_range.eid);
          if (target != found->second.end())
            turn = target->second;
        }
        if (turn != nullptr) {
          bool prohibited = false;
          double turn_factor = 1.0;
          for (const std::int32_t r : c.in_use) {
            if (!turn->restricted.at(r))
              continue;
            if (factor[r] < 0)
              prohibited = true;
            else
              turn_factor *= factor[r];
          }
          if (prohibited) {
            ++refused;
            continue;
          }
          ++turned;
          a.turn_eid = turn->eid;
          a.turn_penalty_factor = turn_factor;
        }
        expected.push_back(text_of(a));
      }
      view.query_traversable_adjacencies(j, View::null_eid, start, forward, 2, out);
      std::vector<std::string> got;
      for (const View::Adjacency& a : out)
        got.push_back(text_of(a));
      EXPECT_EQ(expected, got) << c.label << ": junction " << j << (forward ? " forward" : " back")
                               << " from " << start;
    }
    // The description's turns are met: most turn, some are refused when
    // a restriction in use prohibits.
    EXPECT_GT(turned, 150) << c.label;
    const bool prohibits = std::any_of(c.in_use.begin(), c.in_use.end(),
                                       [&](std::int32_t r) { return factor[r] < 0; });
    EXPECT_EQ(prohibits, refused > 0) << c.label;
  }
}

TEST_F(View_turns, adjacent_edges_are_the_continuations_of_a_plain_view)
{
  // Every query: the lean query keeps the order, the edges and the turns.
  View view(network_);
  std::vector<View::Adjacency> full;
  std::vector<View::Adjacent_edge> lean;
  int with_turns = 0;
  for_each_adjacency_query(
      [&](std::int64_t, std::int64_t j, std::int64_t from, std::int64_t start, bool forward) {
        view.query_traversable_adjacencies(j, from, start, forward,
                                           std::numeric_limits<std::int32_t>::max(), full);
        view.query_adjacent_edges(j, from, start, forward, lean);
        ASSERT_EQ(full.size(), lean.size()) << "junction " << j << " from " << from;
        for (std::size_t k = 0; k < full.size(); ++k) {
          EXPECT_EQ(full[k].edge_range.eid, lean[k].edge_eid) << "junction " << j << " at " << k;
          EXPECT_EQ(full[k].turn_eid, lean[k].turn_eid) << "junction " << j << " at " << k;
          with_turns += lean[k].turn_eid > 0 ? 1 : 0;
        }
      });
  EXPECT_GT(with_turns, 150);
  EXPECT_THROW(view.query_adjacent_edges(0, View::null_eid, View::null_eid, true, lean),
               Invalid_argument_exception);
}

TEST_F(View_turns, ways_on_are_the_continuations_less_the_way_back_one_per_feature_and_direction)
{
  // The same queries, with the way back the edge's other direction or
  // none: the ways on are the lean query's continuations in order, less
  // the way back, each source object kept at its first edge per direction.
  View view(network_);
  std::vector<View::Adjacent_edge> lean;
  std::vector<std::int32_t> ways;
  int dropped_back = 0;
  int dropped_repeat = 0;
  // The forward queries turning from where turns start again, asked all
  // at once, with a junction left out every so often.
  std::vector<View::Ways_query> route;
  std::vector<std::int32_t> route_ways;
  std::vector<std::uint32_t> route_ends;
  for_each_adjacency_query(
      [&](std::int64_t eid, std::int64_t j, std::int64_t from, std::int64_t start, bool forward) {
        for (const std::int64_t back : {view.get_edge_in_other_direction(eid), View::null_eid}) {
          view.query_adjacent_edges(j, from, start, forward, lean);
          std::vector<std::int32_t> expected{-7};
          std::vector<std::pair<View::Source_object, bool>> seen;
          for (std::size_t k = 0; k < lean.size(); ++k) {
            if (lean[k].edge_eid == back) {
              ++dropped_back;
              continue;
            }
            const View::Source_object object = view.get_source_object_for_edge(lean[k].edge_eid);
            const bool repeated = std::any_of(seen.begin(), seen.end(), [&](const auto& other) {
              return other.second == lean[k].against &&
                     other.first.source_index == object.source_index &&
                     other.first.object_id == object.object_id;
            });
            if (repeated) {
              ++dropped_repeat;
              continue;
            }
            seen.emplace_back(object, lean[k].against);
            expected.push_back(static_cast<std::int32_t>(k));
          }
          // Appended after what the table held.
          ways.assign(1, -7);
          view.append_ways_on(j, from, start, forward, back, ways);
          EXPECT_EQ(expected, ways) << "junction " << j << " from " << from << " back " << back;
          if (forward && from == start) {
            const bool left_out = route.size() % 5 == 2;
            route.push_back({left_out ? View::null_eid : j, from, back});
            if (!left_out)
              route_ways.insert(route_ways.end(), expected.begin() + 1, expected.end());
            route_ends.push_back(static_cast<std::uint32_t>(route_ways.size()));
          }
        }
      });
  ASSERT_GT(route.size(), 1000u);
  std::vector<std::uint32_t> ends{99};
  ways.clear();
  view.append_ways_on(route, ways, ends);
  EXPECT_EQ(route_ways, ways);
  EXPECT_EQ(route_ends, ends);
  EXPECT_GT(dropped_back, 0);
  // The town has features that leave a junction twice in one direction.
  EXPECT_GT(dropped_repeat, 0);
  EXPECT_THROW(view.append_ways_on(0, View::null_eid, View::null_eid, true, View::null_eid, ways),
               Invalid_argument_exception);
}

TEST_F(View_turns, edges_share_a_source_key_exactly_when_they_share_a_feature)
{
  // Over every pair of directed edges, with features of one object id in
  // two sources among them: the key tells the feature apart as the source
  // object does.
  View view(network_);
  std::vector<View::Source_object> objects;
  std::vector<std::int32_t> keys;
  for (std::int64_t eid = 1; eid <= 2 * town_edges; ++eid) {
    objects.push_back(view.get_source_object_for_edge(eid));
    keys.push_back(view.get_source_key_for_edge(eid));
  }
  int shared = 0;
  int same_id_other_source = 0;
  int wrong = 0;
  for (std::size_t a = 0; a < keys.size(); ++a)
    for (std::size_t b = a + 1; b < keys.size(); ++b) {
      const bool same = objects[a].source_index == objects[b].source_index &&
                        objects[a].object_id == objects[b].object_id;
      if (same != (keys[a] == keys[b]) && ++wrong <= 5)
        ADD_FAILURE() << "edges " << a + 1 << " and " << b + 1;
      shared += same ? 1 : 0;
      same_id_other_source += !same && objects[a].object_id == objects[b].object_id ? 1 : 0;
    }
  EXPECT_EQ(0, wrong);
  EXPECT_GE(shared, static_cast<int>(town_edges));
  EXPECT_GT(same_id_other_source, 0);
  EXPECT_THROW(view.get_source_key_for_edge(0), Invalid_argument_exception);
}

} // namespace
