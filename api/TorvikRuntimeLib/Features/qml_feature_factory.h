// The wrapper of a public feature, of the feature's kind: new at every call
// (features are not cached), owned by the QML engine, borrowing the feature.
#pragma once

#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlFeature;

namespace Gavlin {
class Feature;
}

class QmlFeatureFactory {
public:
  QmlFeatureFactory() = delete;

  // The kinds QML can make by name: "GeodatabaseFeature".
  static const QStringList& featuresTypes();
  static bool isFeatureObject(const QString& typeName) { return featuresTypes().contains(typeName); }
  // Null for null.
  static QmlFeature* create(Gavlin::Feature* feature, QObject* parent);
  // A new local feature wrapper for "GeodatabaseFeature"; null for other names.
  static QmlFeature* create(const QString& typeName, const QVariantMap& properties, QObject* parent);
};
