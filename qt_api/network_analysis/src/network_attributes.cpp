// The element values of a network description: attribute parameters, cost
// attributes and restriction attributes, each a plain value over its
// record.
#include "qt_api/attribute_parameter.h"
#include "qt_api/cost_attribute.h"
#include "qt_api/restriction_attribute.h"

namespace Gavlin {

// Three value classes share one pattern: the constructor with arguments fills a record through
// impl_.write(), the getters read it through impl_.read(), and clear puts a default record in
// place of an existing one. Cost and restriction attributes hold lists of attribute parameters. A
// value is empty when its fields match those of a default record, so a new field has to be added
// to the record, the constructor and isEmpty together.
struct Attribute_parameter_impl {
  QString name;
  QString default_value; // null: no default known
};

struct Cost_attribute_impl {
  QString name;
  // isEmpty compares with this default, so the two have to change together.
  AttributeUnits units = AttributeUnits::Unknown;
  QList<AttributeParameter> parameters;
};

struct Restriction_attribute_impl {
  QString name;
  QString restriction_usage_name;
  QList<AttributeParameter> parameters;
};

AttributeParameter::AttributeParameter() = default;

AttributeParameter::AttributeParameter(const QString& name, const QString& defaultValue)
{
  // The braces fill the record in the order its members are declared. Both are strings, so
  // swapping the members would still compile and would exchange name and default.
  impl_.write() = {name, defaultValue};
}

AttributeParameter::AttributeParameter(const AttributeParameter& other) = default;
AttributeParameter::AttributeParameter(AttributeParameter&& other) noexcept = default;
AttributeParameter& AttributeParameter::operator=(const AttributeParameter& other) = default;
AttributeParameter& AttributeParameter::operator=(AttributeParameter&& other) noexcept = default;
AttributeParameter::~AttributeParameter() = default;

QString AttributeParameter::name() const { return impl_.read().name; }
QString AttributeParameter::defaultValue() const { return impl_.read().default_value; }
// The default is tested for null and not for emptiness, because an empty text is a known default.
// An empty name with default "" is therefore not empty, while an empty name with a null QString
// is.
bool AttributeParameter::isEmpty() const { return name().isEmpty() && defaultValue().isNull(); }

void AttributeParameter::clear()
{
  if (impl_.has_record())
    impl_.write() = Attribute_parameter_impl();
}

CostAttribute::CostAttribute() = default;

CostAttribute::CostAttribute(const QString& name, const AttributeUnits& units,
                             const QList<AttributeParameter>& parameters)
{
  // The record has to stay an aggregate for this form, which with the initializer on units needs
  // C++14 or later.
  impl_.write() = {name, units, parameters};
}

CostAttribute::CostAttribute(const CostAttribute& other) = default;
CostAttribute::CostAttribute(CostAttribute&& other) noexcept = default;
CostAttribute& CostAttribute::operator=(const CostAttribute& other) = default;
CostAttribute& CostAttribute::operator=(CostAttribute&& other) noexcept = default;
CostAttribute::~CostAttribute() = default;

QString CostAttribute::name() const { return impl_.read().name; }
AttributeUnits CostAttribute::units() const { return impl_.read().units; }
QList<AttributeParameter> CostAttribute::parameters() const { return impl_.read().parameters; }

bool CostAttribute::isEmpty() const
{
  // All three tests must hold. A list with one empty parameter in it already makes the attribute
  // count as not empty.
  return name().isEmpty() && units() == AttributeUnits::Unknown && impl_.read().parameters.isEmpty();
}

void CostAttribute::clear()
{
  // Without a record there is nothing to reset, so write() is not called.
  if (impl_.has_record())
    impl_.write() = Cost_attribute_impl();
}

RestrictionAttribute::RestrictionAttribute() = default;

RestrictionAttribute::RestrictionAttribute(const QString& name, const QString& restrictionUsageName,
                                           const QList<AttributeParameter>& parameters)
{
  // Name and usage name are both strings, so their order here must follow the record's.
  impl_.write() = {name, restrictionUsageName, parameters};
}

RestrictionAttribute::RestrictionAttribute(const RestrictionAttribute& other) = default;
RestrictionAttribute::RestrictionAttribute(RestrictionAttribute&& other) noexcept = default;
RestrictionAttribute& RestrictionAttribute::operator=(const RestrictionAttribute& other) = default;
RestrictionAttribute& RestrictionAttribute::operator=(RestrictionAttribute&& other) noexcept = default;
RestrictionAttribute::~RestrictionAttribute() = default;

QString RestrictionAttribute::name() const { return impl_.read().name; }
QString RestrictionAttribute::restrictionUsageName() const { return impl_.read().restriction_usage_name; }
QList<AttributeParameter> RestrictionAttribute::parameters() const { return impl_.read().parameters; }

bool RestrictionAttribute::isEmpty() const
{
  // Here a null and an empty usage name count alike, unlike the default value of a parameter.
  return name().isEmpty() && restrictionUsageName().isEmpty() && impl_.read().parameters.isEmpty();
}

void RestrictionAttribute::clear()
{
  if (impl_.has_record())
    impl_.write() = Restriction_attribute_impl();
}

} // namespace Gavlin
