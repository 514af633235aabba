// The landmark browser over stored landmark classes in a geographic and a
// projected reference: which rows match which segment and section, with
// what nearest point, distance and azimuth, against the matches computed
// with GeographicLib and shapely (tests/data/landmarks); the tolerance
// edge, levels, null fields and degenerate shapes.
#include "landmark_tables_fixture.h"
#include "route_network_fixture.h"

#include "landmark_browser.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace landmark_tables;
using trevan::Landmark_browser;
using trevan::Landmark_location;
using trevan::Route_segment;
using Point_2D = geometry::Point_2D;

constexpr double oracle_tolerance = 25.0;

struct Expected_match {
  std::int64_t oid;
  int segment;
  int section;
  Point_2D nearest;
  double distance;
  std::optional<double> azimuth;
};

std::vector<Expected_match> committed_matches(int srid, const std::string& search)
{
  std::vector<Expected_match> matches;
  for (const auto& f : csv_rows("matches.csv", srid)) {
    if (f[1] != search)
      continue;
    Expected_match match{std::stoll(f[2]), std::stoi(f[3]),
                         std::stoi(f[4]),  Point_2D(std::stod(f[5]), std::stod(f[6])),
                         std::stod(f[7]),  std::nullopt};
    if (f.size() > 8 && !f[8].empty())
      match.azimuth = std::stod(f[8]);
    matches.push_back(match);
  }
  return matches;
}

std::vector<Landmark_location> all_locations(Landmark_browser& browser)
{
  std::vector<Landmark_location> found;
  Landmark_location location;
  while (browser.go_next(location))
    found.push_back(location);
  return found;
}

class Landmark_browser_test : public route_test::Route_network_test,
                              public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    table_ = create_landmark_table(db_, "Marks", GetParam(), committed_landmarks(GetParam()));
  }

  trevan::Landmarks_context context(double tolerance) const
  {
    return context_of(table_, "Marks", tolerance, GetParam());
  }

  std::shared_ptr<gdb::Table> table_;
};

TEST_P(Landmark_browser_test, matches_what_the_oracle_matched)
{
  const int srid = GetParam();
  const auto segments = committed_segments(srid);
  ASSERT_EQ(2u, segments.size());
  Route_segment point_segment;
  point_segment.record_index = 0;
  point_segment.level = 0;
  point_segment.shape = std::make_shared<geometry::Point>(
      static_cast<const geometry::Polyline&>(*segments[0].shape).get_xy(0));
  point_segment.from_position = point_segment.to_position = 0.0;
  struct Search {
    const char* name;
    std::vector<Route_segment> segments;
    bool use_level;
  } searches[] = {{"lines", segments, false},
                  {"lines_by_level", segments, true},
                  {"point", {point_segment}, false}};
  for (const Search& search : searches) {
    SCOPED_TRACE(search.name);
    Landmark_browser browser(context(oracle_tolerance));
    browser.search(search.segments, search.use_level);
    const auto found = all_locations(browser);
    const auto expected = committed_matches(srid, search.name);
    ASSERT_EQ(expected.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Expected_match& e = expected[i];
      const Landmark_location& l = found[i];
      SCOPED_TRACE("landmark " + std::to_string(e.oid));
      EXPECT_EQ(e.oid, l.feature_id);
      EXPECT_EQ(search.segments[static_cast<std::size_t>(e.segment)].record_index,
                l.route_segment.record_index);
      EXPECT_EQ(e.section, l.section_index);
      // Stored coordinates come back on the storage grid with the
      // decoding's rounding (a few nanometres).
      const double scale = srid == 4326 ? 1e-9 : 1e-6;
      EXPECT_NEAR(e.nearest.x, l.nearest_point.x, scale);
      EXPECT_NEAR(e.nearest.y, l.nearest_point.y, scale);
      EXPECT_NEAR(e.distance, l.distance, 1e-3);
      // The decoding's nanometres turn the azimuth of a landmark 5 m away
      // by a few 1e-8 degrees.
      if (e.azimuth)
        EXPECT_NEAR(*e.azimuth, l.azimuth, 1e-7);
      else
        EXPECT_EQ(std::numeric_limits<double>::max(), l.azimuth);
      // The label is read back as stored; a null label is empty.
      EXPECT_EQ(e.oid == 6 ? "" : "Mark", l.label);
    }
  }
}

