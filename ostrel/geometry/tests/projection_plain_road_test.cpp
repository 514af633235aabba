// The plain projection road against the steps it skips: paths from
// longitude and latitude, inside the box and all around its edges, come out
// of the projection operator as the snap, the datum step, the horizon cut
// and the engine give them one after another.
#include "spatial_reference/projection_plain_road.h"

#include "geometry/cubic_bezier.h"
#include "geometry/operators/operator_project.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "spatial_reference/projection_transformation_impl.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

using Path = std::vector<Point_2D>;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// The latitude where Web Mercator's valid area ends.
constexpr double mercator_edge = 85.0511287798066;

std::shared_ptr<Spatial_reference_impl> impl(const std::shared_ptr<Spatial_reference>& sr)
{
  return std::static_pointer_cast<Spatial_reference_impl>(sr);
}

template <class Shape>
std::shared_ptr<Shape> shape_of(const std::vector<Path>& paths)
{
  auto shape = std::make_shared<Shape>();
  for (const Path& path : paths)
    shape->add_path(path.data(), static_cast<int>(path.size()), true);
  return shape;
}

// Equal bits, or NaN on both sides.
bool same(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string difference(const Multi_path& got, const Multi_path& want)
{
  if (got.get_path_count() != want.get_path_count() ||
      got.get_point_count() != want.get_point_count())
    return "paths " + std::to_string(got.get_path_count()) + " vs " +
           std::to_string(want.get_path_count()) + ", vertices " +
           std::to_string(got.get_point_count()) + " vs " + std::to_string(want.get_point_count());
  for (int i = 0; i < got.get_path_count(); ++i)
    if (got.get_path_start(i) != want.get_path_start(i))
      return "path " + std::to_string(i) + " starts elsewhere";
  for (int i = 0; i < got.get_point_count(); ++i) {
    const Point_2D g = got.get_xy(i), w = want.get_xy(i);
    if (!same(g.x, w.x) || !same(g.y, w.y))
      return "vertex " + std::to_string(i) + ": (" + std::to_string(g.x) + ", " +
             std::to_string(g.y) + ") vs (" + std::to_string(w.x) + ", " + std::to_string(w.y) +
             ")";
  }
  return {};
}

// Paths from one to twelve vertices, one or two of them: inside the world,
// on and a hair beyond the 180th meridian, the poles and Web Mercator's
// edge, a few turns away, and with NaN and infinite coordinates. (A path
// 1e308 degrees long is folded turn by turn without end on any road.)
std::vector<std::vector<Path>> sample_paths()
{
  std::mt19937 random(207);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::vector<double> edges_x = {-180.0,
                                       180.0,
                                       std::nextafter(180.0, 0.0),
                                       std::nextafter(180.0, 200.0),
                                       std::nextafter(-180.0, -200.0),
                                       180.0 + 1e-10,
                                       -180.0 - 1e-10,
                                       179.9,
                                       -540.0,
                                       nan_value,
                                       inf,
                                       1000.0};
  const std::vector<double> edges_y = {mercator_edge,
                                       -mercator_edge,
                                       std::nextafter(mercator_edge, 90.0),
                                       std::nextafter(mercator_edge, 0.0),
                                       mercator_edge + 1e-9,
                                       90.0,
                                       -90.0,
                                       std::nextafter(90.0, 100.0),
                                       0.0,
                                       nan_value,
                                       -inf,
                                       -1000.0};
  const auto coordinate = [&](const std::vector<double>& edges, double span) {
    // One coordinate in four is an edge value.
    if (unit(random) < 0.25)
      return edges[static_cast<std::size_t>(unit(random) * edges.size()) % edges.size()];
    return (2 * unit(random) - 1) * span;
  };
  std::vector<std::vector<Path>> samples;
  for (int t = 0; t < 3000; ++t) {
    // A third of the paths keep clear of every edge.
    const bool plain = t % 3 == 0;
    std::vector<Path> paths(t % 7 == 0 ? 2 : 1);
    for (Path& path : paths) {
      const int n = 1 + static_cast<int>(unit(random) * 12);
      for (int k = 0; k < n; ++k)
        path.emplace_back(plain ? (2 * unit(random) - 1) * 179 : coordinate(edges_x, 180),
                          plain ? (2 * unit(random) - 1) * 80 : coordinate(edges_y, 90));
    }
    samples.push_back(paths);
  }
  return samples;
}

struct Road_case {
  int output;
  bool clip_to_output_horizon;
};

const std::vector<Road_case>& road_cases()
{
  static const std::vector<Road_case> cases = {
      {3857, true},  // Web Mercator: latitudes up to 89 degrees
      {3857, false}, // the same without the horizon cut
      {3395, true},  // World Mercator
      {32633, true}, // UTM 33N
  };
  return cases;
}

std::shared_ptr<Projection_transformation> transformation_of(const Road_case& c)
{
  Projection_transformation::Extended_params params;
  params.clip_to_output_horizon = c.clip_to_output_horizon;
  return Projection_transformation::create_ex(
      Spatial_reference::create(4326), Spatial_reference::create(c.output), nullptr, &params);
}

// A case's transformation with what its steps need.
struct Road_under_test {
  explicit Road_under_test(const Road_case& c)
      : transformation(transformation_of(c)), in(impl(transformation->get_input_SR())),
        out(impl(transformation->get_output_SR())),
        road(static_cast<const Projection_transformation_impl&>(*transformation).plain_road()),
        name("to " + std::to_string(c.output) + (c.clip_to_output_horizon ? " with" : " without") +
             " the horizon cut")
  {
  }
  // The input side's step for geographic paths.
  void snap(Geometry& g) const
  {
    Projection_utils::snap_to_horizon_envelope(g, in->get_pannable_extent_(),
                                               in->get_tolerance(Vertex_description::enum_xy));
  }

  std::shared_ptr<Projection_transformation> transformation;
  std::shared_ptr<Spatial_reference_impl> in, out;
  const Projection_plain_road& road;
  std::string name;
};

} // namespace

