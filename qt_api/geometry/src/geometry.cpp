// The public geometry base: kind, emptiness and envelope of the held core
// geometry. Values share their core geometry; a kind that changes its
// coordinates detaches first, so a copy never sees another's change.
#include "qt_api/geometry/geometry.h"

#include "qt_api/envelope.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

Geometry::Geometry(std::shared_ptr<core::Geometry> core, const SpatialReference& sr)
    : core_(std::move(core)), spatial_reference_(sr)
{
}

GeometryType Geometry::typeOfCore(int core_type)
{
  switch (core_type) {
  case core::Geometry::enum_point: return GeometryType::Point;
  case core::Geometry::enum_line: return GeometryType::Line;
  case core::Geometry::enum_envelope: return GeometryType::Envelope;
  case core::Geometry::enum_multi_point: return GeometryType::MultiPoint;
  case core::Geometry::enum_polyline: return GeometryType::Polyline;
  case core::Geometry::enum_polygon: return GeometryType::Polygon;
  default: return GeometryType::Geometry;
  }
}

GeometryType Geometry::type() const
{
  return core_ ? typeOfCore(core_->get_geometry_type()) : GeometryType::Geometry;
}

bool Geometry::isEmpty() const
{
  return !core_ || core_->is_empty();
}

void Geometry::clear()
{
  if (!core_)
    return;
  detach_();
  core_->set_empty();
}

Envelope Geometry::queryEnvelope() const
{
  if (!core_)
    return Envelope();
  core::Envelope_2D e;
  core_->query_envelope(e);
  if (e.is_empty())
    return Envelope();
  return Envelope(e.xmin, e.ymin, e.xmax, e.ymax, spatial_reference_);
}

void Geometry::detach_()
{
  if (core_ && core_.use_count() > 1)
    core_ = std::shared_ptr<core::Geometry>(core_->clone());
}

}  // namespace Gavlin
