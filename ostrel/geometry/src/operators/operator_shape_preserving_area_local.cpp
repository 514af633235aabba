// Shape-preserving area: densified cells in equal-area systems, with chord
// corrections along the map's edges where the world wraps around.
#include "operator_shape_preserving_area_local.h"

#include "curves/chord_area_refiner.h"
#include "spatial_reference/metre_pcs.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/polygon.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "geometry/transformation_2d.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

// Computes a polygon's area by bringing pieces of it into equal-area systems and adding up their
// planar areas. The entry point cleans the input, then branches on whether the system is pannable.
// Non-pannable input is cut into three latitude bands in the GCS and measured again at halved
// densification steps. Pannable input is cut into strips and five bands in its own system; the
// polar bands use the same halving, while the others start from chords and add corrections,
// falling back to halving when projection changes the point count. The mutex guards the table of
// fixed systems that calls share.
std::mutex Operator_shape_preserving_area_local::st_crisec;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;

using Sr = Operator_shape_preserving_area_local::Sr;
using Polygon_ptr = Operator_shape_preserving_area_local::Polygon_ptr;

// The fixed systems: the last one built for each slot, on whatever datum it
// was asked for.
std::shared_ptr<Spatial_reference>
    st_fixed_systems[Operator_shape_preserving_area_local::fixed_slot_count];

// The downcast is unchecked, so the reference must really be a Spatial_reference_impl.
const Spatial_reference_impl& impl_of(const Spatial_reference& sr)
{
  return static_cast<const Spatial_reference_impl&>(sr);
}

// Gives radians only for a geographic system. For a projected one the same factor is a length, and
// calculate_pannable_sub_area_ relies on that to get metres.
double radians_per_unit(const Spatial_reference& sr)
{
  return impl_of(sr).get_horz_unit_factor();
}

// The cast is unchecked, so pass a geographic system only. Callers here borrow the raw pointer and
// never delete it.
PeGeogcs* pe_geogcs_of(const Spatial_reference& gcs)
{
  return static_cast<PeGeogcs*>(impl_of(gcs).get_value()->get_coord_sys());
}

PeProjcs* pe_projcs_of(const Spatial_reference& pcs)
{
  return static_cast<PeProjcs*>(impl_of(pcs).get_value()->get_coord_sys());
}

Polygon_ptr as_polygon(const std::shared_ptr<Geometry>& g)
{
  return std::static_pointer_cast<Polygon>(g);
}

Polygon_ptr densify_by_length(const Polygon_ptr& polygon, double step, Progress_tracker* progress)
{
  return as_polygon(Operator_densify_by_length::local()->execute(polygon, step, progress));
}

// An empty transformation means the polygon is already in the target system. The same object then
// comes back, not a copy, so the result may alias the input.
Polygon_ptr project(const Polygon_ptr& polygon, const std::shared_ptr<Projection_transformation>& t,
                    Progress_tracker* progress)
{
  if (!t)
    return polygon;
  return as_polygon(Operator_project::local()->execute(polygon, t, progress));
}

// Returns null when nothing of the polygon lies in the cell, which callers count as zero area.
Polygon_ptr clip(const Polygon_ptr& polygon, const Envelope_2D& cell, const Sr& sr,
                 Progress_tracker* progress)
{
  std::shared_ptr<Geometry> g = Operator_clip::local()->execute(polygon, cell, sr, progress);
  if (!g || g->is_empty())
    return nullptr;
  // Cells are moved in place later; the shared polygon must stay where it is.
  if (g == polygon)
    return std::shared_ptr<Polygon>(static_cast<Polygon*>(polygon->clone().release()));
  return as_polygon(g);
}

// The polygon densified at the step and brought into the GCS, and its
// envelope there.
Polygon_ptr densified_in_gcs(const Polygon_ptr& polygon, double step,
                             const std::shared_ptr<Projection_transformation>& to_gcs,
                             Progress_tracker* progress, Envelope_2D& envelope)
{
  // Densifying must come before projecting: an edge straight in the source system is generally a
  // curve in the GCS, and only points added beforehand land on that curve.
  Polygon_ptr gcs_polygon = project(densify_by_length(polygon, step, progress), to_gcs, progress);
  gcs_polygon->query_envelope(envelope);
  return gcs_polygon;
}

