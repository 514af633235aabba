// Features over their shared graphic record.
#include "qt_api/feature.h"

#include "qt_api/graphic.h"

#include "attribute_conversion.h"
#include "feature_impl.h"
#include "geometry/geometry.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace geo = Wexo_ostrel::Geometry;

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

QVariantMap Feature_impl::to_json(const SpatialReference& sr) const
{
  QVariantMap out;
  if (!core_graphic)
    return out;
  const auto attributes = core_graphic->get_attributes();
  if (!attributes.empty())
    out.insert(QStringLiteral("attributes"), from_core_attributes(attributes));
  if (const auto core = core_graphic->geometry()) {
    Geometry geometry(core, spatial_reference);
    if (!sr.isEmpty() && !spatial_reference.isEmpty() && !(sr == spatial_reference))
      geometry = GeometryEngine::project(geometry, sr);
    QVariantMap geometry_map;
    if (!geometry.isNull() && json_to_variant_map(geometry_map, GeometryEngine::geometryToJson(geometry)))
      out.insert(QStringLiteral("geometry"), geometry_map);
  }
  return out;
}

Feature::Feature(QObject* parent) : Feature(new Feature_impl(), parent) {}

Feature::Feature(Feature_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }

Feature::Feature(const Geometry& geometry, const QVariantMap& attributes, QObject* parent)
    : Feature(parent)
{
  impl_->ensure_graphic();
  setGeometry(geometry);
  setAttributes(attributes);
}

Feature::~Feature() = default;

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

QVariant Feature::attributeValue(const QString& name) const
{
  if (!impl_->core_graphic)
    return {};
  for (const auto& entry : impl_->core_graphic->get_attributes())
    if (QString::fromStdString(entry.first).compare(name, Qt::CaseInsensitive) == 0)
      return from_core_value(entry.second);
  return {};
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
  return variant_map_to_json(impl_->to_json(spatialReference));
}

}  // namespace Gavlin