// Landmark 4 lies exactly at the tolerance when the tolerance is its own
// distance; landmark 5, a millimetre farther, is inside the grown query
// envelope and still does not match.
TEST_P(Landmark_browser_test, the_tolerance_is_inclusive_to_the_millimetre)
{
  const auto segments = committed_segments(GetParam());
  Landmark_browser loose(context(oracle_tolerance));
  loose.search(segments, false);
  double edge = 0.0;
  double farther = 0.0;
  for (const auto& l : all_locations(loose)) {
    if (l.feature_id == 4)
      edge = l.distance;
    if (l.feature_id == 5)
      farther = l.distance;
  }
  ASSERT_GT(edge, 0.0);
  double oracle_edge = 0.0;
  double oracle_farther = 0.0;
  for (const auto& e : committed_matches(GetParam(), "lines")) {
    if (e.oid == 4)
      oracle_edge = e.distance;
    if (e.oid == 5)
      oracle_farther = e.distance;
  }
  ASSERT_GT(oracle_farther - oracle_edge, 0.0009);
  EXPECT_NEAR(oracle_farther - oracle_edge, farther - edge, 1e-6);

  Landmark_browser exact(context(edge));
  exact.search(segments, false);
  std::vector<int> ids;
  for (const auto& l : all_locations(exact))
    ids.push_back(l.feature_id);
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 4));
  EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), 5));
}

// A browser searched again starts over with the new segments.
TEST_P(Landmark_browser_test, a_new_search_replaces_the_previous_one)
{
  const auto segments = committed_segments(GetParam());
  Landmark_browser browser(context(oracle_tolerance));
  browser.search(segments, false);
  Landmark_location location;
  ASSERT_TRUE(browser.go_next(location));
  browser.search({segments[1]}, false);
  std::vector<int> ids;
  for (const auto& l : all_locations(browser))
    ids.push_back(l.feature_id);
  EXPECT_EQ((std::vector<int>{3, 6, 7}), ids);
}

INSTANTIATE_TEST_SUITE_P(Geographic_and_projected, Landmark_browser_test,
                         ::testing::Values(4326, 3857));

class Landmark_browser_shapes : public route_test::Route_network_test {};

// A one-vertex polyline has no section: a landmark on its vertex is not
// matched, while the same vertex as a point segment matches it.
TEST_F(Landmark_browser_shapes, a_single_vertex_polyline_never_matches)
{
  const Point_2D vertex(500000.0, 4000000.0);
  const auto table =
      create_landmark_table(db_, "Marks", 3857, {{1, Point_2D(500001.0, 4000000.0), "A", 0}});
  auto lonely = std::make_shared<geometry::Polyline>();
  lonely->start_path(vertex);
  Landmark_browser browser(context_of(table, "Marks", 10.0, 3857));
  browser.search({Route_segment(0, lonely, -1, 0.0, 1.0)}, false);
  Landmark_location location;
  EXPECT_FALSE(browser.go_next(location));

  Route_segment point;
  point.record_index = 0;
  point.shape = std::make_shared<geometry::Point>(vertex);
  browser.search({point}, false);
  ASSERT_TRUE(browser.go_next(location));
  EXPECT_EQ(0, location.section_index);
  EXPECT_NEAR(90.0, location.azimuth, 0.01);
}

TEST(Landmark_browser_nearest_point, clamps_to_the_section)
{
  const struct {
    Point_2D a, b, p, nearest;
  } cases[] = {
      {{0, 0}, {10, 0}, {4, 3}, {4, 0}},    // foot inside
      {{0, 0}, {10, 0}, {-2, 5}, {0, 0}},   // before A
      {{0, 0}, {10, 0}, {12, -1}, {10, 0}}, // beyond B
      {{0, 0}, {10, 10}, {10, 0}, {5, 5}},  // diagonal
      {{3, 3}, {3, 3}, {7, 1}, {3, 3}},     // ends coincide: A
  };
  for (const auto& c : cases) {
    const Point_2D q = Landmark_browser::get_nearest_point(c.a, c.b, c.p);
    EXPECT_DOUBLE_EQ(c.nearest.x, q.x);
    EXPECT_DOUBLE_EQ(c.nearest.y, q.y);
  }
}

} // namespace
