// A default-made wrapper makes its own empty set, as a QML declaration
// needs one to write into.
#include "qml_feature_set.h"

QmlFeatureSet::QmlFeatureSet(QObject* parent)
    : QmlObject(parent), shared_(std::make_shared<Gavlin::FeatureSet>()), set_(shared_.get()) {}

QmlFeatureSet::QmlFeatureSet(std::shared_ptr<Gavlin::FeatureSet> set, QObject* parent)
    : QmlObject(parent), shared_(std::move(set)), set_(shared_.get()) {}

QmlFeatureSet::QmlFeatureSet(Gavlin::FeatureSet* set, QObject* parent) : QmlObject(parent), set_(set) {}

QString QmlFeatureSet::toJsonString() const { return set_ ? set_->toJson() : QString(); }

QmlRelatedRecordSet::QmlRelatedRecordSet(QObject* parent)
    : QmlObject(parent), set_(std::make_shared<Gavlin::RelatedRecordSet>()) {}

QmlRelatedRecordSet::QmlRelatedRecordSet(std::shared_ptr<Gavlin::RelatedRecordSet> set, QObject* parent)
    : QmlObject(parent), set_(std::move(set)) {}
