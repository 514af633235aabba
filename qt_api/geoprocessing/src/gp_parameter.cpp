// The base value and the reader of a response's parameter object. A scalar
// value arrives as its text inside {"value": text}, so each reader converts
// text the way QVariant does.
#include "qt_api/gp_parameter.h"

#include "gp_parameter_impl.h"
#include "gp_value_factory.h"
#include "qt_api/gp_values.h"
#include "qt_api/json_conversion.h"

#include <QtGlobal>

namespace Gavlin {

void GP_parameter_impl::from_JSON(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  from_map(map);
}

void GP_parameter_impl::from_map(const QVariantMap&)
{
  qWarning("WARNING: GPParameter::fromJson() called.");
}

QVariant GP_parameter_impl::generate_value_params() const
{
  qWarning("WARNING: GPParameter::generateValueParams() called.");
  return QVariant();
}

QVariantMap GP_parameter_impl::request_map() const
{
  QVariantMap map;
  map.insert(QStringLiteral("paramName"), param_name);
  map.insert(QStringLiteral("dataType"), data_type);
  map.insert(QStringLiteral("value"), generate_value_params());
  return map;
}

GP_parameter_impl* GP_parameter_impl::copy() const { return new GP_parameter_impl(data_type, param_name); }

GPParameter::GPParameter(QObject* parent) : GPParameter(new GP_parameter_impl, parent) {}

GPParameter::GPParameter(GP_parameter_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

GPParameter::~GPParameter() = default;

namespace {

// The public class of a private object's class; the record sets are
// tested most derived first.
GPParameter* wrap_impl(GP_parameter_impl* impl, QObject* parent)
{
  if (qobject_cast<GP_feature_record_set_layer_impl*>(impl))
    return new GPFeatureRecordSetLayer(impl, parent);
  if (qobject_cast<GP_record_set_impl*>(impl))
    return new GPRecordSet(impl, parent);
  if (qobject_cast<GP_string_impl*>(impl))
    return new GPString(impl, parent);
  if (qobject_cast<GP_long_impl*>(impl))
    return new GPLong(impl, parent);
  if (qobject_cast<GP_double_impl*>(impl))
    return new GPDouble(impl, parent);
  if (qobject_cast<GP_boolean_impl*>(impl))
    return new GPBoolean(impl, parent);
  if (qobject_cast<GP_date_impl*>(impl))
    return new GPDate(impl, parent);
  if (qobject_cast<GP_data_file_impl*>(impl))
    return new GPDataFile(impl, parent);
  if (qobject_cast<GP_linear_unit_impl*>(impl))
    return new GPLinearUnit(impl, parent);
  if (qobject_cast<GP_raster_data_layer_impl*>(impl))
    return new GPRasterDataLayer(impl, parent);
  if (qobject_cast<GP_raster_data_impl*>(impl))
    return new GPRasterData(impl, parent);
  return new GPParameter(impl, parent);
}

} // namespace

GPParameter* GPParameter::clone(QObject* parent) const { return wrap_impl(impl_->copy(), parent); }

QVariantMap GPParameter::generateRequestParams() const { return impl_->request_map(); }
QVariant GPParameter::generateValueParams() const { return impl_->generate_value_params(); }
void GPParameter::fromJson(const QString& json) { impl_->from_JSON(json); }
QString GPParameter::paramName() const { return impl_->param_name; }
void GPParameter::setParamName(const QString& name) { impl_->param_name = name; }
QString GPParameter::dataType() const { return impl_->data_type; }

GPParameter* create_gp_value(const QString& data_type, const QString& param_name, QObject* parent)
{
  if (data_type == QLatin1String("GPLong"))
    return new GPLong(param_name, parent);
  if (data_type == QLatin1String("GPBoolean"))
    return new GPBoolean(param_name, parent);
  if (data_type == QLatin1String("GPDouble"))
    return new GPDouble(param_name, parent);
  if (data_type == QLatin1String("GPString"))
    return new GPString(param_name, parent);
  if (data_type == QLatin1String("GPDataFile"))
    return new GPDataFile(param_name, parent);
  if (data_type == QLatin1String("GPDate"))
    return new GPDate(param_name, parent);
  if (data_type == QLatin1String("GPFeatureRecordSetLayer"))
    return new GPFeatureRecordSetLayer(param_name, parent);
  if (data_type == QLatin1String("GPLinearUnit"))
    return new GPLinearUnit(param_name, parent);
  if (data_type == QLatin1String("GPRasterData"))
    return new GPRasterData(param_name, parent);
  if (data_type == QLatin1String("GPRasterDataLayer"))
    return new GPRasterDataLayer(param_name, parent);
  if (data_type == QLatin1String("GPRecordSet"))
    return new GPRecordSet(param_name, parent);
  return nullptr;
}

GPParameter* GPParameter::createFromJson(const QString& json, QObject* parent)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const QString data_type = map.value(QStringLiteral("dataType")).toString();
  if (data_type.isEmpty())
    return nullptr;
  GPParameter* made = create_gp_value(data_type, map.value(QStringLiteral("paramName")).toString(), parent);
  if (!made)
    return nullptr;
  const QVariant value = map.value(QStringLiteral("value"));
  const QString text = value.toString();
  // Read as fromJson would read the value's JSON text ({"value": text} for
  // a scalar), without writing that text.
  if (!text.isEmpty()) {
    QVariantMap wrapped;
    wrapped.insert(QStringLiteral("value"), text);
    made->getImpl()->from_map(wrapped);
  } else {
    const QVariantMap object = value.toMap();
    if (!object.isEmpty())
      made->getImpl()->from_map(object);
  }
  return made;
}

} // namespace Gavlin
