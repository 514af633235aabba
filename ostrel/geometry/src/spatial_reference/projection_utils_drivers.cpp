// The drivers between the geometry engine and the projection engine: points
// and multi-vertex geometries go through the engine in batches of at most
// 1000, and between datums through the transformation's chain of steps.
// Around the engine they repair what a world-wrapping projection and a datum
// shift do at the 180th meridian and at the poles.
#include "spatial_reference/projection_utils.h"

#include "spatial_reference/geographic_transformation_impl.h"
#include "geometry/attribute_stream.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

// Sizes both the pieces read from a geometry's stream and the stack buffer of convert_array, where
// 1000 pairs of doubles take 16,000 bytes.
constexpr unsigned batch_size = 1000;
// Only the point-array overload of PE_geog_to_geog cuts its input this way. Wrap_repair carries
// its state from piece to piece, so the smaller size does not break the tie between neighbours.
constexpr unsigned array_batch_size = 256;

using Xy = double[2];
using Side_fix = Projection_utils::Side_fix;

// Gives -1, 0 or 1. NaN fails both comparisons and gives 0, so Side_fix::apply leaves a NaN value
// alone.
int sign_of(double v)
{
  return (v > 0.0) - (v < 0.0);
}

// The cast is unchecked: the spatial reference passed in must be a projected one.
PeProjcs* projcs_of(const Spatial_reference_impl& sr)
{
  return static_cast<PeProjcs*>(sr.get_value()->get_coord_sys());
}

// The returned reference points into the object held by keep, so the caller's keep must live as
// long as the reference is used.
const Spatial_reference_impl& gcs_impl_of(const Spatial_reference_impl& sr,
                                          std::shared_ptr<Spatial_reference>& keep)
{
  keep = sr.get_GCS();
  return static_cast<const Spatial_reference_impl&>(*keep);
}

// Geographic to projected: projected x against longitude.
Side_fix proj_side_fix(const Spatial_reference_impl& pcs)
{
  Side_fix fix;
  // Without a set() call the fix stays off, and the drivers then skip it by testing fix.active.
  if (!pcs.is_pannable())
    return fix;
  auto info = pcs.get_value()->get_PCS_info(false);
  if (info)
    fix.set(pcs.get_pannable_extent_(), info->getCentralMeridian());
  return fix;
}

// Projected to geographic: longitude against projected x, only when no
// centre meridian was asked for.
Side_fix geog_side_fix(const Spatial_reference_impl& pcs, double center)
{
  Side_fix fix;
  // NaN and 0 both count as no centre, so it makes no difference that the callers replace NaN by 0
  // only after this call.
  if (!(std::isnan(center) || center == 0.0) || !pcs.is_pannable())
    return fix;
  std::shared_ptr<Spatial_reference> keep;
  // The roles are swapped against proj_side_fix: the geographic extent gives the width and centre
  // of the output, and the projected extent's centre divides the input into its two sides.
  fix.set(gcs_impl_of(pcs, keep).get_pannable_extent_(), pcs.get_pannable_extent_().get_center().x);
  return fix;
}

// Hands out the geometry's own stream, not a copy. Whoever writes to it must call
// notify_modified() afterwards, as for_each_batch does.
Attribute_stream_of_dbl& positions_of(Multi_vertex_geometry& g)
{
  return static_cast<Attribute_stream_of_dbl&>(
      *g.get_attribute_stream_ref(Vertex_description::enum_xy));
}

// Runs fn(buffer, count, first index) over the geometry's positions in
// batches, writing each batch back; notifies the geometry once at the end.
template <class Fn>
void for_each_batch(Multi_vertex_geometry& g, unsigned size, Fn fn)
{
  const unsigned n = static_cast<unsigned>(g.get_point_count());
  // An empty geometry leaves before its stream is touched and is not notified.
  if (n == 0)
    return;
  Attribute_stream_of_dbl& xy = positions_of(g);
  // Sized for the first batch, which is the largest, and then reused. With 2500 points and a size
  // of 1000 the batches hold 1000, 1000 and 500 points.
  std::vector<double> buffer(2 * std::min(n, size));
  Xy* points = reinterpret_cast<Xy*>(buffer.data());
  for (unsigned start = 0; start < n; start += size) {
    const unsigned count = std::min(size, n - start);
    // Stream offsets and lengths count doubles, not points: the batch that starts at point 1000 is
    // read from offset 2000.
    xy.read_range(static_cast<int>(2 * start), static_cast<int>(2 * count), buffer.data(), true, 1);
    fn(points, count, start);
    xy.write_range(static_cast<int>(2 * start), static_cast<int>(2 * count), buffer.data(), true,
                   1);
  }
  // The writes above go straight to the stream, so the geometry has to be told that its positions
  // changed. Once after the last batch is enough.
  g.notify_modified();
}

