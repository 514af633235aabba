// Shape-preserving area: lon/lat rectangles on geographic and Mercator maps
// against Planimeter's rhumb areas, equal-area maps against their planar
// area, the fixed equal-area systems and their cache.

#include <gtest/gtest.h>

#include "shape_preserving_area_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using namespace geoarea_shapes;

namespace {

constexpr double pi = 3.14159265358979323846;

// The rhumb rows of the fixture whose rings are lon/lat rectangles.
std::map<std::string, std::pair<std::string, double>> rectangle_rows()
{
  std::map<std::string, std::pair<std::string, double>> rows;
  for (const auto& row : csv_fixture::read("geoarea_reference.csv"))
    if (row[1] == "rhumb" && row[0] != "across_the_equator" && row[0] != "to_the_pole")
      rows[row[0]] = {row[4], std::stod(row[5])};
  return rows;
}

Point_2D project_point(const std::shared_ptr<Spatial_reference>& pcs, double lon, double lat)
{
  auto* pe = static_cast<WEXO_Torvik_PE::PeProjcs*>(
      static_cast<const Spatial_reference_impl&>(*pcs).get_value()->get_coord_sys());
  double xy[1][2] = {{lon, lat}};
  EXPECT_EQ(WEXO_Torvik_PE::PeCSTransformations::geogToProj(pe, 1, xy), 1);
  return Point_2D(xy[0][0], xy[0][1]);
}

} // namespace

TEST(Shape_preserving_area, lon_lat_rectangles_have_their_rhumb_area)
{
  const auto wgs84 = Spatial_reference::create(4326);
  const auto nad27 = Spatial_reference::create(4267);
  const auto mercator = Spatial_reference::create(3857);
  const auto rows = rectangle_rows();
  ASSERT_GE(rows.size(), 8u);
  for (const auto& [name, row] : rows) {
    SCOPED_TRACE(name);
    const auto& gcs = name.rfind("nad27", 0) == 0 ? nad27 : wgs84;
    const double expected = -row.second; // clockwise positive
    const auto polygon = polygon_of(row.first);
    EXPECT_NEAR(sp_area(*polygon, gcs), expected, 1e-7 * std::fabs(expected));
    if (&gcs == &wgs84) {
      // Meridians and parallels are straight on a Mercator map too; its
      // poles do not project, which leaves the polar cells open.
      const auto on_mercator = projected(polygon, wgs84, mercator);
      EXPECT_NEAR(sp_area(*on_mercator, mercator), expected, 1e-7 * std::fabs(expected));
    }
  }
}

TEST(Shape_preserving_area, an_equal_area_map_gives_its_planar_area)
{
  // On an equal-area projection the map's shape has its planar area on the
  // ground, whatever its size.
  const auto wgs84 = Spatial_reference::create(4326);
  const auto laea_europe = Spatial_reference::create(3035);
  ASSERT_FALSE(laea_europe->is_pannable());
  auto* pe = static_cast<WEXO_Torvik_PE::PeProjcs*>(laea_europe->get_pe_coordsys_copy());
  WEXO_Torvik_PE::PeAngunit* grad = WEXO_Torvik_PE::PeFactory::angunit(9105);
  WEXO_Torvik_PE::PeProjcs* on_grads = pe->cloneAlterUnits(nullptr, grad);
  const auto laea_on_grads = Spatial_reference::create(on_grads, nullptr);
  on_grads->Delete();
  grad->Delete();
  pe->Delete();
  ASSERT_EQ(
      static_cast<const Spatial_reference_impl&>(*laea_on_grads->get_GCS()).get_horz_unit_factor(),
      pi / 200);
  for (const auto& ring : {"4200000 3000000;4210000 3010000;4220000 3000000;4210000 2990000",
                           "3000000 2000000;3500000 4500000;5500000 4000000;5000000 1800000"}) {
    SCOPED_TRACE(ring);
    const auto polygon = polygon_of(ring);
    const double planar = polygon->calculate_area_2D();
    ASSERT_GT(planar, 0.0);
    EXPECT_NEAR(sp_area(*polygon, laea_europe), planar, 1e-7 * planar);
    // On a geographic system in grads the band limits are still at 75°N
    // and 60°S; they used to be read as degrees.
    EXPECT_NEAR(sp_area(*polygon, laea_on_grads), planar, 1e-7 * planar);
  }
}

TEST(Shape_preserving_area, grads_and_radians_measure_like_degrees)
{
  // The band and cell limits used to be read as degrees for any unit other
  // than the radian.
  const auto degrees = Spatial_reference::create(4326);
  const auto ring = "0 80;0 88;30 88;30 80";
  const double expected = sp_area(*polygon_of(ring), degrees);
  for (const auto& unit : {std::pair<int, double>{9105, 400.0 / 360}, {9101, pi / 180}}) {
    SCOPED_TRACE(unit.first);
    EXPECT_NEAR(sp_area(*polygon_of(ring, unit.second), wgs84_in(unit.first)), expected,
                1e-8 * expected);
  }
}

