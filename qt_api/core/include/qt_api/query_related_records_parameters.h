// A query for the records related to given features through one
// relationship of a layer. A value with deep copies; a moved-from object
// is empty and may only be destroyed or assigned.
#pragma once

#include "qt_api/spatial_reference.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Gavlin {

struct Query_related_records_parameters_impl;

class QueryRelatedRecordsParameters {
public:
  QueryRelatedRecordsParameters();
  QueryRelatedRecordsParameters(const QueryRelatedRecordsParameters& other);
  QueryRelatedRecordsParameters(QueryRelatedRecordsParameters&& other) noexcept;
  QueryRelatedRecordsParameters& operator=(const QueryRelatedRecordsParameters& other);
  QueryRelatedRecordsParameters& operator=(QueryRelatedRecordsParameters&& other) noexcept;
  ~QueryRelatedRecordsParameters();

  QList<qint64> objectIds() const;
  void setObjectIds(const QList<qint64>& ids);
  int relationshipId() const;
  void setRelationshipId(const int& id);
  QStringList outFields() const;
  void setOutFields(const QStringList& fields);
  double maxAllowableOffset() const;
  void setMaxAllowableOffset(const double& offset);
  SpatialReference outSpatialReference() const;
  void setOutSpatialReference(const SpatialReference& reference);
  bool isReturnGeometry() const;
  void setReturnGeometry(const bool& value);
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  bool isReturnZ() const;
  void setReturnZ(bool value);
  bool isReturnM() const;
  void setReturnM(bool value);
  int geometryPrecision() const;
  void setGeometryPrecision(const int& precision);
  QString geodatabaseVersion() const;
  void setGeodatabaseVersion(const QString& version);

  // The precision plays no part.
  bool isEmpty() const;
  void clear();

  QMap<QString, QVariant> generateRequestParams() const;
  QString toJson() const;
  // Object ids are appended to those held; the out spatial reference is
  // read only from an object (toJson writes it as a string).
  void fromJson(const QString& json);

private:
  std::unique_ptr<Query_related_records_parameters_impl> impl_;
};

} // namespace Gavlin
