// The extent is a Qt child of its wrapper and goes with it.
#include "qml_time_extent.h"

QmlTimeExtent::QmlTimeExtent(QObject* parent) : QmlObject(parent), extent_(new Gavlin::TimeExtent(this)) {}

QmlTimeExtent::QmlTimeExtent(const Gavlin::TimeExtent* extent, QObject* parent)
    : QmlObject(parent), extent_(extent ? extent->clone(this) : new Gavlin::TimeExtent(this)) {}
