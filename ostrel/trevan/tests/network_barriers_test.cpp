// What line and polygon barriers cover on the generated town, and how the
// barrier step turns barriers into restrictions, cost adjustments,
// conditions and the junctions lifted around them, and what a solve makes
// of barriers: errors among its other settings errors, added costs paid,
// closed streets driven round, warnings kept. Expected fractions are
// those of the grid's straight 100 m streets.
#include "located_network_fixture.h"

#include "network_locator.h"
#include "route_task_barriers.h"

#include <gtest/gtest.h>

#include "geometry/operators/operator_import_from_json.h"
#include "test_data_dir.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace route_test {
namespace {

using trevan::Network_locator;
using View = gdb::Transportation_network_view;
namespace details = trevan::Details;

struct Element_range {
  std::int64_t eid;
  double from, to;
};

// Holds one town with its geometry and a plain view over it, without restrictions or barriers, so
// a test sees what a barrier covers by itself. Expected fractions follow from street 20, which
// runs west to east from (1000, 5100) to (1100, 5100): x 1025 is 0.25 along and 0.75 against.
class Network_barriers_test : public Located_network_test {
protected:
  void SetUp() override
  {
    Located_network_test::SetUp();
    town_ = open_town(located_town());
    view_ = std::make_unique<View>(town_);
  }
  // The along and against elements of a street feature.
  std::pair<std::int64_t, std::int64_t> street_elements(std::int64_t object_id) const
  {
    // Both start at -1, so a direction for which the view returns no element shows up as an
    // impossible id instead of an uninitialised one.
    std::int64_t along = -1, against = -1;
    // The conditional in the loop body yields one of the two locals itself, not a copy, so the
    // assignment stores the id in the variable that matches the element's direction.
    for (const View::Edge_position& e : view_->get_edges_for_source_object(
             View::Source_object_position{{streets, object_id}, 0.5}, false))
      (view_->get_edge_direction(e.eid) == View::Edge_direction::along ? along : against) = e.eid;
    // The order matters: callers unpack the pair as along first and against second, and swapping
    // it would still compile because both are plain ids.
    return {along, against};
  }
  // The parameter type is nested in Barrier's geometry member, so the compiler can't deduce
  // Barrier from the argument and callers must name it, as in
  // located<trevan::Line_barrier>(shape). A new locator is built per call, and the barrier is
  // returned by value with its cover lists filled.
  template <typename Barrier>
  Barrier
  located(const std::shared_ptr<typename decltype(Barrier::m_geometry)::element_type>& shape)
  {
    Network_locator locator(*view_, "Minutes", {}, mercator(), mercator());
    std::vector<Barrier> barriers{Barrier(shape)};
    // The choice has to be made at compile time: the vector holds just one barrier type, and with
    // a plain if the call meant for the other type would not compile.
    if constexpr (std::is_same_v<Barrier, trevan::Line_barrier>)
      EXPECT_TRUE(locator.locate_line_barriers(barriers, false));
    else
      EXPECT_TRUE(locator.locate_polygon_barriers(barriers, false));
    // Status 1 says that the barrier was processed, not that it covers something: the line far
    // outside the town passes this check too, with three empty cover lists.
    EXPECT_EQ(1, barriers[0].m_location_status);
    return barriers[0];
  }
  // Compares ranges without regard to the order in which the elements are listed. The actual
  // ranges are taken by value because they are sorted here, and the expected ones are copied for
  // the same reason.
  static void expect_ranges(const std::vector<Element_range>& expected,
                            std::vector<trevan::Edge_range> actual)
  {
    // The loop below indexes both lists with one counter, so unequal sizes must stop here. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    std::sort(actual.begin(), actual.end(),
              [](const auto& a, const auto& b) { return a.eid < b.eid; });
    std::vector<Element_range> sorted = expected;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.eid < b.eid; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sorted[i].eid, actual[i].eid);
      EXPECT_NEAR(sorted[i].from, actual[i].from_position, 1e-9);
      EXPECT_NEAR(sorted[i].to, actual[i].to_position, 1e-9);
    }
  }
  // Turns a cover list into a set so that tests needn't know the order in which the locator lists
  // ids. Duplicates collapse as well, so tests that care about how often something is covered
  // compare ranges or sizes instead.
  static std::set<std::int32_t> as_set(const std::vector<std::int32_t>& ids)
  {
    return {ids.begin(), ids.end()};
  }

  // The network is declared before the view on it, and members are destroyed in reverse order, so
  // the view goes first.
  std::shared_ptr<Network> town_;
  std::unique_ptr<View> view_;
};

