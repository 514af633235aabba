// Values, request fields and JSON reading of the find parameters.
#include "qt_api/find_parameters.h"

#include "task_request.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"
#include "qt_api/object.h"

#include <cmath>
#include <limits>

namespace Gavlin {

class Find_parameters_impl : public Object_impl {
public:
  Find_parameters_impl() = default;
  explicit Find_parameters_impl(const Find_parameters_impl& o)
      : Object_impl(nullptr), search_text(o.search_text), contains(o.contains), search_fields(o.search_fields),
        output_spatial_ref(o.output_spatial_ref), layer_defs(o.layer_defs), layer_ids(o.layer_ids),
        return_geometry(o.return_geometry), max_allowable_offset(o.max_allowable_offset),
        geometry_precision(o.geometry_precision), owns_dynamic_layers(true), return_z(o.return_z), return_m(o.return_m),
        geodatabase_version(o.geodatabase_version)
  {
    for (LayerInfo* layer : o.dynamic_layers)
      dynamic_layers.append(layer ? layer->clone(nullptr) : nullptr);
  }
  ~Find_parameters_impl() override
  {
    if (owns_dynamic_layers)
      for (LayerInfo* layer : dynamic_layers)
        if (layer && !layer->parent())
          delete layer;
  }

  QString search_text;
  bool contains = true;
  QStringList search_fields;
  SpatialReference output_spatial_ref;
  QMap<int, QString> layer_defs;
  QList<int> layer_ids;
  bool return_geometry = true;
  double max_allowable_offset = std::numeric_limits<double>::quiet_NaN();
  int geometry_precision = -1;
  QList<LayerInfo*> dynamic_layers;
  bool owns_dynamic_layers = false;
  bool return_z = false;
  bool return_m = false;
  QString geodatabase_version;
};

FindParameters::FindParameters() : impl_(std::make_shared<Find_parameters_impl>()) {}
FindParameters::FindParameters(const QString& searchText, const QList<int>& layerIds) : FindParameters()
{
  impl_->search_text = searchText;
  impl_->layer_ids = layerIds;
}
FindParameters::FindParameters(const FindParameters& other)
    : impl_(other.impl_ ? std::make_shared<Find_parameters_impl>(*other.impl_) : nullptr)
{
}
FindParameters::FindParameters(FindParameters&& other) noexcept : impl_(std::move(other.impl_)) {}
FindParameters& FindParameters::operator=(const FindParameters& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Find_parameters_impl>(*other.impl_) : nullptr;
  return *this;
}
FindParameters& FindParameters::operator=(FindParameters&& other) noexcept
{
  if (this != &other)
    impl_ = std::move(other.impl_);
  return *this;
}
FindParameters::~FindParameters() = default;

QString FindParameters::searchText() const { return impl_->search_text; }
void FindParameters::setSearchText(const QString& text) { impl_->search_text = text; }
bool FindParameters::isContainsSearchText() const { return impl_->contains; }
void FindParameters::setContainsSearchText(const bool& contains) { impl_->contains = contains; }
QStringList FindParameters::searchFields() const { return impl_->search_fields; }
void FindParameters::setSearchFields(const QStringList& fields) { impl_->search_fields = fields; }
SpatialReference FindParameters::outputSpatialRef() const { return impl_->output_spatial_ref; }
void FindParameters::setOutputSpatialRef(const SpatialReference& reference) { impl_->output_spatial_ref = reference; }
QMap<int, QString> FindParameters::layerDefs() const { return impl_->layer_defs; }
void FindParameters::setLayerDefs(const QMap<int, QString>& definitions) { impl_->layer_defs = definitions; }
QList<int> FindParameters::layerIds() const { return impl_->layer_ids; }
void FindParameters::setLayerIds(const QList<int>& ids) { impl_->layer_ids = ids; }
bool FindParameters::isReturnGeometry() const { return impl_->return_geometry; }
void FindParameters::setReturnGeometry(const bool& value) { impl_->return_geometry = value; }
double FindParameters::maxAllowableOffset() const { return impl_->max_allowable_offset; }
void FindParameters::setMaxAllowableOffset(const double& offset) { impl_->max_allowable_offset = offset; }
int FindParameters::geometryPrecision() const { return impl_->geometry_precision; }
void FindParameters::setGeometryPrecision(const int& precision) { impl_->geometry_precision = precision; }
QList<LayerInfo*> FindParameters::dynamicLayers() const { return impl_->dynamic_layers; }
void FindParameters::setDynamicLayers(const QList<LayerInfo*>& layers) { impl_->dynamic_layers = layers; }
bool FindParameters::isReturnZ() const { return impl_->return_z; }
void FindParameters::setReturnZ(const bool& value) { impl_->return_z = value; }
bool FindParameters::isReturnM() const { return impl_->return_m; }
void FindParameters::setReturnM(const bool& value) { impl_->return_m = value; }
QString FindParameters::geodatabaseVersion() const { return impl_->geodatabase_version; }
void FindParameters::setGeodatabaseVersion(const QString& version) { impl_->geodatabase_version = version; }

bool FindParameters::isEmpty() const
{
  if (!impl_)
    return true;
  const Find_parameters_impl& p = *impl_;
  return p.search_text.isNull() && p.contains && p.search_fields.isEmpty() && p.output_spatial_ref.isEmpty() &&
         p.layer_defs.isEmpty() && p.layer_ids.isEmpty() && p.return_geometry && std::isnan(p.max_allowable_offset) &&
         p.geometry_precision == -1 && p.dynamic_layers.isEmpty() && !p.return_z && !p.return_m &&
         p.geodatabase_version.isEmpty();
}

void FindParameters::clear()
{
  Find_parameters_impl& p = *impl_;
  p.search_text = QString();
  p.contains = true;
  p.search_fields.clear();
  p.output_spatial_ref = SpatialReference();
  p.layer_defs.clear();
  p.layer_ids.clear();
  p.return_geometry = true;
  p.max_allowable_offset = std::numeric_limits<double>::quiet_NaN();
  p.geometry_precision = -1;
  p.dynamic_layers.clear();
  p.return_z = p.return_m = false;
  p.geodatabase_version = QString();
}

bool FindParameters::operator==(const FindParameters& other) const
{
  const Find_parameters_impl& a = *impl_;
  const Find_parameters_impl& b = *other.impl_;
  return a.search_text == b.search_text && a.contains == b.contains && a.search_fields == b.search_fields &&
         a.output_spatial_ref == b.output_spatial_ref && a.layer_defs == b.layer_defs && a.layer_ids == b.layer_ids &&
         a.return_geometry == b.return_geometry && a.max_allowable_offset == b.max_allowable_offset &&
         a.geometry_precision == b.geometry_precision && a.return_z == b.return_z && a.return_m == b.return_m &&
         a.geodatabase_version == b.geodatabase_version;
}

QMap<QString, QVariant> FindParameters::generateRequestParams() const
{
  const Find_parameters_impl& p = *impl_;
  QMap<QString, QVariant> params;
  if (p.search_text.isEmpty())
    return params;
  params.insert(QStringLiteral("searchText"), p.search_text);
  params.insert(QStringLiteral("contains"), request_boolean(p.contains));
  if (!p.search_fields.isEmpty())
    params.insert(QStringLiteral("searchFields"), p.search_fields.join(QLatin1Char(',')));
  if (!p.output_spatial_ref.isEmpty())
    params.insert(QStringLiteral("sr"), QString::number(p.output_spatial_ref.wkid()));
  if (!p.layer_defs.isEmpty()) {
    QStringList parts;
    for (auto it = p.layer_defs.cbegin(); it != p.layer_defs.cend(); ++it)
      parts.append(QString::number(it.key()) + QLatin1Char(':') + it.value());
    params.insert(QStringLiteral("layerDefs"), parts.join(QLatin1Char(';')));
  }
  QStringList ids;
  for (int id : p.layer_ids)
    ids.append(QString::number(id));
  params.insert(QStringLiteral("layers"), ids.join(QLatin1Char(',')));
  params.insert(QStringLiteral("returnGeometry"), request_boolean(p.return_geometry));
  if (!std::isnan(p.max_allowable_offset))
    params.insert(QStringLiteral("maxAllowableOffset"), QString::number(p.max_allowable_offset, 'g', 6));
  if (p.geometry_precision >= 0)
    params.insert(QStringLiteral("geometryPrecision"), QString::number(p.geometry_precision));
  if (!p.dynamic_layers.isEmpty()) {
    QStringList texts;
    for (LayerInfo* layer : p.dynamic_layers)
      if (layer)
        texts.append(layer->toJson());
    params.insert(QStringLiteral("dynamicLayers"), QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']'));
  }
  params.insert(QStringLiteral("returnZ"), request_boolean(p.return_z));
  params.insert(QStringLiteral("returnM"), request_boolean(p.return_m));
  if (!p.geodatabase_version.isNull())
    params.insert(QStringLiteral("gdbVersion"), p.geodatabase_version);
  return params;
}

