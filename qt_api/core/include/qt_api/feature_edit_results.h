// The per-row results of an applyEdits answer, read the same way by the
// online feature layer and the feature service table.
#pragma once

#include "qt_api/feature_edit_result.h"
#include "qt_api/json_conversion.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace Gavlin {

// The results listed under key ("addResults", "updateResults", …), in the
// answer's order; a missing key gives none.
inline QList<FeatureEditResult> feature_edit_results_under(const QVariantMap& answer, const QString& key)
{
  QList<FeatureEditResult> results;
  for (const QVariant& element : answer.value(key).toList()) {
    FeatureEditResult result;
    result.fromJson(variant_map_to_json(element.toMap()));
    results.append(result);
  }
  return results;
}

} // namespace Gavlin
