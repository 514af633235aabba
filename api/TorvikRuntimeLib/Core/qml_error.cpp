// A plain value object; the QML engine owns the ones handed to it.
#include "qml_error.h"

QmlError::QmlError(QmlEnums::Category category, const QString& description, QObject* parent)
    : QObject(parent), category_(category), description_(description)
{
}