// The rectangle reaches 10 m past street 20 at both ends and on both sides. The street is thus
// covered from 0 to 1 and belongs in the list of whole elements.
TEST_F(Network_barriers_test, a_polygon_over_a_whole_street_covers_both_its_elements)
{
  const auto [along, against] = street_elements(20);
  const auto barrier = located<trevan::Polygon_barrier>(rectangle(990, 5090, 1110, 5110));
  EXPECT_EQ((std::set<std::int32_t>{static_cast<std::int32_t>(along),
                                    static_cast<std::int32_t>(against)}),
            as_set(barrier.m_covered_edges));
  // Junctions 21 and 22 at the street's ends, and the stubs of the two
  // avenues through them, which it covers only in part.
  EXPECT_EQ((std::set<std::int32_t>{21, 22}), as_set(barrier.m_covered_junctions));
  // A wholly covered element must not be listed again as a range, or a later step would handle it
  // twice. What remains as ranges are pieces such as the avenue at x 1000 between y 5090 and 5110.
  for (const trevan::Edge_range& range : barrier.m_covered_edge_ranges) {
    EXPECT_NE(along, range.eid);
    EXPECT_NE(against, range.eid);
  }
  EXPECT_FALSE(barrier.m_covered_edge_ranges.empty());
}

// Covers part of street 20 in several ways and checks both elements each time. The along fraction
// is (x - 1000) / 100 and the against range is its mirror image with the ends swapped, so the line
// from x 1020 to 1060 gives 0.2 to 0.6 along and 0.4 to 0.8 against.
TEST_F(Network_barriers_test, partial_cover_in_each_elements_own_direction)
{
  const auto [along, against] = street_elements(20);
  struct Case {
    const char* what;
    // Decides how the points in shape are read: for a polygon they are two opposite corners of a
    // rectangle, for a line they are its vertices in order.
    bool polygon;
    std::vector<std::pair<double, double>> shape;
    std::vector<Element_range> ranges;
  };
  const double third = 100.0 / 3.0;
  // The last case puts a vertex exactly on the street, where two segments of the line meet it at x
  // 1040. It expects one zero-length range per element, so the shared point must not be reported
  // once for each segment.
  const Case cases[] = {
      {"a polygon over the middle third",
       true,
       {{1000 + third, 5090}, {1000 + 2 * third, 5110}},
       {{along, 1.0 / 3, 2.0 / 3}, {against, 1.0 / 3, 2.0 / 3}}},
      {"a polygon over the first quarter, from inside the street",
       true,
       {{1010, 5090}, {1025, 5110}},
       {{along, 0.1, 0.25}, {against, 0.75, 0.9}}},
      {"a line crossing once",
       false,
       {{1025, 5050}, {1025, 5150}},
       {{along, 0.25, 0.25}, {against, 0.75, 0.75}}},
      {"a line along part of the street",
       false,
       {{1020, 5100}, {1060, 5100}},
       {{along, 0.2, 0.6}, {against, 0.4, 0.8}}},
      {"a line crossing at its own vertex",
       false,
       {{1040, 5050}, {1040, 5100}, {1080, 5150}},
       {{along, 0.4, 0.4}, {against, 0.6, 0.6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> edges, junctions;
    std::vector<trevan::Edge_range> ranges;
    // The two calls return different barrier types, so just the range list, which has the same
    // type in both, is carried out of the branches.
    if (c.polygon)
      ranges = located<trevan::Polygon_barrier>(rectangle(c.shape[0].first, c.shape[0].second,
                                                          c.shape[1].first, c.shape[1].second))
                   .m_covered_edge_ranges;
    else
      ranges = located<trevan::Line_barrier>(line_through(c.shape)).m_covered_edge_ranges;
    expect_ranges(c.ranges, ranges);
  }
}

// Street 20 enters the polygon at x 1010, leaves it at the hole from 1040 to 1060 and ends its
// cover at 1090. Each element is therefore covered in two separate pieces, 0.1 to 0.4 and 0.6 to
// 0.9; joining them would close the open middle.
TEST_F(Network_barriers_test, a_polygon_with_a_hole_covers_the_street_on_either_side_of_it)
{
  const auto [along, against] = street_elements(20);
  auto polygon = rectangle(1010, 5090, 1090, 5110);
  // The hole, wound the other way.
  polygon->start_path(1040, 5095);
  polygon->line_to(1060, 5095);
  polygon->line_to(1060, 5105);
  polygon->line_to(1040, 5105);
  polygon->close_path_with_line();
  const auto barrier = located<trevan::Polygon_barrier>(polygon);
  expect_ranges({{along, 0.1, 0.4}, {against, 0.6, 0.9}, {along, 0.6, 0.9}, {against, 0.1, 0.4}},
                barrier.m_covered_edge_ranges);
}

TEST_F(Network_barriers_test, lines_cover_the_junctions_they_end_on_and_polygons_those_inside)
{
  // Junction 22 lies at (1100, 5100), the east end of street 20. The first line has its last
  // vertex exactly there, which is what makes it cover the junction.
  const auto [x22, y22] = junction_xy(1, 1);
  EXPECT_EQ((std::set<std::int32_t>{22}),
            as_set(located<trevan::Line_barrier>(line_through({{x22 + 50, y22 + 30}, {x22, y22}}))
                       .m_covered_junctions));
  // This line also passes exactly through junction 22, at the midpoint of its single segment, but
  // has no vertex there. The junction must stay out of the list.
  EXPECT_TRUE(
      located<trevan::Line_barrier>(line_through({{x22 - 50, y22 - 30}, {x22 + 50, y22 + 30}}))
          .m_covered_junctions.empty());
  // The rectangle starts 10 m before junction 22 and ends 10 m past the next junction east and
  // north. With 20 junctions to a row, the four corners of that block are 22, 23, 42 and 43.
  EXPECT_EQ(
      (std::set<std::int32_t>{22, 23, 42, 43}),
      as_set(located<trevan::Polygon_barrier>(rectangle(x22 - 10, y22 - 10, x22 + 110, y22 + 110))
                 .m_covered_junctions));
}

// The committed barriers against what GEOS makes of each one's
// intersection with each street (tools/barrier_cover_geos.py): the pieces
// of every street element, in the element's own direction, with crossings
// at street ends and at the barriers' vertices, a hole, a slanted edge.
TEST_F(Network_barriers_test, street_cover_matches_the_geos_intersections)
{
  using Pieces = std::map<std::int64_t, std::vector<std::pair<double, double>>>;
  // Keyed first by barrier name and then by element id, with the covered pieces as from and to
  // pairs.
  std::map<std::string, Pieces> expected;
  std::ifstream cover(std::string(GAVLIN_TEST_DATA_DIR) + "/barrier_cover.csv");
  std::string row;
  // The first row holds the column names and is dropped before the rows are parsed as numbers.
  std::getline(cover, row);
  while (std::getline(cover, row)) {
    std::istringstream fields(row);
    std::string name, street, from, to;
    std::getline(fields, name, ',');
    std::getline(fields, street, ',');
    std::getline(fields, from, ',');
    std::getline(fields, to, ',');
    const auto [along, against] = street_elements(std::stoll(street));
    const double f = std::stod(from), t = std::stod(to);
    // Each row describes a street once, in its digitised direction, and is entered for both
    // elements. The against piece is mirrored and its ends swapped so that from stays at or below
    // to: 0.1 to 0.25 becomes 0.75 to 0.9.
    expected[name][along].push_back({f, t});
    expected[name][against].push_back({1.0 - t, 1.0 - f});
  }
  // A file that fails to open just yields no rows, so without this check the test would have
  // nothing to compare with.
  ASSERT_FALSE(expected.empty());
  std::set<std::int64_t> street_eids;
  // There are 19 streets in each of the 20 rows, so the object ids run from 1 to 380. Their
  // element ids are collected to tell streets from avenues in the results below.
  for (std::int64_t oid = 1; oid <= grid_size * (grid_size - 1); ++oid) {
    const auto [along, against] = street_elements(oid);
    street_eids.insert({along, against});
  }

  std::ifstream barriers(std::string(GAVLIN_TEST_DATA_DIR) + "/barrier_geometries.tsv");
  int read = 0;
  while (std::getline(barriers, row)) {
    const std::string name = row.substr(0, row.find('\t'));
    SCOPED_TRACE(name);
    // The geometry type is left open in the import, so the text itself decides whether a line or a
    // polygon comes back, and the casts below pick the matching barrier type.
    const auto shape = Wexo_ostrel::Geometry::Operator_import_from_JSON::local()
                           ->execute(0, Wexo_ostrel::Geometry::Geometry::enum_unknown,
                                     row.substr(row.find('\t') + 1), nullptr)
                           ->get_geometry();
    Pieces actual;
    // The barriers cross avenues as well, but the expected rows are about streets, so pieces on
    // other elements are dropped here.
    const auto add = [&](std::int64_t eid, double from, double to) {
      if (street_eids.count(eid))
        actual[eid].push_back({from, to});
    };
    // Generic because it takes either barrier type. An element in the whole-cover list is added as
    // the piece 0 to 1, which puts it in the same form as the partial ranges and the expected
    // rows.
    const auto collect = [&](const auto& barrier) {
      for (const std::int32_t eid : barrier.m_covered_edges)
        add(eid, 0.0, 1.0);
      for (const auto& range : barrier.m_covered_edge_ranges)
        add(range.eid, range.from_position, range.to_position);
    };
    if (const auto line = std::dynamic_pointer_cast<Wexo_ostrel::Geometry::Polyline>(shape))
      collect(located<trevan::Line_barrier>(line));
    else if (const auto area = std::dynamic_pointer_cast<Wexo_ostrel::Geometry::Polygon>(shape))
      collect(located<trevan::Polygon_barrier>(area));
    else
      FAIL() << "neither a line nor a polygon";
    ++read;
    // Indexing creates an empty entry for a barrier without expected rows, so such a barrier must
    // cover no street at all rather than be skipped.
    Pieces& wanted = expected[name];
    ASSERT_EQ(wanted.size(), actual.size());
    for (auto& [eid, pieces] : wanted) {
      SCOPED_TRACE(eid);
      // An expected element that the locator didn't report gets an empty list here and then fails
      // the size check, as equal map sizes alone don't prove equal keys.
      auto& got = actual[eid];
      // Neither source promises an order of pieces within an element, so both lists are sorted by
      // their start before being compared one by one.
      std::sort(pieces.begin(), pieces.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(pieces.size(), got.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i].first, got[i].first, 1e-9);
        EXPECT_NEAR(pieces[i].second, got[i].second, 1e-9);
      }
    }
  }
  // Guards against a geometry file that opens short or not at all, in which case the loop would
  // check too little and still pass.
  EXPECT_EQ(8, read);
}

TEST_F(Network_barriers_test, far_barriers_cover_nothing_and_relocating_rebuilds)
{
  const auto far = located<trevan::Line_barrier>(line_through({{-5000, -5000}, {-4000, -4000}}));
  EXPECT_TRUE(far.m_covered_edges.empty() && far.m_covered_edge_ranges.empty() &&
              far.m_covered_junctions.empty());

  // One locator serves all three calls below, so the different outcomes come from the relocate
  // flag and the state of the record alone.
  Network_locator locator(*view_, "Minutes", {}, mercator(), mercator());
  std::vector<trevan::Line_barrier> lines{
      trevan::Line_barrier(line_through({{1025, 5050}, {1025, 5150}}))};
  locator.locate_line_barriers(lines, false);
  // Removing one of the two ranges marks the record. Afterwards 1 range means it was left alone, 2
  // that it was rebuilt, and 3 that new ranges were appended to the old.
  lines[0].m_covered_edge_ranges.pop_back();
  EXPECT_FALSE(locator.locate_line_barriers(lines, false));
  EXPECT_EQ(1u, lines[0].m_covered_edge_ranges.size()) << "kept as it was";
  EXPECT_TRUE(locator.locate_line_barriers(lines, true));
  EXPECT_EQ(2u, lines[0].m_covered_edge_ranges.size()) << "rebuilt, not appended to";
}

// Runs the barrier step by itself, without a solve, so that its outputs can be examined directly:
// restrictions, cost adjustments, lifted junctions, errors and warnings.
class Barrier_step_test : public Network_barriers_test {
protected:
  struct Prepared {
    View::Network_barriers barriers;
    View::Network_cost_adjustments adjustments;
    std::unordered_set<std::int64_t> lifted;
    details::Conditions errors, warnings;
  };
  // Runs the step into empty outputs, on the fixture's town unless another network is given. The
  // settings are passed on by reference, so they are not protected from changes by the step.
  Prepared prepare(trevan::Route_settings& settings,
                   const std::shared_ptr<Network>& network = nullptr)
  {
    Prepared out;
    details::initialize_barriers_(network ? network : town_, settings, out.barriers,
                                  out.adjustments, out.lifted, out.errors, out.warnings);
    return out;
  }
  // The smallest settings the step needs. Hierarchy is off, which keeps the step from touching the
  // lifted junctions; tests that look at those switch it on.
  static trevan::Route_settings settings()
  {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_input_spatial_reference = mercator();
    settings.m_output_spatial_reference = mercator();
    settings.m_use_hierarchy = false;
    return settings;
  }
};

// Six barriers with different roles, told apart in the errors by their index: 0 blocks both
// directions, 1 blocks one, 2 adds a cost, 3 names unusable attributes, 4 adds nothing and 5 can't
// be located.
TEST_F(Barrier_step_test, point_barriers_restrict_by_curb_approach_or_add_costs)
{
  const auto [along, against] = street_elements(20);
  const std::int32_t minutes = town_->get_definition().find_attribute("Minutes");
  trevan::Route_settings s = settings();
  // Below the street: on its right.
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  s.m_point_barriers[1].m_curb_approach = trevan::Curb_approach::right_of_vehicle;
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  s.m_point_barriers[2].m_barrier_type = 1;
  s.m_point_barriers[2].set_added_cost("Minutes", 4.0);
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  s.m_point_barriers[3].m_barrier_type = 1;
  // Neither attribute can take an added cost, yet the barrier's index is expected just once in the
  // error, not once per attribute.
  s.m_point_barriers[3].set_added_cost("Oneway", 1.0);
  s.m_point_barriers[3].set_added_cost("AvoidAvenues", 1.0);
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  // A cost barrier with no costs set: it must give no restriction, no adjustment and no error.
  s.m_point_barriers[4].m_barrier_type = 1;
  s.m_point_barriers.emplace_back(point_at(0, 0));
  // Object id 0 names no feature, so the barrier stays unlocated and is reported under index 5.
  s.m_point_barriers[5].override_network_location("Street_lines", 0, 0.5, true);

  const Prepared p = prepare(s);
  std::vector<std::int64_t> restricted;
  for (const View::Edge_position& e : p.barriers.edge_positions) {
    restricted.push_back(e.eid);
    EXPECT_NEAR(e.eid == along ? 0.5 : 0.5, e.position, 1e-12);
  }
  // Compared as a list, so order counts: barrier 0 gives the along and then the against element,
  // and barrier 1 adds the along element again.
  EXPECT_EQ((std::vector<std::int64_t>{along, against, along}), restricted)
      << "either side blocks both directions, right of vehicle only the along one";
  // One cost barrier yields two adjustments because both directions of the street pay it. The
  // barrier with the unusable attributes adds none.
  ASSERT_EQ(2u, p.adjustments.edge_positions.size());
  for (const auto& adjustment : p.adjustments.edge_positions) {
    EXPECT_EQ(minutes, adjustment.second.attribute_index);
    EXPECT_EQ(View::Cost_adjustment_type::add_cost, adjustment.second.type);
    EXPECT_EQ(4.0, adjustment.second.value);
  }
  // Conditions are grouped by code, not sorted by barrier: the unlocated barrier 5 comes before
  // barrier 3 with its attribute error.
  EXPECT_EQ(
      (details::Conditions{{trevan::Solve_code::point_barrier_unlocated, {5}},
                           {trevan::Solve_code::invalid_point_barrier_added_cost_attribute, {3}}}),
      p.errors);
  EXPECT_TRUE(p.warnings.empty());
}

TEST_F(Barrier_step_test, right_of_vehicle_on_the_left_blocks_only_the_against_direction)
{
  const auto [along, against] = street_elements(20);
  trevan::Route_settings s = settings();
  // Above the west-to-east street: on its left, so the right of a vehicle
  // driving west.
  s.m_point_barriers.emplace_back(point_at(1030, 5105));
  s.m_point_barriers[0].m_curb_approach = trevan::Curb_approach::right_of_vehicle;
  s.m_point_barriers.emplace_back(point_at(1030, 5105));
  s.m_point_barriers[1].m_curb_approach = trevan::Curb_approach::left_of_vehicle;
  const Prepared p = prepare(s);
  // Both points project to x 1030. On the against element that is 1 - 0.3 = 0.7, on the along
  // element 0.3, so a position must be read together with its element.
  ASSERT_EQ(2u, p.barriers.edge_positions.size());
  EXPECT_EQ(against, p.barriers.edge_positions[0].eid);
  EXPECT_NEAR(0.7, p.barriers.edge_positions[0].position, 1e-12) << "in the element's direction";
  EXPECT_EQ(along, p.barriers.edge_positions[1].eid);
  EXPECT_NEAR(0.3, p.barriers.edge_positions[1].position, 1e-12);
  EXPECT_TRUE(p.errors.empty());
}

TEST_F(Barrier_step_test, an_empty_network_is_refused_before_anything_is_built)
{
  Definition definition = located_town();
  // The new name matches the prefix of the index files copied into the fixture's folder below.
  definition.set_name("Empty_ND");
  for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                             "_edge_chains", "_source_data"})
    std::filesystem::copy_file(network_test::index_data(std::string("Empty_ND") + suffix),
                               index_folder_ / (std::string("Empty_ND") + suffix));
  const auto empty = std::make_shared<Network>(db_, definition);
  trevan::Route_settings s = settings();
  s.m_point_barriers.emplace_back(point_at(1030, 5105));
  s.m_line_barriers.emplace_back(line_through({{1025, 5050}, {1025, 5150}}));
  // Declared outside the try block, and filled by a direct call instead of through prepare, so
  // that the outputs can still be examined after the exception.
  Prepared p;
  try {
    details::initialize_barriers_(empty, s, p.barriers, p.adjustments, p.lifted, p.errors,
                                  p.warnings);
    // Records the failure without leaving the test, so the checks on the untouched settings and
    // outputs still run.
    ADD_FAILURE() << "no exception";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ(trevan::Exception_value::invalid_network, e.m_value);
  }
  // Both barriers would have been located on the normal town, so these initial values show that
  // the step stopped before placing them.
  EXPECT_EQ(trevan::Location_status::not_located, s.m_point_barriers[0].m_location_status);
  EXPECT_EQ(0, s.m_line_barriers[0].m_location_status);
  EXPECT_TRUE(p.barriers.edge_positions.empty() && p.barriers.edge_ranges.empty());
  EXPECT_TRUE(p.errors.empty() && p.warnings.empty());
}

