// One attribute parameter value: three texts in a record that is the
// public object's Qt child.
#include "qt_api/attribute_parameter_value.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Keeps three independent texts behind plain getters and setters, and can fill all of them from
// one JSON object. The one-argument constructor creates the record that every other method reads
// or writes through impl_. As Qt deletes that record along with its parent, the destructor has
// nothing to free.
class Attribute_parameter_value_impl : public Object_impl {
public:
  using Object_impl::Object_impl;

  QString attribute_name;
  QString parameter_name;
  QString value;
};

AttributeParameterValue::AttributeParameterValue(QObject* parent)
    : Object(parent), impl_(new Attribute_parameter_value_impl(this))
{
}

// Delegating first means impl_ already exists when the body stores the three texts.
AttributeParameterValue::AttributeParameterValue(const QString& attributeName, const QString& parameterName,
                                                 const QString& value, QObject* parent)
    : AttributeParameterValue(parent)
{
  impl_->attribute_name = attributeName;
  impl_->parameter_name = parameterName;
  impl_->value = value;
}

AttributeParameterValue::~AttributeParameterValue() = default;

QString AttributeParameterValue::attributeName() const { return impl_->attribute_name; }
void AttributeParameterValue::setAttributeName(const QString& name) { impl_->attribute_name = name; }
QString AttributeParameterValue::parameterName() const { return impl_->parameter_name; }
void AttributeParameterValue::setParameterName(const QString& name) { impl_->parameter_name = name; }
QString AttributeParameterValue::value() const { return impl_->value; }
void AttributeParameterValue::setValue(const QString& value) { impl_->value = value; }

// Replaces all three texts rather than merging: a key absent from the map yields an invalid
// QVariant, whose toString() is empty, so the earlier text is lost.
void AttributeParameterValue::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->attribute_name = map.value(QStringLiteral("attributeName")).toString();
  impl_->parameter_name = map.value(QStringLiteral("parameterName")).toString();
  impl_->value = map.value(QStringLiteral("value")).toString();
}

} // namespace Gavlin
