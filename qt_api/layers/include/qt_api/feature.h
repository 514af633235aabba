// A feature: a geometry in a spatial reference, attributes by name and a
// 64-bit id. Its data lives in one shared graphic record, made on first
// need; a feature without one answers the neutral values.
#pragma once

#include <atomic>

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "qt_api/geometry.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Deferred_feature_state;
class Feature_impl;
struct Feature_state;

class Feature : public Object {
  Q_OBJECT
public:
  explicit Feature(QObject* parent = nullptr);
  // Adopts impl, which it deletes (not as a Qt child).
  Feature(Feature_impl* impl, QObject* parent);
  Feature(const Geometry& geometry, const QVariantMap& attributes, QObject* parent = nullptr);
  ~Feature() override;

  qint64 uniqueId() const;
  Feature* clone(QObject* parent = nullptr) const;

  // In byte-wise ascending order.
  QStringList attributeNames() const;
  QVariantMap attributes() const;
  // The first attribute whose name matches ignoring case.
  QVariant attributeValue(const QString& name) const;
  void setAttributes(const QVariantMap& attributes);
  // Exact names; both do nothing before the record exists.
  void setAttributeValue(const QString& name, const QVariant& value);
  void removeAttribute(const QString& name);

  Geometry geometry() const;
  SpatialReference spatialReference() const;
  void setGeometry(const Geometry& geometry);

  Symbol symbol() const;

  // The services' feature JSON: "attributes" and "geometry". With an
  // object-id field name, the id is read from that attribute.
  void fromJson(const QString& json, const SpatialReference& spatialReference = SpatialReference(),
                const QString& objectIdField = QString());
  // The geometry is projected to spatialReference when that is given and
  // differs from the feature's own.
  QString toJson(const SpatialReference& spatialReference = SpatialReference()) const;
  // The same object as a value, for callers that place it in a larger
  // document: toJson's text is this value written out.
  QVariantMap toJsonValue(const SpatialReference& spatialReference = SpatialReference()) const;

  // A table's read feature makes its private object here, on first need.
  Feature_impl* featureImpl() const { return impl_ ? impl_ : deferredImpl(); }
  // The record, id and reference, without making the private object.
  Feature_state& featureState() const { return *state_.load(std::memory_order_acquire); }

protected:
  // Adopts state, held in the feature's own allocation: the feature ends it
  // in place and its private object, when one was made.
  Feature(Deferred_feature_state* state, QObject* parent);
  // Null for a feature made with its private object.
  Deferred_feature_state* deferredState() const { return deferred_; }

  // Null while a deferred feature has made none; featureImpl() makes it.
  Feature_impl* impl_;

private:
  Feature_impl* deferredImpl() const;

  // The private object's state, or the deferred one until the private
  // object is made; read on any thread.
  mutable std::atomic<Feature_state*> state_;
  Deferred_feature_state* deferred_ = nullptr;
};

} // namespace Gavlin