// The engine call of a multi-vertex geometry, batch by batch, with the
// pannable-side fix against each batch's input x.
template <class Engine>
void convert_positions(Multi_vertex_geometry& g, const Side_fix& fix, Engine engine)
{
  // Lives outside the lambda so that its memory is reused from batch to batch.
  std::vector<double> inputs;
  for_each_batch(g, batch_size, [&](Xy* pts, unsigned n, unsigned) {
    if (fix.active) {
      inputs.resize(n);
      // The engine overwrites the pairs in place, so the input x must be saved before the call or
      // the fix would have nothing to compare with.
      for (unsigned i = 0; i < n; i++)
        inputs[i] = pts[i][0];
    }
    engine(pts, n);
    if (fix.active)
      for (unsigned i = 0; i < n; i++)
        fix.apply(pts[i][0], inputs[i]);
  });
}

// The same over an array of points, moved through the engine a batch at a
// time.
template <class Engine>
void convert_array(Point_2D* points, unsigned count, const Side_fix& fix, Engine engine)
{
  // No copy of the inputs is needed here, because the points array still holds them until the
  // results are written back.
  double buffer[batch_size][2];
  for (unsigned start = 0; start < count; start += batch_size) {
    const unsigned n = std::min(batch_size, count - start);
    for (unsigned i = 0; i < n; i++) {
      buffer[i][0] = points[start + i].x;
      buffer[i][1] = points[start + i].y;
    }
    engine(buffer, n);
    for (unsigned i = 0; i < n; i++) {
      // This must come before the assignment below, which overwrites the input x that the fix
      // reads.
      if (fix.active)
        fix.apply(buffer[i][0], points[start + i].x);
      points[start + i].x = buffer[i][0];
      points[start + i].y = buffer[i][1];
    }
  }
}

} // namespace

void Projection_utils::PE_geog_to_proj(const Spatial_reference_impl& pcs, Point_2D* points,
                                       unsigned count)
{
  if (count == 0)
    return;
  PeProjcs* cs = projcs_of(pcs);
  // The lambda holds a bare pointer into pcs. That is enough because convert_array finishes all
  // its calls before this method returns.
  convert_array(points, count, proj_side_fix(pcs), [cs](Xy* pts, unsigned n) {
    PeCSTransformations::geogToProj(cs, static_cast<int>(n), pts);
  });
}

void Projection_utils::PE_geog_to_proj(const Spatial_reference_impl& pcs, Point& point)
{
  if (point.is_empty())
    return;
  const Side_fix fix = proj_side_fix(pcs);
  // Kept apart from the buffer, since the fix needs the longitude as it was before the engine
  // call.
  const Point_2D p = point.get_xy();
  double xy[1][2] = {{p.x, p.y}};
  PeCSTransformations::geogToProj(projcs_of(pcs), 1, xy);
  if (fix.active)
    fix.apply(xy[0][0], p.x);
  point.set_xy(Point_2D(xy[0][0], xy[0][1]));
}

void Projection_utils::PE_geog_to_proj(const Spatial_reference_impl& pcs,
                                       Multi_vertex_geometry& geometry)
{
  if (geometry.get_point_count() == 0)
    return;
  PeProjcs* cs = projcs_of(pcs);
  convert_positions(geometry, proj_side_fix(pcs), [cs](Xy* pts, unsigned n) {
    PeCSTransformations::geogToProj(cs, static_cast<int>(n), pts);
  });
}

// Moves a value by one full width when it landed at the edge opposite to its input. With an extent
// of -180 to 180 and both centres 0, input -180 that came back as 180 has s = 1 and t = -1, and
// becomes -180. A value of 1 for input -0.5 also has opposite signs but lies within the threshold,
// so it stays. An input exactly on its centre gives t = 0 and is never moved.
void Projection_utils::Side_fix::apply(double& value, double input) const
{
  const int s = sign_of(value - centre);
  const int t = sign_of(input - input_centre);
  if (s * t == -1 && std::fabs(value - centre) > threshold)
    value -= width * s;
}

