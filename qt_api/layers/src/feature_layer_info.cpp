// Reading a feature-service layer description, its field lookup and its
// deep clone.
#include "qt_api/feature_layer_info.h"

#include "qt_api/internal/feature_layer_info_impl.h"
#include "qt_api/internal/json_walk.h"

#include "common/json_parser.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/time_info.h"

#include <QHash>

#include <array>
#include <atomic>

namespace Gavlin {

using Wexo_ostrel::Common::JSON_iterator;
using Wexo_ostrel::Common::JSON_parser;

// Named rather than anonymous: the record's reader takes Layer_values.
namespace layer_description {

// A non-object element reads as an empty object, like any other element.
QString object_text(const QVariant& value) { return variant_map_to_json(value.toMap()); }

// True just for a map with at least one entry: a null, a string, a list and the empty object {}
// all give false. read_values_ asks this before it replaces an optional part, so such a value
// leaves the part as it was.
bool is_filled_object(const QVariant& value) { return value.type() == QVariant::Map && !value.toMap().isEmpty(); }

// The keys a layer description reads. A service description reads hundreds
// of layers of a handful of keys each: the layer's map is walked once and
// each key read from its slot, instead of searching the map for every key
// the description knows.
enum Layer_key {
  // The enumerators are positions, used both as slots in Layer_values and as indexes into the
  // names list in layer_key_index. A new key goes before layer_key_count, and its name goes to the
  // same position in that list; a shift in just one of them files values under the wrong key
  // without any error.
  key_id,
  key_type,
  key_name,
  key_definitionExpression,
  key_defaultVisibility,
  key_parentLayerId,
  key_capabilities,
  key_subLayerIds,
  key_extent,
  key_minScale,
  key_maxScale,
  key_displayField,
  key_drawingInfo,
  key_geometryType,
  key_objectIdField,
  key_globalIdField,
  key_typeIdField,
  key_allowGeometryUpdates,
  key_dataVersioned,
  key_supportsRollbackOnFailureParameter,
  key_supportsStatistics,
  key_supportsAdvancedQueries,
  key_hasAttachments,
  key_fields,
  key_types,
  key_templates,
  key_editFieldsInfo,
  key_ownershipBasedAccessControlForFeatures,
  key_relationships,
  key_timeInfo,
  key_zDefault,
  key_enableZDefaults,
  key_hasZ,
  key_hasM,
  // Stays last, so that its value is the number of keys: key_hasM is 33, which makes this 34. It
  // sizes the arrays of Layer_values and bounds the loop over the names, and is no key itself.
  layer_key_count
};

// Maps a key's JSON spelling to its Layer_key. The lookup is case-sensitive, so "objectIdField" is
// found and "objectidfield" counts as an unknown key.
const QHash<QString, int>& layer_key_index()
{
  // Built on the first call and shared read-only afterwards; the language runs the initialiser of
  // a local static once, even when several threads arrive together.
  static const QHash<QString, int> index = [] {
    // Same order as Layer_key, since the position is the key: "id" at 0 is key_id, "name" at 2 is
    // key_name.
    const char* const names[] = {
        "id",
        "type",
        "name",
        "definitionExpression",
        "defaultVisibility",
        "parentLayerId",
        "capabilities",
        "subLayerIds",
        "extent",
        "minScale",
        "maxScale",
        "displayField",
        "drawingInfo",
        "geometryType",
        "objectIdField",
        "globalIdField",
        "typeIdField",
        "allowGeometryUpdates",
        "dataVersioned",
        "supportsRollbackOnFailureParameter",
        "supportsStatistics",
        "supportsAdvancedQueries",
        "hasAttachments",
        "fields",
        "types",
        "templates",
        "editFieldsInfo",
        "ownershipBasedAccessControlForFeatures",
        "relationships",
        "timeInfo",
        "zDefault",
        "enableZDefaults",
        "hasZ",
        "hasM",
    };
    QHash<QString, int> made;
    // Runs to the enum's count, not to the length of the list, so the list needs at least
    // layer_key_count entries.
    for (int i = 0; i < layer_key_count; ++i)
      made.insert(QString::fromLatin1(names[i]), i);
    return made;
  }();
  return index;
}

// The values of a description's known keys, each as json_to_variant_map
// would hold it, and its field list read.
class Layer_values {
public:
  // An absent key reads as an invalid value, as QMap::value gives it.
  const QVariant& operator[](Layer_key key) const { return values_[key]; }
  // Tells an absent key from one that is present with a null or false value, which reading the
  // value alone can't do.
  bool contains(Layer_key key) const { return present_[key]; }
  // A key set twice keeps the later value.
  void set(Layer_key key, QVariant value)
  {
    values_[key] = std::move(value);
    present_[key] = true;
  }

