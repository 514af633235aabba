// Holds a guarded pointer: the feature belongs to its set or table, which
// may go first.
#include "qml_feature.h"

QmlFeature::QmlFeature(QObject* parent) : QmlObject(parent) {}

QmlFeature::QmlFeature(Gavlin::Feature* feature, QObject* parent) : QmlObject(parent), feature_(feature) {}

QmlFeature::QmlFeature(Gavlin::Feature* feature, QObject* parent, WrapperCaching caching)
    : QmlObject(parent, caching), feature_(feature) {}

QString QmlFeature::toJsonString() const {
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->toJson(feature->spatialReference()) : QString();
}

QVariantMap QmlFeature::typedAttributes() const {
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->attributes() : QVariantMap();
}

void QmlFeature::setTypedAttributes(const QVariantMap& attributes) {
  if (Gavlin::Feature* feature = rtFeature())
    feature->setAttributes(attributes);
}
