// The projection operator against PROJ's results on seeded grids, and its
// identity, empty, local and failure cases; roads that wait for operators
// not yet built must refuse, never hand back a half-projected geometry.
#include "geometry/geometry_exception.h"
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_reshape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "geometry/unit.h"
#include "operators/operator_project_local.h"
#include "../address_space_limit.h"
#include "../csv_fixture.h"
#include "../thrown_message.h"

#include "common/exception_definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

using SR = std::shared_ptr<Spatial_reference>;
using PT = std::shared_ptr<Projection_transformation>;

struct Oracle_point {
  Point_2D geographic;
  Point_2D projected;
};

std::map<std::string, std::vector<Oracle_point>> oracle_cases()
{
  std::map<std::string, std::vector<Oracle_point>> cases;
  for (const auto& row : csv_fixture::read("projection_points.csv"))
    cases[row[0]].push_back({Point_2D(std::stod(row[1]), std::stod(row[2])),
                             Point_2D(std::stod(row[3]), std::stod(row[4]))});
  return cases;
}

std::shared_ptr<Operator_project> op()
{
  return Operator_project::local();
}

PT transformation(int from, int to)
{
  return Projection_transformation::create(Spatial_reference::create(from),
                                           Spatial_reference::create(to));
}

PT transformation_with(int from, int to, bool clip_in, bool clip_out)
{
  Projection_transformation::Extended_params params;
  params.clip_to_input_horizon = clip_in;
  params.clip_to_output_horizon = clip_out;
  auto plain = transformation(from, to);
  return Projection_transformation::create_ex(plain->get_input_SR(), plain->get_output_SR(),
                                              plain->get_geographic_transformations(), &params);
}

std::shared_ptr<Polyline> polyline(const std::vector<Point_2D>& pts)
{
  auto p = std::make_shared<Polyline>();
  p->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return p;
}

std::shared_ptr<Polygon> ring(const std::vector<Point_2D>& pts)
{
  auto p = std::make_shared<Polygon>();
  p->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return p;
}

} // namespace

TEST(Operator_project, registered_under_its_type)
{
  EXPECT_EQ(op()->get_operator_type(), Operator::Type_project);
  EXPECT_EQ(Operator_reshape::local()->get_operator_type(), Operator::Type_reshape);
}

TEST(Operator_project, identity_and_empty_inputs_come_back_as_the_same_objects)
{
  auto identity = transformation(4326, 4326);
  ASSERT_TRUE(identity->is_identity());
  std::shared_ptr<Geometry_cursor> cursor =
      std::make_shared<Simple_geometry_cursor>(std::make_shared<Point>(1, 2));
  EXPECT_EQ(op()->execute(cursor, identity, nullptr), cursor);
  std::shared_ptr<Geom> p = std::make_shared<Point>(1, 2);
  EXPECT_EQ(op()->execute(p, identity, nullptr), p);
  const Point_2D src[2] = {Point_2D(1, 2), Point_2D(3, 4)};
  Point_2D dst[2];
  EXPECT_EQ(op()->transform(identity, src, 2, dst), 2);
  EXPECT_EQ(dst[1].x, 3.0);

  auto merc = transformation(4326, 3857);
  for (std::shared_ptr<Geom> empty : std::vector<std::shared_ptr<Geom>>{
           std::make_shared<Point>(), std::make_shared<Polyline>(), std::make_shared<Polygon>(),
           std::make_shared<Multi_point>(), std::make_shared<Envelope>()})
    EXPECT_EQ(op()->execute(empty, merc, nullptr), empty);
  EXPECT_EQ(op()->transform(merc, src, 0, dst), 0);
}

TEST(Operator_project, local_systems_scale_by_their_unit_ratio)
{
  auto t = Projection_transformation::create(Spatial_reference::create_local(Unit::create(9002)),
                                             Spatial_reference::create_local(Unit::create(9001)));
  ASSERT_FALSE(t->is_identity());
  auto line = polyline({Point_2D(10, 20), Point_2D(-5, 1)});
  auto r = std::static_pointer_cast<Polyline>(op()->execute(line, t, nullptr));
  EXPECT_NEAR(r->get_xy(0).x, 3.048, 1e-12);
  EXPECT_NEAR(r->get_xy(1).y, 0.3048, 1e-12);
  EXPECT_EQ(line->get_xy(0).x, 10.0); // the input is left alone
  const Point_3D src[1] = {Point_3D(1, 2, 10)};
  Point_3D dst[1];
  ASSERT_EQ(op()->transform(t, src, 1, dst), 1);
  EXPECT_NEAR(dst[0].z, 3.048, 1e-12);
  EXPECT_NEAR(dst[0].y, 0.6096, 1e-12);
}