double planar_area_in(const Polygon_ptr& gcs_polygon, const Sr& gcs, const Sr& equal_area,
                      Progress_tracker* progress)
{
  auto to_equal_area = Projection_transformation::create_ex(gcs, equal_area, nullptr, nullptr);
  return project(gcs_polygon, to_equal_area, progress)->calculate_area_2D();
}

// Measures at halved densification steps until the area settles: a
// relative change of 1e-8, an area of at most a square metre, a step below
// min_step (the previous value stands), max_halvings, or min_halvings once
// the step count has reached 65000.
template <class Evaluate>
double refine_by_halving(double step, double count, double min_step, int min_halvings,
                         int max_halvings, Evaluate&& evaluate)
{
  // With count 10000 and min_halvings 3, the count grows to 20000, 40000 and 80000, so the third
  // halving is the last even if the area is still changing. The evaluator runs at most
  // max_halvings + 1 times.
  double area = evaluate(step);
  for (int k = 1;; ++k) {
    step *= 0.5;
    if (step < min_step)
      return area;
    const double next = evaluate(step);
    // The absolute test also settles a zero area, where a relative change would mean little.
    if (std::fabs(next) <= 1.0 || std::fabs(next - area) <= 1e-8 * std::fabs(next))
      return next;
    count *= 2;
    if ((count >= 65000 && k >= min_halvings) || k == max_halvings)
      return next;
    area = next;
  }
}

} // namespace

