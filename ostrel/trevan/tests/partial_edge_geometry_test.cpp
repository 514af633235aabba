// Cutting the travelled part out of a source feature: the single-part
// cuts of data/partial_cuts.tsv (cut points from GEOS, measures by linear
// distance interpolation, made by data/make_partial_cuts.py), cuts of no
// length, and multi-part features through the sub-curve operator.
#include "partial_edge_geometry.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan::Details;
using Wexo_ostrel::Geometry::Point;
using Wexo_ostrel::Geometry::Polyline;
constexpr auto measure = Wexo_ostrel::Geometry::Vertex_description::enum_m;

// Points are separated by semicolons and their numbers by white space, so "0 0 nan;10 0 5" gives
// {0, 0, NaN} and {10, 0, 5}. Empty text gives no points, and a closing semicolon adds none. The
// word "nan" is mapped by hand; any other field that is not a number makes std::stod throw.
std::vector<std::vector<double>> numbers_of(const std::string& text)
{
  std::vector<std::vector<double>> points;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ';')) {
    std::istringstream fields(item);
    std::vector<double> point;
    std::string field;
    while (fields >> field)
      point.push_back(field == "nan" ? std::nan("") : std::stod(field));
    points.push_back(point);
  }
  return points;
}

// Each inner list becomes a path of its own, because its first point goes through start_path. Only
// x and y are read, so a polyline built here carries no measures, which the last test relies on
// when it checks that its source still has none.
std::shared_ptr<Polyline> polyline_of(const std::vector<std::vector<std::vector<double>>>& paths)
{
  auto line = std::make_shared<Polyline>();
  for (const auto& path : paths)
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i == 0)
        line->start_path(path[i][0], path[i][1]);
      else
        line->line_to(path[i][0], path[i][1]);
    }
  return line;
}

// Vertices and measures as the expected rows give them.
void expect_vertices(const std::vector<std::vector<double>>& expected, const Polyline& cut,
                     const std::string& label)
{
  // The count is asserted first because the loop below indexes the expected rows by the cut's
  // vertex number. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(static_cast<int>(expected.size()), cut.get_point_count()) << label;
  ASSERT_TRUE(cut.has_attribute(measure)) << label;
  for (int i = 0; i < cut.get_point_count(); ++i) {
    Point p;
    cut.get_point_by_val(i, p);
    const auto& e = expected[static_cast<std::size_t>(i)];
    EXPECT_NEAR(e[0], p.get_x(), 1e-9) << label << " " << i;
    EXPECT_NEAR(e[1], p.get_y(), 1e-9) << label << " " << i;
    // NaN is near nothing, itself included, so an undefined measure needs its own check. For the
    // others the tolerance grows with the value: 1e-12 up to 1, and 5e-9 for a measure of 5000.
    if (std::isnan(e[2]))
      EXPECT_TRUE(std::isnan(p.get_m())) << label << " " << i << " " << p.get_m();
    else
      EXPECT_NEAR(e[2], p.get_m(), 1e-12 * std::max(1.0, std::fabs(e[2]))) << label << " " << i;
  }
}

TEST(Partial_edge_geometry, single_part_cuts_match_the_reference)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/partial_cuts.tsv");
  std::string line;
  int cases = 0;
  Vertex_distances_cache cache;
  std::int64_t object_id = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::istringstream columns(line);
    std::string field;
    while (std::getline(columns, field, '\t'))
      fields.push_back(field);
    // Checked before any field is indexed. A row whose last column is empty splits into seven
    // fields, since getline yields nothing after a final tab, and so stops the test here.
    ASSERT_EQ(8u, fields.size()) << line;
    const auto source = polyline_of({numbers_of(fields[1])});
    // Every row takes a new object id because the rows share one cache. Under a repeated id the
    // cut would be placed with the distances of an earlier row's line.
    const Source_object_range range{{1, ++object_id}, std::stod(fields[2]), std::stod(fields[3])};
    auto result = std::make_shared<Polyline>();
    const Polyline* given = result.get();
    get_partial_edge_geometry(cache, range, source, result, fields[4] == "1", std::stod(fields[5]),
                              std::stod(fields[6]));
    EXPECT_EQ(given, result.get()) << "a single-part cut refills the given polyline";
    expect_vertices(numbers_of(fields[7]), *result, fields[0]);
    ++cases;
  }
  // A data file that cannot be opened gives no lines and would otherwise pass without a single
  // cut; the count also has to follow any row added or removed.
  EXPECT_EQ(16, cases);
}

