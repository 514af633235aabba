// The reverse search over the generated search town (points in a metre
// projection), against a scan of its reference table: the nearest record
// within the distance, a record exactly at the distance included.
#include "parser_test_support.h"
#include "search_test_support.h"

#include "engine/database_record.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

struct Town_locator {
  parser_test::Locator l;
  std::unique_ptr<Parser> parser;
  Town_locator()
  {
    l.config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
    parser = std::make_unique<Parser>(l.config, search_test::open_town());
  }

  // The record id and distance of the answer; none when there is none.
  std::pair<std::uint32_t, double> nearest(double x, double y, double search, double max)
  {
    Candidate_list out;
    parser->find_location(Geometry::Point(x, y), search, max, "Address", out);
    if (out.empty())
      return {Parser::none, 0.0};
    EXPECT_EQ(out.size(), 1u);
    const auto& g = static_cast<const Geometry::Point&>(*out[0]->get_geometry());
    return {out[0]->get_record()->get_id(), std::hypot(g.get_x() - x, g.get_y() - y)};
  }
};

TEST(Parser_reverse, nearest_town_record_against_a_scan)
{
  Town_locator town;
  const auto& rows = search_test::town_rows();
  std::ifstream in(index_test::data_path("search_town_reverse.txt"));
  std::string line;
  int answered = 0;
  int queries = 0;
  while (std::getline(in, line)) {
    std::istringstream q(line);
    double x = 0, y = 0, radius = 0;
    q >> x >> y >> radius;
    // Only the nearest within the smaller distance counts, even though the
    // search reaches further.
    const double max = radius / 2;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& row : rows)
      best = std::min(best, std::hypot(row.x - x, row.y - y));
    const auto found = town.nearest(x, y, radius, max);
    ++queries;
    if (best <= max) {
      ++answered;
      ASSERT_NE(found.first, Parser::none) << line;
      EXPECT_DOUBLE_EQ(found.second, best) << line;
      const auto& row = rows.at(found.first);
      EXPECT_DOUBLE_EQ(std::hypot(row.x - x, row.y - y), best) << line;
    } else {
      EXPECT_EQ(found.first, Parser::none) << line;
    }
  }
  EXPECT_GT(queries, 0);
  EXPECT_GT(answered, 0);
}

TEST(Parser_reverse, a_record_exactly_at_the_distance_is_found)
{
  Town_locator town;
  const auto& row = search_test::town_rows().at(10);
  // Straight east of the record by 3 m: the distance is exactly 3.
  const auto at = town.nearest(row.x + 3.0, row.y, 3.0, 3.0);

  if (at.first != Parser::none) {
    EXPECT_DOUBLE_EQ(at.second, 3.0);
  } else {
    ADD_FAILURE() << "the record at the distance was not found";
  }
  const auto beyond = town.nearest(row.x + 3.0, row.y, 3.0, 2.999);
  EXPECT_TRUE(beyond.first == Parser::none || beyond.second <= 2.999);
}

// Far from the equator a degree of longitude is short: the search must
// reach as far east and west as the distance measured there allows, across
// the antimeridian and the pole too (tools/reverse_high_latitudes.py). The
// geodesic distances, from GeographicLib's GeodSolve (Debian 12
// geographiclib-tools), e.g. `echo 60 10 60 10.15 | GeodSolve -i`:
// record 0 lies 8,370 m east of (10, 60), record 1 13,370 m north of it,
// record 2 7,637 m from (179.85, 70) and record 3 2,234 m from (0, 89.99).
// From (90, -89.99) record 5, 170 degrees of longitude round the pole, lies
// 2,225 m off and record 6, due north, 2,792 m: the nearer is the one more
// degrees away. Record 7 lies a degree of great circle (111,600 m) from
// (-60, 60), 2.0003 degrees of longitude east, past the degree over the
// cosine of the latitude.
TEST(Parser_reverse, reaches_as_far_in_longitude_as_the_latitude_allows)
{
  parser_test::Locator l;
  l.config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = index_test::data_path("reverse_high_latitudes.lox");
  p.field_positions = {{"Street", 0}, {"Shape", 1}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  Parser parser(l.config, dm);
  const double metre = 180.0 / (M_PI * 6378137.0); // in degrees of arc, as the locator measures
  struct Case {
    double x, y, metres;
    std::uint32_t want;
  } cases[] = {
      {10.0, 60.0, 10000, 0},
      {10.0, 60.0, 8000, Parser::none},
      {10.0, 60.0, 20000, 0},
      {179.85, 70.0, 10000, 2},
      {179.85, 70.0, 5000, Parser::none},
      {0.0, 89.99, 5000, 3},
      {90.0, -89.99, 3000, 5},
      {90.0, -89.99, 2500, 5},
      {90.0, -89.99, 2000, Parser::none},
      {-60.0, 60.0, 111320, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.metres));
    Candidate_list out;
    parser.find_location(Geometry::Point(c.x, c.y), c.metres * metre, c.metres * metre, "Address",
                         out);
    if (c.want == Parser::none) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    EXPECT_EQ(out.size(), 1u);
    if (!out.empty()) {
      EXPECT_EQ(out[0]->get_record()->get_id(), c.want);
    }
  }
}

