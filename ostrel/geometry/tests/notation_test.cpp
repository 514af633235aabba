// Coordinate notations of spatial references, against GeographicLib's
// GeoConvert where it writes the same notation, and the checks and texts
// the spatial reference adds around the engine.
#include "geometry/geometry_exception.h"
#include "geometry/spatial_reference.h"
#include "geometry/unit.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "csv_fixture.h"
#include "thrown_message.h"

#include "common/exception_definitions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {
using Mode = Spatial_reference::Mgrs_conversion_mode;
}

TEST(Notation, military_grid_and_utm_texts_match_geoconvert)
{
  auto wgs = Spatial_reference::create(4326);
  const auto rows = csv_fixture::read("notation_mgrs.csv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    const std::vector<Point_2D> p = {Point_2D(std::stod(r[1]), std::stod(r[0]))};
    const int digits = std::stoi(r[2]);
    SCOPED_TRACE(r[0] + " " + r[1] + " " + r[2]);
    EXPECT_EQ(wgs->to_military_grid(Spatial_reference::mgrs_automatic, digits, false, false, p)[0],
              r[3]);
    // GeoConvert writes the hemisphere letter in lower case.
    std::string utm =
        wgs->to_universal_transverse_mercator(Spatial_reference::utm_hemisphere, true, p)[0];
    for (char& c : utm)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(utm, r[4]);
    if (digits == 5) {
      const auto back = wgs->from_military_grid({r[3]}, Spatial_reference::mgrs_automatic);
      ASSERT_EQ(back.size(), 1u);
      EXPECT_NEAR(back[0].x, p[0].x, 1e-4);
      EXPECT_NEAR(back[0].y, p[0].y, 1e-4);
    }
  }
}

TEST(Notation, digit_counts_are_checked_and_clamped)
{
  auto wgs = Spatial_reference::create(4326);
  const std::vector<Point_2D> p = {Point_2D(3, 45)};
  const std::string eight =
      wgs->to_military_grid(Spatial_reference::mgrs_automatic, 8, false, false, p)[0];
  EXPECT_EQ(eight, "31TEK0000000082950400");
  EXPECT_EQ(wgs->to_military_grid(Spatial_reference::mgrs_automatic, 12, false, false, p)[0],
            eight);
  EXPECT_EQ(wgs->to_military_grid(Spatial_reference::mgrs_automatic, INT_MAX, false, false, p)[0],
            eight);
  EXPECT_EQ(wgs->to_military_grid(Spatial_reference::mgrs_automatic, 0, false, false, p)[0],
            "31TEK");
  EXPECT_EQ(thrown_message([&] {
              wgs->to_military_grid(Spatial_reference::mgrs_automatic, -1, false, false, p);
            }),
            "to_military_grid: numOfDigits");
  EXPECT_TRUE(
      wgs->to_military_grid(Spatial_reference::mgrs_automatic, -1, false, false, {}).empty());
  EXPECT_EQ(wgs->to_military_grid(static_cast<Mode>(7), 5, false, false, p)[0],
            wgs->to_military_grid(Spatial_reference::mgrs_old_with_180_in_zone_01, 5, false, false,
                                  p)[0]);

  // The other notations hand their counts to the engine, whose texts must
  // stay inside their buffers whatever the count.
  for (int digits : {-1, 0, 8, 12, INT_MAX}) {
    SCOPED_TRACE(digits);
    auto call = [&](const std::function<std::vector<std::string>()>& f) {
      try {
        for (const std::string& s : f())
          EXPECT_LT(s.size(), 66u);
      } catch (const Common::Exception&) {
      }
    };
    call([&] { return wgs->to_world_geographic_reference(p, digits, true); });
    call([&] { return wgs->to_united_states_national_grid(digits, true, true, p); });
    call([&] { return wgs->to_degree_minute_second(p, digits); });
    call([&] { return wgs->to_degree_decimal_minute(p, digits); });
    call([&] { return wgs->to_decimal_degree(p, digits); });
  }
}

TEST(Notation, local_systems_refuse_every_notation)
{
  auto local = Spatial_reference::create_local(Unit::create(9001));
  const std::vector<Point_2D> none;
  const std::vector<std::string> no_text;
  const std::vector<std::function<void()>> calls = {
      [&] { local->to_military_grid(Spatial_reference::mgrs_automatic, 5, false, false, none); },
      [&] { local->to_united_states_national_grid(5, false, false, none); },
      [&] {
        local->to_universal_transverse_mercator(Spatial_reference::utm_latitude_band, false, none);
      },
      [&] { local->to_world_geographic_reference(none, 4, false); },
      [&] { local->to_global_area(none); },
      [&] { local->to_degree_minute_second(none, 2); },
      [&] { local->to_degree_decimal_minute(none, 2); },
      [&] { local->to_decimal_degree(none, 2); },
      [&] { local->from_military_grid(no_text, Spatial_reference::mgrs_automatic); },
      [&] { local->from_united_states_national_grid(no_text); },
      [&] {
        local->from_universal_transverse_mercator(Spatial_reference::utm_latitude_band, no_text);
      },
      [&] { local->from_world_geographic_reference(no_text); },
      [&] { local->from_global_area(no_text, Spatial_reference::gars_center); },
      [&] { local->from_degree_minute_second(no_text); },
      [&] { local->from_degree_decimal_minute(no_text); },
      [&] { local->from_decimal_degree(no_text); },
  };
  for (size_t i = 0; i < calls.size(); i++)
    EXPECT_THROW(calls[i](), Common::Invalid_call_exception) << i;
}

