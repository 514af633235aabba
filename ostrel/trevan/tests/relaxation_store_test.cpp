// The relaxations a network keeps from one solve for the next: a solve
// must never read those of a view configured otherwise (U-turn policy,
// restrictions, parameter values, barriers, cost attribute), and a solve
// that finds them must answer what it answers without them.
#include "relaxation_store.h"

#include "grid_oracle_paths.h"
#include "route_network_fixture.h"
#include "route_task_steps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Expansion_cache;
using Wexo_ostrel::Trevan::Details::Relaxation_configuration;
using Wexo_ostrel::Trevan::Details::Relaxation_store;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using View = gdb::Transportation_network_view;

TEST(Relaxation_store, views_with_barriers_or_adjustments_keep_none)
{
  const struct {
    const char* name;
    std::function<void(View::Network_barriers&, View::Network_cost_adjustments&)> set;
  } cases[] = {
      {"none", [](auto&, auto&) {}},
      {"junction barrier", [](auto& b, auto&) { b.junction_eids = {3}; }},
      {"edge barrier", [](auto& b, auto&) { b.edge_eids = {3}; }},
      {"barrier at a position",
       [](auto& b, auto&) {
         b.edge_positions = {{3, 0.5}};
       }},
      {"barrier over a range",
       [](auto& b, auto&) {
         b.edge_ranges = {{3, 0.2, 0.4}};
       }},
      {"junction adjustment",
       [](auto&, auto& a) {
         a.junction_adjustments = {{3, {}}};
       }},
      {"edge adjustment",
       [](auto&, auto& a) {
         a.edge_adjustments = {{3, {}}};
       }},
      {"adjustment at a position",
       [](auto&, auto& a) {
         a.edge_positions = {{{3, 0.5}, {}}};
       }},
      {"adjustment over a range",
       [](auto&, auto& a) {
         a.edge_ranges = {{{3, 0.2, 0.4}, {}}};
       }},
  };
  for (const auto& c : cases) {
    View::Network_barriers barriers;
    View::Network_cost_adjustments adjustments;
    c.set(barriers, adjustments);
    const bool kept =
        Relaxation_store::configuration_of(3, {1}, {}, barriers, adjustments).has_value();
    EXPECT_EQ(std::string(c.name) == "none", kept) << c.name;
  }
}

TEST(Relaxation_store, configurations_differ_in_every_part)
{
  using Value = Definition::Attribute_value;
  const Relaxation_configuration base{0, {1, 2}, {{2, "Restriction Usage", Value::of_double(2.0)}}};
  const struct {
    const char* name;
    std::function<void(Relaxation_configuration&)> change;
  } cases[] = {
      {"U-turn policy", [](auto& c) { c.backtrack_policy = 3; }},
      {"restriction dropped", [](auto& c) { c.restrictions = {1}; }},
      {"restrictions reordered",
       [](auto& c) {
         c.restrictions = {2, 1};
       }},
      {"parameter value", [](auto& c) { c.parameter_values[0].value = Value::of_double(5.0); }},
      {"parameter value type",
       [](auto& c) { c.parameter_values[0].value = Value::of_float(2.0f); }},
      {"parameter name", [](auto& c) { c.parameter_values[0].name = "Other"; }},
      {"parameter attribute", [](auto& c) { c.parameter_values[0].attribute_index = 1; }},
      {"parameter added",
       [](auto& c) { c.parameter_values.push_back(c.parameter_values.front()); }},
  };
  EXPECT_TRUE(base == base);
  for (const auto& c : cases) {
    Relaxation_configuration other = base;
    c.change(other);
    EXPECT_FALSE(base == other) << c.name;
    EXPECT_FALSE(other == base) << c.name;
  }
}

class Relaxation_store_test : public Route_network_test {
protected:
  // A cache that holds the relaxations of n states of the grid entering
  // edges 1, 2, ...
  static std::unique_ptr<Expansion_cache> filled(const View& view, bool forward,
                                                 std::int32_t impedance, int n,
                                                 std::size_t cap = std::size_t{1} << 16)
  {
    auto cache = std::make_unique<Expansion_cache>(forward, cap);
    cache->use_cost_attribute(impedance);
    for (std::int64_t edge = 1; edge <= n; ++edge) {
      const auto ends = view.get_from_to_junctions(edge);
      Shortest_path_search::Search_record record;
      record.edge_eid = static_cast<std::int32_t>(edge);
      record.at_junction_eid = static_cast<std::int32_t>(forward ? ends.second : ends.first);
      record.turn_anchor_eid =
          view.get_turn_participation_type(edge) == 1 ? record.edge_eid : View::null_eid;
      cache->expansion(view, record, INT_MAX);
    }
    return cache;
  }
};

