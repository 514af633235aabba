// Features of the geodatabase get their own wrapper once it exists; every
// other feature gets the plain one.
#include "qml_feature_factory.h"

#include "qml_feature.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

const QStringList& QmlFeatureFactory::featuresTypes() {
  static const QStringList types{QStringLiteral("GeodatabaseFeature")};
  return types;
}

QmlFeature* QmlFeatureFactory::create(Gavlin::Feature* feature, QObject* parent) {
  return feature ? QmlObject::getWrapper<Gavlin::Feature, QmlFeature>(feature, parent) : nullptr;
}

QmlFeature* QmlFeatureFactory::create(const QString& typeName, const QVariantMap&, QObject*) {
  if (isFeatureObject(typeName))
    qCWarning(QML_FEATURE) << Q_FUNC_INFO << "The geodatabase feature wrapper is not available:" << typeName;
  return nullptr;
}