TEST_F(Barrier_step_test, point_barriers_on_junctions_restrict_or_add_to_the_junction)
{
  const std::int32_t minutes = town_->get_definition().find_attribute("Minutes");
  trevan::Route_settings s = settings();
  s.m_use_hierarchy = true;
  s.m_point_barriers.emplace_back(point_at(0, 0));
  // The explicit location is what places the barrier; the point at the origin is far from the town
  // and plays no part.
  s.m_point_barriers[0].override_network_location("Junction_points", 22, 0.0, true);
  s.m_point_barriers.emplace_back(point_at(0, 0));
  s.m_point_barriers[1].override_network_location("Junction_points", 23, 0.0, true);
  s.m_point_barriers[1].m_barrier_type = 1;
  s.m_point_barriers[1].set_added_cost("Minutes", 3.0);
  const Prepared p = prepare(s);
  EXPECT_EQ((std::vector<std::int64_t>{22}), p.barriers.junction_eids);
  ASSERT_EQ(1u, p.adjustments.junction_adjustments.size());
  EXPECT_EQ(23, p.adjustments.junction_adjustments[0].first);
  EXPECT_EQ(minutes, p.adjustments.junction_adjustments[0].second.attribute_index);
  EXPECT_EQ(3.0, p.adjustments.junction_adjustments[0].second.value);
  // Restricting and cost-adding barriers alike start the detour search, so junction 23 is gathered
  // although it stays open.
  EXPECT_TRUE(p.lifted.count(22) && p.lifted.count(23)) << "both gathered for the detour";
  EXPECT_TRUE(p.errors.empty());
}

