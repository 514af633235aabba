// The request fields every task writes the same way.
#include "task_request.h"

#include "qt_api/feature.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"

namespace Gavlin {

// `toMap()` gives an empty map for a missing or non-object value, and such a part is left out
// instead of being written as an empty object. The rest goes through JSON text because that is
// what `Feature::fromJson` reads.
Feature* make_result_feature(const QVariantMap& result, QObject* parent)
{
  QVariantMap feature;
  const QVariantMap attributes = result.value(QStringLiteral("attributes")).toMap();
  if (!attributes.isEmpty())
    feature.insert(QStringLiteral("attributes"), attributes);
  const QVariantMap geometry = result.value(QStringLiteral("geometry")).toMap();
  if (!geometry.isEmpty())
    feature.insert(QStringLiteral("geometry"), geometry);
  auto* made = new Feature(parent);
  made->fromJson(variant_map_to_json(feature), SpatialReference(), QString());
  return made;
}

} // namespace Gavlin
