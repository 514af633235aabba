// Reprojection of a request's geometries: web Mercator against PROJ's
// cs2cs figures and back, the cases that project nothing, and a
// transformation that lacks one of its references.
#include "engine/geometry_reprojector.h"

#include "common/exception.h"
#include "geocoding/geocode_exceptions.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using Geometry::Point;
using Geometry::Spatial_reference;

// One line of the data file: a position in WGS 84 degrees and the web Mercator metres expected for
// it.
struct Mercator_case {
  double lon, lat, x, y;
};

// Reads the cases in file order, skipping blank lines and those starting with '#'. A file that
// cannot be opened gives an empty list rather than an error, so the size checks in the tests are
// what notice it.
std::vector<Mercator_case> mercator_cases()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/webmercator_points.txt");
  std::vector<Mercator_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    // Zeroed first, so that a line with too few numbers leaves zeros instead of indeterminate
    // values.
    Mercator_case c{};
    fields >> c.lon >> c.lat >> c.x >> c.y;
    cases.push_back(c);
  }
  return cases;
}

TEST(Geometry_reprojector, web_mercator_results_match_cs2cs_and_come_back)
{
  const auto cases = mercator_cases();
  // Without this check an empty list would skip the loop below and the test would pass having
  // compared nothing.
  ASSERT_EQ(cases.size(), 6u);
  Geometry_reprojector reprojector;
  // The locator's data in WGS 84, the caller in web Mercator.
  reprojector.initialize(Spatial_reference::create(4326), Spatial_reference::create(3857));
  ASSERT_TRUE(reprojector.projects());
  for (const Mercator_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lon) + " " + std::to_string(c.lat));
    const std::shared_ptr<Geometry::Geometry> at = std::make_shared<Point>(c.lon, c.lat);
    const auto out = reprojector.to_client(at);
    // A projecting call must hand back a new object; getting the same pointer back is how the
    // tests recognise a pass-through.
    ASSERT_NE(out.get(), at.get());
    const auto& p = static_cast<const Point&>(*out);
    // The tolerance is a micrometre in web Mercator units; the 1e-9 degrees used on the way back
    // is about a tenth of a millimetre on the ground.
    EXPECT_NEAR(p.get_x(), c.x, 1e-6);
    EXPECT_NEAR(p.get_y(), c.y, 1e-6);
    // Starts from the projected result, not from the file's x and y, so this checks that the two
    // directions undo each other.
    const auto back = reprojector.to_internal(out);
    EXPECT_NEAR(static_cast<const Point&>(*back).get_x(), c.lon, 1e-9);
    EXPECT_NEAR(static_cast<const Point&>(*back).get_y(), c.lat, 1e-9);
    // The given geometry is left as it was.
    EXPECT_EQ(static_cast<const Point&>(*at).get_x(), c.lon);
  }
}

TEST(Geometry_reprojector, points_in_one_pass_match_points_one_by_one)
{
  Geometry_reprojector reprojector;
  reprojector.initialize(Spatial_reference::create(4326), Spatial_reference::create(3857));
  std::vector<std::shared_ptr<Geometry::Geometry>> points;
  for (const Mercator_case& c : mercator_cases())
    points.push_back(std::make_shared<Point>(c.lon, c.lat));
  // Filled before the pass over the whole list, because that pass overwrites the coordinates of
  // the points it is given.
  std::vector<std::shared_ptr<Geometry::Geometry>> one_by_one;
  for (const auto& p : points)
    one_by_one.push_back(reprojector.to_client(p));
  // The pass keeps the Point objects and changes them in place, unlike to_client, so the address
  // must be the same afterwards.
  const auto first = points.front().get();
  ASSERT_TRUE(reprojector.points_to_client(points));
  EXPECT_EQ(points.front().get(), first);
  // Compared for exact equality, not within a tolerance: both paths must compute the same doubles.
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(static_cast<const Point&>(*points[i]).get_x(),
              static_cast<const Point&>(*one_by_one[i]).get_x());
    EXPECT_EQ(static_cast<const Point&>(*points[i]).get_y(),
              static_cast<const Point&>(*one_by_one[i]).get_y());
  }

  // Anything but plain points is left to the one-by-one path, unchanged.
  auto with_z = std::make_shared<Point>(1.0, 2.0);
  with_z->set_z(5.0);
  const std::shared_ptr<Geometry::Geometry> empty = std::make_shared<Point>();
  for (const std::shared_ptr<Geometry::Geometry>& odd :
       {std::shared_ptr<Geometry::Geometry>(with_z), empty,
        std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Envelope>(0, 0, 1, 1))}) {
    // The plain point stands first, so a pass that projected as it went and met the odd geometry
    // later would already have changed its 3.0.
    std::vector<std::shared_ptr<Geometry::Geometry>> mixed{std::make_shared<Point>(3.0, 4.0), odd};
    EXPECT_FALSE(reprojector.points_to_client(mixed));
    EXPECT_EQ(static_cast<const Point&>(*mixed[0]).get_x(), 3.0);
  }
  // Never initialised, so there is nothing to project: the answer is true, meaning the list is
  // done, whereas false sends the caller to the one-by-one path.
  Geometry_reprojector off;
  std::vector<std::shared_ptr<Geometry::Geometry>> kept{std::make_shared<Point>(3.0, 4.0)};
  EXPECT_TRUE(off.points_to_client(kept));
  EXPECT_EQ(static_cast<const Point&>(*kept[0]).get_x(), 3.0);
}