TEST_F(Barrier_step_test, line_and_polygon_barriers_restrict_or_scale_and_warn_when_empty)
{
  const auto [along, against] = street_elements(20);
  const std::int32_t minutes = town_->get_definition().find_attribute("Minutes");
  trevan::Route_settings s = settings();
  s.m_polygon_barriers.emplace_back(rectangle(990, 5090, 1110, 5110));
  // The first polygon scales costs instead of closing anything. It covers both elements of street
  // 20 and junctions 21 and 22 whole, which gives two edge and two junction adjustments.
  s.m_polygon_barriers[0].m_barrier_type = 1;
  s.m_polygon_barriers[0].set_scale_factor_for_cost("Minutes", 2.0);
  s.m_polygon_barriers.emplace_back(rectangle(-900, -900, -800, -800));
  s.m_polygon_barriers.emplace_back(rectangle(990, 5090, 1110, 5110));
  s.m_polygon_barriers[2].m_barrier_type = 1;
  s.m_polygon_barriers[2].set_scale_factor_for_cost("Oneway", 2.0);
  s.m_line_barriers.emplace_back(line_through({{1025, 5050}, {1025, 5150}}));
  s.m_line_barriers.emplace_back(line_through({{-900, -900}, {-800, -800}}));

  const Prepared p = prepare(s);
  ASSERT_EQ(2u, p.adjustments.edge_adjustments.size());
  std::set<std::int64_t> scaled;
  for (const auto& adjustment : p.adjustments.edge_adjustments) {
    scaled.insert(adjustment.first);
    EXPECT_EQ(minutes, adjustment.second.attribute_index);
    EXPECT_EQ(View::Cost_adjustment_type::scale_cost, adjustment.second.type);
    EXPECT_EQ(2.0, adjustment.second.value);
  }
  EXPECT_EQ((std::set<std::int64_t>{along, against}), scaled);
  EXPECT_EQ(2u, p.adjustments.junction_adjustments.size());
  // Of the restricting barriers, one line only crosses the street and the others miss the town.
  // The polygon that covers elements whole scales them, so none may end up closed.
  EXPECT_TRUE(p.barriers.edge_eids.empty());
  ASSERT_EQ(2u, p.barriers.edge_ranges.size()) << "the crossing line, both directions";
  EXPECT_EQ(p.barriers.edge_ranges[0].from_position, p.barriers.edge_ranges[0].to_position);
  EXPECT_EQ((details::Conditions{
                {trevan::Solve_code::invalid_polygon_barrier_scaled_cost_attribute, {2}}}),
            p.errors);
  // Line and polygon barriers are counted separately, so each index 1 refers to its own list.
  // Covering nothing is a warning and leaves the errors alone.
  EXPECT_EQ((details::Conditions{{trevan::Solve_code::line_barrier_covers_nothing, {1}},
                                 {trevan::Solve_code::polygon_barrier_covers_nothing, {1}}}),
            p.warnings);
}

