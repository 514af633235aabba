// Each setter writes and announces only a changed text.
#include "qml_attribute_parameter_value.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

using V = Gavlin::AttributeParameterValue;

// The new value is a child of this wrapper, so Qt deletes both together.
QmlAttributeParameterValue::QmlAttributeParameterValue(QObject* parent)
    : QmlObject(parent), value_(new Gavlin::AttributeParameterValue(this))
{
  setupNewRtPtr(value_);
}

// The value keeps its own parent and may be deleted first; the guarded pointer then turns null and
// the getters return empty strings.
QmlAttributeParameterValue::QmlAttributeParameterValue(Gavlin::AttributeParameterValue* value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

void QmlAttributeParameterValue::setJson(const QVariantMap& json)
{
  // Without a value nothing is read and nothing is announced.
  if (!value_)
    return;
  value_->fromJson(JsonUtility::toString(json));
  // The signals wait until the whole JSON has been read, so a handler of the first one already
  // sees the other two new values. They are emitted without comparing old and new.
  emit attributeNameChanged();
  emit parameterNameChanged();
  emit valueChanged();
}

QString QmlAttributeParameterValue::attributeName() const { return value_ ? value_->attributeName() : QString(); }

void QmlAttributeParameterValue::setAttributeName(const QString& name)
{
  // Passes the getter for the comparison, the setter for the write and the signal for the
  // announcement.
  setChanged(this, value_.data(), name, &V::attributeName, &V::setAttributeName,
             &QmlAttributeParameterValue::attributeNameChanged);
}

QString QmlAttributeParameterValue::parameterName() const { return value_ ? value_->parameterName() : QString(); }

void QmlAttributeParameterValue::setParameterName(const QString& name)
{
  setChanged(this, value_.data(), name, &V::parameterName, &V::setParameterName,
             &QmlAttributeParameterValue::parameterNameChanged);
}

QString QmlAttributeParameterValue::value() const { return value_ ? value_->value() : QString(); }

void QmlAttributeParameterValue::setValue(const QString& value)
{
  setChanged(this, value_.data(), value, &V::value, &V::setValue, &QmlAttributeParameterValue::valueChanged);
}