TEST(Partial_edge_geometry, distances_are_kept_per_feature_until_its_source_is_dropped)
{
  Vertex_distances_cache cache;
  const auto corner = polyline_of({{{0, 0}, {10, 0}, {10, 10}}});
  const auto& entry = cache.get({1, 7}, *corner);
  // The distances run from the start of the line to each vertex after the first, so the leading
  // zero is not stored.
  EXPECT_EQ((std::vector<double>{10.0, 20.0}), entry.distances);
  EXPECT_EQ(20.0, entry.total);
  // Another geometry under the same feature reads the kept distances.
  const auto longer = polyline_of({{{0, 0}, {30, 0}}});
  EXPECT_EQ(20.0, cache.get({1, 7}, *longer).total);
  EXPECT_EQ(30.0, cache.get({2, 7}, *longer).total);
  // Until now {1, 7} has answered 20 for the longer line as well; only after its source is dropped
  // is it measured again, giving 30.
  cache.drop_source(1);
  EXPECT_EQ(30.0, cache.get({1, 7}, *longer).total);
}

TEST(Partial_edge_geometry, cuts_of_no_length_and_empty_sources)
{
  Vertex_distances_cache cache;
  const auto corner = polyline_of({{{0, 0}, {10, 0}, {10, 10}, {30, 10}}});
  std::shared_ptr<Polyline> result;
  // The point at 0.3 of 40, twice, every measure m_from.
  get_partial_edge_geometry(cache, {{1, 1}, 0.3, 0.3}, corner, result, true, 4.0, 9.0);
  ASSERT_TRUE(result);
  // 0.3 of 40 is 12 along the line: 10 to the corner, then 2 up the second segment.
  expect_vertices({{10, 2, 4.0}, {10, 2, 4.0}}, *result, "no length");
  // The result still holds the previous cut here, so finding just two vertices shows that a refill
  // replaces the old ones.
  get_partial_edge_geometry(cache, {{1, 1}, 1.0, 1.0}, corner, result, false, 4.0, 9.0);
  expect_vertices({{30, 10, 4.0}, {30, 10, 4.0}}, *result, "at the end");

  // A feature of no length.
  const auto dot = polyline_of({{{5, 5}, {5, 5}}});
  // The total length is zero, so a share of it cannot place a measure; both vertices are expected
  // to carry the first one.
  get_partial_edge_geometry(cache, {{1, 2}, 0.0, 1.0}, dot, result, true, 1.0, 2.0);
  expect_vertices({{5, 5, 1.0}, {5, 5, 1.0}}, *result, "no length feature");

  get_partial_edge_geometry(cache, {{1, 3}, 0.0, 1.0}, std::make_shared<Polyline>(), result, true,
                            1.0, 2.0);
  EXPECT_TRUE(result->is_empty());
  // Positions beyond the ends are the ends.
  get_partial_edge_geometry(cache, {{1, 1}, 1.5, -0.5}, corner, result, true, 0.0, 40.0);
  // The range acts as 1 to 0, the whole line backwards. Its segments of 20, 10 and 10 are met in
  // that order, and measures 0 to 40 over a length of 40 equal the distance travelled.
  expect_vertices({{30, 10, 0.0}, {10, 10, 20.0}, {10, 0, 30.0}, {0, 0, 40.0}}, *result,
                  "beyond the ends");
}