TEST(Shape_preserving_area, attributes_and_moves_leave_the_callers_polygon_alone)
{
  const auto sr = Spatial_reference::create(4326);
  Polygon with_z;
  with_z.add_attribute(Vertex_description::enum_z);
  const Point_3D corners[] = {{170, 10, 5}, {170, 20, 6}, {190, 20, 7}, {190, 10, 8}};
  with_z.start_path(corners[0]);
  for (int i = 1; i < 4; ++i)
    with_z.line_to(corners[i]);
  const std::vector<Point_3D> before = with_z.get_coordinates_3D();
  const double a = sp_area(with_z, sr);
  EXPECT_EQ(with_z.get_coordinates_3D(), before);
  // Beyond the 180th meridian it measures like the same shape moved a turn.
  EXPECT_NEAR(a, sp_area(*rectangle(-190, 10, -170, 20), sr), 1e-8 * a);
  EXPECT_NEAR(a, sp_area(*rectangle(-10, 10, 10, 20), sr), 1e-8 * a);
  const auto plain = rectangle(170, 10, 190, 20);
  const std::vector<Point_2D> plain_before = plain->get_coordinates_2D();
  EXPECT_NEAR(sp_area(*plain, sr), a, 1e-12 * a);
  EXPECT_EQ(plain->get_coordinates_2D(), plain_before);
}

TEST(Shape_preserving_area, envelopes_trivial_geometries_and_bad_references)
{
  const auto sr = Spatial_reference::create(4326);
  EXPECT_EQ(sp_area(Envelope(10, 20, 30, 40), sr), sp_area(*rectangle(10, 20, 30, 40), sr));
  Polyline line;
  line.start_path(0, 0);
  line.line_to(10, 10);
  EXPECT_EQ(sp_area(line, sr), 0.0);
  EXPECT_EQ(sp_area(Point(1, 2), sr), 0.0);
  EXPECT_EQ(sp_area(Polygon(), sr), 0.0);
  // Nothing is left of a ring that collapses.
  EXPECT_EQ(sp_area(*polygon_of("0 0;1 1;2 2"), sr), 0.0);
  const auto polygon = rectangle(0, 0, 1, 1);
  EXPECT_THROW(sp_area(*polygon, nullptr), Common::Invalid_argument_exception);
  EXPECT_THROW(sp_area(*polygon, Spatial_reference::create_local()),
               Common::Invalid_argument_exception);
}

TEST(Shape_preserving_area, fixed_systems_are_chosen_and_cached_per_datum)
{
  using Op = Operator_shape_preserving_area_local;
  const auto wgs84 = Spatial_reference::create(4326);
  const auto nad27 = Spatial_reference::create(4267);
  // A band centred at 10°E, 50°N: the north polar system.
  const Envelope_2D band(-20, 40, 40, 60);
  int slot = -2;
  const auto first = Op::get_equal_area_pcs_fixed_(wgs84, band, false, &slot);
  ASSERT_TRUE(first);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(Op::get_equal_area_pcs_fixed_(wgs84, band, false), first);
  // Another datum replaces the entry; the first datum then gets a new one.
  const auto other = Op::get_equal_area_pcs_fixed_(nad27, band, false, &slot);
  EXPECT_EQ(slot, 0);
  EXPECT_NE(other, first);
  EXPECT_TRUE(other->get_GCS()->equal_horizontal(*nad27));
  const auto again = Op::get_equal_area_pcs_fixed_(wgs84, band, false);
  EXPECT_NE(again, first);
  EXPECT_TRUE(again->get_GCS()->equal_horizontal(*wgs84));
  // The polar system is centred on the pole.
  const Point_2D pole = project_point(again, 10, 90);
  EXPECT_NEAR(pole.x, 0.0, 1e-6);
  EXPECT_NEAR(pole.y, 0.0, 1e-6);

  // Inside the world shrunk by 1° and 5°, the pannable case takes the
  // cylindrical system, true to scale on the equator.
  const auto cylindrical =
      Op::get_equal_area_pcs_fixed_(wgs84, Envelope_2D(-170, -80, 170, 80), true, &slot);
  EXPECT_EQ(slot, 6);
  EXPECT_NEAR(project_point(cylindrical, 1, 0).x, 6378137.0 * pi / 180, 1e-6);
  // Too wide for any azimuthal slot: no fixed system.
  EXPECT_FALSE(Op::get_equal_area_pcs_fixed_(wgs84, Envelope_2D(-170, -80, 170, 80), false, &slot));
  EXPECT_EQ(slot, -1);
  // East of 45°E the equatorial slot centred on 90°E.
  Op::get_equal_area_pcs_fixed_(wgs84, Envelope_2D(80, -10, 100, 10), false, &slot);
  EXPECT_EQ(slot, 2);
}

TEST(Shape_preserving_area, systems_built_for_a_cell_are_centred_on_it)
{
  using Op = Operator_shape_preserving_area_local;
  const auto wgs84 = Spatial_reference::create(4326);
  const auto grads = wgs84_in(9105);
  struct Case {
    Envelope_2D degrees; // too wide for the fixed systems
  };
  for (const Case& c : {Case{{-150, 10, 150, 40}}, Case{{-150, -80, 150, -62}}}) {
    for (const auto& [sr, scale] : {std::pair{wgs84, 1.0}, std::pair{grads, 400.0 / 360}}) {
      const Envelope_2D e(c.degrees.xmin * scale, c.degrees.ymin * scale, c.degrees.xmax * scale,
                          c.degrees.ymax * scale);
      ASSERT_FALSE(Op::get_equal_area_pcs_fixed_(sr, e, false));
      const auto pcs = Op::get_equal_area_PCS_instance_(sr, e, false);
      const Point_2D centre = project_point(pcs, e.get_center().x, e.get_center().y);
      EXPECT_NEAR(centre.x, 0.0, 1e-6) << scale;
      EXPECT_NEAR(centre.y, 0.0, 1e-6) << scale;
    }
  }
}