  // The field list in its read form. Both readers fill it, and read_values_ takes the fields from
  // here, not from the key_fields slot, which read_values leaves invalid.
  QList<Field> fields;

private:
  // The braces start each slot as an invalid QVariant and each presence flag as false, so a fresh
  // Layer_values is the description with no keys.
  std::array<QVariant, layer_key_count> values_{};
  std::array<bool, layer_key_count> present_{};
};

// A non-object element reads as the empty object.
Field empty_field()
{
  // Goes through fromJson with an empty object instead of returning a bare Field, so that it ends
  // up as values_of_map would make it from the same element.
  Field field;
  field.fromJson(QStringLiteral("{}"));
  return field;
}

// Leaves the caller's field moved from; it must not be read afterwards.
void append_field(QList<Field>& fields, Field&& field)
{
  // A Field copy clones its domain; the read one is moved in instead.
  fields.append(Field());
  fields.last() = std::move(field);
}

// The reader for a description that is already a map. It walks the map's own entries and looks
// each one up, so unknown keys cost one failed lookup and are dropped.
Layer_values values_of_map(const QVariantMap& map)
{
  Layer_values values;
  const QHash<QString, int>& index = layer_key_index();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const auto found = index.constFind(it.key());
    if (found != index.cend())
      values.set(static_cast<Layer_key>(found.value()), it.value());
  }
  // Needs the slots filled first. An absent "fields", or one that is no list, gives an empty list
  // and so no fields.
  for (const QVariant& element : values[key_fields].toList()) {
    Field field;
    field.fromJson(object_text(element));
    append_field(values.fields, std::move(field));
  }
  return values;
}

// The parser has just read the first token of "fields".
bool read_fields(JSON_parser& parser, JSON_iterator::JSON_token token, QList<Field>& fields)
{
  // A description that repeats "fields" keeps the last list only, in line with how
  // Layer_values::set treats a repeated key.
  fields.clear();
  QVariant ignored;
  // A value that is no array, such as null, is still read to its end, so the parser stands before
  // the next key. The field list stays empty and the call succeeds unless that value is malformed.
  if (token != JSON_iterator::start_array)
    return json_value_to_variant(parser, ignored);
  for (;;) {
    token = parser.next_token();
    if (token == JSON_iterator::end_array)
      return true;
    // A stray element still takes a place in the list: [1, {...}] gives two fields, the first one
    // empty. This keeps the result the same as that of values_of_map.
    if (token != JSON_iterator::start_object) {
      if (!json_value_to_variant(parser, ignored))
        return false;
      fields.append(empty_field());
      continue;
    }
    Field field;
    if (!read_field_object(parser, field))
      return false;
    append_field(fields, std::move(field));
  }
}

// The description's text read in one pass, the field list straight into
// fields; false, with nothing kept, when the text is no well-formed object.
bool read_values(const QString& json, Layer_values& values)
{
  try {
    // The parser works on a UTF-8 copy of the text, which it is given as a std::string.
    JSON_parser parser(json.toStdString());
    // An array, a plain value or an empty text is refused here, before anything is stored.
    if (parser.next_token() != JSON_iterator::start_object)
      return false;
    const QHash<QString, int>& index = layer_key_index();
    // Each round takes one key and its whole value. Nested objects are used up inside the value
    // readers, so an end_object seen here closes the description itself. Text after it is not
    // looked at.
    for (;;) {
      JSON_iterator::JSON_token token = parser.next_token();
      if (token == JSON_iterator::end_object)
        return true;
      if (token != JSON_iterator::field_name)
        return false;
      // Looked up while the key is still the parser's current string; the next_token call below
      // moves on to the value.
      const auto found = index.constFind(json_text(parser.current_string()));
      token = parser.next_token();
      // The fields skip the detour through QVariant and JSON text that values_of_map takes; a
      // service's field lists are the bulk of many descriptions.
      if (found != index.cend() && found.value() == key_fields) {
        if (!read_fields(parser, token, values.fields))
          return false;
        // Marks the key as present, while the list itself lies in values.fields.
        values.set(key_fields, QVariant());
        continue;
      }
      // Unknown keys are read as well, because the parser reaches the next key only by using up
      // the value. The result is then dropped.
      QVariant value;
      if (!json_value_to_variant(parser, value))
        return false;
      if (found != index.cend())
        values.set(static_cast<Layer_key>(found.value()), std::move(value));
    }
  } catch (...) {
    // An exception on the way, from the parser or from a value reader, counts as malformed text
    // and doesn't reach the caller.
    return false;
  }
}

} // namespace layer_description

