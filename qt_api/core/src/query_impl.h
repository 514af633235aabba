// The values of a Query. A QObject so that time extents made by copying or
// by reading JSON can be its children and die with it.
#pragma once

#include "qt_api/object.h"
#include "qt_api/query.h"

#include <QPointer>

namespace Gavlin {

class Query_impl : public Object_impl {
public:
  Query_impl() = default;
  // Deep: clones the time extent (child of this) and the dynamic layer
  // information (owned by this).
  explicit Query_impl(const Query_impl& other);
  ~Query_impl() override;

  // Deletes an owned dynamic layer information without Qt parent.
  void release_dynamic_layer_info();

  QString text;
  QString where;
  Geometry geometry;
  SpatialRelationship spatial_relationship = SpatialRelationship::Intersects;
  SpatialReference out_spatial_reference;
  double max_allowable_offset = 0.0;
  int max_features = -1;
  QList<qint64> object_ids;
  QStringList out_fields;
  bool return_geometry = true;
  bool return_ids_only = false;
  bool return_z = false;
  bool return_m = false;
  DynamicLayerInfo* dynamic_layer_info = nullptr;
  TimeExtent* time_extent = nullptr;
  QList<QPair<QString, OrderByFields>> order_by_fields;
  QList<OutStatistics> out_statistics;
  QStringList group_by_fields;
  bool return_count_only = false;
  bool return_distinct_values = false;
  int geometry_precision = -1;
  QString geodatabase_version;
  // True in copies: the dynamic layer information is this query's own.
  bool owns_dynamic_layer_info = false;
};

} // namespace Gavlin
