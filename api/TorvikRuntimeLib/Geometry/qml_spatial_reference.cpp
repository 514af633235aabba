// Held by value: a spatial reference is a small shared handle.
#include "qml_spatial_reference.h"

QmlSpatialReference::QmlSpatialReference(QObject* parent) : QmlObject(parent) {}

QmlSpatialReference::QmlSpatialReference(const Gavlin::SpatialReference& value, QObject* parent)
    : QmlObject(parent), value_(value) {}

QString QmlSpatialReference::toJsonString() const { return value_.toJson(); }

Gavlin::SpatialReference QmlSpatialReference::wgs84() { return Gavlin::SpatialReference(4326); }