TEST(Notation, degree_texts_with_typed_marks_and_bad_input)
{
  auto wgs = Spatial_reference::create(4326);
  const auto plain = wgs->from_degree_minute_second({"34*03'08\"N 118*15'00\"W"});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NEAR(plain[0].y, 34.052222222222, 1e-9); // GeoConvert -g: 34.05222222222222 -118.25
  EXPECT_NEAR(plain[0].x, -118.25, 1e-9);
  const auto typed = wgs->from_degree_minute_second({"34\xC2\xB0"
                                                     "03\xE2\x80\xB2"
                                                     "08\xE2\x80\xB3N 118\xC2\xB0"
                                                     "15\xE2\x80\xB2"
                                                     "00\xE2\x80\xB3W"});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].x, plain[0].x);
  EXPECT_EQ(typed[0].y, plain[0].y);
  EXPECT_EQ(thrown_message([&] { wgs->from_degree_minute_second({"\xC3 "}); }),
            "from_degree_minute_second: bad utf8 char");
  EXPECT_THROW(wgs->from_decimal_degree({"45.0N 003.0E", "not a position"}),
               Notation_conversion_exception);
  EXPECT_THROW(wgs->from_decimal_degree({"45.0N 003.0E", ""}), Notation_conversion_exception);
}

TEST(Notation, projected_points_go_through_the_geographic_system)
{
  auto utm = Spatial_reference::create(32631);
  const std::vector<Point_2D> p = {Point_2D(500000, 4982950.4)};
  EXPECT_EQ(utm->to_military_grid(Spatial_reference::mgrs_automatic, 5, false, false, p)[0],
            "31TEK0000082950");
  const auto back = utm->from_military_grid({"31TEK0000082950"}, Spatial_reference::mgrs_automatic);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(back[0].x, 500000, 1.0);
  EXPECT_NEAR(back[0].y, 4982950, 1.0);

  auto impl = std::static_pointer_cast<Spatial_reference_impl>(utm);
  std::vector<Point_2D> short_target;
  EXPECT_EQ(thrown_message([&] { impl->to_GCS(p, short_target); }),
            "coordsSrc.size() > coordsDst.size()");
  auto wgs = std::static_pointer_cast<Spatial_reference_impl>(Spatial_reference::create(4326));
  std::vector<Point_2D> long_target(5);
  EXPECT_EQ(wgs->to_GCS(p, long_target), 1);
  EXPECT_EQ(long_target.size(), 1u);

  Spatial_reference::Spheroid_data s;
  utm->query_spheroid_data(s);
  EXPECT_EQ(s.semi_major_axis, 6378137.0);
  EXPECT_NEAR(s.flattening, 1 / 298.257223563, 1e-15);
  EXPECT_NEAR(s.semi_minor_axis, 6356752.314245, 1e-6);
}

TEST(Notation, convergence_angles_match_proj_meridian_convergence)
{
  // Projected points and PROJ's meridian convergence in degrees, the angle of
  // grid north clockwise from true north (proj -V; cs2cs for the points, proj
  // on the bare projection for 27700 so no datum shift moves the point):
  //   echo "18 45" | proj -V +proj=utm +zone=33 +datum=WGS84
  //   echo "100 80" | proj -V +proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +datum=WGS84
  // The angle here is true north clockwise from grid north: the opposite sign.
  // The engine differences a short step along the meridian, which agrees
  // with PROJ (and GeoConvert -c) to some 2e-7 degrees.
  struct Case {
    int wkid;
    Point_2D projected;
    double proj_degrees;
  };
  const Case cases[] = {
      {32633, Point_2D(736446.026101, 4987329.504699), 2.12229972},  // 18E 45N, east of the centre
      {32633, Point_2D(778711.229752, 6661953.040545), 4.33288780},  // 20E 60N
      {32633, Point_2D(403549.847433, -3319206.222757), 0.50003866}, // 14E 30S, west and south
      {3413, Point_2D(622858.294340, 889533.831544), 145.0},         // 100E 80N near the pole
      {3413, Point_2D(-1338395.730475, -937154.779586), -55.0},      // 100W 75N
      {27700, Point_2D(330594.711831, 178423.540650), -0.78263919},  // 3W 51.5N on Airy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    const double angle = Spatial_reference::create(c.wkid)->convergence_angle(c.projected);
    EXPECT_NEAR(angle * 180.0 / M_PI, -c.proj_degrees, 1e-6);
  }

  EXPECT_EQ(Spatial_reference::create(4326)->convergence_angle(Point_2D(100, 80)), 0.0);
  // Far outside the zone's valid area the point cannot be unprojected.
  EXPECT_TRUE(std::isnan(Spatial_reference::create(32633)->convergence_angle(Point_2D(5e7, 0))));
  auto local = Spatial_reference::create_local(Unit::create(9001));
  EXPECT_EQ(thrown_message([&] { local->convergence_angle(Point_2D(0, 0)); }),
            "convergence_angle for local CS");
  EXPECT_THROW(local->convergence_angle(Point_2D(0, 0)), Common::Invalid_argument_exception);
}