TEST(Geometry_reprojector, scratch_kept_between_passes_of_other_lengths)
{
  // A locator keeps the coordinate scratch from request to request: a
  // short list after a long one must not read the long list's leftovers.
  Geometry_reprojector reprojector;
  reprojector.initialize(Spatial_reference::create(4326), Spatial_reference::create(3857));
  const std::vector<Mercator_case> cases = mercator_cases();
  // Keeps the lengths 1 and 2 shorter than the full list, and the unsigned subtraction
  // cases.size() - count from wrapping.
  ASSERT_GE(cases.size(), 3u);
  std::vector<Geometry::Point_2D> scratch;
  // With six cases the passes start at cases 0, 5, 4 and 0. In the second pass a leftover in
  // scratch[0] would belong to case 0 while case 5 is expected, so stale data cannot pass
  // unnoticed.
  for (const std::size_t count : {cases.size(), std::size_t(1), std::size_t(2), cases.size()}) {
    std::vector<std::shared_ptr<Geometry::Geometry>> points;
    // Taken from the end, so that each length starts at another case.
    for (std::size_t i = cases.size() - count; i < cases.size(); ++i)
      points.push_back(std::make_shared<Point>(cases[i].lon, cases[i].lat));
    ASSERT_TRUE(reprojector.points_to_client(points, scratch));
    for (std::size_t i = 0; i < count; ++i) {
      // The same offset as when the points were made: for a count of 2 out of 6, i = 0 is case 4.
      const Mercator_case& c = cases[cases.size() - count + i];
      EXPECT_NEAR(static_cast<const Point&>(*points[i]).get_x(), c.x, 1e-6) << count << " " << i;
      EXPECT_NEAR(static_cast<const Point&>(*points[i]).get_y(), c.y, 1e-6) << count << " " << i;
    }
  }
}

TEST(Geometry_reprojector, passes_geometries_through_when_nothing_projects)
{
  const std::shared_ptr<Geometry::Geometry> at = std::make_shared<Point>(10, 20);
  const auto wgs84 = Spatial_reference::create(4326);
  Geometry_reprojector reprojector;
  // Before any initialize call the reprojector already passes geometries through.
  EXPECT_EQ(reprojector.to_client(at).get(), at.get());

  // The first argument is the locator's reference and the second the caller's; with either one
  // null nothing is projected.
  reprojector.initialize(wgs84, nullptr);
  EXPECT_FALSE(reprojector.projects());
  EXPECT_EQ(reprojector.to_client(at).get(), at.get());
  reprojector.initialize(nullptr, wgs84);
  EXPECT_EQ(reprojector.to_internal(at).get(), at.get());

  // Equal references: the identity takes no operator and copies nothing.
  reprojector.initialize(wgs84, Spatial_reference::create(4326));
  // The two references are separate objects made from the same code, so they have to be compared
  // by value, not by pointer.
  EXPECT_FALSE(reprojector.projects());
  EXPECT_EQ(reprojector.to_client(at).get(), at.get());

  // Projecting once, then reset with no client reference.
  reprojector.initialize(wgs84, Spatial_reference::create(3857));
  // Shows that an operator really was in place, so the checks after the next initialize prove that
  // it was dropped.
  EXPECT_NE(reprojector.to_client(at).get(), at.get());
  reprojector.initialize(wgs84, nullptr);
  EXPECT_FALSE(reprojector.projects());
  EXPECT_EQ(reprojector.to_client(at).get(), at.get());

  try {
    // Nothing projects at this point, yet a null geometry is still refused instead of being passed
    // through; the message names the argument.
    reprojector.project(nullptr, true);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "geometry");
  }
}

// A transformation that names only one of its two references.
class Half_transformation final : public Geometry::Projection_transformation {
public:
  // Either reference may be null; the test below passes exactly one.
  Half_transformation(std::shared_ptr<Spatial_reference> in, std::shared_ptr<Spatial_reference> out)
      : in_(std::move(in)), out_(std::move(out))
  {
  }
  std::shared_ptr<Spatial_reference> get_input_SR() const override { return in_; }
  std::shared_ptr<Spatial_reference> get_output_SR() const override { return out_; }
  std::shared_ptr<Projection_transformation> get_inverse() const override
  {
    // Swapping the references keeps the gap: a transformation without an input has an inverse
    // without an output.
    return std::make_shared<Half_transformation>(out_, in_);
  }
  // Never the identity, so it cannot be taken for the case of equal references, which needs no
  // operator.
  bool is_identity() const override { return false; }
  Extended_params get_extended_params() const override { return {}; }

private:
  std::shared_ptr<Spatial_reference> in_, out_;
};

TEST(Geometry_reprojector, a_transformation_without_a_reference_is_unsupported)
{
  const auto wgs84 = Spatial_reference::create(4326);
  for (const bool input_missing : {true, false}) {
    // The constructor takes a factory that makes the transformation from the two references, which
    // lets the test supply a broken one. The lambda captures the loop variable by reference; the
    // reprojector lives within the same iteration, so the reference stays valid.
    Geometry_reprojector reprojector([&](const std::shared_ptr<Spatial_reference>& in,
                                         const std::shared_ptr<Spatial_reference>& out) {
      // With input_missing true this builds (null, out), otherwise (in, null), so each side is
      // missing once.
      return std::make_shared<Half_transformation>(input_missing ? nullptr : in,
                                                   input_missing ? out : nullptr);
    });
    try {
      reprojector.initialize(wgs84, Spatial_reference::create(3857));
      // Reached only when initialize accepted the half transformation without throwing.
      ADD_FAILURE();
    } catch (const Unsupported_projection_transformation_exception& e) {
      EXPECT_EQ(e.code(), 4003);
      EXPECT_EQ(e.component(), Common::component_geocoding);
    }
    // A failed initialize must leave the reprojector in its non-projecting state, not half set up.
    EXPECT_FALSE(reprojector.projects());
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
