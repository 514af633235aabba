// A record of service flags that also remembers whether it was ever read:
// the sync capabilities and editor tracking objects of a feature service.
#pragma once

#include <QString>
#include <QVariantMap>
#include <array>
#include <cstddef>

#include "qt_api/json_conversion.h"

namespace Gavlin {

template <std::size_t N>
struct Flag_record {
  std::array<bool, N> flags{};
  bool read = false;

  // Keys absent from the text keep their flags; malformed text still
  // counts as read.
  void from_json(const QString& json, const std::array<const char*, N>& keys)
  {
    QVariantMap map;
    json_to_variant_map(map, json);
    for (std::size_t i = 0; i < N; ++i) {
      const QString key = QLatin1String(keys[i]);
      if (map.contains(key))
        flags[i] = map.value(key).toBool();
    }
    read = true;
  }
};

} // namespace Gavlin