TEST(Projection_plain_road, polylines_come_out_as_the_skipped_steps_give_them)
{
  const auto samples = sample_paths();
  for (const Road_case& c : road_cases()) {
    const Road_under_test t(c);
    SCOPED_TRACE(t.name);
    int covered = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
      SCOPED_TRACE("sample " + std::to_string(s));
      const auto line = shape_of<Polyline>(samples[s]);
      covered += t.road.covers(*line) ? 1 : 0;

      // The road of a geographic polyline without datum steps, step by step.
      std::shared_ptr<Geometry> want;
      bool want_threw = false;
      try {
        auto g = std::shared_ptr<Geometry>(line->clone());
        t.snap(*g);
        ASSERT_FALSE(Projection_utils::PE_geog_to_geog(*t.transformation,
                                                       static_cast<Multi_path&>(*g), false));
        if (c.clip_to_output_horizon)
          g = Projection_utils::intersect_with_GCS_horizon(g, t.out);
        if (!g->is_empty())
          Projection_utils::PE_geog_to_proj(*t.out, static_cast<Multi_path&>(*g));
        want = g;
      } catch (const std::exception&) {
        want_threw = true;
      }

      std::shared_ptr<Geometry> got;
      bool got_threw = false;
      try {
        got = Operator_project::local()->execute(std::shared_ptr<Geometry>(line), t.transformation,
                                                 nullptr);
      } catch (const std::exception&) {
        got_threw = true;
      }
      ASSERT_EQ(got_threw, want_threw);
      if (want_threw)
        continue;
      ASSERT_TRUE(got);
      ASSERT_EQ(got->get_geometry_type(), want->get_geometry_type());
      EXPECT_EQ(
          difference(static_cast<const Multi_path&>(*got), static_cast<const Multi_path&>(*want)),
          "");
    }
    // Both roads were taken (a UTM zone's box holds only a few of the
    // paths).
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, static_cast<int>(samples.size()));
  }
}

TEST(Projection_plain_road, covered_paths_pass_the_skipped_steps_unchanged)
{
  // Rings too: the snap leaves them alone anyway, the horizon cut is what
  // the road skips for them.
  const auto samples = sample_paths();
  for (const Road_case& c : road_cases()) {
    const Road_under_test t(c);
    SCOPED_TRACE(t.name);
    for (std::size_t s = 0; s < samples.size(); ++s) {
      for (const std::shared_ptr<Multi_path>& path :
           {std::static_pointer_cast<Multi_path>(shape_of<Polyline>(samples[s])),
            std::static_pointer_cast<Multi_path>(shape_of<Polygon>(samples[s]))}) {
        if (!t.road.covers(*path))
          continue;
        SCOPED_TRACE("sample " + std::to_string(s));
        auto g = std::shared_ptr<Multi_path>(static_cast<Multi_path*>(path->clone().release()));
        t.snap(*g);
        EXPECT_FALSE(Projection_utils::PE_geog_to_geog(*t.transformation, *g, true));
        EXPECT_EQ(difference(*g, *path), "");
        if (c.clip_to_output_horizon) {
          const auto cut = Projection_utils::intersect_with_GCS_horizon(g, t.out);
          EXPECT_EQ(difference(static_cast<const Multi_path&>(*cut), *path), "");
        }
      }
    }
  }
}

TEST(Projection_plain_road, only_plain_transformations_and_straight_paths_have_one)
{
  const auto web_mercator = transformation_of({3857, true});
  const auto& road = static_cast<const Projection_transformation_impl&>(*web_mercator).plain_road();
  const Path inside = {{10, 50}, {11, 51}};
  EXPECT_TRUE(road.covers(*shape_of<Polyline>({inside})));
  // A curve's envelope is not its vertices' box.
  Polyline curve;
  curve.add_segment(Cubic_bezier({10, 50}, {10, 60}, {11, 60}, {11, 51}), true);
  EXPECT_FALSE(road.covers(curve));

  struct Case {
    const char* name;
    int input, output;
  };
  const std::vector<Case> without = {
      {"geographic to geographic", 4326, 4326},
      {"a datum step", 4267, 3857},
      {"projected to projected", 3395, 3857},
  };
  for (const Case& c : without) {
    SCOPED_TRACE(c.name);
    const auto t = Projection_transformation::create(
        Spatial_reference::create(c.input), Spatial_reference::create(c.output), Envelope_2D());
    if (t->is_identity())
      continue;
    EXPECT_FALSE(static_cast<const Projection_transformation_impl&>(*t).plain_road().covers(
        *shape_of<Polyline>({inside})));
  }
}
