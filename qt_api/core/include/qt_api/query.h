// One feature query against a layer of a map or feature service: attribute
// and spatial filter, output fields and shape, ordering and statistics. The
// query task sends it as the fields of a "/query" request; feature tables
// and the online feature layer read its properties.
//
// A value with deep copies: a copy clones a set time extent (a child of the
// copy) and dynamic layer information (owned by the copy). A query made
// with the default constructor never deletes the DynamicLayerInfo or
// TimeExtent given to it; the caller keeps them alive while the query uses
// them. A query moved from is empty and may only be destroyed or assigned.
//
// toJson writes the request fields; fromJson reads them back. Geometry and
// out spatial reference travel there as strings (the wire form), so
// fromJson of toJson's text restores neither.
#pragma once

#include "qt_api/geometry/geometry.h"
#include "qt_api/out_statistics.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Gavlin {

class DynamicLayerInfo;
class Query_impl;
class TimeExtent;

enum class SpatialRelationship {
  Contains = 0,
  Crosses = 1,
  EnvelopeIntersects = 2,
  IndexIntersects = 3,
  Intersects = 4,
  Overlaps = 5,
  Touches = 6,
  Within = 7
};

enum class OrderByFields { Ascending = 0, Descending = 1 };

class Query {
public:
  Query();
  Query(const Query& other);
  Query(Query&& other) noexcept;
  Query& operator=(const Query& other);
  Query& operator=(Query&& other) noexcept;
  ~Query();

  QString text() const;
  void setText(const QString& text);
  QString where() const;
  void setWhere(const QString& where);
  Geometry geometry() const;
  void setGeometry(const Geometry& geometry);
  SpatialRelationship spatialRelationship() const;
  void setSpatialRelationship(const SpatialRelationship& relationship);
  SpatialReference outSpatialReference() const;
  void setOutSpatialReference(const SpatialReference& reference);
  double maxAllowableOffset() const;
  void setMaxAllowableOffset(const double& offset);
  // Read by the query task, never sent; -1 reads every feature.
  int maxFeatures() const;
  void setMaxFeatures(const int& count);
  QList<qint64> objectIds() const;
  void setObjectIds(const QList<qint64>& ids);
  QStringList outFields() const;
  void setOutFields(const QStringList& fields);
  bool isReturnGeometry() const;
  void setReturnGeometry(const bool& value);
  bool isReturnIdsOnly() const;
  void setReturnIdsOnly(const bool& value);
  bool isReturnZ() const;
  void setReturnZ(bool value);
  bool isReturnM() const;
  void setReturnM(bool value);
  DynamicLayerInfo* dynamicLayerInfo() const;
  void setDynamicLayerInfo(DynamicLayerInfo* info);
  TimeExtent* timeExtent() const;
  void setTimeExtent(TimeExtent* extent);
  QList<QPair<QString, OrderByFields>> orderByFields() const;
  void setOrderByFields(const QList<QPair<QString, OrderByFields>>& fields);
  QList<OutStatistics> outStatistics() const;
  void setOutStatistics(const QList<OutStatistics>& statistics);
  QStringList groupByFieldsForStatistics() const;
  void setGroupByFieldsForStatistics(const QStringList& fields);
  bool isReturnCountOnly() const;
  void setReturnCountOnly(const bool& value);
  bool isReturnDistinctValues() const;
  void setReturnDistinctValues(const bool& value);
  // -1: not sent.
  int geometryPrecision() const;
  void setGeometryPrecision(const int& precision);
  QString geodatabaseVersion() const;
  void setGeodatabaseVersion(const QString& version);

  bool isEmpty() const;
  // Keeps the spatial relationship and the four return flags.
  void clear();

  // The "/query" request fields, in key order.
  QMap<QString, QVariant> generateRequestParams() const;
  QString toJson() const;
  void fromJson(const QString& json);

  static SpatialRelationship toSpatialRelationshipType(const QString& text);
  static QString fromSpatialRelationshipType(const SpatialRelationship& relationship);
  static OrderByFields toOrderByFields(const QString& text);
  static QString fromOrderByFields(const OrderByFields& order);

private:
  // The query task's URL items, read without building the field map.
  friend QList<QPair<QString, QString>> query_request_items(const Query& query);

  std::shared_ptr<Query_impl> impl_;
};

} // namespace Gavlin