void Projection_utils::Side_fix::set(const Envelope_2D& extent, double input_centre_x)
{
  width = extent.get_width();
  // One degree short of half the width, scaled to the extent's unit: 179 for a width of 360.
  // Differences in sign near the centre, which rounding can cause, therefore never trigger a move.
  threshold = width * 179.0 / 360.0;
  centre = extent.get_center().x;
  input_centre = input_centre_x;
  active = true;
}

// Reads the side fix and sets up the forward projection once, so that apply() can serve many
// geometries without repeating either. apply() is const and leaves both as they are.
Projection_utils::Geog_to_proj_once::Geog_to_proj_once(const Spatial_reference_impl& pcs)
    : fix_(proj_side_fix(pcs))
{
  forward_.setup(projcs_of(pcs));
}

void Projection_utils::Geog_to_proj_once::apply(Multi_vertex_geometry& geometry) const
{
  if (geometry.get_point_count() == 0)
    return;
  convert_positions(geometry, fix_,
                    [this](Xy* pts, unsigned n) { forward_.project(static_cast<int>(n), pts); });
}

// The centre meridian goes to the engine as a number, so NaN becomes 0 first. The side fix is
// chosen from the centre as the caller gave it and works only when that was NaN or 0.
void Projection_utils::PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                              Point& point)
{
  const Side_fix fix = geog_side_fix(pcs, center);
  if (std::isnan(center))
    center = 0.0;
  const Point_2D p = point.get_xy();
  double xy[1][2] = {{p.x, p.y}};
  PeCSTransformations::projToGeogCenter(projcs_of(pcs), 1, xy, center);
  // A point on the centre line of the projected extent belongs to neither side, so its longitude
  // is taken as the engine returns it.
  if (fix.active && p.x != fix.input_centre)
    fix.apply(xy[0][0], p.x);
  point.set_xy(Point_2D(xy[0][0], xy[0][1]));
}

void Projection_utils::PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                              Point_2D* points, unsigned count)
{
  if (count == 0)
    return;
  const Side_fix fix = geog_side_fix(pcs, center);
  if (std::isnan(center))
    center = 0.0;
  PeProjcs* cs = projcs_of(pcs);
  // A batch a call: the engine prepares the projection once per call.
  convert_array(points, count, fix, [cs, center](Xy* pts, unsigned n) {
    PeCSTransformations::projToGeogCenter(cs, static_cast<int>(n), pts, center);
  });
}

void Projection_utils::PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                              Multi_vertex_geometry& geometry)
{
  if (geometry.get_point_count() == 0)
    return;
  const Side_fix fix = geog_side_fix(pcs, center);
  if (std::isnan(center))
    center = 0.0;
  PeProjcs* cs = projcs_of(pcs);
  // The centre is captured by value after NaN was replaced, so every batch gets the same number.
  convert_positions(geometry, fix, [cs, center](Xy* pts, unsigned n) {
    PeCSTransformations::projToGeogCenter(cs, static_cast<int>(n), pts, center);
  });
}

namespace {

// What one datum move needs, read once per call.
struct Datum_move {
  // Null means that no transformation is given and the move is a plain scale and shift. The object
  // itself is kept alive by keep_steps.
  const Composite_geographic_transformation_impl* steps = nullptr;
  // u_in and u_out are the size of one degree in each system's angular unit, and ratio turns an
  // input angle into the output unit. From degrees to grads u_in is 1 and u_out is 10/9, so 90
  // becomes 100. f_in and f_out are the unit factors handed to the steps.
  double u_in = 1.0, u_out = 1.0, f_in = 1.0, f_out = 1.0, ratio = 1.0;
  double shift = 0.0, factor = 1.0;

  explicit Datum_move(const Projection_transformation& t)
  {
    auto in_sr = t.get_input_SR();
    auto out_sr = t.get_output_SR();
    const auto& in = static_cast<const Spatial_reference_impl&>(*in_sr);
    const auto& out = static_cast<const Spatial_reference_impl&>(*out_sr);
    u_in = in.get_value()->get_one_degree_GCS_unit();
    u_out = out.get_value()->get_one_degree_GCS_unit();
    // These only have to last through the constructor, as nothing but the numbers is copied out of
    // the geographic systems.
    std::shared_ptr<Spatial_reference> keep_in, keep_out;
    f_in = gcs_impl_of(in, keep_in).get_horz_unit_factor();
    f_out = gcs_impl_of(out, keep_out).get_horz_unit_factor();
    ratio = u_out / u_in;
    auto gt = t.get_geographic_transformations();
    // A transformation object with no steps in it is treated like none at all.
    if (gt && gt->count() > 0) {
      steps = static_cast<const Composite_geographic_transformation_impl*>(gt.get());
      keep_steps = gt;
    } else {
      // A longitude counts from its own prime meridian, so changing meridians adds their
      // difference, expressed in the output unit. An input meridian 2.5 degrees east and an output
      // meridian of 0 turn longitude 0 into 2.5.
      shift =
          (in.get_value()->get_prime_meridian() - out.get_value()->get_prime_meridian()) * u_out;
      factor = f_in / f_out;
    }
  }
  // The comparisons are exact on purpose of the early return: only a move that changes no bit of a
  // position may be skipped. Any steps count as moving, whatever they would do to the coordinates.
  bool keeps_positions() const { return !steps && shift == 0.0 && factor == 1.0; }

