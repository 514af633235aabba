// The private side of a feature result, and the functions that make
// results from features, from statistics rows and from query JSON.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "qt_api/feature_result.h"
#include "qt_api/field.h"
#include "qt_api/object.h"

namespace Gavlin {

class Feature;
class FeatureIterator;

class Feature_result_impl : public Object_impl {
  Q_OBJECT
public:
  using Object_impl::Object_impl;

  // A child of this object; null when none.
  FeatureIterator* iterator = nullptr;
  QString display_field_name;
  QString object_id_field_name;
  QList<Field> fields;
};

// Over the given features, which the result does not own.
FeatureResult* create_feature_result(const QList<Feature*>& features, QObject* parent);
// Over statistics rows.
FeatureResult* create_feature_result(const QList<QVariantMap>& attributes, QObject* parent);
// A feature-service query answer: at most maximum features with their data
// (negative: all), then one id-only feature per entry of "objectIds".
FeatureResult* create_feature_result(const QString& json, int maximum, QObject* parent);
// The attributes-only form of a query answer, as statistics rows.
FeatureResult* feature_result_from_json(const QString& json, QObject* parent);

} // namespace Gavlin
