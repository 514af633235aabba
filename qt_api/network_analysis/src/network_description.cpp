// The network description and its reader of a layer's description JSON.
#include "network_description_impl.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/json_conversion.h"

#include <QHash>

namespace Gavlin {

namespace {

QStringList texts_of(const QVariant& list)
{
  QStringList texts;
  for (const QVariant& element : list.toList())
    texts.append(element.toString());
  return texts;
}

// attribute name -> parameter name -> value text; the last entry wins.
using Parameter_values = QHash<QString, QHash<QString, QString>>;

Parameter_values read_parameter_values(const QVariantList& entries)
{
  Parameter_values values;
  for (const QVariant& element : entries) {
    AttributeParameterValue value;
    value.fromJson(variant_map_to_json(element.toMap()));
    values[value.attributeName()].insert(value.parameterName(), value.value());
  }
  return values;
}

QList<AttributeParameter> parameters_of(const QString& attribute, const QStringList& names,
                                        const Parameter_values& values)
{
  QList<AttributeParameter> parameters;
  const auto known = values.constFind(attribute);
  for (const QString& name : names) {
    QString default_value; // null: the layer gives no value
    if (known != values.constEnd()) {
      const auto value = known->constFind(name);
      if (value != known->constEnd())
        default_value = *value;
    }
    parameters.append(AttributeParameter(name, default_value));
  }
  return parameters;
}

} // namespace

NetworkDescription::NetworkDescription() = default;
NetworkDescription::NetworkDescription(const NetworkDescription& other) = default;
NetworkDescription::NetworkDescription(NetworkDescription&& other) noexcept = default;
NetworkDescription& NetworkDescription::operator=(const NetworkDescription& other) = default;
NetworkDescription& NetworkDescription::operator=(NetworkDescription&& other) noexcept = default;
NetworkDescription::~NetworkDescription() = default;

QString NetworkDescription::name() const { return impl_.read().name; }
QList<CostAttribute> NetworkDescription::costAttributes() const { return impl_.read().cost_attributes; }
QList<RestrictionAttribute> NetworkDescription::restrictionAttributes() const
{
  return impl_.read().restriction_attributes;
}
QStringList NetworkDescription::supportedDirectionsLanguages() const
{
  return impl_.read().supported_directions_languages;
}
QStringList NetworkDescription::supportedDirectionsStyles() const { return impl_.read().supported_directions_styles; }

QStringList NetworkDescription::restrictionUsageParameterValues()
{
  static const QStringList values = {QStringLiteral("Prohibited"),   QStringLiteral("Avoid_High"),
                                     QStringLiteral("Avoid_Medium"), QStringLiteral("Avoid_Low"),
                                     QStringLiteral("Prefer_Low"),   QStringLiteral("Prefer_Medium"),
                                     QStringLiteral("Prefer_High")};
  return values;
}

bool NetworkDescription::fromJson(const QString& json)
{
  QVariantMap description;
  json_to_variant_map(description, json);
  Network_description& d = impl_.write();
  const Parameter_values values =
      read_parameter_values(description.value(QStringLiteral("attributeParameterValues")).toList());

  const QVariantMap dataset = description.value(QStringLiteral("networkDataset")).toMap();
  if (!dataset.isEmpty()) {
    d.name = dataset.value(QStringLiteral("name")).toString();
    for (const QVariant& element : dataset.value(QStringLiteral("networkAttributes")).toList()) {
      const QVariantMap attribute = element.toMap();
      const QString name = attribute.value(QStringLiteral("name")).toString();
      const QString usage = attribute.value(QStringLiteral("usageType")).toString();
      const QList<AttributeParameter> parameters =
          parameters_of(name, texts_of(attribute.value(QStringLiteral("parameterNames"))), values);
      if (usage == QLatin1String("wexoTNUTCost")) {
        if (name.isEmpty())
          return false;
        d.cost_attributes.append(CostAttribute(
            name, AttributeUnitsUtils::fromString(attribute.value(QStringLiteral("units")).toString()), parameters));
      } else if (usage == QLatin1String("wexoTNUTRestriction")) {
        d.restriction_attributes.append(RestrictionAttribute(
            name, attribute.value(QStringLiteral("restrictionUsageParameterName")).toString(), parameters));
      }
    }
  }
  d.default_directions_language = description.value(QStringLiteral("defaultLanguage")).toString();
  d.directions_time_attribute = description.value(QStringLiteral("directionsTimeAttribute")).toString();
  d.impedance_attribute = description.value(QStringLiteral("impedance")).toString();
  d.supported_directions_languages += texts_of(description.value(QStringLiteral("directionsSupportedLanguages")));
  d.supported_directions_styles += texts_of(description.value(QStringLiteral("directionsStyleNames")));
  d.accumulate_attribute_names += texts_of(description.value(QStringLiteral("accumulateAttributeNames")));
  return true;
}

bool NetworkDescription::isEmpty() const
{
  const Network_description& d = impl_.read();
  return d.name.isEmpty() && d.cost_attributes.isEmpty() && d.restriction_attributes.isEmpty() &&
         d.supported_directions_languages.isEmpty() && d.supported_directions_styles.isEmpty() &&
         d.default_directions_language.isEmpty() && d.directions_time_attribute.isEmpty() &&
         d.impedance_attribute.isEmpty() && d.accumulate_attribute_names.isEmpty();
}

void NetworkDescription::clear()
{
  if (impl_.has_record())
    impl_.write() = Network_description();
}

} // namespace Gavlin