  std::shared_ptr<Composite_geographic_transformation> keep_steps;
};

// Pulls latitudes within 0.1 degree of a pole back to 89.9 before the datum
// step, since some steps cannot be evaluated at the pole itself.
bool pull_from_poles(Xy* pts, unsigned n, double u_in, double* excess)
{
  // The limit is in the input unit because the pull happens before the steps run.
  const double limit = 89.9 * u_in;
  bool any = false;
  for (unsigned i = 0; i < n; i++) {
    const double y = pts[i][1];
    if (std::fabs(y) > limit) {
      // The excess carries the sign of its pole, and 0 marks a latitude that was not pulled. In
      // degrees, 89.95 is stored as 0.05 and -90 as -0.1.
      excess[i] = std::copysign(std::fabs(y) - limit, y);
      pts[i][1] = std::copysign(limit, y);
      any = true;
    } else {
      excess[i] = 0.0;
    }
  }
  return any;
}

// Gives back what pull_from_poles took, converted to the output unit. A pole pulled to 89.9 that
// the steps moved to 89.9003 would come to 90.0003, so the result is clamped to 90.
void push_to_poles(Xy* pts, unsigned n, const Datum_move& m, double* excess)
{
  const double top = 90.0 * m.u_out;
  for (unsigned i = 0; i < n; i++) {
    if (excess[i] != 0.0) {
      pts[i][1] = std::min(top, std::max(-top, pts[i][1] + m.ratio * excess[i]));
      excess[i] = 0.0;
    }
  }
}

// Puts longitudes that the datum step threw across the 180th meridian back
// beside their batch's first point. The first point itself is first brought
// within half a turn of the previous batch's last repaired point, so that a
// path longer than one batch stays continuous across the batch boundary.
class Wrap_repair {
public:
  // Keeps a reference to the Datum_move, which must outlive this object. The limit sits between
  // the small change a datum step makes to a longitude and the full turn of a jump, so it tells
  // the two apart.
  explicit Wrap_repair(const Datum_move& m) : m_(m), turn_(360.0 * m.u_out), limit_(200.0 * m.u_out)
  {
  }

  // Compares shifts, meaning output minus scaled input, and not longitudes, so a segment that
  // really is long stays untouched. In degrees, let the first point go from 179.99 to 179.995, a
  // shift of 0.005. If the next goes from 179.999 to -179.996, its shift differs by -360 and one
  // turn is added, giving 180.004.
  void apply(Xy* pts, const double* old_x, unsigned n)
  {
    if (n == 0)
      return;
    // The first batch has no predecessor, so its first point stands as the steps returned it and
    // sets the side for what follows.
    if (have_last_) {
      const double u = pts[0][0] - m_.ratio * old_x[0] - last_residual_;
      if (std::fabs(u) > limit_)
        pts[0][0] += u > 0 ? -turn_ : turn_;
    }
    // Read after the first point may have been moved, so the rest of the batch follows the
    // repaired position.
    const double ref = pts[0][0] - m_.ratio * old_x[0];
    for (unsigned i = 1; i < n; i++) {
      const double u = pts[i][0] - m_.ratio * old_x[i] - ref;
      if (std::fabs(u) > limit_)
        pts[i][0] += u > 0 ? -turn_ : turn_;
    }
    // Taken from the repaired point; the raw one could carry a jump into the next batch.
    last_residual_ = pts[n - 1][0] - m_.ratio * old_x[n - 1];
    have_last_ = true;
  }

private:
  const Datum_move& m_;
  double turn_, limit_;
  double last_residual_ = 0.0;
  bool have_last_ = false;
};

bool move_batches(const Datum_move& m, Xy* pts, unsigned n, bool pole_handling, Wrap_repair& wrap,
                  std::vector<double>& old_x, std::vector<double>& excess)
{
  // old_x and excess belong to the caller and are only resized here, which saves an allocation for
  // each batch.
  old_x.resize(n);
  for (unsigned i = 0; i < n; i++)
    old_x[i] = pts[i][0];
  bool pulled = false;
  // The order matters: pull in the input unit, run the steps, then repair the longitudes, and push
  // back last in the output unit. The wrap repair reads only x, so the pulled latitudes do not
  // disturb it.
  if (pole_handling) {
    excess.resize(n);
    pulled = pull_from_poles(pts, n, m.u_in, excess.data());
  }
  m.steps->transform(pts, static_cast<int>(n), m.f_in, m.f_out);
  wrap.apply(pts, old_x.data(), n);
  if (pulled)
    push_to_poles(pts, n, m, excess.data());
  return true;
}

} // namespace