// Moves every candidate to one place, so that all features tie.
class Same_place_plugin final : public Plugin_method {
public:
  void initialize(Property_set&, std::vector<Equivalency_table*>*, const Plugin_field_map&) override
  {
  }
  void calculate(Value_buffer* parameters, Property_set*, Variant& result) override
  {
    Variant c;
    parameters->get_value(2, c);
    c.get_candidate()->set_geometry(std::make_shared<Geometry::Point>(place));
    result = c;
  }
  Geometry::Point place;
};

TEST(Parser_reverse, ties_keep_the_first_feature_delivered)
{
  Town_locator town;
  auto plugin = std::make_shared<Same_place_plugin>();
  town.l.config->mapping_schema().reverse_geocodings["Address"].plugin = plugin;
  const auto& row = search_test::town_rows().at(100);
  plugin->place = Geometry::Point(row.x + 1, row.y);
  Search_context_impl context;
  context.initialize(search_test::open_town());
  std::shared_ptr<Record_cursor> cursor;
  ASSERT_TRUE(context.find_reverse({row.x, row.y}, 60, &cursor));
  const std::vector<std::uint32_t> delivered = search_test::ids_of(*cursor);
  ASSERT_GT(delivered.size(), 1u);
  const auto found = town.nearest(row.x, row.y, 60, 60);
  EXPECT_EQ(found.first, delivered.front());
  EXPECT_DOUBLE_EQ(found.second, 1.0);
}

// Sees every record near the point in one session and answers with the
// first.
class Session_plugin final : public Plugin_method {
public:
  void initialize(Property_set&, std::vector<Equivalency_table*>*, const Plugin_field_map&) override
  {
  }
  bool requires_session() const override { return true; }
  void start_session(Value_buffer* parameters) override
  {
    ++sessions;
    Variant distance;
    parameters->get_value(1, distance);
    search_distance = static_cast<double>(distance);
  }
  void calculate(Value_buffer* parameters, Property_set*, Variant&) override
  {
    Variant c;
    parameters->get_value(0, c);
    seen.push_back(c.get_candidate()->get_record()->get_id());
    if (!first)
      first = c.get_candidate();
  }
  void finish_session(Property_set*, Variant& result) override
  {
    if (first)
      result = Variant(first);
  }
  int sessions = 0;
  double search_distance = 0;
  std::vector<std::uint32_t> seen;
  std::shared_ptr<Candidate> first;
};

TEST(Parser_reverse, a_session_plugin_sees_every_record_near_the_point)
{
  Town_locator town;
  auto plugin = std::make_shared<Session_plugin>();
  town.l.config->mapping_schema().reverse_geocodings["Address"].plugin = plugin;
  const auto& row = search_test::town_rows().at(200);
  Search_context_impl context;
  context.initialize(search_test::open_town());
  std::shared_ptr<Record_cursor> cursor;
  ASSERT_TRUE(context.find_reverse({row.x, row.y}, 60, &cursor));
  const std::vector<std::uint32_t> delivered = search_test::ids_of(*cursor);
  const auto found = town.nearest(row.x, row.y, 60, 1);
  EXPECT_EQ(plugin->sessions, 1);
  EXPECT_EQ(plugin->search_distance, 60.0);
  EXPECT_EQ(plugin->seen, delivered);
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(found.first, delivered.front());
}

// The order the reverse search measures features in is free, its answer is
// not: the nearest at or within the largest distance, the first delivered
// among equals, as one pass over the features in delivery order finds it.
TEST(Parser_reverse, nearest_of_bounded_features_is_that_of_a_pass_in_delivery_order)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto in_order = [](const std::vector<double>& d, double max) {
    std::size_t answer = d.size();
    double best = max;
    for (std::size_t i = 0; i < d.size(); ++i)
      if (answer == d.size() ? d[i] <= best : d[i] < best) {
        answer = i;
        best = d[i];
      }
    return answer;
  };
  struct Case {
    const char* what;
    std::vector<double> bounds, distances;
    double max;
    std::size_t answer;
    std::vector<std::size_t> measured; // in this order
  };
  const Case cases[] = {
      {"nearest box first, farther boxes never measured",
       {3, 0.5, 2.5, 1},
       {3.5, 2, 4, 1.5},
       10,
       3,
       {1, 3}},
      {"an equal later feature with a nearer box does not win", {1, 0}, {2, 2}, 10, 0, {1, 0}},
      {"exactly at the largest distance", {0, 0}, {5, 6}, 5, 0, {0, 1}},
      {"all beyond the largest distance", {0, 4.25}, {4.5, 4.5}, 4, 2, {0}},
      {"boxes beyond the largest distance are not measured", {6, 7}, {6, 7}, 5, 2, {}},
      {"no feature (not a number) is passed over", {0, 0}, {nan, 3}, 5, 1, {0, 1}},
      {"a bound that is not a number bounds nothing", {nan, 2}, {1, 2.5}, 5, 0, {0}},
      {"nothing delivered", {}, {}, 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> measured;
    const std::size_t got = nearest_delivered(c.bounds, c.max, [&](std::size_t i) {
      measured.push_back(i);
      return c.distances[i];
    });
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(got, in_order(c.distances, c.max));
    EXPECT_EQ(measured, c.measured);
  }

  // Many features on a few distances, so that ties are common, with bounds
  // anywhere below their distances.
  std::mt19937 random(139);
  for (int round = 0; round < 2000; ++round) {
    const std::size_t n = random() % 12;
    std::vector<double> d(n), bounds(n);
    for (std::size_t i = 0; i < n; ++i) {
      d[i] = static_cast<double>(random() % 6);
      bounds[i] = d[i] * static_cast<double>(random() % 5) / 4.0;
    }
    const double max = static_cast<double>(random() % 7);
    EXPECT_EQ(nearest_delivered(bounds, max, [&d](std::size_t i) { return d[i]; }),
              in_order(d, max))
        << "round " << round;
  }
}

