// The projection cache: a linear list of transformations found by the
// equality of their input spatial references, and the point forms that
// turn every failure into false.
#include "cim_rule_engine_plugin/projection_cache.h"

#include "geometry/point.h"

#include <exception>
#include <functional>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace geo = Geometry;

// The constructor asks for a Private_key, which makes this the way to get a cache. A null
// reference gives no cache, so the methods below use reference_ without testing it.
std::shared_ptr<Projection_cache>
Projection_cache::create(const std::shared_ptr<geo::Spatial_reference>& reference)
{
  return reference ? std::make_shared<Projection_cache>(Private_key{}, reference) : nullptr;
}

Projection_cache::Projection_cache(Private_key, std::shared_ptr<geo::Spatial_reference> reference)
    : reference_(std::move(reference)), project_op_(geo::Operator_project::local())
{
}

// The input must not be null, as it is dereferenced for the comparison. A transformation that
// could not be made is not stored, so the next call tries again.
std::shared_ptr<geo::Projection_transformation> Projection_cache::get_or_create_transformation_(
    const std::shared_ptr<geo::Spatial_reference>& input)
{
  for (const auto& transformation : transformations_)
    if (const auto source = transformation->get_input_SR(); source && source->equals(*input))
      return transformation;
  // Stored transformations run from the input to reference_; project_from takes the inverse
  // instead of storing a second one.
  auto made = geo::Projection_transformation::create(input, reference_, geo::Envelope_2D());
  if (made)
    transformations_.push_back(made);
  return made;
}

// Only searches and never creates: a wkid is found once an earlier call with a full spatial
// reference has stored its transformation.
std::shared_ptr<geo::Projection_transformation>
Projection_cache::get_transformation_(int wkid) const
{
  for (const auto& transformation : transformations_)
    if (const auto source = transformation->get_input_SR(); source && source->get_ID() == wkid)
      return transformation;
  return nullptr;
}

// Without a transformation the same geometry object comes back unprojected.
std::shared_ptr<geo::Geometry>
Projection_cache::project_(const std::shared_ptr<geo::Geometry>& geometry,
                           const std::shared_ptr<geo::Projection_transformation>& transformation)
{
  return transformation ? project_op_->execute(geometry, transformation, nullptr) : geometry;
}

std::shared_ptr<geo::Geometry>
Projection_cache::project_to(const std::shared_ptr<geo::Spatial_reference>& input,
                             const std::shared_ptr<geo::Geometry>& geometry)
{
  // A geometry without a spatial reference of its own stays as it is.
  if (!geometry || !input || input == reference_)
    return geometry;
  return project_(geometry, get_or_create_transformation_(input));
}

// A wkid with no stored transformation leaves the geometry as it is.
std::shared_ptr<geo::Geometry>
Projection_cache::project_to(int wkid, const std::shared_ptr<geo::Geometry>& geometry)
{
  if (!geometry || wkid == reference_->get_ID())
    return geometry;
  return project_(geometry, get_transformation_(wkid));
}

std::shared_ptr<geo::Geometry>
Projection_cache::project_from(const std::shared_ptr<geo::Spatial_reference>& output,
                               const std::shared_ptr<geo::Geometry>& geometry)
{
  if (!geometry || !output || output == reference_)
    return geometry;
  const auto transformation = get_or_create_transformation_(output);
  return project_(geometry, transformation ? transformation->get_inverse() : nullptr);
}

// Writes out only on success, so after a false it keeps its former value. A null result, an empty
// point and a standard exception all give false.
bool Projection_cache::project_point_(
    bool same_reference, const geo::Point_2D& in, geo::Point_2D& out,
    const std::function<std::shared_ptr<geo::Geometry>(const std::shared_ptr<geo::Geometry>&)>&
        project)
{
  if (same_reference) {
    out = in;
    return true;
  }
  try {
    const auto projected =
        std::dynamic_pointer_cast<geo::Point>(project(std::make_shared<geo::Point>(in)));
    if (!projected || projected->is_empty())
      return false;
    out = projected->get_xy();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Projection_cache::project_to(const std::shared_ptr<geo::Spatial_reference>& input,
                                  const geo::Point_2D& in, geo::Point_2D& out)
{
  // Here the references are compared by value, which spares equal ones the projection. A null
  // input skips that test, and the geometry form then hands the point back unchanged. The lambda's
  // argument is a geometry pointer, so it calls that form and not this one again.
  return project_point_(
      input && reference_->equals(*input), in, out,
      [&](const std::shared_ptr<geo::Geometry>& point) { return project_to(input, point); });
}

bool Projection_cache::project_to(int wkid, const geo::Point_2D& in, geo::Point_2D& out)
{
  return project_point_(
      wkid == reference_->get_ID(), in, out,
      [&](const std::shared_ptr<geo::Geometry>& point) { return project_to(wkid, point); });
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