TEST_F(Barrier_step_test, no_barriers_leave_everything_empty)
{
  trevan::Route_settings s = settings();
  s.m_use_hierarchy = true;
  Prepared p;
  // Seeded with an id so that the check below can tell a cleared set from one that was never
  // touched.
  p.lifted = {7};
  details::initialize_barriers_(town_, s, p.barriers, p.adjustments, p.lifted, p.errors,
                                p.warnings);
  EXPECT_TRUE(p.lifted.empty()) << "cleared by the detour search";
  EXPECT_TRUE(p.barriers.edge_positions.empty() && p.adjustments.edge_positions.empty());
  EXPECT_TRUE(p.errors.empty() && p.warnings.empty());

  // Turning the Level attribute into a descriptor leaves the network without a hierarchy. Asking
  // for hierarchy then gives a warning without any barrier index, and no error.
  const auto flat = open_town(located_town(true, [](std::vector<Definition::Attribute>& a) {
    attribute_named(a, "Level").type = Definition::Attribute_type::descriptor;
  }));
  const Prepared q = prepare(s, flat);
  EXPECT_EQ((details::Conditions{{trevan::Solve_code::network_has_no_hierarchy_attribute, {}}}),
            q.warnings);
}

TEST_F(Barrier_step_test, the_detour_search_lifts_a_bounded_neighbourhood_of_each_barrier)
{
  trevan::Route_settings s = settings();
  s.m_use_hierarchy = true;
  // A junction in the middle of the grid: its neighbourhood grows ring by
  // ring until more than 99 junctions are found.
  const auto [x, y] = junction_xy(10, 10);
  s.m_point_barriers.emplace_back(point_at(x, y));
  s.m_point_barriers[0].override_network_location("Junction_points", 211, 0.0, true);
  const Prepared p = prepare(s);
  EXPECT_TRUE(p.lifted.count(211));
  // If each ring lies one block further out, ring d adds 4d junctions: 85 are reached within six
  // steps and 113 within seven. The seventh ring still fits inside the 20 by 20 grid, so the count
  // isn't cut short by its edge.
  EXPECT_GT(p.lifted.size(), 100u);
  EXPECT_LT(p.lifted.size(), 200u) << "stops after the ring that passes 99";

  // Without the hierarchy nothing is lifted or gathered.
  s.m_use_hierarchy = false;
  Prepared q;
  // With hierarchy off the seeded id has to survive, unlike in the run with hierarchy on and no
  // barriers, where the set is cleared.
  q.lifted = {5};
  details::initialize_barriers_(town_, s, q.barriers, q.adjustments, q.lifted, q.errors,
                                q.warnings);
  EXPECT_EQ((std::unordered_set<std::int64_t>{5}), q.lifted);
}

