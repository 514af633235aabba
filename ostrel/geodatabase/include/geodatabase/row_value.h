// The kinds of field values the geodatabase layer knows. The codes are part
// of stored files and of every layer's comparisons, so they are fixed and
// compared as integers; the values that hold them come with the layers that
// keep values past a cursor's row.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Value_type : std::int32_t {
  null = 0,
  int16 = 1,
  int32 = 2,
  int64 = 3,
  GUID = 4,
  float32 = 5,
  float64 = 6,
  date = 7,
  text = 8,
  OID = 9,
  globalID = 10,
  blob = 11,
  geometry = 12,
  raster = 13,
  XML = 14
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
