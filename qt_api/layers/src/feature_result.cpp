// Feature results and the ways they are made.
#include "qt_api/feature_result.h"

#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/feature_iterator_impl.h"
#include "qt_api/internal/feature_result_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// A result made this way has no iterator: its type is NoType and its count 0.
FeatureResult::FeatureResult(QObject* parent) : FeatureResult(new Feature_result_impl(), parent) {}

// Takes ownership of impl through the QObject parent; impl must not be null.
FeatureResult::FeatureResult(Feature_result_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

FeatureResult::~FeatureResult() = default;

// Derived from the iterator on each call, not stored, so the type can't drift from what the result
// holds. No iterator, or one of a kind not listed here, gives NoType.
FeatureResultType FeatureResult::featureResultType() const
{
  if (!impl_->iterator)
    return FeatureResultType::NoType;
  switch (impl_->iterator->iteratorType()) {
  case FeatureIteratorType::FeatureQuery:
    return FeatureResultType::FeatureQuery;
  case FeatureIteratorType::GeodatabaseFeatureTable:
    return FeatureResultType::GeodatabaseFeatureTableQuery;
  case FeatureIteratorType::AggregateFeature:
    return FeatureResultType::AggregateFeatureQuery;
  default:
    return FeatureResultType::NoType;
  }
}

// Asking for the type first also covers a result without an iterator, as that reads as NoType; the
// iterator is used only after this check.
qint64 FeatureResult::featureCount() const
{
  // Every kind that has items counts them through its implementation; the
  // plain base iterator has none.
  if (featureResultType() == FeatureResultType::NoType)
    return 0;
  return impl_->iterator->iteratorImpl()->size();
}

// Null for an empty result. Otherwise the iterator belongs to the result and dies with it.
FeatureIterator* FeatureResult::iterator() const { return impl_->iterator; }
QList<Field> FeatureResult::fields() const { return impl_->fields; }
QString FeatureResult::displayFieldName() const { return impl_->display_field_name; }
QString FeatureResult::objectIdFieldName() const { return impl_->object_id_field_name; }

namespace {

// Builds the chain of ownership that the makers below share: the iterator belongs to impl, impl to
// the result and the result to parent. Deleting the result therefore frees all three. The iterator
// must not be null.
FeatureResult* adopt(Feature_result_impl* impl, FeatureIterator* iterator, QObject* parent)
{
  iterator->setParent(impl);
  impl->iterator = iterator;
  return new FeatureResult(impl, parent);
}

} // namespace

// Wraps features that already exist. This function gives them no parent.
FeatureResult* create_feature_result(const QList<Feature*>& features, QObject* parent)
{
  auto* impl = new Feature_result_impl();
  return adopt(impl, new FeatureQueryIterator(features, nullptr), parent);
}

// For rows that are attributes only. The aggregate iterator makes the result's type
// AggregateFeatureQuery.
FeatureResult* create_feature_result(const QList<QVariantMap>& attributes, QObject* parent)
{
  auto* impl = new Feature_result_impl();
  return adopt(impl, new AggregateFeatureIterator(attributes, nullptr), parent);
}

// Reads a query answer that holds full features, bare ids or both; the ids are appended after the
// features. A negative maximum sets no limit, and 0 reads no full feature.
FeatureResult* create_feature_result(const QString& json, int maximum, QObject* parent)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  auto* impl = new Feature_result_impl();

  // The reference, the fields and the object-id name all come before the features, because
  // from_json is handed the reference and the name for each one.
  SpatialReference sr;
  if (map.contains(QStringLiteral("spatialReference")))
    sr.fromJson(variant_map_to_json(map.value(QStringLiteral("spatialReference")).toMap()));
  impl->display_field_name = map.value(QStringLiteral("displayFieldName")).toString();
  impl->fields = read_fields(map.value(QStringLiteral("fields")).toList(), impl->object_id_field_name);
  const QString oid_field = map.value(QStringLiteral("objectIdFieldName")).toString();
  // A name the answer states outright outranks the one that read_fields took from the field list.
  if (!oid_field.isEmpty())
    impl->object_id_field_name = oid_field;

  QList<Feature*> features;
  int read = 0;
  for (const QVariant& entry : map.value(QStringLiteral("features")).toList()) {
    // Counts features made, not entries seen: with a maximum of 2, an empty entry between two
    // filled ones doesn't use up a place.
    if (maximum >= 0 && read >= maximum)
      break;
    const QVariantMap feature = entry.toMap();
    if (feature.isEmpty())
      continue;
    // Parented to impl, so the features live as long as the result that lists them.
    auto* one = new Feature(impl);
    one->featureImpl()->from_json(feature, sr, impl->object_id_field_name);
    features.append(one);
    ++read;
  }
  // Ids beyond the maximum still name the features the caller may fetch
  // later, so the maximum does not limit them.
  for (const QVariant& id : map.value(QStringLiteral("objectIds")).toList()) {
    // Carries nothing but its id; attributes and geometry are not in this part of the answer.
    auto* one = new Feature(impl);
    qint64 value = 0;
    try_variant_to_qint64(id, value);
    one->featureImpl()->id = value;
    features.append(one);
  }
  return adopt(impl, new FeatureQueryIterator(features, nullptr), parent);
}

// Reads the attributes of each row and leaves out geometry and ids, so the result is of the
// aggregate kind even if the text holds full features.
FeatureResult* feature_result_from_json(const QString& json, QObject* parent)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  QList<Field> fields;
  for (const QVariant& entry : map.value(QStringLiteral("fields")).toList()) {
    const QVariantMap one = entry.toMap();
    if (one.isEmpty())
      continue;
    Field field;
    field.fromJson(variant_map_to_json(one));
    fields.append(field);
  }
  QList<QVariantMap> rows;
  for (const QVariant& entry : map.value(QStringLiteral("features")).toList()) {
    const QVariantMap one = entry.toMap();
    // A row without "attributes" still counts and gives an empty map; only an entry that is empty
    // or no object is dropped.
    if (!one.isEmpty())
      rows.append(one.value(QStringLiteral("attributes")).toMap());
  }
  FeatureResult* result = create_feature_result(rows, parent);
  // Set afterwards, as the maker for attribute rows takes no fields and would leave them empty.
  if (result)
    result->resultImpl()->fields = fields;
  return result;
}

} // namespace Gavlin