double Operator_shape_preserving_area_local::execute(const Geometry& geometry, const Sr& sr,
                                                     Progress_tracker* progress) const
{
  // The system is checked before the geometry, so a missing or local system throws even when the
  // geometry is empty.
  if (!sr || sr->get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_argument_exception("");
  if (geometry.is_empty() || geometry.get_dimension() < 2)
    return 0.0;
  // An envelope is rewritten as a polygon and sent through this method again, so the code below
  // deals with polygons only.
  if (geometry.get_geometry_type() == Geometry::enum_envelope) {
    Polygon polygon;
    polygon.add_envelope(static_cast<const Envelope&>(geometry), false);
    return execute(polygon, sr, progress);
  }

  // Held without ownership until something has to change.
  std::shared_ptr<Geometry> polygon(std::shared_ptr<Geometry>(), const_cast<Geometry*>(&geometry));
  // Dropping attributes changes the object, so it is done on a clone and the caller's geometry
  // keeps its own.
  if (geometry.get_description()->get_attribute_count() > 1) {
    polygon = std::shared_ptr<Geometry>(geometry.clone());
    polygon->drop_all_attributes();
  }
  // The xy tolerance is the only limit set here; the other two are zero.
  polygon = Operator_densify::local()->execute(
      polygon, 0.0, sr->get_tolerance(Vertex_description::enum_xy), 0.0, progress);

  const Sr gcs = sr->get_GCS();
  std::shared_ptr<Projection_transformation> to_gcs;
  // When the input is already in its GCS, to_gcs stays empty and project passes polygons straight
  // through.
  if (gcs != sr)
    to_gcs = Projection_transformation::create_ex(sr, gcs, nullptr, nullptr);

  std::shared_ptr<Geometry> simple =
      Operator_simplify::local()->execute(polygon, sr, false, progress);
  if (!simple || simple->is_empty())
    return 0.0;
  // If the steps above handed back the caller's own object, it is still held without ownership.
  // The clone gives the working polygon real ownership; no attributes are lost track of, because
  // dropping them would already have produced another object.
  if (simple.get() == &geometry)
    simple = std::shared_ptr<Geometry>(geometry.clone());
  const Polygon_ptr working = as_polygon(simple);
  return sr->is_pannable() ? execute_pannable_(working, sr, gcs, to_gcs, progress)
                           : execute_non_pannable_(working, sr, gcs, to_gcs, progress);
}

// For a 400 km boundary in metres with 4 segments, twice the mean segment is 200000, while the
// ground length of 400000 allows 400000 / 16 = 25000. The step is 25000 and the count 16.
std::pair<double, double>
Operator_shape_preserving_area_local::calc_densification_(const Polygon& polygon, const Sr& sr,
                                                          Progress_tracker* progress)
{
  const double length = polygon.calculate_length_2D();
  const int segments = polygon.get_segment_count();
  const double ground = Operator_shape_preserving_length::local()->execute(polygon, sr, progress);
  // At most twice the mean segment and at most 25 km on the ground.
  double step = std::fmin(2.0 * length / segments, length / (ground / 25000.0));
  // A boundary of zero length gives a zero step; 1.0 keeps the division below defined and yields a
  // count of 0.
  if (step == 0.0)
    step = 1.0;
  return {step, length / step};
}

double Operator_shape_preserving_area_local::execute_non_pannable_(const Polygon_ptr& polygon,
                                                                   const Sr& sr, const Sr& gcs,
                                                                   const Transformation& to_gcs,
                                                                   Progress_tracker* progress)
{
  const auto [step, count] = calc_densification_(*polygon, sr, progress);
  // Steps shorter than 50 tolerances are not tried. If the first halving already falls below this,
  // the first area is returned.
  const double min_step = 50.0 * sr->get_tolerance(Vertex_description::enum_xy);
  return refine_by_halving(step, count, min_step, 3, 7, [&](double s) {
    return execute_non_pannable_helper_(polygon, s, gcs, to_gcs, progress);
  });
}

double Operator_shape_preserving_area_local::execute_non_pannable_helper_(
    const Polygon_ptr& polygon, double step, const Sr& gcs, const Transformation& to_gcs,
    Progress_tracker* progress)
{
  Envelope_2D e;
  const Polygon_ptr gcs_polygon = densified_in_gcs(polygon, step, to_gcs, progress, e);
  // Band limits in the GCS's own units, whatever its angular unit.
  const double u = degree / radians_per_unit(*gcs);
  double sum = 0.0;
  // Neighbouring bands share a limit but do not overlap, so their areas can simply be added. The
  // limits 75 and -60 match the ones get_equal_area_PCS_instance_ uses to choose a projection.
  for (const auto& band : {std::pair<double, double>{75, 90}, {-60, 75}, {-90, -60}}) {
    Envelope_2D cell(e.xmin, band.first * u, e.xmax, band.second * u);
    // Widened in x only, so the cell's sides stay clear of the polygon. Widening in y would count
    // ground near the band limits twice.
    cell.inflate(0.01 * e.get_width(), 0.0);
    sum += execute_non_pannable_helper2_(gcs_polygon, cell, gcs, progress);
  }
  return sum;
}

double Operator_shape_preserving_area_local::execute_non_pannable_helper2_(
    const Polygon_ptr& gcs_polygon, const Envelope_2D& band, const Sr& gcs,
    Progress_tracker* progress)
{
  const Polygon_ptr clipped = clip(gcs_polygon, band, gcs, progress);
  if (!clipped)
    return 0.0;
  Envelope_2D e;
  // The equal-area system is chosen for the envelope of the clipped piece, which may be much
  // smaller than the band.
  clipped->query_envelope(e);
  return planar_area_in(clipped, gcs, get_equal_area_PCS_instance_(gcs, e, false), progress);
}

double Operator_shape_preserving_area_local::execute_pannable_(const Polygon_ptr& polygon,
                                                               const Sr& sr, const Sr& gcs,
                                                               const Transformation& to_gcs,
                                                               Progress_tracker* progress)
{
  const double u = degree / radians_per_unit(*gcs);
  // Ordered from north to south: band i lies between limits[i + 1] below and limits[i] above. The
  // five bands are 90 to 85, 85 to 75, 75 to -60, -60 to -85 and -85 to -90.
  const double latitudes[6] = {90, 85, 75, -60, -85, -90};
  double limits[6];
  for (int i = 0; i < 6; ++i)
    limits[i] = latitudes[i] * u;
  if (sr->get_coordinate_system_type() == Spatial_reference::projected) {
    PeProjcs* pcs = pe_projcs_of(*sr);
    for (int i = 0; i < 6; ++i) {
      // The limit goes in as a latitude in GCS units and comes out as a projected y, converted in
      // place. Only longitude 0 is sampled, so each parallel is taken to be a horizontal line in
      // the projected system.
      double xy[1][2] = {{0.0, limits[i]}};
      // A latitude the projection cannot reach (the poles of a Mercator)
      // leaves that side of its cells open.
      const bool ok = PeCSTransformations::geogToProj(pcs, 1, xy) == 1 && std::isfinite(xy[0][1]);
      limits[i] = ok                 ? xy[0][1]
                  : latitudes[i] > 0 ? std::numeric_limits<double>::infinity()
                                     : -std::numeric_limits<double>::infinity();
    }
  }
  Envelope_2D e;
  polygon->query_envelope(e);
  const Envelope_2D p = sr->get_pannable_extent();
  // Open sides reach just past the polygon.
  const double margin = 1.0 + e.get_height();
  for (double& limit : limits)
    if (std::isinf(limit))
      limit = limit > 0 ? std::fmax(e.ymax, 0.0) + margin : std::fmin(e.ymin, 0.0) - margin;

  // Two thirds of the world's width leaves room to move each strip whole into the pannable extent.
  // With an extent 360 wide and a polygon from -200 to 200, the strips run from -204 to 36 and
  // from 36 to 200.
  const double width = p.get_width() * 2.0 / 3.0;
  double x0 = e.xmin - 0.01 * e.get_width();
  double sum = 0.0;
  for (;;) {
    const double x1 = std::fmin(x0 + width, e.xmax);
    for (int band = 0; band < 5; ++band) {
      const Envelope_2D cell(x0, limits[band + 1], x1, limits[band]);
      // The outermost bands, next to the poles, are measured by halving the densification step;
      // the three between them use chord corrections.
      const bool polar = band == 0 || band == 4;
      sum += polar ? calculate_pannable_sub_area_densify_(polygon, cell, sr, gcs, to_gcs, progress)
                   : calculate_pannable_sub_area_(polygon, cell, sr, gcs, to_gcs, progress);
    }
    // The last strip ends exactly at e.xmax, which stops the loop. Otherwise the next strip starts
    // where this one ended, leaving neither gap nor overlap.
    if (!(x1 < e.xmax))
      break;
    x0 = x1;
  }
  return sum;
}

double Operator_shape_preserving_area_local::calculate_pannable_sub_area_(
    const Polygon_ptr& polygon, const Envelope_2D& cell, const Sr& sr, const Sr& gcs,
    const Transformation& to_gcs, Progress_tracker* progress)
{
  Polygon_ptr clipped = clip(polygon, cell, sr, progress);
  if (!clipped)
    return 0.0;
  // Stretches of at most 10 degrees or 1000 km.
  const double length = clipped->calculate_length_2D();
  // The unit factor turns the length into radians or metres, and dividing by the largest stretch
  // gives the number of stretches. A geographic boundary of 65 degrees gives h = 6.5, rounded up
  // to 7, so the step is about 9.3 degrees. At 1 or below nothing is added.
  double h = length * radians_per_unit(*sr);
  h /=
      sr->get_coordinate_system_type() == Spatial_reference::geographic ? 10.0 * degree : 1000000.0;
  if (h > 1.0)
    clipped = densify_by_length(clipped, length / std::ceil(h), progress);
  // The chord method needs the piece inside the pannable extent, so a piece that cannot be moved
  // there is an error here.
  if (!normalizeX_pannable_(*clipped, *sr))
    throw_internal_error_exception("calculate_pannable_sub_area_helper_");
  return execute_iterative_approach_pannable_(clipped, sr, gcs, to_gcs, progress);
}

double Operator_shape_preserving_area_local::calculate_pannable_sub_area_densify_(
    const Polygon_ptr& polygon, const Envelope_2D& cell, const Sr& sr, const Sr& gcs,
    const Transformation& to_gcs, Progress_tracker* progress)
{
  const Polygon_ptr clipped = clip(polygon, cell, sr, progress);
  if (!clipped)
    return 0.0;
  normalizeX_pannable_(*clipped, *sr);
  return calculate_pannable_sub_area_densify_helper_(clipped, sr, gcs, to_gcs, progress);
}

double Operator_shape_preserving_area_local::calculate_pannable_sub_area_densify_helper_(
    const Polygon_ptr& polygon, const Sr& sr, const Sr& gcs, const Transformation& to_gcs,
    Progress_tracker* progress)
{
  const auto [step, count] = calc_densification_(*polygon, sr, progress);
  // A minimum step of 0 switches off the step-length stop, leaving the settled area, the step
  // count after four halvings, or the eighth halving to end the search.
  return refine_by_halving(step, count, 0.0, 4, 8, [&](double s) {
    return execute_pannable_densify_helper_(polygon, s, gcs, to_gcs, progress);
  });
}

double Operator_shape_preserving_area_local::execute_pannable_densify_helper_(
    const Polygon_ptr& polygon, double step, const Sr& gcs, const Transformation& to_gcs,
    Progress_tracker* progress)
{
  Envelope_2D e;
  // The envelope is queried again at each step, since added points can widen it; the equal-area
  // system is then chosen from that envelope.
  const Polygon_ptr gcs_polygon = densified_in_gcs(polygon, step, to_gcs, progress, e);
  return planar_area_in(gcs_polygon, gcs, get_equal_area_PCS_instance_(gcs, e, true), progress);
}

// A polygon that already fits is left untouched. Otherwise it is moved before the fit is known, so
// it stays moved even when the result is false.
bool Operator_shape_preserving_area_local::normalizeX_pannable_(Polygon& polygon,
                                                                const Spatial_reference& sr)
{
  Envelope_2D p = sr.get_pannable_extent();
  p.inflate(-1e-4 * p.get_width(), 0.0);
  Envelope_2D e;
  polygon.query_envelope(e);
  if (p.contains(e))
    return true;
  // Lines up the two centres: with an extent from -180 to 180, a polygon from 170 to 200 moves by
  // -185 to -15 to 15. This is not a whole turn, so the longitudes are no longer the true ones.
  // Area does not depend on longitude, but nothing that needs real positions may use the polygon
  // afterwards.
  const double d = 0.5 * (p.xmin + p.xmax) - 0.5 * (e.xmin + e.xmax);
  Transformation_2D shift;
  shift.set_shift(d, 0.0);
  polygon.apply_transformation(shift);
  if (e.is_empty())
    return false;
  // The envelope is moved along with the polygon, which saves querying it again. The test covers y
  // too, and a move in x cannot mend a misfit there.
  e.move(d, 0.0);
  return p.contains(e);
}

double Operator_shape_preserving_area_local::execute_iterative_approach_pannable_(
    const Polygon_ptr& polygon, const Sr& sr, const Sr& gcs, const Transformation& to_gcs,
    Progress_tracker* progress)
{
  const int n = polygon->get_point_count();
  const Polygon_ptr gcs_polygon = project(polygon, to_gcs, progress);
  // Vertices are paired by index between the input and its projected copy further down. If
  // projecting added or dropped points the pairs would no longer match, so the densifying method
  // takes over; the check after the second projection does the same.
  if (gcs_polygon->get_point_count() != n)
    return calculate_pannable_sub_area_densify_helper_(polygon, sr, gcs, to_gcs, progress);
  Envelope_2D e;
  gcs_polygon->query_envelope(e);
  const Sr equal_area = get_equal_area_PCS_instance_(gcs, e, true);
  const Polygon_ptr ea_polygon =
      project(gcs_polygon, Projection_transformation::create_ex(gcs, equal_area, nullptr, nullptr),
              progress);
  if (ea_polygon->get_point_count() != n)
    return calculate_pannable_sub_area_densify_helper_(polygon, sr, gcs, to_gcs, progress);

  // This is the area with straight chords between projected vertices. The refiner supplies the
  // difference between those chords and the true curved edges.
  const double planar = ea_polygon->calculate_area_2D();
  // The threshold scales with the area: a planar area of 1e12 gives about 100, and the small
  // constant keeps it above zero when the area is zero.
  const double critical_area = std::fabs(planar) * 1e-10 + 1e-8;
  PeProjcs* ea_pcs = pe_projcs_of(*equal_area);
  // Stays null for geographic input, whose coordinates are already angles and need no
  // unprojecting.
  PeProjcs* input_pcs = sr->get_coordinate_system_type() == Spatial_reference::projected
                            ? pe_projcs_of(*sr)
                            : nullptr;
  // Starting from zero, the relative test cannot pass at level 0 for a nonzero sum, so an area
  // above one square metre is measured at two levels at least.
  double previous = 0.0;
  for (int level = 0;; ++level) {
    // A new refiner for each level makes its sum the whole correction at that level, not one added
    // to earlier levels.
    Chord_area_refiner refiner(critical_area, progress);
    for (int path = 0, paths = polygon->get_path_count(); path < paths; ++path) {
      const int first = polygon->get_path_start(path);
      const int end = polygon->get_path_end(path);
      // prev starts at the path's last vertex, so the closing edge is handled first and each edge
      // is visited once.
      for (int i = first, prev = end - 1; i < end; prev = i++) {
        const Point_2D v1 = polygon->get_xy(prev), v2 = polygon->get_xy(i);
        refiner.add_correction(
            ea_polygon->get_xy(prev), ea_polygon->get_xy(i), level, [&](double t) {
              // The point at t is taken along the straight edge in the input's own system and only
              // then projected. Interpolating between the projected ends would give the chord
              // again, with no correction to find.
              double xy[1][2] = {{v1.x + (v2.x - v1.x) * t, v1.y + (v2.y - v1.y) * t}};
              // Unprojecting comes first because geogToProj expects angles. Both calls convert in
              // place, and a point that does not convert is reported as NaN.
              if (input_pcs && PeCSTransformations::projToGeog(input_pcs, 1, xy) != 1)
                return Point_2D(NAN, NAN);
              if (PeCSTransformations::geogToProj(ea_pcs, 1, xy) != 1)
                return Point_2D(NAN, NAN);
              return Point_2D(xy[0][0], xy[0][1]);
            });
      }
    }
    const double sum = planar + refiner.get_sum();
    // Level 6 ends the loop after seven passes even if the sum has not settled.
    if (std::fabs(sum) <= 1.0 || std::fabs(sum - previous) <= 1e-8 * std::fabs(sum) || level == 6)
      return sum;
    previous = sum;
  }
}

Sr Operator_shape_preserving_area_local::get_equal_area_PCS_instance_(const Sr& gcs,
                                                                      const Envelope_2D& envelope,
                                                                      bool pannable_case)
{
  if (Sr fixed = get_equal_area_pcs_fixed_(gcs, envelope, pannable_case))
    return fixed;
  const double a = radians_per_unit(*gcs);
  const double w = envelope.get_width(), h = envelope.get_height();
  Equal_area_parameters p{};
  // The envelope is in GCS units, while the parameters are in radians, hence the factor a
  // throughout.
  p.central_meridian = a * (envelope.xmin + w / 2);
  p.latitude_of_origin = a * (envelope.ymin + h / 2);
  // NaN marks a parallel as not given; the branches below fill in those their projection uses.
  p.standard_parallel_1 = NAN;
  p.standard_parallel_2 = NAN;
  if (a * envelope.ymin >= 75 * degree || a * envelope.ymax <= -60 * degree) {
    p.projection = 43033;
  } else if (envelope.ymin > 0 || envelope.ymax < 0) {
    p.projection = 43007;
    p.standard_parallel_1 = a * (envelope.ymin + h / 3);
    p.standard_parallel_2 = a * (envelope.ymin + 2 * h / 3);
  } else {
    p.projection = 43034;
    // An envelope reaching both sides of the equator, say from -10 to 20, gets one parallel at 10.
    p.standard_parallel_1 = a * (envelope.ymin + 2 * h / 3);
  }
  return create_equal_area_pcs(*pe_geogcs_of(*gcs), p);
}

Sr Operator_shape_preserving_area_local::get_equal_area_pcs_fixed_(const Sr& gcs,
                                                                   const Envelope_2D& envelope,
                                                                   bool pannable_case,
                                                                   int* slot_out)
{
  const double a = radians_per_unit(*gcs);
  const double u = degree / a; // one degree in the GCS's units
  const Point_2D centre = envelope.get_center();
  int slot = -1;
  Equal_area_parameters p{43033, 0.0, 0.0, NAN, NAN};
  if (pannable_case) {
    Envelope_2D shrunk = gcs->get_pannable_extent();
    // Leaves out one degree at each side and five at top and bottom. For a whole-world extent in
    // degrees, slot 6 serves envelopes within -179 to 179 and -85 to 85.
    shrunk.inflate(-u, -5 * u);
    if (shrunk.contains(envelope)) {
      slot = 6;
      p.projection = 43034;
      p.standard_parallel_1 = 0.0;
      p.central_meridian = a * shrunk.get_center().x;
    }
  }
  if (slot < 0) {
    const double lon = centre.x * a / degree, lat = centre.y * a / degree;
    // Latitude is tested first, so the longitude slots only see centres from -45 to 45 degrees
    // latitude. A centre at longitude 100 and latitude 10 takes slot 2, centred on 90.
    if (lat > 45) {
      slot = 0;
      p.latitude_of_origin = pi / 2;
    } else if (lat < -45) {
      slot = 1;
      p.latitude_of_origin = -pi / 2;
    } else if (lon >= 45 && lon < 135) {
      slot = 2;
      p.central_meridian = pi / 2;
    } else if (lon >= 135 || lon < -135) {
      slot = 3;
      p.central_meridian = pi;
    } else if (lon >= -135 && lon < -45) {
      slot = 4;
      p.central_meridian = -pi / 2;
    } else {
      slot = 5;
    }
    // The slot's centre must see the whole envelope within a quarter turn.
    const double xc = centre.x * a, yc = centre.y * a;
    // At a pole the longitudes meet, so only the latitude difference counts as distance for the
    // two polar slots.
    const double dx = slot <= 1 ? 0.0 : p.central_meridian - xc;
    const double r = std::sqrt((p.latitude_of_origin - yc) * (p.latitude_of_origin - yc) + dx * dx);
    const double diagonal = std::sqrt(envelope.get_width() * envelope.get_width() +
                                      envelope.get_height() * envelope.get_height());
    // Centre distance plus half the diagonal must stay within 90 degrees. For longitude 80 to 100
    // and latitude 0 to 20 that is 10 + 14.1, which passes. The negated form also rejects NaN.
    if (!(r + a * diagonal / 2 <= pi / 2)) {
      if (slot_out)
        *slot_out = -1;
      return nullptr;
    }
  }
  if (slot_out)
    *slot_out = slot;

  {
    std::lock_guard<std::mutex> lock(st_crisec);
    const Sr& cached = st_fixed_systems[slot];
    // A slot remembers one GCS only; a request on a different one rebuilds it. The pointer is
    // copied while the lock is held, so a system already handed out survives a later replacement
    // of its slot.
    if (cached && cached->get_GCS()->equal_horizontal(*gcs))
      return cached;
  }
  // Built outside the lock: two threads may build the same slot, and the
  // later store stays.
  Sr built = create_equal_area_pcs(*pe_geogcs_of(*gcs), p);
  // The block above has already released its lock. std::mutex is not recursive, so holding both at
  // once would hang.
  std::lock_guard<std::mutex> lock(st_crisec);
  st_fixed_systems[slot] = built;
  return built;
}

} // namespace Geometry
} // namespace Wexo_ostrel
