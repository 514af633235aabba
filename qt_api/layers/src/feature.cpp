// Features over their shared graphic record.
#include "qt_api/feature.h"

#include "qt_api/graphic.h"

#include "qt_api/internal/attribute_conversion.h"
#include "common/json_parser.h"
#include "qt_api/internal/feature_impl.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <algorithm>
#include <string>

namespace Gavlin {

namespace geo = Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::JSON_iterator;
using Wexo_ostrel::Common::JSON_parser;

Container_graphic& Feature_impl::ensure_graphic()
{
  if (!core_graphic)
    core_graphic = Container_graphic::create();
  return *core_graphic;
}

void Feature_impl::record_spatial_reference(const SpatialReference& sr)
{
  if (sr.isEmpty() && !spatial_reference.isEmpty())
    return;
  spatial_reference = sr;
}

void Feature_impl::copy_into(Feature_impl& copy) const
{
  copy.id = id;
  copy.spatial_reference = spatial_reference;
  if (core_graphic)
    copy.core_graphic = core_graphic->clone();
}

Feature_impl* Feature_impl::clone() const
{
  auto* copy = new Feature_impl();
  copy_into(*copy);
  return copy;
}

void Feature_impl::from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field)
{
  Container_graphic& graphic = ensure_graphic();
  record_spatial_reference(sr);
  const QVariantMap attributes = feature.value(QStringLiteral("attributes")).toMap();
  graphic.set_attributes(to_core_attributes(attributes));
  if (!object_id_field.isEmpty()) {
    const QVariant oid = attributes.value(object_id_field);
    if (oid.isValid() && !oid.isNull())
      id = oid.toLongLong();
  }
  const QVariant geometry = feature.value(QStringLiteral("geometry"));
  if (!geometry.isValid() || geometry.isNull())
    return;
  const Geometry read = GeometryEngine::fromJsonToGeometry(variant_map_to_json(geometry.toMap()));
  if (read.isNull())
    return;
  record_spatial_reference(read.spatialReference());
  graphic.set_geometry(std::shared_ptr<geo::Geometry>(read.core()->clone()));
}