TEST(Parser_reverse, distances_to_features)
{
  const auto wgs = Geometry::Spatial_reference::create(4326);
  const auto utm = Geometry::Spatial_reference::create(32618);
  auto square = std::make_shared<Geometry::Polygon>();
  square->start_path(0, 0);
  square->line_to(0, 10);
  square->line_to(10, 10);
  square->line_to(10, 0);
  auto street = std::make_shared<Geometry::Polyline>();
  street->start_path(0, 0);
  street->line_to(100, 0);
  struct Case {
    const char* what;
    std::shared_ptr<Geometry::Geometry> feature;
    Geometry::Point query;
    std::shared_ptr<Geometry::Spatial_reference> reference;
    double distance;
    bool moved;
    double x, y;
  } cases[] = {
      {"a point, planar", std::make_shared<Geometry::Point>(3, 4), {0, 0}, utm, 5, false, 0, 0},
      {"a point across the antimeridian on the equator",
       std::make_shared<Geometry::Point>(-179.9, 0),
       {179.9, 0},
       wgs,
       0.2,
       false,
       0,
       0},
      {"the same point one turn round",
       std::make_shared<Geometry::Point>(180.1, 0),
       {179.9, 0},
       wgs,
       0.2,
       false,
       0,
       0},
      {"inside an area: 0, at the nearest boundary point", square, {2, 5}, utm, 0, true, 0, 5},
      {"outside an area", square, {13, 5}, utm, 3, true, 10, 5},
      {"a street", street, {40, 7}, utm, 7, true, 40, 0},
      {"a street in degrees is measured in the plane", street, {40, 7}, wgs, 7, true, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Geometry::Geometry> nearest;
    EXPECT_NEAR(distance_to_feature(*c.feature, c.query, c.reference, &nearest), c.distance, 1e-9);
    ASSERT_EQ(nearest != nullptr, c.moved);
    if (c.moved) {
      const auto& p = static_cast<const Geometry::Point&>(*nearest);
      EXPECT_NEAR(p.get_x(), c.x, 1e-9);
      EXPECT_NEAR(p.get_y(), c.y, 1e-9);
    }
  }
}

// A point's distance in degrees is the great circle's on the sphere the
// locator converts metres on, so it keeps within the sphere's 0.6 % of the
// geodesic on the ellipsoid everywhere: across the antimeridian, round and
// over a pole. The metres are GeographicLib's, e.g. `echo -89.99 90 -89.99
// -100 | GeodSolve -i` (latitude first).
TEST(Parser_reverse, point_distances_keep_to_the_geodesic)
{
  const auto wgs = Geometry::Spatial_reference::create(4326);
  const double metres_per_degree = 20015077.0 / 180.0;
  struct Case {
    double qx, qy, x, y, metres;
  } cases[] = {
      {90, -89.99, -100, -89.99, 2225.379},
      {-90, -89.99, 100, -89.99, 2225.379},
      {90, -89.99, 90, -89.965, 2792.349},
      {0, 89, 180, 89, 223387.730},
      {0, 89.99, 180, 89.99, 2233.880},
      {0, 90, 123, 89.9, 11169.398},
      {179.9, 0, -179.9, 0, 22263.898},
      {179.9, 60, -179.9, 60, 11159.996},
      {-180, 80, 180, 80, 0},
      {10, 60, 10.15, 60, 8369.998},
      {10, 45, 10.1, 45.1, 13622.221},
      {0, 0, 0.01, 0.01, 1569.035},
      {-170, -45, -170.2, -44.9, 19302.996},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qx) + " " + std::to_string(c.qy) + " to " + std::to_string(c.x) +
                 " " + std::to_string(c.y));
    const double d =
        distance_to_feature(Geometry::Point(c.x, c.y), Geometry::Point(c.qx, c.qy), wgs, nullptr);
    EXPECT_NEAR(d * metres_per_degree, c.metres, c.metres * 0.006 + 1e-6);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
