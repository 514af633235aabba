// Transformations into one grid's map reference, made once and searched
// linearly: a grid uses one or two of them. Points go through the project
// operator's point transform, which reports a point it cannot project by
// writing none; that becomes NaN for the caller to test.
#include "map_renderer/grids/projection_cache.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "geometry/operators/operator_project.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Converts points and geometries between one fixed reference and others. A call given a reference
// object finds or makes the transformation towards reference_; calls from reference_ outwards use
// its inverse, made on first need. Calls given a wkid are const and just look among the
// transformations already made, so an earlier call with the reference object has to come first.
// The three lists transformations_, inverses_ and unclipped_inverses_ share their indices.
const Geometry::Point_2D nan_point(NAN, NAN);

} // namespace

std::shared_ptr<Projection_cache> Projection_cache::create(const Sr_ptr& reference)
{
  // Refused here so that the other methods can use reference_ without a null test.
  if (!reference)
    return nullptr;
  return std::make_shared<Projection_cache>(Private_key{}, reference);
}

Projection_cache::Projection_cache(Private_key, Sr_ptr reference)
    : reference_(std::move(reference)), project_op_(Geometry::Operator_project::local())
{
}

bool Projection_cache::is_pannable()
{
  // The separate flag tells a stored false from an answer not yet asked for.
  if (!pannable_known_) {
    pannable_ = reference_->is_pannable();
    pannable_known_ = true;
  }
  return pannable_;
}

bool Projection_cache::is_cylindrical_from(int wkid)
{
  if (!is_pannable())
    return false;
  if (wkid == reference_->get_ID())
    return true;
  // Finds a transformation already made and makes none, so the answer for a wkid can turn from
  // false to true once its reference has been used.
  const auto t = get_transformation_(wkid);
  return t && !t->has_datum_steps();
}

Projection_cache::Transformation_ptr
Projection_cache::get_or_create_transformation_(const Sr_ptr& sr)
{
  if (!sr)
    return nullptr;
  // The pointer test spares the full comparison; equals lets separately built but equal references
  // share one entry.
  for (const auto& t : transformations_)
    if (t->get_input_SR() == sr || t->get_input_SR()->equals(*sr))
      return t;
  Transformation_ptr made;
  try {
    made = Geometry::Projection_transformation::create(sr, reference_);
  } catch (const std::exception&) {
    made = nullptr; // no transformation between the two: callers get the input back
  }
  // A failure is not stored, so a later call with the same reference tries again.
  if (made) {
    // All three lists grow together: inverse_of_ uses an index found in the first to read the
    // other two.
    transformations_.push_back(made);
    inverses_.push_back(nullptr);
    unclipped_inverses_.push_back(nullptr);
  }
  return made;
}

Projection_cache::Transformation_ptr Projection_cache::inverse_of_(const Sr_ptr& sr,
                                                                   bool clip_to_valid_area)
{
  const auto t = get_or_create_transformation_(sr);
  if (!t)
    return nullptr;
  for (std::size_t i = 0; i < transformations_.size(); ++i)
    if (transformations_[i] == t) {
      if (!inverses_[i])
        inverses_[i] = t->get_inverse();
      if (clip_to_valid_area || !inverses_[i])
        return inverses_[i];
      if (!unclipped_inverses_[i]) {
        // The same road with the same datum steps, less the input clip.
        const auto& inverse = *inverses_[i];
        // A copy, so clearing the flag leaves the cached clipped inverse as it was.
        auto params = inverse.get_extended_params();
        params.clip_to_input_horizon = false;
        try {
          unclipped_inverses_[i] = Geometry::Projection_transformation::create_ex(
              inverse.get_input_SR(), inverse.get_output_SR(),
              inverse.get_geographic_transformations(), &params);
        } catch (const std::exception&) {
          // The clipped road gives the same result, only slower.
          unclipped_inverses_[i] = inverses_[i];
        }
      }
      return unclipped_inverses_[i] ? unclipped_inverses_[i] : inverses_[i];
    }
  return nullptr;
}

Projection_cache::Transformation_ptr Projection_cache::get_transformation_(int wkid) const
{
  // The first entry with this ID wins. A null result means unchanged coordinates to the point
  // methods and the untouched input to the geometry one.
  for (const auto& t : transformations_)
    if (t->get_input_SR()->get_ID() == wkid)
      return t;
  return nullptr;
}

Projection_cache::Geometry_ptr Projection_cache::project_to(const Sr_ptr& sr,
                                                            const Geometry_ptr& geometry)
{
  if (!geometry)
    return nullptr;
  if (sr == reference_)
    return geometry;
  const auto t = get_or_create_transformation_(sr);
  return t ? project_op_->execute(geometry, t, nullptr) : geometry;
}

Projection_cache::Geometry_ptr Projection_cache::project_to(int wkid,
                                                            const Geometry_ptr& geometry) const
{
  if (!geometry)
    return nullptr;
  if (wkid == reference_->get_ID())
    return geometry;
  const auto t = get_transformation_(wkid);
  return t ? project_op_->execute(geometry, t, nullptr) : geometry;
}

