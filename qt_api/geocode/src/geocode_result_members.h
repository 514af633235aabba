// The members of a candidate or location that its result reads, picked out
// of the reply, whether it was parsed into a variant map or walked with the
// pull parser: one place then decides which of them sets which field.
#pragma once

#include "qt_api/geometry/point.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace Gavlin {

struct Geocode_result_members {
  std::optional<QString> address; // "address" as text
  std::optional<QString> name;    // "name", standing in for a missing address
  QVariant extent;                // "extent", "feature": objects or anything else
  QVariant feature;
  std::optional<Point> location; // "location" when it is a non-empty object
  std::optional<int> score;
  // "attributes" replaces those of "feature" whatever it holds; its texts
  // when it is an object.
  std::optional<QMap<QString, QString>> attributes;
  QVariant spatial_reference;
};

// A location object as a result reads it: a bare numeric {"x", "y"} pair
// directly, anything else through the geometry reader.
Point candidate_point(const QVariantMap& object);

} // namespace Gavlin