// Returns true only when transformation steps ran. A change of unit or prime meridian returns
// false although it moves the point, so false does not mean that the position is unchanged.
bool Projection_utils::PE_geog_to_geog(const Projection_transformation& transformation,
                                       Point& point, bool pole_handling)
{
  if (point.is_empty())
    return false;
  const Datum_move m(transformation);
  const Point_2D p = point.get_xy();
  double xy[1][2] = {{p.x, p.y}};
  if (!m.steps) {
    // The shift is already in the output unit, so it is added after scaling.
    point.set_xy(Point_2D(p.x * m.factor + m.shift, p.y * m.factor));
    return false;
  }
  double excess = 0.0;
  const bool pulled = pole_handling && pull_from_poles(xy, 1, m.u_in, &excess);
  // A lone point has no neighbour to stay beside, so its longitude is taken as the steps give it,
  // without Wrap_repair.
  m.steps->transform(xy, 1, m.f_in, m.f_out);
  if (pulled)
    push_to_poles(xy, 1, m, &excess);
  point.set_xy(Point_2D(xy[0][0], xy[0][1]));
  return true;
}

bool Projection_utils::PE_geog_to_geog_keeps_positions(
    const Projection_transformation& transformation)
{
  // Reads the same facts as a real move but touches no geometry.
  const Datum_move m(transformation);
  return m.keeps_positions();
}

bool Projection_utils::PE_geog_to_geog(const Projection_transformation& transformation,
                                       Multi_vertex_geometry& geometry, bool pole_handling)
{
  if (geometry.get_point_count() == 0)
    return false;
  const Datum_move m(transformation);
  if (!m.steps) {
    // Leaving here also avoids notify_modified() on a geometry that would not change.
    if (m.keeps_positions())
      return false;
    for_each_batch(geometry, batch_size, [&](Xy* pts, unsigned n, unsigned) {
      for (unsigned i = 0; i < n; i++) {
        pts[i][0] = pts[i][0] * m.factor + m.shift;
        pts[i][1] *= m.factor;
      }
    });
    return false;
  }
  // One object serves the whole geometry. Batches take no notice of where paths begin, so the
  // reference shift also runs on from one path to the next.
  Wrap_repair wrap(m);
  std::vector<double> old_x, excess;
  for_each_batch(geometry, batch_size, [&](Xy* pts, unsigned n, unsigned) {
    move_batches(m, pts, n, pole_handling, wrap, old_x, excess);
  });
  return true;
}

bool Projection_utils::PE_geog_to_geog(const Projection_transformation& transformation,
                                       Point_2D* points, unsigned count, bool pole_handling)
{
  if (count == 0)
    return false;
  const Datum_move m(transformation);
  if (!m.steps) {
    if (m.shift != 0.0 || m.factor != 1.0)
      for (unsigned i = 0; i < count; i++)
        points[i] = Point_2D(points[i].x * m.factor + m.shift, points[i].y * m.factor);
    return false;
  }
  // Must stand outside the loop: a new object for each piece would forget the last shift, and
  // neighbours at a piece boundary could end up a full turn apart.
  Wrap_repair wrap(m);
  std::vector<double> old_x, excess;
  double buffer[array_batch_size][2];
  for (unsigned start = 0; start < count; start += array_batch_size) {
    const unsigned n = std::min(array_batch_size, count - start);
    for (unsigned i = 0; i < n; i++) {
      buffer[i][0] = points[start + i].x;
      buffer[i][1] = points[start + i].y;
    }
    move_batches(m, buffer, n, pole_handling, wrap, old_x, excess);
    for (unsigned i = 0; i < n; i++)
      points[start + i] = Point_2D(buffer[i][0], buffer[i][1]);
  }
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
