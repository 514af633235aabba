// Which features of a network-analysis layer a solve takes: those whose
// geometry stands in the given relationship to the filter's geometry.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/query.h"
#include "qt_api/value_record.h"

#include <QString>

namespace Gavlin {

struct Spatial_filter_impl;

// A value: copies never share, so changing one leaves the others as they were.
class SpatialFilter {
public:
  // An empty geometry and relationship Contains (0).
  SpatialFilter();
  SpatialFilter(const Geometry& geometry, SpatialRelationship relationship);
  SpatialFilter(const SpatialFilter& other);
  SpatialFilter(SpatialFilter&& other) noexcept;
  SpatialFilter& operator=(const SpatialFilter& other);
  SpatialFilter& operator=(SpatialFilter&& other) noexcept;
  ~SpatialFilter();

  Geometry geometry() const;
  void setGeometry(const Geometry& geometry);
  SpatialRelationship spatialRelationship() const;
  void setSpatialRelationship(SpatialRelationship relationship);

  // True while the geometry is empty.
  bool isEmpty() const;
  // Empties the geometry; the relationship stays.
  void clear();
  // "Spatial Filter: [Geometry Type: <type text>, Spatial Relationship: <request text>]"
  QString toString() const;

private:
  Value_record<Spatial_filter_impl> impl_;
};

} // namespace Gavlin
