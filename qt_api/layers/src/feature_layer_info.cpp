// Reading a feature-service layer description, its field lookup and its
// deep clone.
#include "qt_api/feature_layer_info.h"

#include "feature_layer_info_impl.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/time_info.h"

namespace Gavlin {

namespace {

// A non-object element reads as an empty object, like any other element.
QString object_text(const QVariant& value)
{
  return variant_map_to_json(value.toMap());
}

bool is_filled_object(const QVariant& value)
{
  return value.type() == QVariant::Map && !value.toMap().isEmpty();
}

}  // namespace

void Feature_layer_info_impl::read_json(const QString& json, const QString& new_url)
{
  QVariantMap map;
  if (!json_to_variant_map(map, json))
    map.clear();
  read_map(map, new_url);
}

void Feature_layer_info_impl::read_map(const QVariantMap& map, const QString& new_url)
{
  if (!new_url.isEmpty())
    url = new_url;

  auto text = [&map](const char* key) { return map.value(QLatin1String(key)).toString(); };
  auto integer = [&map](const char* key) { return map.value(QLatin1String(key)).toInt(); };
  auto real = [&map](const char* key) { return map.value(QLatin1String(key)).toDouble(); };
  auto flag = [&map](const char* key) { return map.value(QLatin1String(key)).toBool(); };

  layer_id = integer("id");
  type = text("type");
  name = text("name");
  definition_expression = text("definitionExpression");
  default_visibility = flag("defaultVisibility");
  parent_layer_id = integer("parentLayerId");
  capabilities = text("capabilities");

  sub_layer_ids.clear();
  for (const QVariant& id : map.value(QStringLiteral("subLayerIds")).toList())
    sub_layer_ids.append(id.toInt());

  const QVariant extent_value = map.value(QStringLiteral("extent"));
  if (is_filled_object(extent_value))
    extent = GeometryEngine::fromJsonToGeometry(object_text(extent_value));

  min_scale = real("minScale");
  max_scale = real("maxScale");
  display_field = text("displayField");

  const QVariant drawing_value = map.value(QStringLiteral("drawingInfo"));
  if (is_filled_object(drawing_value)) {
    auto* info = new DrawingInfo(this);
    info->fromVariantMap(drawing_value.toMap());
    drawing_info = info;
  }

  geometry_type = text("geometryType");
  object_id_field = text("objectIdField");
  global_id_field = text("globalIdField");
  type_id_field = text("typeIdField");
  if (map.contains(QStringLiteral("allowGeometryUpdates")))
    allow_geometry_updates = flag("allowGeometryUpdates");
  data_versioned = flag("dataVersioned");
  supports_rollback_on_failure = flag("supportsRollbackOnFailureParameter");
  supports_statistics = flag("supportsStatistics");
  supports_advanced_queries = flag("supportsAdvancedQueries");
  has_attachments = flag("hasAttachments");

  fields.clear();
  field_index.clear();
  for (const QVariant& element : map.value(QStringLiteral("fields")).toList()) {
    Field field;
    field.fromJson(object_text(element));
    if (field.fieldType() == FieldType::ObjectId)
      object_id_field = field.name();
    field_index.insert(field.name().toLower(), fields.size());
    fields.append(field);
  }

  sub_types.clear();
  for (const QVariant& element : map.value(QStringLiteral("types")).toList()) {
    FeatureType feature_type;
    feature_type.fromJson(object_text(element));
    sub_types.insert(feature_type.featureTypeId(), feature_type);
  }

  templates.clear();
  for (const QVariant& element : map.value(QStringLiteral("templates")).toList()) {
    FeatureTemplate feature_template;
    feature_template.fromJson(object_text(element));
    templates.append(feature_template);
  }

  const QVariant edit_fields_value = map.value(QStringLiteral("editFieldsInfo"));
  if (is_filled_object(edit_fields_value))
    edit_fields_info.fromJson(object_text(edit_fields_value));
  const QVariant ownership_value = map.value(QStringLiteral("ownershipBasedAccessControlForFeatures"));
  if (is_filled_object(ownership_value))
    ownership_rules.fromJson(object_text(ownership_value));

  relationships.clear();
  for (const QVariant& element : map.value(QStringLiteral("relationships")).toList()) {
    LayerRelationship relationship;
    relationship.fromJson(object_text(element));
    relationships.append(relationship);
  }

  const QVariant time_value = map.value(QStringLiteral("timeInfo"));
  if (is_filled_object(time_value)) {
    auto* info = new TimeInfo(this);
    info->fromJson(object_text(time_value));
    time_info = info;
  }

  default_z = real("zDefault");
  z_defaults_enabled = flag("enableZDefaults");
  has_z = flag("hasZ");
  has_m = flag("hasM");

  normalise_field_names_();
}

// The service may name a system field in another case than the field list
// does; the field list's spelling is the one queries must use.
void Feature_layer_info_impl::normalise_field_names_()
{
  if (fields.isEmpty())
    return;
  for (QString* name : {&display_field, &global_id_field, &type_id_field, &object_id_field}) {
    if (name->isEmpty())
      continue;
    const auto found = field_index.constFind(name->toLower());
    if (found != field_index.constEnd())
      *name = fields.at(found.value()).name();
  }
}

Feature_layer_info_impl* Feature_layer_info_impl::clone(QObject* parent) const
{
  auto* copy = new Feature_layer_info_impl(parent);
  copy->url = url;
  copy->layer_id = layer_id;
  copy->name = name;
  copy->default_visibility = default_visibility;
  copy->parent_layer_id = parent_layer_id;
  copy->sub_layer_ids = sub_layer_ids;
  copy->extent = extent;
  copy->min_scale = min_scale;
  copy->max_scale = max_scale;
  copy->display_field = display_field;
  copy->drawing_info = drawing_info ? drawing_info->clone(copy) : nullptr;
  copy->geometry_type = geometry_type;
  copy->object_id_field = object_id_field;
  copy->global_id_field = global_id_field;
  copy->type_id_field = type_id_field;
  copy->has_attachments = has_attachments;
  copy->fields = fields;
  copy->field_index = field_index;
  copy->sub_types = sub_types;
  copy->definition_expression = definition_expression;
  copy->templates = templates;
  copy->relationships = relationships;
  copy->type = type;
  copy->capabilities = capabilities;
  copy->allow_geometry_updates = allow_geometry_updates;
  copy->data_versioned = data_versioned;
  copy->time_info = time_info ? time_info->clone(copy) : nullptr;
  copy->edit_fields_info = edit_fields_info;
  copy->supports_rollback_on_failure = supports_rollback_on_failure;
  copy->supports_statistics = supports_statistics;
  copy->supports_advanced_queries = supports_advanced_queries;
  copy->ownership_rules = ownership_rules;
  copy->z_defaults_enabled = z_defaults_enabled;
  copy->default_z = default_z;
  copy->has_z = has_z;
  copy->has_m = has_m;
  return copy;
}

void Feature_layer_info_impl::set_renderer(Renderer* renderer)
{
  if (drawing_info)
    drawing_info->setRenderer(renderer);
}

void Feature_layer_info_impl::set_sub_types(const QList<FeatureType>& types)
{
  for (const FeatureType& feature_type : types)
    sub_types.insert(feature_type.featureTypeId(), feature_type);
}

FeatureLayerInfo::FeatureLayerInfo(QObject* parent)
    : FeatureLayerInfo(new Feature_layer_info_impl, parent)
{
}

FeatureLayerInfo::FeatureLayerInfo(Feature_layer_info_impl* impl, QObject* parent)
    : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

FeatureLayerInfo::~FeatureLayerInfo() = default;

void FeatureLayerInfo::fromJson(const QString& json, const QString& url) { impl_->read_json(json, url); }

FeatureLayerInfo* FeatureLayerInfo::clone(QObject* parent) const
{
  return new FeatureLayerInfo(impl_->clone(nullptr), parent);
}

QString FeatureLayerInfo::toString() const { return QString(); }

QString FeatureLayerInfo::url() const { return impl_->url; }
void FeatureLayerInfo::setUrl(const QString& url) { impl_->url = url; }
int FeatureLayerInfo::featureLayerId() const { return impl_->layer_id; }
QString FeatureLayerInfo::name() const { return impl_->name; }
bool FeatureLayerInfo::isDefaultVisibility() const { return impl_->default_visibility; }
int FeatureLayerInfo::parentLayerId() const { return impl_->parent_layer_id; }
QList<int> FeatureLayerInfo::subLayerIds() const { return impl_->sub_layer_ids; }
Geometry FeatureLayerInfo::extent() const { return impl_->extent; }
double FeatureLayerInfo::minScale() const { return impl_->min_scale; }
double FeatureLayerInfo::maxScale() const { return impl_->max_scale; }
QString FeatureLayerInfo::displayField() const { return impl_->display_field; }
DrawingInfo* FeatureLayerInfo::drawingInfo() const { return impl_->drawing_info; }
Renderer* FeatureLayerInfo::renderer() const
{
  return impl_->drawing_info ? impl_->drawing_info->renderer() : nullptr;
}
GeometryType FeatureLayerInfo::geometryType() const
{
  return GeometryEngine::toGeometryTypefromString(impl_->geometry_type);
}
QString FeatureLayerInfo::objectIdField() const { return impl_->object_id_field; }
QString FeatureLayerInfo::globalIdField() const { return impl_->global_id_field; }
QString FeatureLayerInfo::typeIdField() const { return impl_->type_id_field; }
bool FeatureLayerInfo::isHasAttachments() const { return impl_->has_attachments; }
QList<Field> FeatureLayerInfo::fields() const { return impl_->fields; }

Field FeatureLayerInfo::field(const QString& name) const
{
  const auto found = impl_->field_index.constFind(name.toLower());
  return found == impl_->field_index.constEnd() ? Field() : impl_->fields.at(found.value());
}

QList<FeatureType> FeatureLayerInfo::subTypes() const { return impl_->sub_types.values(); }
FeatureType FeatureLayerInfo::subType(const QString& id) const { return impl_->sub_types.value(id); }
QString FeatureLayerInfo::definitionExpression() const { return impl_->definition_expression; }
QList<FeatureTemplate> FeatureLayerInfo::templates() const { return impl_->templates; }
QList<LayerRelationship> FeatureLayerInfo::relationships() const { return impl_->relationships; }
QString FeatureLayerInfo::type() const { return impl_->type; }
QString FeatureLayerInfo::capabilities() const { return impl_->capabilities; }
bool FeatureLayerInfo::isAllowGeometryUpdates() const { return impl_->allow_geometry_updates; }
bool FeatureLayerInfo::isDataVersioned() const { return impl_->data_versioned; }
TimeInfo* FeatureLayerInfo::timeInfo() const { return impl_->time_info; }
EditFieldsInfo FeatureLayerInfo::editFieldInfo() const { return impl_->edit_fields_info; }
bool FeatureLayerInfo::isSupportsRollbackOnFailureParameter() const
{
  return impl_->supports_rollback_on_failure;
}
bool FeatureLayerInfo::isSupportsStatistics() const { return impl_->supports_statistics; }
bool FeatureLayerInfo::isSupportsAdvancedQueries() const { return impl_->supports_advanced_queries; }
OwnershipBasedAccessControlForFeatures FeatureLayerInfo::ownershipBasedAccessControlForFeatures() const
{
  return impl_->ownership_rules;
}
bool FeatureLayerInfo::isDefaultZEnabled() const { return impl_->z_defaults_enabled; }
double FeatureLayerInfo::defaultZ() const { return impl_->default_z; }
bool FeatureLayerInfo::hasZ() const { return impl_->has_z; }
bool FeatureLayerInfo::hasM() const { return impl_->has_m; }

}  // namespace Gavlin
