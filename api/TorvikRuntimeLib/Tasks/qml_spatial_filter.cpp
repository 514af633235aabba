// The filter is held by value: QML edits its own copy, and whoever takes the
// filter (a layer description of a solve) takes a copy in turn.
#include "qml_spatial_filter.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>

using Filter = Gavlin::SpatialFilter;
using Self = QmlSpatialFilter;

// Reads and writes go straight to the held filter_, with enums converted by cast and geometries
// wrapped anew for each read. A change reaches other holders only when they copy the filter again
// through rtSpatialFilter().
QmlSpatialFilter::QmlSpatialFilter(QObject* parent) : QmlObject(parent) {}

QmlSpatialFilter::QmlSpatialFilter(const Filter& filter, QObject* parent) : QmlObject(parent), filter_(filter) {}

QmlGeometry* QmlSpatialFilter::geometry() const
{
  const Gavlin::Geometry geometry = filter_.geometry();
  // Both tests are needed: an empty geometry of a definite type, such as an empty polygon, still
  // gets a wrapper, and only the untyped empty one reads as null.
  if (geometry.isEmpty() && geometry.geometryType() == Gavlin::GeometryType::Geometry)
    return nullptr;
  return QmlGeometryFactory::create(geometry, nullptr);
}

void QmlSpatialFilter::setGeometry(QmlGeometry* geometry)
{
  filter_.setGeometry(geometry ? geometry->rtGeometry() : Gavlin::Geometry());
  qCDebug(QML_TASK) << Q_FUNC_INFO << static_cast<int>(filter_.geometry().geometryType());
  emit geometryChanged();
}

QmlEnums::SpatialRelationship QmlSpatialFilter::spatialRelationship() const
{
  return static_cast<QmlEnums::SpatialRelationship>(filter_.spatialRelationship());
}

void QmlSpatialFilter::setSpatialRelationship(QmlEnums::SpatialRelationship relationship)
{
  // The casts here and in the getter use no table, so both enums must keep equal numeric values.
  // The signal also refreshes spatialRelationshipString.
  setChanged(this, &filter_, static_cast<Gavlin::SpatialRelationship>(relationship), &Filter::spatialRelationship,
             &Filter::setSpatialRelationship, &Self::spatialRelationshipChanged);
}

QString QmlSpatialFilter::spatialRelationshipString() const
{
  return Gavlin::Query::fromSpatialRelationshipType(filter_.spatialRelationship());
}
