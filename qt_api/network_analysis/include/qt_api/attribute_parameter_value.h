// The value of one parameter of a network attribute, as text. Parameters
// objects hold these by pointer; the request form is written by the
// common parameters.
#pragma once

#include "qt_api/object.h"

#include <QString>

namespace Gavlin {

class Attribute_parameter_value_impl;

class AttributeParameterValue : public Object {
public:
  explicit AttributeParameterValue(QObject* parent = nullptr);
  AttributeParameterValue(const QString& attributeName, const QString& parameterName, const QString& value,
                          QObject* parent = nullptr);
  ~AttributeParameterValue() override;

  QString attributeName() const;
  void setAttributeName(const QString& name);
  QString parameterName() const;
  void setParameterName(const QString& name);
  QString value() const;
  void setValue(const QString& value);

  // Replaces all three fields from "attributeName", "parameterName" and
  // "value"; a missing key empties its field.
  void fromJson(const QString& json);

private:
  Attribute_parameter_value_impl* impl_;
};

} // namespace Gavlin
