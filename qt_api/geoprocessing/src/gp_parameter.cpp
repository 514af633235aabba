// The base value and the reader of a response's parameter object. A scalar
// value arrives as its text inside {"value": text}, so each reader converts
// text the way QVariant does.
#include "qt_api/gp_parameter.h"

#include "qt_api/internal/feature_set_impl.h"
#include "qt_api/internal/json_walk.h"
#include "gp_parameter_impl.h"
#include "gp_value_factory.h"
#include "qt_api/gp_values.h"
#include "qt_api/json_conversion.h"

#include "common/json_parser.h"

#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Gavlin {

using Wexo_ostrel::Common::JSON_parser;

void GP_parameter_impl::from_JSON(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  from_map(map);
}

void GP_parameter_impl::from_map(const QVariantMap&) { qWarning("WARNING: GPParameter::fromJson() called."); }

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

namespace {

bool is_record_set_type(const QString& data_type)
{
  return data_type == QLatin1String("GPRecordSet") || data_type == QLatin1String("GPFeatureRecordSetLayer");
}

// A response's parameter object as its members would stand in a variant
// map (the last of a name wins), except that a record set's value object,
// when its data type comes first, has its features read straight into
// records instead of variants.
struct Response_object {
  QVariant data_type;
  QVariant param_name;
  QVariant value;
  bool value_is_records = false;
  Feature_set_answer records;
  int record_members = 0;
};

// False for text that json_to_variant_map would read only in part or not
// at all; the caller then reads it that way, which decides what such text
// yields. Throws on text that is not JSON.
bool read_response_object(const QString& json, Response_object& out)
{
  auto text = std::make_shared<const std::string>(json.toStdString());
  JSON_parser parser(text);
  if (parser.next_token() != JSON_parser::start_object)
    return false;
  return read_json_members(parser, [&](std::string_view key) {
    if (key == "value" && parser.current_token() == JSON_parser::start_object &&
        is_record_set_type(out.data_type.toString())) {
      Feature_records_options options;
      options.depth = 2;
      options.all_keys = true;
      options.symbols = true;
      Feature_set_answer records;
      int members = 0;
      if (!read_feature_records(parser, text, options, records, members))
        return false;
      out.value = QVariant();
      out.value_is_records = true;
      out.records = std::move(records);
      out.record_members = members;
      return true;
    }
    // Other members are read too: one nested too deep ends the variant
    // reader's map there.
    QVariant value;
    if (!json_value_to_variant(parser, value, 1))
      return false;
    if (key == "value") {
      out.value = value;
      out.value_is_records = false;
      out.records = Feature_set_answer();
      out.record_members = 0;
    } else if (key == "dataType") {
      out.data_type = value;
    } else if (key == "paramName") {
      out.param_name = value;
    }
    return true;
  });
}

// Fills made from a response's value as fromJson would fill it from the
// value's JSON text ({"value": text} for a scalar), without that text.
void read_value(GPParameter* made, const QVariant& value)
{
  const QString text = value.toString();
  if (!text.isEmpty()) {
    QVariantMap wrapped;
    wrapped.insert(QStringLiteral("value"), text);
    made->getImpl()->from_map(wrapped);
  } else {
    const QVariantMap object = value.toMap();
    if (!object.isEmpty())
      made->getImpl()->from_map(object);
  }
}

GPParameter* create_from_map(const QString& json, QObject* parent)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const QString data_type = map.value(QStringLiteral("dataType")).toString();
  if (data_type.isEmpty())
    return nullptr;
  GPParameter* made = create_gp_value(data_type, map.value(QStringLiteral("paramName")).toString(), parent);
  if (made)
    read_value(made, map.value(QStringLiteral("value")));
  return made;
}

} // namespace

GPParameter* GPParameter::createFromJson(const QString& json, QObject* parent)
{
  // Record sets run to many thousands of features: read in one pass, they
  // skip a variant per attribute and the geometry's round trip through
  // text. Anything that pass does not read whole goes the general way.
  Response_object response;
  bool read = false;
  try {
    read = read_response_object(json, response);
  } catch (...) {
    read = false;
  }
  const QString data_type = response.data_type.toString();
  if (!read || (response.value_is_records && !is_record_set_type(data_type)))
    return create_from_map(json, parent);
  if (data_type.isEmpty())
    return nullptr;
  GPParameter* made = create_gp_value(data_type, response.param_name.toString(), parent);
  if (!made)
    return nullptr;
  if (!response.value_is_records)
    read_value(made, response.value);
  else if (response.record_members > 0)
    static_cast<GP_record_set_impl*>(made->getImpl())->from_records(response.records);
  return made;
}

} // namespace Gavlin