using namespace layer_description;

// Gives each reading of a field list its own number, across all objects in the process. The first
// number is 1, so 0 is free to mean that nothing was read. The atomic increment keeps numbers
// distinct when descriptions are read on several threads.
quint64 Feature_layer_info_impl::next_fields_version()
{
  static std::atomic<quint64> last{0};
  return ++last;
}

// Reads the description from text. Text that can't be read gives no error to the caller: it is
// treated as an object without keys, so names, lists and flags are reset while the parts that
// read_values_ keeps for an absent key stay.
void Feature_layer_info_impl::read_json(const QString& json, const QString& new_url)
{
  Layer_values values;
  // The failure may come after some keys were stored, so the half-filled values are thrown away
  // and replaced by empty ones.
  if (!read_values(json, values))
    values = Layer_values();
  read_values_(values, new_url);
}

// For a caller that has already parsed the surrounding text, as FeatureServiceInfo::fromVariantMap
// has: the layer's map is used directly instead of being written out and parsed again.
void Feature_layer_info_impl::read_map(const QVariantMap& map, const QString& new_url)
{
  read_values_(values_of_map(map), new_url);
}

// Both readers end here. Most members are overwritten on each call, an absent key giving an empty
// text, zero or false. The url, the extent, the drawing and time info, allow_geometry_updates, the
// edit fields and the ownership rules are replaced only when the description brings them.
void Feature_layer_info_impl::read_values_(const Layer_values& value, const QString& new_url)
{
  // An empty url means that the caller has none to give, so a second reading keeps the one already
  // set.
  if (!new_url.isEmpty())
    url = new_url;

  auto text = [&value](Layer_key key) { return value[key].toString(); };
  auto integer = [&value](Layer_key key) { return variant_to_int(value[key]); };
  auto real = [&value](Layer_key key) { return value[key].toDouble(); };
  auto flag = [&value](Layer_key key) { return value[key].toBool(); };

  layer_id = integer(key_id);
  type = text(key_type);
  name = text(key_name);
  definition_expression = text(key_definitionExpression);
  default_visibility = flag(key_defaultVisibility);
  parent_layer_id = integer(key_parentLayerId);
  capabilities = text(key_capabilities);

  sub_layer_ids.clear();
  // An id no int holds names no sub-layer: left out, not read as layer 0.
  for (const QVariant& id : value[key_subLayerIds].toList()) {
    int number = 0;
    if (try_variant_to_int(id, number))
      sub_layer_ids.append(number);
  }

  // Null and {} are both found in descriptions of layers without an extent; neither is handed to
  // the geometry reader.
  const QVariant extent_value = value[key_extent];
  if (is_filled_object(extent_value))
    extent = GeometryEngine::fromJsonToGeometry(object_text(extent_value));

  min_scale = real(key_minScale);
  max_scale = real(key_maxScale);
  display_field = text(key_displayField);

  const QVariant drawing_value = value[key_drawingInfo];
  if (is_filled_object(drawing_value)) {
    // Parented to this object, which deletes it at the latest in its own destruction. Callers of
    // drawingInfo get a pointer they don't own.
    auto* info = new DrawingInfo(this);
    info->fromVariantMap(drawing_value.toMap());
    drawing_info = info;
  }

  geometry_type = text(key_geometryType);
  object_id_field = text(key_objectIdField);
  global_id_field = text(key_globalIdField);
  type_id_field = text(key_typeIdField);
  // Asked for by presence, because flag() would read an absent key as false and so switch geometry
  // updates off for a service that says nothing about them.
  if (value.contains(key_allowGeometryUpdates))
    allow_geometry_updates = flag(key_allowGeometryUpdates);
  data_versioned = flag(key_dataVersioned);
  supports_rollback_on_failure = flag(key_supportsRollbackOnFailureParameter);
  supports_statistics = flag(key_supportsStatistics);
  supports_advanced_queries = flag(key_supportsAdvancedQueries);
  has_attachments = flag(key_hasAttachments);

  // The list, its version and the name index change together. field() and normalise_field_names_
  // use the index's positions directly in the list, so an index from an older list would give
  // wrong fields or run past the end.
  fields = value.fields;
  fields_version = next_fields_version();
  field_index.clear();
  for (int i = 0; i < fields.size(); ++i) {
    const Field& field = fields.at(i);
    // A field of the object-id type outranks the name given by objectIdField, which was read
    // above. With objectIdField "fid" and a field "OBJECTID" of that type, the result is
    // "OBJECTID". If several fields have the type, the last one wins.
    if (field.fieldType() == FieldType::ObjectId)
      object_id_field = field.name();
    // Lower-case keys make the lookup blind to case. Two names that differ only in case share one
    // entry, which points at the later field; both stay in the list.
    field_index.insert(field.name().toLower(), i);
  }

  sub_types.clear();
  for (const QVariant& element : value[key_types].toList()) {
    FeatureType feature_type;
    feature_type.fromJson(object_text(element));
    // Filed under the type's own id, by which subType() finds it. The id is known only after
    // fromJson.
    sub_types.insert(feature_type.featureTypeId(), feature_type);
  }

  templates.clear();
  for (const QVariant& element : value[key_templates].toList()) {
    FeatureTemplate feature_template;
    feature_template.fromJson(object_text(element));
    templates.append(feature_template);
  }

  const QVariant edit_fields_value = value[key_editFieldsInfo];
  if (is_filled_object(edit_fields_value))
    edit_fields_info.fromJson(object_text(edit_fields_value));
  const QVariant ownership_value = value[key_ownershipBasedAccessControlForFeatures];
  if (is_filled_object(ownership_value))
    ownership_rules.fromJson(object_text(ownership_value));

  relationships.clear();
  for (const QVariant& element : value[key_relationships].toList()) {
    LayerRelationship relationship;
    relationship.fromJson(object_text(element));
    relationships.append(relationship);
  }

  const QVariant time_value = value[key_timeInfo];
  if (is_filled_object(time_value)) {
    // Owned in the same way as the drawing info: a child of this object, lent to callers of
    // timeInfo.
    auto* info = new TimeInfo(this);
    info->fromJson(object_text(time_value));
    time_info = info;
  }

  default_z = real(key_zDefault);
  z_defaults_enabled = flag(key_enableZDefaults);
  has_z = flag(key_hasZ);
  has_m = flag(key_hasM);

  // Last, because it needs the four field names as well as the finished field list and index.
  normalise_field_names_();
}