TEST_F(Relaxation_store_test, a_kept_cache_goes_to_one_taker_of_its_kind)
{
  const auto grid = open_grid60();
  const View view(grid, 0);
  const std::int32_t minutes = grid->get_definition().find_attribute("Minutes");
  const Relaxation_configuration zero{0, {}, {}}, three{3, {}, {}};
  Relaxation_store store;
  EXPECT_EQ(nullptr, store.take(zero, true, minutes));
  // An empty cache is not worth keeping.
  store.give_back(zero, true, std::make_unique<Expansion_cache>(true, 16));
  EXPECT_EQ(0u, store.size());

  auto cache = filled(view, true, minutes, 4);
  const Expansion_cache* kept = cache.get();
  store.give_back(zero, true, std::move(cache));
  EXPECT_EQ(nullptr, store.take(zero, false, minutes));
  EXPECT_EQ(nullptr, store.take(three, true, minutes));
  EXPECT_EQ(nullptr, store.take(zero, true, minutes + 1));
  EXPECT_EQ(kept, store.take(zero, true, minutes).get());
  EXPECT_EQ(nullptr, store.take(zero, true, minutes));

  // Two solves gave back one each: the one holding more stays.
  auto small = filled(view, true, minutes, 2);
  auto large = filled(view, true, minutes, 8);
  const Expansion_cache* larger = large.get();
  store.give_back(zero, true, std::move(large));
  store.give_back(zero, true, std::move(small));
  EXPECT_EQ(1u, store.size());
  EXPECT_EQ(larger, store.take(zero, true, minutes).get());

  // Past its bound, the one given back longest ago goes.
  for (int policy = 0; policy < static_cast<int>(Relaxation_store::max_entries) + 1; ++policy)
    store.give_back({policy, {}, {}}, true, filled(view, true, minutes, 1));
  EXPECT_EQ(Relaxation_store::max_entries, store.size());
  EXPECT_EQ(nullptr, store.take(zero, true, minutes));
  EXPECT_NE(nullptr, store.take({1, {}, {}}, true, minutes));
}

// One network solving in turn under configurations that change the
// answers must give each what a network solving only that configuration
// gives, and the oracle's costs where it has them.
TEST_F(Relaxation_store_test, solves_in_turn_under_other_configurations_answer_as_alone)
{
  std::vector<Expected_path> pairs;
  for (const Expected_path& p : read_paths("grid60_paths.csv"))
    if (p.from != p.to && p.key >= 0.0 && p.edges.size() >= 10 && pairs.size() < 10)
      pairs.push_back(p);
  ASSERT_EQ(10u, pairs.size());
  const struct {
    const char* name;
    int policy;
    std::vector<std::string> restrictions;
    double avoid;
  } configurations[] = {
      {"the oracle's", 0, {"Oneway", "AvoidAvenues"}, 0.0},
      {"U-turns anywhere", 4, {"Oneway", "AvoidAvenues"}, 0.0},
      {"two-way streets", 0, {"AvoidAvenues"}, 0.0},
      {"avenues avoided more", 0, {"Oneway", "AvoidAvenues"}, 8.0},
      {"Minutes alone", 0, {}, 0.0},
  };
  const auto solve = [](trevan::Route_task& task, const auto& configuration,
                        const Expected_path& p) {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_restriction_attribute_names = configuration.restrictions;
    if (configuration.avoid > 0.0)
      settings.set_attribute_parameter_value(
          "AvoidAvenues", "Restriction Usage",
          Definition::Attribute_value::of_double(configuration.avoid));
    settings.m_uturn_policy = configuration.policy;
    settings.m_use_hierarchy = false;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    settings.m_stops = {located_stop(junctions, p.from, 0.0), located_stop(junctions, p.to, 0.0)};
    const trevan::Route_cancel cancel;
    return task.solve(settings, cancel).m_total_costs.at("Minutes");
  };

  // Alone: a network of its own per configuration.
  std::map<std::string, std::vector<double>> alone;
  for (const auto& configuration : configurations) {
    trevan::Route_task task(open_grid60());
    for (const Expected_path& p : pairs)
      alone[configuration.name].push_back(solve(task, configuration, p));
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].unique) {
      EXPECT_NEAR(pairs[i].cost, alone["the oracle's"][i], 1e-9 * pairs[i].cost);
    }
  }
  // The configurations tell the pairs apart, but for the U-turns: these
  // pairs gain nothing from one (the configurations' own comparison holds
  // the policy apart).
  for (const auto& configuration : configurations) {
    const std::string name = configuration.name;
    if (name != "the oracle's" && name != "U-turns anywhere") {
      EXPECT_NE(alone["the oracle's"], alone[name]) << name;
    }
  }

  // In turn: every configuration after every other, on one network.
  const auto shared = open_grid60();
  trevan::Route_task task(shared);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    for (const auto& configuration : configurations) {
      SCOPED_TRACE(std::string(configuration.name) + ", pair " + std::to_string(i));
      EXPECT_EQ(alone[configuration.name][i], solve(task, configuration, pairs[i]));
    }
  EXPECT_EQ(Relaxation_store::max_entries, Relaxation_store::of(*shared).size());
}