// A feature with heights keeps them in the cut, at the cut ends as far
// up the segment as the end lies along it: a stair climbing 3 m over
// 30 m, then level.
TEST(Partial_edge_geometry, cuts_keep_the_heights_of_the_feature)
{
  constexpr auto z = Wexo_ostrel::Geometry::Vertex_description::enum_z;
  Vertex_distances_cache cache;
  auto stair = std::make_shared<Polyline>();
  stair->start_path(Wexo_ostrel::Geometry::Point_3D{0, 0, 0});
  stair->line_to(Wexo_ostrel::Geometry::Point_3D{30, 0, 3});
  stair->line_to(Wexo_ostrel::Geometry::Point_3D{40, 0, 3});
  // Positions are shares of the plan length, 40, not of the sloping one: 0.25 is 10 along, a third
  // of the climb, hence height 1, and 0.5 is 20 along, hence 2. Counting the slope would put the
  // first near 0.9988, far outside the tolerance.
  const struct {
    const char* label;
    double from, to;
    std::vector<double> heights;
  } cases[] = {{"whole", 0.0, 1.0, {0, 3, 3}},
               {"whole, backwards", 1.0, 0.0, {3, 3, 0}},
               {"from a third up the stair", 0.25, 1.0, {1, 3, 3}},
               {"within the stair", 0.25, 0.5, {1, 2}},
               {"down from the landing", 1.0, 0.5, {3, 3, 2}},
               {"no length", 0.5, 0.5, {2, 2}}};
  for (const auto& c : cases) {
    std::shared_ptr<Polyline> result;
    get_partial_edge_geometry(cache, {{1, 1}, c.from, c.to}, stair, result, false, 0.0, 1.0);
    ASSERT_TRUE(result) << c.label;
    ASSERT_TRUE(result->has_attribute(z)) << c.label;
    std::vector<double> heights;
    for (int v = 0; v < result->get_point_count(); ++v)
      heights.push_back(result->get_attribute_as_dbl(z, v, 0));
    ASSERT_EQ(c.heights.size(), heights.size()) << c.label;
    for (std::size_t v = 0; v < heights.size(); ++v)
      EXPECT_NEAR(c.heights[v], heights[v], 1e-12) << c.label << " vertex " << v;
  }
}

TEST(Partial_edge_geometry, multi_part_features_are_cut_by_ratio_of_their_length)
{
  Vertex_distances_cache cache;
  // The gap between the parts does not count, so the length is 20: 0.25 falls 5 into the first
  // part and 0.75 falls 5 into the second.
  const auto source = polyline_of({{{0, 0}, {10, 0}}, {{20, 0}, {20, 10}}});
  const Polyline original(*source);
  std::shared_ptr<Polyline> result = std::make_shared<Polyline>();
  get_partial_edge_geometry(cache, {{1, 1}, 0.25, 0.75}, source, result, false, 0.0, 10.0);
  ASSERT_EQ(2, result->get_path_count());
  // The measure stands still across the gap: the end of one part and the start of the next both
  // carry 5.
  expect_vertices({{5, 0, 0.0}, {10, 0, 5.0}, {20, 0, 5.0}, {20, 5, 10.0}}, *result, "forward");

  get_partial_edge_geometry(cache, {{1, 1}, 0.75, 0.25}, source, result, true, 0.0, 10.0);
  expect_vertices({{20, 5, 0.0}, {20, 0, 5.0}, {10, 0, 5.0}, {5, 0, 10.0}}, *result, "reversed");

  // A whole feature travelled backwards: the cut is reversed and
  // measured, the feature itself is left as it was.
  get_partial_edge_geometry(cache, {{1, 1}, 1.0, 0.0}, source, result, true, 0.0, 20.0);
  expect_vertices({{20, 10, 0.0}, {20, 0, 10.0}, {10, 0, 10.0}, {0, 0, 20.0}}, *result, "whole");
  // Were the source itself handed back as the whole cut, reversing and measuring the result would
  // alter the feature for its other users.
  EXPECT_NE(source.get(), result.get());
  EXPECT_TRUE(source->equals(original));
  EXPECT_FALSE(source->has_attribute(measure));
}

} // namespace