namespace {

bool is_ascii(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// The engine's text of the geometry read as a variant: the key order and
// number forms every geometry of this API has. False when the engine fails.
bool geometry_value(const geo::Geometry& geometry, const geo::Spatial_reference* sr, QVariant& value)
{
  try {
    JSON_parser parser(geo::Operator_export_to_JSON::local()->execute(0, &geometry, sr, nullptr));
    if (parser.next_token() != JSON_iterator::start_object)
      return false;
    return json_value_to_variant(parser, value);
  } catch (...) {
    return false;
  }
}

} // namespace

QVariantMap feature_object(QVariantMap members)
{
  if (members.isEmpty())
    members.insert(QStringLiteral("geometry"), QVariant());
  return members;
}

void add_feature_members(QVariantMap& members, const Container_graphic::Attributes& attributes,
                         const geo::Geometry* geometry, const geo::Spatial_reference* sr)
{
  if (!attributes.empty())
    members.insert(QStringLiteral("attributes"), from_core_attributes(attributes));
  QVariant value;
  if (geometry && geometry_value(*geometry, sr, value))
    members.insert(QStringLiteral("geometry"), value);
}

QVariantMap Feature_impl::json_value(const SpatialReference& sr) const
{
  QVariantMap members;
  add_members_(members, sr);
  return feature_object(std::move(members));
}

void Feature_impl::write_json(QString& out, const SpatialReference& sr) const
{
  append_json_value(out, json_value(sr));
}

void Feature_impl::add_members_(QVariantMap& members, const SpatialReference& sr) const
{
  if (!core_graphic)
    return;
  const auto core = core_graphic->geometry();
  const geo::Geometry* geometry = core.get();
  std::shared_ptr<geo::Spatial_reference> geometry_sr = spatial_reference.core();
  Geometry projected;
  if (core && !sr.isEmpty() && !spatial_reference.isEmpty() && !(sr == spatial_reference)) {
    projected = GeometryEngine::project(Geometry(core, spatial_reference), sr);
    geometry = projected.isNull() ? nullptr : projected.core().get();
    geometry_sr = projected.isNull() ? nullptr : projected.spatialReference().core();
  }
  core_graphic->read_attributes([&](const Container_graphic::Attributes& attributes) {
    add_feature_members(members, attributes, geometry, geometry_sr.get());
  });
}

Feature::Feature(QObject* parent) : Feature(new Feature_impl(), parent) {}

// The private object is owned but no Qt child: a child costs a child event
// and a children list per feature, and a query makes thousands of features.
// Nothing of it depends on its thread.
Feature::Feature(Feature_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  if (impl_->parent())
    impl_->setParent(nullptr);
}

Feature::Feature(const Geometry& geometry, const QVariantMap& attributes, QObject* parent) : Feature(parent)
{
  impl_->ensure_graphic();
  setGeometry(geometry);
  setAttributes(attributes);
}

Feature::~Feature()
{
  if (impl_->in_feature_block)
    impl_->~Feature_impl();
  else
    delete impl_;
}

qint64 Feature::uniqueId() const { return impl_->unique_id(); }

Feature* Feature::clone(QObject* parent) const
{
  Feature_impl* copy = impl_->clone();
  // A graphic's copy is a graphic again.
  if (qobject_cast<Graphic_impl*>(copy))
    return new Graphic(copy, parent);
  return new Feature(copy, parent);
}

QStringList Feature::attributeNames() const
{
  QStringList names;
  if (!impl_->core_graphic)
    return names;
  for (const auto& entry : impl_->core_graphic->get_attributes())
    names.append(QString::fromStdString(entry.first));
  return names;
}

QVariantMap Feature::attributes() const
{
  if (!impl_->core_graphic)
    return {};
  return from_core_attributes(impl_->core_graphic->get_attributes());
}

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

QVariant Feature::attributeValue(const QString& name) const
{
  if (!impl_->core_graphic)
    return {};
  // ASCII names, what nearly every one is, compare character by
  // character, without a UTF-8 copy of the name asked for; the others as
  // text, folding case as QString does.
  const QChar* wanted = name.constData();
  const std::size_t wanted_size = static_cast<std::size_t>(name.size());
  const bool wanted_ascii = std::all_of(wanted, wanted + wanted_size, [](QChar c) { return c.unicode() < 0x80; });
  QVariant value;
  impl_->core_graphic->find_attribute(
      [&](const std::string& key) {
        if (wanted_ascii && is_ascii(key))
          return key.size() == wanted_size && std::equal(key.cbegin(), key.cend(), wanted, [](char a, QChar b) {
                   return ascii_lower(a) == ascii_lower(static_cast<char>(b.unicode()));
                 });
        return QString::fromStdString(key).compare(name, Qt::CaseInsensitive) == 0;
      },
      [&](const Wexo_ostrel::Map_renderer::Variant& found) { value = from_core_value(found); });
  return value;
}

void Feature::setAttributes(const QVariantMap& attributes)
{
  impl_->ensure_graphic().set_attributes(to_core_attributes(attributes));
}

void Feature::setAttributeValue(const QString& name, const QVariant& value)
{
  if (impl_->core_graphic)
    impl_->core_graphic->set_attribute(name.toStdString(), to_core_value(value));
}

void Feature::removeAttribute(const QString& name)
{
  if (impl_->core_graphic)
    impl_->core_graphic->remove_attribute(name.toStdString());
}

Geometry Feature::geometry() const
{
  if (!impl_->core_graphic)
    return Geometry();
  return Geometry(impl_->core_graphic->geometry(), impl_->spatial_reference);
}

SpatialReference Feature::spatialReference() const { return impl_->spatial_reference; }

void Feature::setGeometry(const Geometry& geometry)
{
  Container_graphic& graphic = impl_->ensure_graphic();
  if (geometry.isNull())
    return;
  impl_->record_spatial_reference(geometry.spatialReference());
  graphic.set_geometry(std::shared_ptr<geo::Geometry>(geometry.core()->clone()));
}

Symbol Feature::symbol() const { return impl_->symbol(); }

void Feature::fromJson(const QString& json, const SpatialReference& spatialReference, const QString& objectIdField)
{
  QVariantMap feature;
  json_to_variant_map(feature, json);
  impl_->from_json(feature, spatialReference, objectIdField);
}

QString Feature::toJson(const SpatialReference& spatialReference) const
{
  QString out;
  impl_->write_json(out, spatialReference);
  return out;
}

QVariantMap Feature::toJsonValue(const SpatialReference& spatialReference) const
{
  return impl_->json_value(spatialReference);
}

} // namespace Gavlin
