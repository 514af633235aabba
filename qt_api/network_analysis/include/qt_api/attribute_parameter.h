// One parameter of a network attribute and its default value. A null
// default means none is known, which isEmpty() tells from an empty text.
// A value whose copies never share.
#pragma once

#include "qt_api/value_record.h"

#include <QString>

namespace Gavlin {

struct Attribute_parameter_impl;

class AttributeParameter {
public:
  AttributeParameter();
  AttributeParameter(const QString& name, const QString& defaultValue);
  AttributeParameter(const AttributeParameter& other);
  AttributeParameter(AttributeParameter&& other) noexcept;
  AttributeParameter& operator=(const AttributeParameter& other);
  AttributeParameter& operator=(AttributeParameter&& other) noexcept;
  virtual ~AttributeParameter();

  QString name() const;
  QString defaultValue() const;
  // An empty name and a null default value.
  bool isEmpty() const;
  void clear();

private:
  Value_record<Attribute_parameter_impl> impl_;
};

} // namespace Gavlin
