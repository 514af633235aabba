// Local features and the check of what they are made with.
#include "qt_api/geodatabase_feature.h"

#include "geodatabase_feature_impl.h"

#include "qt_api/geodatabase_feature_table.h"

namespace Gavlin {

namespace {

// Every attribute names a field of the table (a qualified field matching
// after its "."), and a geometry has the table's type and spatial
// reference.
bool fits(const QVariantMap& attributes, const GeodatabaseFeatureTable* table, const Geometry& geometry)
{
  if (!table)
    return false;
  const QList<Field> fields = table->fields();
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
    if (!table->field(it.key()).isEmpty())
      continue;
    const QString suffix = QLatin1Char('.') + it.key();
    const bool qualified = std::any_of(fields.cbegin(), fields.cend(),
                                       [&suffix](const Field& field) { return field.name().endsWith(suffix); });
    if (!qualified)
      return false;
  }
  if (geometry.isEmpty())
    return true;
  return geometry.geometryType() == table->geometryType() && geometry.spatialReference() == table->spatialReference();
}

}  // namespace

GeodatabaseFeature::GeodatabaseFeature(QObject* parent) : GeodatabaseFeature(new Geodatabase_feature_impl, parent) {}

GeodatabaseFeature::GeodatabaseFeature(Feature_impl* impl, QObject* parent) : Feature(impl, parent) {}

GeodatabaseFeature::GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table,
                                       const Geometry& geometry, QObject* parent)
    : GeodatabaseFeature(parent)
{
  Geodatabase_feature_impl* d = getImpl();
  d->table = table;
  d->ensure_graphic();
  if (fits(attributes, table, geometry)) {
    setAttributes(attributes);
    setGeometry(geometry);
  }
  if (table)
    d->spatial_reference = table->spatialReference();
}

GeodatabaseFeature::GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table,
                                       QObject* parent)
    : GeodatabaseFeature(attributes, table, Geometry(), parent)
{
}

GeodatabaseFeature::~GeodatabaseFeature() = default;

FeatureTable* GeodatabaseFeature::table() const
{
  const auto* d = getImpl();
  return d ? d->table.data() : nullptr;
}

Feature* GeodatabaseFeature::clone(QObject* parent) const { return new GeodatabaseFeature(impl_->clone(), parent); }

Geodatabase_feature_impl* GeodatabaseFeature::getImpl() const
{
  return qobject_cast<Geodatabase_feature_impl*>(impl_);
}

}  // namespace Gavlin