TEST(Operator_project, refuses_bad_arguments_and_lone_segments)
{
  auto t = transformation(4326, 3857);
  EXPECT_THROW(op()->execute(std::shared_ptr<Geometry_cursor>(), t, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(
      op()->execute(std::make_shared<Simple_geometry_cursor>(std::make_shared<Point>(1, 1)),
                    nullptr, nullptr),
      Common::Invalid_argument_exception);
  EXPECT_THROW(op()->execute(std::make_shared<Point>(1, 1), nullptr, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(op()->execute(std::make_shared<Line>(0, 0, 1, 1), t, nullptr),
               Common::Internal_error_exception);
}

TEST(Operator_project, cursor_follows_its_input_and_stays_at_the_end)
{
  auto t = transformation(4326, 3857);
  auto input = std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>{
      std::make_shared<Point>(10, 10), std::make_shared<Point>(20, 20)});
  auto c = op()->execute(input, t, nullptr);
  EXPECT_EQ(c->get_geometry_ID(), -1);
  ASSERT_TRUE(c->next());
  ASSERT_TRUE(c->next());
  EXPECT_EQ(c->get_geometry_ID(), 1);
  EXPECT_FALSE(c->next());
  EXPECT_FALSE(c->next());
  EXPECT_EQ(c->get_geometry_ID(), 1);
}

TEST(Operator_project, matches_proj_on_seeded_grids_and_round_trips)
{
  const auto cases = oracle_cases();
  const std::vector<std::pair<std::string, std::pair<int, int>>> pairs = {
      {"4326_3857", {4326, 3857}}, {"4326_32632", {4326, 32632}}, {"4267_4326_1172", {4267, 4326}}};
  for (const auto& [name, codes] : pairs) {
    SCOPED_TRACE(name);
    const auto& pts = cases.at(name);
    ASSERT_FALSE(pts.empty());
    auto forward = transformation(codes.first, codes.second);
    const bool geographic_out = codes.second == 4326;
    const double tol = geographic_out ? 1e-9 : 1e-3; // degrees or metres

    std::vector<Point_2D> src, out(pts.size()), back(pts.size());
    for (const auto& p : pts)
      src.push_back(p.geographic);
    ASSERT_EQ(op()->transform(forward, src.data(), static_cast<unsigned>(src.size()), out.data()),
              static_cast<int>(src.size()));
    for (size_t i = 0; i < pts.size(); i++) {
      EXPECT_NEAR(out[i].x, pts[i].projected.x, tol) << i;
      EXPECT_NEAR(out[i].y, pts[i].projected.y, tol) << i;
    }
    // The same points as one polyline take the multipath road.
    auto line = std::static_pointer_cast<Polyline>(op()->execute(polyline(src), forward, nullptr));
    ASSERT_EQ(line->get_point_count(), static_cast<int>(src.size()));
    for (size_t i = 0; i < pts.size(); i++) {
      EXPECT_NEAR(line->get_xy(static_cast<int>(i)).x, pts[i].projected.x, tol) << i;
      EXPECT_NEAR(line->get_xy(static_cast<int>(i)).y, pts[i].projected.y, tol) << i;
    }
    // A datum step drops the height it makes, so its inverse comes back
    // within a tenth of a millimetre rather than exactly.
    const double back_tol = geographic_out ? 1e-8 : 1e-9;
    ASSERT_EQ(op()->transform(forward->get_inverse(), out.data(), static_cast<unsigned>(out.size()),
                              back.data()),
              static_cast<int>(out.size()));
    for (size_t i = 0; i < pts.size(); i++) {
      EXPECT_NEAR(back[i].x, src[i].x, back_tol) << i;
      EXPECT_NEAR(back[i].y, src[i].y, back_tol) << i;
    }
  }
}

TEST(Operator_project, three_dimensional_transform_keeps_z)
{
  auto t = transformation(4326, 32632);
  const Point_3D src[2] = {Point_3D(9, 45, 123.5), Point_3D(10, 50, -7)};
  Point_3D dst[2];
  ASSERT_EQ(op()->transform(t, src, 2, dst), 2);
  EXPECT_EQ(dst[0].z, 123.5);
  EXPECT_EQ(dst[1].z, -7.0);
  EXPECT_NEAR(dst[0].x, 500000 + (9 - 9) * 1.0, 1e-6); // on the central meridian
}

TEST(Operator_project, points_beyond_the_poles_are_dropped_and_the_rest_keep_order)
{
  auto t = transformation(4326, 3857);
  const Point_2D src[3] = {Point_2D(10, 10), Point_2D(20, 95), Point_2D(30, -30)};
  Point_2D dst[3] = {Point_2D(-1, -1), Point_2D(-1, -1), Point_2D(-1, -1)};
  ASSERT_EQ(op()->transform(t, src, 3, dst), 2);
  EXPECT_LT(dst[1].y, 0.0); // the third point moved up
  EXPECT_EQ(dst[2].x, -1.0);

  const Point_2D gone[2] = {Point_2D(10, 95), Point_2D(20, -91)};
  EXPECT_EQ(op()->transform(t, gone, 2, dst), 0);
  EXPECT_EQ(dst[2].x, -1.0);
  EXPECT_EQ(dst[0].y > 0.0, true); // untouched from the call before

  OperatorProjectCursor cursor(nullptr, t, nullptr);
  Point_2D arr[3] = {src[0], src[1], src[2]};
  unsigned indices[3] = {9, 9, 9};
  ASSERT_EQ(cursor.project_array_2D(arr, 3, arr, indices), 2u);
  EXPECT_EQ(indices[0], 0u);
  EXPECT_EQ(indices[1], 2u);
}

TEST(Operator_project, geographic_output_folds_points_into_one_turn)
{
  // x = half the world width unprojects to 180 degrees, which the output's
  // half-open range turns into -180.
  auto t = transformation(3857, 4326);
  const double half = 20037508.342789244;
  auto p =
      std::static_pointer_cast<Point>(op()->execute(std::make_shared<Point>(half, 0), t, nullptr));
  EXPECT_NEAR(p->get_x(), -180.0, 1e-9);
}

TEST(Operator_project, output_horizon_switch_governs_the_multipoint_road)
{
  auto mp = std::make_shared<Multi_point>();
  mp->add(190.0, 10.0);
  mp->add(20.0, 95.0);
  auto clipped =
      std::static_pointer_cast<Multi_point>(op()->execute(mp, transformation(4326, 3857), nullptr));
  ASSERT_EQ(clipped->get_point_count(), 1);
  EXPECT_NEAR(clipped->get_xy(0).x, -20037508.342789244 * 170 / 180, 1e-3);
  // Without the switch nothing is folded or dropped before the engine.
  auto unclipped = std::static_pointer_cast<Multi_point>(
      op()->execute(mp, transformation_with(4326, 3857, true, false), nullptr));
  EXPECT_EQ(unclipped->get_point_count(), 2);
}

TEST(Operator_project, point_envelopes_keep_attributes_and_vanish_as_empty)
{
  auto t = transformation(4326, 3857);
  auto e = std::make_shared<Envelope>(10, 20, 10, 20);
  e->set_interval(Vertex_description::enum_z, 0, 5, 7);
  e->set_interval(Vertex_description::enum_m, 0, 1, 2);
  auto r = std::static_pointer_cast<Envelope>(op()->execute(e, t, nullptr));
  Envelope_2D b;
  r->query_envelope(b);
  EXPECT_NEAR(b.xmin, 1113194.9079327357, 1e-3);
  EXPECT_EQ(b.xmin, b.xmax);
  EXPECT_EQ(r->query_interval(Vertex_description::enum_z, 0).vmax, 7.0);
  EXPECT_EQ(r->query_interval(Vertex_description::enum_m, 0).vmin, 1.0);

  // A centre beyond the pole: an empty envelope, as for larger envelopes.
  auto beyond = std::make_shared<Envelope>(10, 95, 10, 95);
  std::shared_ptr<Geom> gone;
  EXPECT_NO_THROW(gone = op()->execute(beyond, t, nullptr));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->get_geometry_type(), Geom::enum_envelope);
  EXPECT_TRUE(gone->is_empty());
}

TEST(Operator_project, in_place_array_decides_the_fold_as_separate_arrays_do)
{
  // Every point lies a little east of the pannable edge, so every snap moves
  // it and the array must not be folded. Without output clipping the
  // difference between 180 and -180 survives into the result.
  auto t = transformation_with(3857, 3395, false, false);
  OperatorProjectCursor cursor(nullptr, t, nullptr);
  const double half = 20037508.342789244;
  const Point_2D src[2] = {Point_2D(half + 1e-4, 1000), Point_2D(half + 2e-4, -1000)};
  Point_2D separate[2];
  ASSERT_EQ(cursor.project_array_2D(src, 2, separate, nullptr), 2u);
  Point_2D same[2] = {src[0], src[1]};
  ASSERT_EQ(cursor.project_array_2D(same, 2, same, nullptr), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(same[i].x, separate[i].x) << i;
    EXPECT_EQ(same[i].y, separate[i].y) << i;
  }
  EXPECT_GT(separate[0].x, 0.0);
}

TEST(Operator_project, envelopes_project_through_their_densified_boundary)
{
  auto t = transformation(4326, 3857);
  auto r = std::static_pointer_cast<Envelope>(
      op()->execute(std::make_shared<Envelope>(0, 0, 4, 4), t, nullptr));
  ASSERT_FALSE(r->is_empty());
  // Mercator keeps meridians and parallels straight, so the corners bound
  // the projected boundary.
  auto lo =
      std::static_pointer_cast<Point>(op()->execute(std::make_shared<Point>(0, 0), t, nullptr));
  auto hi =
      std::static_pointer_cast<Point>(op()->execute(std::make_shared<Point>(4, 4), t, nullptr));
  Envelope_2D e;
  r->query_envelope(e);
  EXPECT_NEAR(e.xmin, lo->get_x(), 1e-6);
  EXPECT_NEAR(e.ymin, lo->get_y(), 1e-6);
  EXPECT_NEAR(e.xmax, hi->get_x(), 1e-6);
  EXPECT_NEAR(e.ymax, hi->get_y(), 1e-6);
}

TEST(Operator_project, elongated_projected_polygons_are_densified_by_their_shorter_side)
{
  auto band = ring({Point_2D(0, 0), Point_2D(0, 10), Point_2D(1000, 10), Point_2D(1000, 0)});
  auto r =
      std::static_pointer_cast<Polygon>(op()->execute(band, transformation(3857, 4326), nullptr));
  // Sides of 1000 in 100 pieces of 10, sides of 10 whole.
  EXPECT_EQ(r->get_point_count(), 202);
  auto squat = ring({Point_2D(0, 0), Point_2D(0, 100), Point_2D(1000, 100), Point_2D(1000, 0)});
  EXPECT_EQ(
      std::static_pointer_cast<Polygon>(op()->execute(squat, transformation(3857, 4326), nullptr))
          ->get_point_count(),
      4);
}

TEST(Operator_project, pole_rings_are_simplified_after_projecting)
{
  // The band from 80 degrees north to the pole: its pole edge projects to
  // the single point at the origin of the polar system, a spike that the
  // simplification removes, leaving the square of the four vertices at 80N.
  auto north_ring = ring({Point_2D(-180, 80), Point_2D(-180, 90), Point_2D(180, 90),
                          Point_2D(180, 80), Point_2D(90, 80), Point_2D(0, 80), Point_2D(-90, 80)});
  auto t = transformation(4326, 3995);
  auto r = std::static_pointer_cast<Polygon>(op()->execute(north_ring, t, nullptr));
  ASSERT_FALSE(r->is_empty());
  auto corner =
      std::static_pointer_cast<Point>(op()->execute(std::make_shared<Point>(0, 80), t, nullptr));
  const double radius = std::hypot(corner->get_x(), corner->get_y());
  EXPECT_NEAR(std::fabs(r->calculate_area_2D()), 2 * radius * radius, 1e-6 * radius * radius);
  EXPECT_EQ(r->get_path_count(), 1);
  EXPECT_TRUE(Operator_simplify::local()->is_simple_as_feature(*r, t->get_output_SR(), false,
                                                               nullptr, nullptr));
}

TEST(Operator_project, projected_polygons_thinner_than_the_tolerance_vanish)
{
  auto t = transformation(3857, 4326);
  auto thin = ring({Point_2D(0, 0), Point_2D(0, 0.001), Point_2D(1000, 0.001), Point_2D(1000, 0)});
  auto r = op()->execute(thin, t, nullptr);
  EXPECT_EQ(r->get_geometry_type(), Geom::enum_polygon);
  EXPECT_TRUE(r->is_empty());
  // A polyline is never emptied by the size rules.
  auto line = polyline({Point_2D(0, 0), Point_2D(1000, 0.001)});
  EXPECT_FALSE(op()->execute(line, t, nullptr)->is_empty());
}

TEST(Operator_project, datum_step_moves_polylines_by_proj_values)
{
  const auto cases = oracle_cases();
  const auto& pts = cases.at("4267_4326_1172");
  auto t = transformation(4267, 4326);
  auto steps = t->get_geographic_transformations();
  ASSERT_TRUE(steps);
  EXPECT_EQ(steps->get_geog_tran(0)->get_ID(), 1172);
  auto p = std::static_pointer_cast<Point>(
      op()->execute(std::make_shared<Point>(pts[0].geographic), t, nullptr));
  EXPECT_NEAR(p->get_x(), pts[0].projected.x, 1e-9);
  EXPECT_NEAR(p->get_y(), pts[0].projected.y, 1e-9);
}

TEST(Operator_reshape, several_reshaping_paths_are_not_implemented)
{
  Polyline target;
  const Point_2D a[2] = {Point_2D(0, 0), Point_2D(10, 0)};
  target.add_path(a, 2, true);
  Polyline reshaper;
  reshaper.add_path(a, 2, true);
  reshaper.add_path(a, 2, true);
  EXPECT_THROW(Operator_reshape::local()->execute(target, reshaper, nullptr, nullptr),
               Common::Not_implemented_exception);
  EXPECT_FALSE(Operator_reshape::local()->execute(Polyline(), target, nullptr, nullptr));
}

TEST(Operator_project, a_local_side_against_a_coordinate_system_is_refused)
{
  auto local = Spatial_reference::create_local(Unit::create(9002));
  auto wgs = Spatial_reference::create(4326);
  for (const PT& t : {Projection_transformation::create(local, wgs),
                      Projection_transformation::create(wgs, local)}) {
    ASSERT_FALSE(t->is_identity());
    EXPECT_EQ(thrown_message([&] { op()->execute(std::make_shared<Point>(1, 1), t, nullptr); }),
              "get_coordinate_system_type() == Spatial_reference::local || !is_pannable");
    EXPECT_THROW(op()->execute(polyline({Point_2D(0, 0), Point_2D(1, 1)}), t, nullptr),
                 Common::Invalid_argument_exception);
  }
}

TEST(Operator_project, paths_across_the_180th_meridian_are_cut_into_the_world)
{
  // Corners by PROJ: cs2cs EPSG:4326 EPSG:3857 of (10, 170), (20, 170),
  // (10, 180) and (20, 180) as latitude, longitude; the two rings are
  // rectangles in web mercator, so their area follows from the corners.
  const double x170 = 18924313.434857, x180 = 20037508.342789, y10 = 1118889.974858,
               y20 = 2273030.926988;
  auto t = transformation(4326, 3857);
  auto square = ring({Point_2D(170, 10), Point_2D(170, 20), Point_2D(190, 20), Point_2D(190, 10)});
  auto r = std::static_pointer_cast<Polygon>(op()->execute(square, t, nullptr));
  ASSERT_EQ(r->get_path_count(), 2);
  const double area = 2 * (x180 - x170) * (y20 - y10);
  EXPECT_NEAR(std::fabs(r->calculate_area_2D()), area, area * 1e-9);
  Envelope_2D b;
  r->query_envelope(b);
  EXPECT_NEAR(b.xmin, -x180, 1e-3);
  EXPECT_NEAR(b.xmax, x180, 1e-3);

  auto line = polyline({Point_2D(170, 10), Point_2D(190, 20)});
  auto l = std::static_pointer_cast<Polyline>(op()->execute(line, t, nullptr));
  ASSERT_EQ(l->get_path_count(), 2);
  // The cut lies at latitude 15: cs2cs gives y = 1689200.139608 there.
  const double y15 = 1689200.139608;
  EXPECT_NEAR(l->calculate_length_2D(),
              std::hypot(x180 - x170, y15 - y10) + std::hypot(x180 - x170, y20 - y15), 1e-2);
}

TEST(Operator_project, points_outside_a_valid_area_come_back_empty)
{
  // The geographic horizon of UTM zone 33 spans 30W..60E, that of the
  // northern polar stereographic 3413 ends at 46.36S; the projected one of
  // the zone lies well within 5e7 m of its origin.
  struct Case {
    const char* name;
    PT transformation;
    Point_2D outside;
    Point_2D inside;
  };
  const Case cases[] = {
      {"east of the zone's area", transformation(4326, 32633), Point_2D(100, 10), Point_2D(50, 10)},
      {"south of the polar area", transformation(4326, 3413), Point_2D(0, -60), Point_2D(0, 50)},
      {"off the zone's plane", transformation(32633, 4326), Point_2D(5e7, 0), Point_2D(500000, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(
        op()->execute(std::make_shared<Point>(c.outside), c.transformation, nullptr)->is_empty());
    EXPECT_FALSE(
        op()->execute(std::make_shared<Point>(c.inside), c.transformation, nullptr)->is_empty());
    auto mp = std::make_shared<Multi_point>();
    mp->add(c.outside.x, c.outside.y);
    mp->add(c.inside.x, c.inside.y);
    EXPECT_EQ(std::static_pointer_cast<Multi_point>(op()->execute(mp, c.transformation, nullptr))
                  ->get_point_count(),
              1);
    // The array form reports nothing converted and leaves dst alone.
    Point_2D dst(-1, -1);
    EXPECT_EQ(op()->transform(c.transformation, &c.outside, 1, &dst), 0);
    EXPECT_EQ(dst.x, -1.0);
  }
}

TEST(Operator_project, point_arrays_transform_as_multipoints_do)
{
  // The array form answers exactly what projecting the points as one
  // multipoint answers, points dropped, snapped and folded alike, whichever
  // road it takes inside.
  const double half = 20037508.342789244;
  struct Case {
    const char* name;
    PT transformation;
    std::vector<Point_2D> points;
  };
  const Case cases[] = {
      {"geographic into a projected plane",
       transformation(4326, 3857),
       {Point_2D(10, 10), Point_2D(190, 20), Point_2D(-180, -30), Point_2D(180, 85)}},
      {"geographic beyond the poles",
       transformation(4326, 3857),
       {Point_2D(10, 95), Point_2D(-20, 40), Point_2D(30, -91)}},
      {"geographic without output clipping",
       transformation_with(4326, 3857, true, false),
       {Point_2D(190, 10), Point_2D(-179.5, -10)}},
      {"geographic well inside a plane",
       transformation(4326, 3857),
       {Point_2D(10, 10), Point_2D(-179.5, -60), Point_2D(179.9999, 84), Point_2D(-0.0, 0)}},
      {"geographic into a plane centred away from 0",
       transformation(4326, 3832),
       {Point_2D(-170, 10), Point_2D(160, -20), Point_2D(10, 45), Point_2D(-20, 30)}},
      {"geographic well inside a plane centred away from 0",
       transformation(4326, 3832),
       {Point_2D(160, -20), Point_2D(100, 45), Point_2D(179, 0)}},
      {"geographic into a zone",
       transformation(4326, 32633),
       {Point_2D(100, 10), Point_2D(15, 45), Point_2D(50, 10)}},
      {"pannable plane inside its extent",
       transformation_with(3857, 4326, false, true),
       {Point_2D(-half, 1000), Point_2D(1e6, -2e6), Point_2D(half - 1, 5e6)}},
      {"pannable plane at and beyond its edge",
       transformation_with(3857, 4326, false, true),
       {Point_2D(half, 1000), Point_2D(half + 1e6, 0), Point_2D(-half - 2e6, -1e6)}},
      {"pannable plane well inside its horizon",
       transformation(3857, 4326),
       {Point_2D(-1e7, 2e6), Point_2D(1e6, -3e6), Point_2D(half - 1, 0)}},
      {"pannable plane clipped to its horizon",
       transformation(3857, 4326),
       {Point_2D(half, 0), Point_2D(1e6, 3e7), Point_2D(-1e6, 1e6)}},
      {"zone plane",
       transformation(32633, 4326),
       {Point_2D(5e7, 0), Point_2D(500000, 0), Point_2D(400000, 5e6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mp = std::make_shared<Multi_point>();
    for (const Point_2D& p : c.points)
      mp->add(p.x, p.y);
    const auto expected =
        std::static_pointer_cast<Multi_point>(op()->execute(mp, c.transformation, nullptr));
    std::vector<Point_2D> out(c.points.size(), Point_2D(-1, -1));
    const int n = op()->transform(c.transformation, c.points.data(),
                                  static_cast<unsigned>(c.points.size()), out.data());
    ASSERT_EQ(n, expected->is_empty() ? 0 : expected->get_point_count());
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(out[i].x, expected->get_xy(i).x) << i;
      EXPECT_EQ(out[i].y, expected->get_xy(i).y) << i;
    }
  }
}

TEST(Operator_project, polylines_are_cut_at_the_limit_of_a_valid_area)
{
  // Vertices by PROJ, cs2cs -f %.6f EPSG:4326 EPSG:<code> (latitude first).
  // The zone's area ends at 60E, 45 degrees from its centre, where the
  // engine's transverse Mercator series and PROJ's exact one part by
  // kilometres; there the cut is checked by going back to geographic
  // coordinates. The polar area ends at latitude -46.356381435314155, which
  // PROJ places within a millimetre of the engine.
  struct Case {
    const char* name;
    int to;
    std::vector<Point_2D> line;
    Point_2D first;
    Point_2D cut_geographic;
    Point_2D cut; // NaN: compared geographically only
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"along 10N across the zone's eastern limit",
       32633,
       {Point_2D(20, 10), Point_2D(70, 10)},
       Point_2D(1048636.648964, 1109577.311561),
       Point_2D(60, 10),
       Point_2D(nan, nan)},
      {"along the prime meridian past the polar limit",
       3413,
       {Point_2D(0, 50), Point_2D(0, -60)},
       Point_2D(3189757.915757, -3189757.915757),
       Point_2D(0, -46.356381435314155),
       Point_2D(21669415.515689, -21669415.515689)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = std::static_pointer_cast<Polyline>(
        op()->execute(polyline(c.line), transformation(4326, c.to), nullptr));
    ASSERT_EQ(r->get_path_count(), 1);
    const Point_2D last = r->get_xy(r->get_point_count() - 1);
    EXPECT_NEAR(r->get_xy(0).x, c.first.x, 1e-3);
    EXPECT_NEAR(r->get_xy(0).y, c.first.y, 1e-3);
    if (!std::isnan(c.cut.x)) {
      EXPECT_NEAR(last.x, c.cut.x, 1e-3);
      EXPECT_NEAR(last.y, c.cut.y, 1e-3);
    }
    Point_2D back;
    ASSERT_EQ(op()->transform(transformation_with(c.to, 4326, false, false), &last, 1, &back), 1);
    EXPECT_NEAR(back.x, c.cut_geographic.x, 1e-7);
    EXPECT_NEAR(back.y, c.cut_geographic.y, 1e-7);
  }
  // Wholly outside: nothing is left.
  EXPECT_TRUE(op()->execute(polyline({Point_2D(80, 10), Point_2D(90, 20)}),
                            transformation(4326, 32633), nullptr)
                  ->is_empty());
}

// Out of a zone: the path keeps what lies inside the zone's valid area.
// Expected: cs2cs EPSG:32633 EPSG:4326 (PROJ).
TEST(Operator_project, polylines_leaving_a_projected_valid_area_are_cut_to_it)
{
  auto inside = std::static_pointer_cast<Polyline>(
      op()->execute(polyline({Point_2D(500000, 0), Point_2D(600000, 1000000)}),
                    transformation(32633, 4326), nullptr));
  ASSERT_EQ(inside->get_path_count(), 1);
  const Point_2D a = inside->get_xy(0), b = inside->get_xy(inside->get_point_count() - 1);
  EXPECT_NEAR(a.x, 15.0, 1e-9);
  EXPECT_NEAR(a.y, 0.0, 1e-9);
  EXPECT_NEAR(b.x, 15.909879532, 1e-7);
  EXPECT_NEAR(b.y, 9.045433262, 1e-7);

  // Eastward along 10N far beyond the plane the zone's area covers.
  auto cut = std::static_pointer_cast<Polyline>(op()->execute(
      polyline({Point_2D(1048636.648964, 1109577.311561), Point_2D(5e7, 1109577.311561)}),
      transformation(32633, 4326), nullptr));
  ASSERT_FALSE(cut->is_empty());
  EXPECT_NEAR(cut->get_xy(0).x, 20.0, 1e-7);
  EXPECT_NEAR(cut->get_xy(0).y, 10.0, 1e-7);
  Envelope_2D env;
  cut->query_envelope(env);
  EXPECT_LE(env.xmax, 60.0 + 1e-6) << "nothing beyond the zone's eastern limit";
  EXPECT_GT(env.xmax, 20.0);
}

// Outside input sets the side ratio of a polygon freely; densifying by the
// shorter side alone once asked for billions of vertices. Below the budget
// the step stays the shorter side (the first sliver keeps its 400,002
// vertices); above it, the vertex count stays bounded and the ring keeps its
// shape: its envelope matches that of a wider or shorter twin, whose
// densification is within the budget, and it comes out as one ring of the
// same orientation as the twin. The last pair is folded into the world's
// width first, which leaves it a band millions of times taller than wide.
TEST(Operator_project, thin_projected_polygons_densify_within_a_vertex_budget)
{
  auto utm = transformation(32633, 3857);
  auto mercator = transformation_with(3857, 4326, false, false);
  struct Row {
    const char* what;
    PT t;
    std::vector<Point_2D> thin, twin;
    int exact_count;
  };
  const double huge = 1e14, large = 1e12;
  const std::vector<Row> rows = {
      {"east sliver below the budget",
       utm,
       {Point_2D(500, 0), Point_2D(1000000, 5), Point_2D(0, 5)},
       {},
       400002},
      {"east sliver past the budget",
       utm,
       {Point_2D(500, 0), Point_2D(5500615, 5), Point_2D(0, 5)},
       {Point_2D(50000, 0), Point_2D(5500615, 500), Point_2D(0, 500)},
       0},
      {"north sliver past the zone",
       utm,
       {Point_2D(0, 0), Point_2D(5, 5500000000), Point_2D(5, 555501)},
       {Point_2D(0, 0), Point_2D(500, 5500000000), Point_2D(500, 555501)},
       0},
      {"band folded into the world",
       mercator,
       {Point_2D(-huge, 0), Point_2D(-huge, huge), Point_2D(huge, huge), Point_2D(huge, 0)},
       {Point_2D(-large, 0), Point_2D(-large, large), Point_2D(large, large), Point_2D(large, 0)},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(
        exit_under_address_space_limit([&] {
          auto thin = ring(row.thin);
          auto r = std::static_pointer_cast<Polygon>(op()->execute(thin, row.t, nullptr));
          if (row.exact_count != 0)
            return r->get_point_count() == row.exact_count ? 0 : 1;
          if (r->get_point_count() > 600000 || r->get_path_count() != 1)
            return 2;
          auto w = std::static_pointer_cast<Polygon>(op()->execute(ring(row.twin), row.t, nullptr));
          if ((r->calculate_area_2D() > 0) != (w->calculate_area_2D() > 0))
            return 3;
          Envelope_2D a, b;
          r->query_envelope(a);
          w->query_envelope(b);
          const double tol = 1e-3 * std::max(b.get_width(), b.get_height());
          const bool near = std::fabs(a.xmin - b.xmin) < tol && std::fabs(a.ymin - b.ymin) < tol &&
                            std::fabs(a.xmax - b.xmax) < tol && std::fabs(a.ymax - b.ymax) < tol;
          return near ? 0 : 4;
        }),
        testing::ExitedWithCode(0), "");
  }
}