// The stop sequencing's cost matrix search keeps its caches on the
// network apart from the two-stop search's (they are made under other
// caps), and a later sequencing solve over an equal view starts from the
// kept one and answers as a solve on a network of its own.
TEST_F(Relaxation_store_test, sequencing_solves_take_the_kept_matrix_caches)
{
  std::vector<std::int64_t> stop_junctions;
  for (const Expected_path& p : read_paths("grid60_paths.csv"))
    if (p.from != p.to && p.key >= 0.0 && p.edges.size() >= 10 && stop_junctions.size() < 6)
      stop_junctions.push_back(p.from);
  ASSERT_EQ(6u, stop_junctions.size());
  const auto settings_for = [&stop_junctions] {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_restriction_attribute_names = {"Oneway", "AvoidAvenues"};
    settings.m_uturn_policy = 0;
    settings.m_use_hierarchy = false;
    settings.m_find_best_sequence = true;
    settings.m_output_lines = trevan::Route_shape_type::straight_line;
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    for (const std::int64_t junction : stop_junctions)
      settings.m_stops.push_back(located_stop(junctions, junction, 0.0));
    return settings;
  };
  using Answer = std::pair<double, std::vector<std::int32_t>>;
  const auto solve = [&settings_for](trevan::Route_task& task) {
    trevan::Route_settings settings = settings_for();
    const trevan::Route_cancel cancel;
    Answer answer;
    answer.first = task.solve(settings, cancel).m_total_costs.at("Minutes");
    for (const trevan::Stop& stop : settings.m_stops)
      answer.second.push_back(stop.m_sequence);
    return answer;
  };
  trevan::Route_task lone(open_grid60());
  const Answer alone = solve(lone);

  const auto grid = open_grid60();
  trevan::Route_task task(grid);
  EXPECT_EQ(alone, solve(task));
  trevan::Route_settings settings = settings_for();
  const auto checked = Wexo_ostrel::Trevan::Details::check_settings_(grid, settings);
  const std::optional<Relaxation_configuration> kept = Relaxation_store::configuration_of(
      settings.m_uturn_policy, checked->search.restriction_attribute_indices,
      checked->parameter_values, checked->barriers, checked->adjustments);
  ASSERT_TRUE(kept.has_value());
  const std::int32_t minutes = grid->get_definition().find_attribute("Minutes");
  constexpr auto matrix_kind = Relaxation_store::Search_kind::cost_matrix;
  Relaxation_store& store = Relaxation_store::of(*grid);
  const std::unique_ptr<Expansion_cache> first = store.take(*kept, true, minutes, matrix_kind);
  ASSERT_NE(nullptr, first);
  EXPECT_GT(first->size(), 0u);
  EXPECT_EQ(nullptr, store.take(*kept, true, minutes, matrix_kind));
  // The route search's own stays under its kind.
  EXPECT_NE(nullptr, store.take(*kept, true, minutes));

  // A cache smaller than the first solve's: the second solve gives back
  // this one, grown, only where it started from it.
  auto seeded = filled(*checked->view, true, minutes, 2, std::size_t{1} << 19);
  const Expansion_cache* taken = seeded.get();
  const std::size_t seeded_size = seeded->size();
  store.give_back(*kept, true, std::move(seeded), matrix_kind);
  EXPECT_EQ(alone, solve(task));
  const std::unique_ptr<Expansion_cache> second = store.take(*kept, true, minutes, matrix_kind);
  EXPECT_EQ(taken, second.get());
  ASSERT_NE(nullptr, second);
  EXPECT_GT(second->size(), seeded_size);
}

} // namespace