Projection_cache::Geometry_ptr Projection_cache::project_from(const Sr_ptr& sr,
                                                              const Geometry_ptr& geometry)
{
  return project_geometry_from_(sr, geometry, true);
}

Projection_cache::Geometry_ptr Projection_cache::project_from_inside(const Sr_ptr& sr,
                                                                     const Geometry_ptr& geometry)
{
  return project_geometry_from_(sr, geometry, false);
}

Projection_cache::Geometry_ptr
Projection_cache::project_geometry_from_(const Sr_ptr& sr, const Geometry_ptr& geometry,
                                         bool clip_to_valid_area)
{
  if (!geometry)
    return nullptr;
  if (sr == reference_)
    return geometry;
  const auto t = inverse_of_(sr, clip_to_valid_area);
  return t ? project_op_->execute(geometry, t, nullptr) : geometry;
}

bool Projection_cache::transform_point_(const Transformation_ptr& transformation,
                                        const Geometry::Point_2D& in, Geometry::Point_2D& out) const
{
  // No transformation means the coordinates pass through unchanged and count as success.
  if (!transformation) {
    out = in;
    return true;
  }
  // A local result lets in and out be the same point.
  Geometry::Point_2D projected = nan_point;
  try {
    // A point the operator drops still returns true, with NaN coordinates; false is kept for an
    // exception. Callers must test the coordinates.
    if (project_op_->transform(transformation, &in, 1, &projected) != 1)
      projected = nan_point;
  } catch (const std::exception&) {
    out = nan_point;
    return false;
  }
  out = projected;
  return true;
}

bool Projection_cache::transform_points_(const Transformation_ptr& transformation,
                                         const Geometry::Point_2D* in, int count,
                                         Geometry::Point_2D* out) const
{
  if (count <= 0)
    return true;
  if (count == 1)
    return transform_point_(transformation, *in, *out);
  if (!transformation) {
    if (in != out)
      std::copy(in, in + count, out);
    return true;
  }
  // The operator writes its survivors packed to the front of `out`: points
  // projected in place (a grid's lattice) are overwritten before a failing
  // one is known, and the one by one pass below must start from the input
  // as it came, or it projects map coordinates as degrees.
  const std::less<const Geometry::Point_2D*> before;
  // std::less orders pointers even into unrelated arrays, where a plain < need not. With count 4,
  // out at in + 2 overlaps, while out at in + 4 merely touches and needs no copy.
  const bool overlap = before(in, out + count) && before(out, in + count);
  std::vector<Geometry::Point_2D> kept;
  if (overlap)
    kept.assign(in, in + count);
  try {
    // A smaller return value means packed output whose positions no longer match the input, so it
    // falls to the pass below, which rewrites all count entries.
    if (project_op_->transform(transformation, in, unsigned(count), out) == count)
      return true;
  } catch (const std::exception&) {
    // One by one below: the failing points become NaN, the others project.
  }
  const Geometry::Point_2D* source = overlap ? kept.data() : in;
  bool all = true;
  // The call stands left of && so that it runs for each point; the other way round, one false
  // would leave the later outputs unwritten.
  for (int i = 0; i < count; ++i)
    all = transform_point_(transformation, source[i], out[i]) && all;
  return all;
}

bool Projection_cache::project_points_(const Sr_ptr& sr, bool inverse, const Geometry::Point_2D* in,
                                       int count, Geometry::Point_2D* out)
{
  if (count <= 0)
    return true;
  // Null gives NaN and false here, whereas the geometry overloads hand back their input.
  if (!sr) {
    std::fill(out, out + count, nan_point);
    return false;
  }
  if (sr == reference_ || reference_->equals(*sr)) {
    std::copy(in, in + count, out);
    return true;
  }
  // inverse_of_ calls get_inverse without a handler of its own; an exception from it ends here and
  // turns the whole batch to NaN.
  try {
    return transform_points_(inverse ? inverse_of_(sr) : get_or_create_transformation_(sr), in,
                             count, out);
  } catch (const std::exception&) {
    std::fill(out, out + count, nan_point);
    return false;
  }
}

bool Projection_cache::project_to(const Sr_ptr& sr, const Geometry::Point_2D& in,
                                  Geometry::Point_2D& out)
{
  return project_points_(sr, false, &in, 1, &out);
}

bool Projection_cache::project_to(int wkid, const Geometry::Point_2D& in,
                                  Geometry::Point_2D& out) const
{
  return project_to(wkid, &in, 1, &out);
}

bool Projection_cache::project_to(int wkid, const Geometry::Point_2D* in, int count,
                                  Geometry::Point_2D* out) const
{
  // The reference's own wkid and one with no transformation made yet both give null, which copies
  // the points and returns true.
  return transform_points_(wkid == reference_->get_ID() ? nullptr : get_transformation_(wkid), in,
                           count, out);
}

bool Projection_cache::project_from(const Sr_ptr& sr, const Geometry::Point_2D* in, int count,
                                    Geometry::Point_2D* out)
{
  return project_points_(sr, true, in, count, out);
}

bool Projection_cache::project_from(const Sr_ptr& sr, const Geometry::Point_2D& in,
                                    Geometry::Point_2D& out)
{
  return project_points_(sr, true, &in, 1, &out);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