TEST_F(Barrier_step_test, a_small_region_lifts_exactly_its_reachable_junctions)
{
  // Only the four streets around the first block are open.
  View::Network_barriers closed;
  const std::unordered_set<std::int64_t> keep{1, 2, 21, 22};
  // Closes each edge that has an end outside the four corner junctions, so only edges between two
  // of them stay open. Edge ids are taken to run from 1 to the element count.
  for (std::int64_t e = 1; e <= view_->get_element_count(View::Element_type::edge); ++e) {
    const auto ends = view_->get_from_to_junctions(e);
    if (!keep.count(ends.first) || !keep.count(ends.second))
      closed.edge_eids.push_back(e);
  }
  const View view(town_, 3, nullptr, nullptr, &closed);
  std::unordered_set<std::int64_t> lifted;
  // Far fewer than 99 junctions can be reached, so the search has to end by running out of open
  // edges. The starting junction is part of the result.
  details::perform_barrier_detour_search_(view, {1}, lifted);
  EXPECT_EQ(keep, lifted);
}

} // namespace
} // namespace route_test

namespace route_test {
namespace {

TEST_F(Barrier_step_test, the_solve_locates_its_stops_around_the_barriers_it_prepared)
{
  trevan::Route_settings s = settings();
  s.m_use_hierarchy = true;
  s.m_stops = {trevan::Stop("a", point_at(1030, 5110)), trevan::Stop("b", point_at(1030, 5210))};
  // Each stop lies 10 m above its street, 20 and 39. Without barriers nothing is lifted, even
  // though hierarchy is on.
  auto checked = details::check_settings_(town_, s);
  EXPECT_EQ(20, s.m_stops[0].m_network_location.object_id);
  EXPECT_EQ(39, s.m_stops[1].m_network_location.object_id);
  EXPECT_TRUE(checked->lifted_junctions.empty());

  // Street 20 closed along its whole length: the first stop goes to the
  // nearest feature that can still be driven.
  s.m_relocate_stops = true;
  s.m_line_barriers.emplace_back(line_through({{1000, 5100}, {1100, 5100}}));
  checked = details::check_settings_(town_, s);
  EXPECT_EQ(2u, checked->barriers.edge_eids.size());
  EXPECT_FALSE(checked->lifted_junctions.empty());
  const trevan::Network_location& moved = s.m_stops[0].m_network_location;
  // Object ids are unique only within a source, so both are compared: feature 20 of another source
  // would be a valid new place.
  EXPECT_FALSE(moved.source_index == streets && moved.object_id == 20);
  EXPECT_NE(trevan::Location_status::not_located, s.m_stops[0].m_location_status);
}

} // namespace
} // namespace route_test