namespace {

// Splits at separators outside single-quoted text, so a definition may
// hold ";" and ":" inside its string literals.
QStringList split_outside_quotes(const QString& text, QChar separator)
{
  QStringList parts;
  QString current;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('\''))
      quoted = !quoted;
    if (c == separator && !quoted) {
      parts.append(current);
      current.clear();
      continue;
    }
    current += c;
  }
  parts.append(current);
  return parts;
}

} // namespace

void FindParameters::fromJson(const QString& json)
{
  Find_parameters_impl& p = *impl_;
  QVariantMap map;
  json_to_variant_map(map, json);
  if (map.contains(QStringLiteral("dynamicLayers")))
    for (const QVariant& element : map.value(QStringLiteral("dynamicLayers")).toList()) {
      auto* layer = new DynamicLayerInfo(&p);
      layer->fromJson(variant_to_json(element));
      p.dynamic_layers.append(layer);
    }
  if (map.contains(QStringLiteral("searchText")))
    p.search_text = map.value(QStringLiteral("searchText")).toString();
  if (map.contains(QStringLiteral("contains")))
    p.contains = map.value(QStringLiteral("contains")).toBool();
  if (map.contains(QStringLiteral("searchFields")))
    p.search_fields = map.value(QStringLiteral("searchFields")).toStringList();
  if (map.contains(QStringLiteral("sr")))
    p.output_spatial_ref = SpatialReference(variant_to_int(map.value(QStringLiteral("sr"))));
  if (map.contains(QStringLiteral("layerDefs"))) {
    const QString text = map.value(QStringLiteral("layerDefs")).toString();
    for (const QString& part : split_outside_quotes(text, QLatin1Char(';'))) {
      // The definition is everything after the first ":".
      const int colon = part.indexOf(QLatin1Char(':'));
      if (colon < 0)
        continue;
      p.layer_defs.insert(part.left(colon).toInt(), part.mid(colon + 1));
    }
  }
  if (map.contains(QStringLiteral("layers")))
    for (const QString& id : map.value(QStringLiteral("layers")).toStringList())
      p.layer_ids.append(id.toInt());
  if (map.contains(QStringLiteral("returnGeometry")))
    p.return_geometry = map.value(QStringLiteral("returnGeometry")).toBool();
  if (map.contains(QStringLiteral("returnZ")))
    p.return_z = map.value(QStringLiteral("returnZ")).toBool();
  if (map.contains(QStringLiteral("returnM")))
    p.return_m = map.value(QStringLiteral("returnM")).toBool();
  if (map.contains(QStringLiteral("maxAllowableOffset"))) {
    bool ok = false;
    const double offset = map.value(QStringLiteral("maxAllowableOffset")).toDouble(&ok);
    p.max_allowable_offset = ok ? offset : 0.0;
  }
  if (map.contains(QStringLiteral("geometryPrecision")))
    p.geometry_precision = variant_to_int(map.value(QStringLiteral("geometryPrecision")));
  if (map.contains(QStringLiteral("geodatabaseVersion")))
    p.geodatabase_version = map.value(QStringLiteral("geodatabaseVersion")).toString();
}

} // namespace Gavlin
