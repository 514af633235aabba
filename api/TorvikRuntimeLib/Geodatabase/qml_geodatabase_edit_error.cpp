// Copies, so QML can keep an error past the operation that reported it.
#include "qml_geodatabase_edit_error.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>

// Holds copies of edit-error records for QML and supplies the callbacks for lists of them. Getters
// reach the record through a virtual accessor, so the attachment result reuses them all on its own
// record.
QmlGeodatabaseEditError::QmlGeodatabaseEditError(QObject* parent) : QmlObject(parent) {}

QmlGeodatabaseEditError::QmlGeodatabaseEditError(const Gavlin::GeodatabaseEditError& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

QmlFeatureEditError* QmlGeodatabaseEditError::error() const
{
  return engineOwned(new QmlFeatureEditError(rtGeodatabaseEditError().error(), nullptr));
}

int QmlGeodatabaseEditError::listCount(QQmlListProperty<QmlGeodatabaseEditError>* list)
{
  return qml_value_list_count<QmlGeodatabaseEditError, Gavlin::GeodatabaseEditError>(list);
}

QmlGeodatabaseEditError* QmlGeodatabaseEditError::listAt(QQmlListProperty<QmlGeodatabaseEditError>* list, int index)
{
  return qml_value_list_at<QmlGeodatabaseEditError, Gavlin::GeodatabaseEditError>(list, index);
}

QmlAttachmentEditResult::QmlAttachmentEditResult(QObject* parent) : QmlGeodatabaseEditError(parent) {}

// The value goes into result_ and not to the base, whose plain error record would slice off the
// success flag. The base's value_ stays default-made and is hidden by the overridden accessor.
QmlAttachmentEditResult::QmlAttachmentEditResult(const Gavlin::AttachmentEditResult& value, QObject* parent)
    : QmlGeodatabaseEditError(parent), result_(value)
{
}