namespace route_test {
namespace {

// Barrier problems are settings errors of the solve, thrown with the
// others in the order the steps find them: attributes, barriers, stops.
TEST_F(Barrier_step_test, a_solve_throws_barrier_errors_between_attribute_and_stop_errors)
{
  trevan::Route_settings s = settings();
  s.m_restriction_attribute_names = {"Nope"};
  // A single stop, placed on street 20, serves two later errors: there are too few stops for a
  // route, and the first polygon closes the street under it.
  s.m_stops = {located_stop(streets, 20, 0.25)};
  s.m_point_barriers.emplace_back(point_at(0, 0));
  s.m_point_barriers[0].override_network_location("Street_lines", 0, 0.5, true);
  s.m_point_barriers.emplace_back(point_at(1050, 5095));
  s.m_point_barriers[1].m_barrier_type = 1;
  s.m_point_barriers[1].set_added_cost("Oneway", 1.0);
  s.m_line_barriers.emplace_back(line_through({{-900, -900}, {-800, -800}}));
  s.m_line_barriers[0].m_barrier_type = 1;
  s.m_line_barriers[0].set_scale_factor_for_cost("Level", 2.0);
  s.m_polygon_barriers.emplace_back(rectangle(990, 5090, 1110, 5110));
  s.m_polygon_barriers.emplace_back(rectangle(990, 5090, 1110, 5110));
  s.m_polygon_barriers[1].m_barrier_type = 1;
  s.m_polygon_barriers[1].set_scale_factor_for_cost("Nope", 2.0);
  trevan::Route_task task(town_);
  const trevan::Route_cancel cancel;
  try {
    task.solve(s, cancel);
    FAIL() << "no failure";
  } catch (const trevan::Trevan_exception& e) {
    using Code = trevan::Solve_code;
    EXPECT_EQ(trevan::Exception_value::invalid_route_settings, e.m_value);
    // The list is compared in order. The far line covers nothing, but only its unusable scale
    // attribute appears here.
    EXPECT_EQ((details::Conditions{{Code::invalid_restriction_attribute, {0}},
                                   {Code::point_barrier_unlocated, {0}},
                                   {Code::invalid_point_barrier_added_cost_attribute, {1}},
                                   {Code::invalid_line_barrier_scaled_cost_attribute, {0}},
                                   {Code::invalid_polygon_barrier_scaled_cost_attribute, {1}},
                                   {Code::insufficient_number_of_stops, {}},
                                   // Under the first polygon, which closes street 20.
                                   {Code::stop_on_non_traversable_element, {0}}}),
              e.m_conditions);
    EXPECT_EQ(5013, e.code()) << "the first condition decides";
  }
}

// Along street 20 from a quarter to three quarters: a barrier between the
// stops adds its cost or forces a detour, and barriers that cover nothing
// are warned of in the result; a stop the barriers shut in has no path.
TEST_F(Barrier_step_test, a_solve_pays_for_or_drives_round_the_barriers)
{
  trevan::Route_task task(town_);
  const trevan::Route_cancel cancel;
  // Builds new settings for each run, because a solve writes results into the stops of the
  // settings it is given, as the cumulative cost read below shows.
  const auto along_street = [this] {
    trevan::Route_settings s = settings();
    s.m_stops = {located_stop(streets, 20, 0.25), located_stop(streets, 20, 0.75)};
    s.m_output_lines = trevan::Route_shape_type::straight_line;
    return s;
  };
  const auto total = [](const trevan::Route_result& result) {
    return result.m_total_costs.at("Minutes");
  };
  trevan::Route_settings plain = along_street();
  const trevan::Route_result direct = task.solve(plain, cancel);
  ASSERT_GT(total(direct), 0.0);

  trevan::Route_settings costly = along_street();
  costly.m_point_barriers.emplace_back(point_at(1050, 5095));
  costly.m_point_barriers[0].m_barrier_type = 1;
  costly.m_point_barriers[0].set_added_cost("Minutes", 0.5);
  // The barrier sits at 0.5, between the stops at 0.25 and 0.75, so driving straight on passes it
  // once and pays 0.5 more. That is still cheaper than the detour measured next.
  EXPECT_NEAR(total(direct) + 0.5, total(task.solve(costly, cancel)), 1e-9);

  trevan::Route_settings closed = along_street();
  // The same point with the default barrier type closes the street instead of adding a cost, so
  // the route has to leave it and come round to the second stop.
  closed.m_point_barriers.emplace_back(point_at(1050, 5095));
  const trevan::Route_result detour = task.solve(closed, cancel);
  EXPECT_GT(total(detour), total(direct) + 0.5) << "round a block";
  EXPECT_NEAR(total(detour), closed.m_stops[1].get_cumulative_cost("Minutes"), 1e-9);

  // Both ends of street 20 closed: the first stop reaches nothing beyond
  // it, and the solve fails naming the leg, with no stop outputs left.
  trevan::Route_settings cut_off = along_street();
  // The second stop moves to the next street north, so a route has to pass one of the ends of
  // street 20. With both junctions closed there is no way out.
  cut_off.m_stops[1] = located_stop(streets, 39, 0.5);
  const auto ends = view_->get_from_to_junctions(street_elements(20).first);
  for (const std::int64_t junction : {ends.first, ends.second}) {
    cut_off.m_point_barriers.emplace_back(point_at(0, 0));
    // Locations are given by source object id, so the junction element's id is first turned back
    // into the object it came from.
    cut_off.m_point_barriers.back().override_network_location(
        "Junction_points", view_->get_source_object_for_junction(junction).object_id, 0.0, true);
  }
  try {
    task.solve(cut_off, cancel);
    ADD_FAILURE() << "no failure";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ(5022, e.code());
    // The two indices name the stops at the start and end of the leg that failed.
    EXPECT_EQ((details::Conditions{{trevan::Solve_code::no_path_found_between_stops, {0, 1}}}),
              e.m_conditions);
  }
  for (const trevan::Stop& stop : cut_off.m_stops) {
    EXPECT_EQ(-1, stop.m_sequence);
    EXPECT_TRUE(stop.m_cumulative_costs.empty());
  }

  trevan::Route_settings far = along_street();
  far.m_line_barriers.emplace_back(line_through({{-900, -900}, {-800, -800}}));
  far.m_polygon_barriers.emplace_back(rectangle(-900, -900, -800, -800));
  const trevan::Route_result unchanged = task.solve(far, cancel);
  EXPECT_NEAR(total(direct), total(unchanged), 1e-9);
  // Barriers that miss the town don't stop the solve: the cost equals the direct one, and the
  // warnings arrive in the result's conditions.
  EXPECT_EQ((details::Conditions{{trevan::Solve_code::line_barrier_covers_nothing, {0}},
                                 {trevan::Solve_code::polygon_barrier_covers_nothing, {0}}}),
            unchanged.m_conditions);
}

} // namespace
} // namespace route_test
