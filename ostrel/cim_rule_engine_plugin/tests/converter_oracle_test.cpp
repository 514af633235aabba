// The converter against the independent oracle's results
// (tests/data/converter_oracle.txt, support/converter_oracle.py): every
// conversion type with its least and further points, offsets on either
// side, the map's own spatial reference and 4326 control points on a 3857
// map. Vertices, recorded measurements, area validity and the text back;
// then round trips through the text back for the types that keep what
// they were built from.
#include "support/converter_fixture.h"

#include "geometry/operators/operator_simplify.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

namespace {

using namespace converter_test;

struct Oracle_case {
  std::string name, type, mode, points, attributes, vertices, path_sizes;
  double texture_1d = 0, texture_2d = 0;
  std::string valid, back;
};

std::vector<Oracle_case> read_oracle()
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/converter_oracle.txt");
  std::vector<Oracle_case> cases;
  std::string line;
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '|'))
      fields.push_back(field);
    fields.resize(11);
    cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                     std::stod(fields[7]), std::stod(fields[8]), fields[9], fields[10]});
  }
  return cases;
}

Wexo_ostrel::Cim_rule_engine::Symbol_attributes attributes_of(const std::string& text)
{
  Wexo_ostrel::Cim_rule_engine::Symbol_attributes attributes;
  std::stringstream split(text);
  std::string pair;
  while (std::getline(split, pair, ';')) {
    const auto equals = pair.find('=');
    attributes[pair.substr(0, equals)] = std::stod(pair.substr(equals + 1));
  }
  return attributes;
}

void expect_points_near(const std::vector<geo::Point_2D>& actual,
                        const std::vector<geo::Point_2D>& expected, double tolerance,
                        const std::string& what)
{
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << what << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << what << " point " << i;
  }
}

// Texture values are kept as single-precision floats.
double float_tolerance(double value)
{
  return std::abs(value) * 1e-7 + 1e-9;
}

struct Oracle_run : ::testing::Test {
  Map map;
  std::shared_ptr<geo::Spatial_reference> wgs84 = geo::Spatial_reference::create(4326);
  std::vector<Oracle_case> cases = read_oracle();

  const std::shared_ptr<geo::Spatial_reference>& control_of(const Oracle_case& c) const
  {
    return c.mode == "same" ? map.reference : wgs84;
  }
};

TEST_F(Oracle_run, every_conversion_type_matches_the_oracle)
{
  ASSERT_GT(cases.size(), 100u);
  std::set<std::string> types;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    types.insert(c.type);
    const auto geometry = map.converter->control_points_to_geometry(
        c.points, control_of(c), attributes_of(c.attributes), c.type);
    if (c.vertices.empty()) {
      EXPECT_EQ(geometry, nullptr);
      continue;
    }
    ASSERT_NE(geometry, nullptr);
    const double tolerance = c.mode == "same" ? 1e-9 : 1e-6;
    expect_points_near(vertices_of(*geometry), points_of(c.vertices), tolerance, "vertices");
    std::ostringstream sizes;
    for (const int size : path_sizes_of(*geometry))
      sizes << (sizes.tellp() > 0 ? "," : "") << size;
    EXPECT_EQ(sizes.str(), c.path_sizes);
    EXPECT_NEAR(texture_of(*geometry, geo::Vertex_description::enum_texture_1d), c.texture_1d,
                float_tolerance(c.texture_1d) + (c.mode == "same" ? 0 : 1e-6));
    EXPECT_NEAR(texture_of(*geometry, geo::Vertex_description::enum_texture_2d), c.texture_2d,
                float_tolerance(c.texture_2d) + (c.mode == "same" ? 0 : 1e-6));
    if (!c.valid.empty()) {
      EXPECT_EQ(
          geo::Operator_simplify::local()->is_simple_as_feature(*geometry, map.reference, nullptr),
          c.valid == "1");
    }
    // The text back has five decimals.
    const auto back = map.converter->control_points_from_geometry(geometry, control_of(c), c.type);
    expect_points_near(points_of(back), points_of(c.back), 5.1e-6, "back");
  }
  EXPECT_EQ(types.size(), 25u);
}

// Lossy ways back, left out here: in 4326 control points the recorded
// widths (map units) are applied to degrees, so only the types without
// measurements come back from there; a freehand line of more than three
// points gives back nothing below 46 vertices, and from 46 on only its
// start, end and vertex 22.
bool keeps_its_geometry(const Oracle_case& c)
{
  static const std::set<std::string> unmeasured = {
      "GCT_Point",        "GCT_Polyline", "GCT_Polygon",   "GCT_Arrow",
      "GCT_OpenTriangle", "GCT_TwoLine",  "GCT_FreehandU", "GCT_Circle"};
  if (c.vertices.empty() || (c.type == "GCT_FreehandLine" && points_of(c.points).size() > 3))
    return false;
  return c.mode == "same" || unmeasured.count(c.type) > 0;
}

TEST_F(Oracle_run, geometry_back_and_again_reproduces_the_geometry)
{
  int tried = 0;
  for (const auto& c : cases) {
    if (!keeps_its_geometry(c))
      continue;
    SCOPED_TRACE(c.name);
    ++tried;
    const auto attributes = attributes_of(c.attributes);
    const auto first =
        map.converter->control_points_to_geometry(c.points, control_of(c), attributes, c.type);
    ASSERT_NE(first, nullptr);
    const auto back = map.converter->control_points_from_geometry(first, control_of(c), c.type);
    const auto again =
        map.converter->control_points_to_geometry(back, control_of(c), attributes, c.type);
    ASSERT_NE(again, nullptr) << back;
    // The text back has five decimals: in degrees that is up to half a
    // metre on the map.
    const double tolerance = c.mode == "same" ? 1e-5 : 1.0;
    expect_points_near(vertices_of(*again), vertices_of(*first), tolerance, "again");
    EXPECT_NEAR(texture_of(*again, geo::Vertex_description::enum_texture_1d),
                texture_of(*first, geo::Vertex_description::enum_texture_1d), 1e-4);
    EXPECT_NEAR(texture_of(*again, geo::Vertex_description::enum_texture_2d),
                texture_of(*first, geo::Vertex_description::enum_texture_2d), 1e-3);
  }
  EXPECT_GT(tried, 60);
}

} // namespace
