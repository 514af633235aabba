// The filter's record: a geometry handle (a copy shares the geometry's own
// data, which geometries never change in place) and the relationship.
#include "qt_api/spatial_filter.h"

#include "qt_api/geometry/geometry_engine.h"

namespace Gavlin {

// Pairs a geometry with a spatial relationship in one record held by SpatialFilter. Getters go
// through impl_.read() and setters through impl_.write(), so a new accessor that changes the
// record has to use write(). Whether a filter counts as empty depends on the geometry alone.
struct Spatial_filter_impl {
  Geometry geometry;
  SpatialRelationship relationship = SpatialRelationship::Contains;
};

SpatialFilter::SpatialFilter() = default;

SpatialFilter::SpatialFilter(const Geometry& geometry, SpatialRelationship relationship)
{
  impl_.write().geometry = geometry;
  impl_.write().relationship = relationship;
}

SpatialFilter::SpatialFilter(const SpatialFilter& other) = default;
SpatialFilter::SpatialFilter(SpatialFilter&& other) noexcept = default;
SpatialFilter& SpatialFilter::operator=(const SpatialFilter& other) = default;
SpatialFilter& SpatialFilter::operator=(SpatialFilter&& other) noexcept = default;
SpatialFilter::~SpatialFilter() = default;

Geometry SpatialFilter::geometry() const { return impl_.read().geometry; }

void SpatialFilter::setGeometry(const Geometry& geometry) { impl_.write().geometry = geometry; }

SpatialRelationship SpatialFilter::spatialRelationship() const { return impl_.read().relationship; }

void SpatialFilter::setSpatialRelationship(SpatialRelationship relationship)
{
  impl_.write().relationship = relationship;
}

// A filter with only a relationship set is still empty, and a layer query then sends neither the
// geometry nor the relationship.
bool SpatialFilter::isEmpty() const { return impl_.read().geometry.isEmpty(); }

// Only the geometry is cleared; the relationship stays and applies to the next geometry set.
// Without a record there is nothing to clear, so write() is not called.
void SpatialFilter::clear()
{
  if (impl_.has_record())
    impl_.write().geometry.clear();
}

// Gives the geometry's type, not its coordinates.
QString SpatialFilter::toString() const
{
  return QStringLiteral("Spatial Filter: [Geometry Type: ") +
         GeometryEngine::toStringfromGeometryType(impl_.read().geometry.type()) +
         QStringLiteral(", Spatial Relationship: ") + Query::fromSpatialRelationshipType(impl_.read().relationship) +
         QLatin1Char(']');
}

} // namespace Gavlin