// The service may name a system field in another case than the field list
// does; the field list's spelling is the one queries must use.
void Feature_layer_info_impl::normalise_field_names_()
{
  // Without fields there is no spelling to go by, and the names stay as the service wrote them.
  if (fields.isEmpty())
    return;
  // Works on the members through pointers, so each is corrected in place. With a field "NAME" in
  // the list, a display field "name" becomes "NAME"; a name that no field carries is left alone.
  for (QString* name : {&display_field, &global_id_field, &type_id_field, &object_id_field}) {
    if (name->isEmpty())
      continue;
    const auto found = field_index.constFind(name->toLower());
    if (found != field_index.constEnd())
      *name = fields.at(found.value()).name();
  }
}

// The copy shares no child object with its source: the drawing and time info are cloned as
// children of the copy, and the other members are assigned. A member added to the class must be
// added here too, or clones lose it silently.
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
  // The same number is right here, since the copy holds the same field list; a new number is due
  // only when a list is read.
  copy->fields_version = fields_version;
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

// Works only on a layer that has drawing info; without it the call has no effect, and renderer()
// goes on returning null.
void Feature_layer_info_impl::set_renderer(Renderer* renderer)
{
  if (drawing_info)
    drawing_info->setRenderer(renderer);
}

// Adds to the types already held and does not clear them first, unlike a reading of the
// description.
void Feature_layer_info_impl::set_sub_types(const QList<FeatureType>& types)
{
  for (const FeatureType& feature_type : types)
    sub_types.insert(feature_type.featureTypeId(), feature_type);
}

