// The public face shared by every table of features: the local geodatabase
// table and the feature service table derive from it, and a feature layer
// draws any of them. Every operation forwards to the private object, whose
// base class answers as an empty table; the subclasses bring their own.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/field.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Feature;
class FeatureResult;
class FeatureTableIterator;
class Feature_table_impl;
class Query;

enum class FeatureTableType { NoType = 0, GeodatabaseFeatureTable = 1, GeodatabaseFeatureServiceTable = 2 };

class FeatureTable : public Object {
  Q_OBJECT
public:
  // A bare table: no rows, not initialised.
  explicit FeatureTable(QObject* parent = nullptr);
  ~FeatureTable() override;

  virtual FeatureTableType featureTableType() const;
  virtual QString tableName() const;
  virtual QString description() const;
  virtual QString copyright() const;
  virtual QString serviceDescription() const;
  virtual bool hasGeometry() const;
  virtual bool isEditable() const;
  virtual Envelope extent() const;
  // All fields.
  virtual Feature* feature(const qint64& id) const;
  virtual Feature* feature(const qint64& id, const QList<Field>& fields) const;
  virtual FeatureTableIterator* features(const QList<qint64>& ids) const;
  virtual Field field(const QString& name) const;
  virtual QList<Field> fields() const;
  virtual void queryIds(const Query& query);
  virtual QList<qint64> queryIdsAndWait(const Query& query) const;
  virtual void queryFeatures(const Query& query);
  virtual qint64 addFeature(Feature* feature) const;
  virtual QList<qint64> addFeatures(const QList<Feature*>& features) const;
  virtual bool deleteFeature(const qint64& id);
  virtual bool deleteFeatures(const QList<qint64>& ids) const;
  virtual bool updateFeature(const qint64& id, Feature* feature);
  virtual bool updateFeatures(const QList<qint64>& ids, const QList<Feature*>& features);
  virtual QString toString() const;

  bool isInitialized() const;
  SpatialReference spatialReference() const;
  // -1 without rows to count or when counting fails.
  qint64 numberOfFeatures() const;

signals:
  // Empty when the table was initialised.
  void initializeComplete(const QString& error);
  void queryIdsComplete(const QList<qint64>& ids);
  void queryFeaturesComplete(Gavlin::FeatureResult* result);
  void queryIdsError(const QString& error);
  void queryFeaturesError(const QString& error);
  void queryError(const QString& error);

protected:
  // Adopts impl (made by a subclass) as a Qt child.
  FeatureTable(Feature_table_impl* impl, QObject* parent);

private:
  friend class Feature_table_access;
  // Safe to run again from a subclass constructor: every connection is
  // dropped before it is made.
  void initConnections();
  Feature_table_impl* getImpl() const { return impl_; }

  Feature_table_impl* impl_;
};

} // namespace Gavlin
