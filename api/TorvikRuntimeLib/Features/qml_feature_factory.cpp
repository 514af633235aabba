// Features of a local table get the local feature wrapper; every other
// feature gets the plain one.
#include "qml_feature_factory.h"

#include "qml_feature.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>

#include <qt_api/geodatabase_feature.h>

// Chooses a feature's wrapper class from its runtime type, or makes a new wrapper from a type
// name. The name list here and the comparison in the second create() have to change together.
const QStringList& QmlFeatureFactory::featuresTypes()
{
  static const QStringList types{QStringLiteral("GeodatabaseFeature")};
  return types;
}

QmlFeature* QmlFeatureFactory::create(Gavlin::Feature* feature, QObject* parent)
{
  if (!feature)
    return nullptr;
  // Tested before the general case because a local feature is also a Gavlin::Feature and would
  // otherwise receive the plain wrapper.
  if (auto* local = qobject_cast<Gavlin::GeodatabaseFeature*>(feature))
    return QmlObject::getWrapper<Gavlin::GeodatabaseFeature, QmlGeodatabaseFeature>(local, parent);
  return QmlObject::getWrapper<Gavlin::Feature, QmlFeature>(feature, parent);
}

QmlFeature* QmlFeatureFactory::create(const QString& typeName, const QVariantMap&, QObject* parent)
{
  return typeName == QLatin1String("GeodatabaseFeature") ? QmlObject::engineOwned(new QmlGeodatabaseFeature(parent))
                                                         : nullptr;
}