// Delegates, so that the implementation gets its parent in one place.
FeatureLayerInfo::FeatureLayerInfo(QObject* parent) : FeatureLayerInfo(new Feature_layer_info_impl, parent) {}

// Takes over impl, which must not be null: as a QObject child it is deleted together with this
// object, which is why the destructor has nothing to do.
FeatureLayerInfo::FeatureLayerInfo(Feature_layer_info_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

FeatureLayerInfo::~FeatureLayerInfo() = default;

void FeatureLayerInfo::fromJson(const QString& json, const QString& url) { impl_->read_json(json, url); }

// The implementation is cloned without a parent, since the new FeatureLayerInfo adopts it in its
// constructor. Only the outer object gets the caller's parent; with a null parent the caller owns
// the result.
FeatureLayerInfo* FeatureLayerInfo::clone(QObject* parent) const
{
  return new FeatureLayerInfo(impl_->clone(nullptr), parent);
}

// Gives an empty string whatever was read; it can't be used to write a description back.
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
// Null when the description brought no drawing info, so callers have to check.
Renderer* FeatureLayerInfo::renderer() const { return impl_->drawing_info ? impl_->drawing_info->renderer() : nullptr; }
// Converted from the service's text on each call; the text is what the implementation stores.
GeometryType FeatureLayerInfo::geometryType() const
{
  return GeometryEngine::toGeometryTypefromString(impl_->geometry_type);
}
QString FeatureLayerInfo::objectIdField() const { return impl_->object_id_field; }
QString FeatureLayerInfo::globalIdField() const { return impl_->global_id_field; }
QString FeatureLayerInfo::typeIdField() const { return impl_->type_id_field; }
bool FeatureLayerInfo::isHasAttachments() const { return impl_->has_attachments; }
QList<Field> FeatureLayerInfo::fields() const { return impl_->fields; }

// Finds the field whatever the case of name. An unknown name gives a default-made Field, not an
// error.
Field FeatureLayerInfo::field(const QString& name) const
{
  const auto found = impl_->field_index.constFind(name.toLower());
  return found == impl_->field_index.constEnd() ? Field() : impl_->fields.at(found.value());
}

QList<FeatureType> FeatureLayerInfo::subTypes() const { return impl_->sub_types.values(); }
// An unknown id gives a default-made FeatureType.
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
bool FeatureLayerInfo::isSupportsRollbackOnFailureParameter() const { return impl_->supports_rollback_on_failure; }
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

} // namespace Gavlin
