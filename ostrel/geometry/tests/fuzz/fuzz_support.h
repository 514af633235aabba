// What the readers' fuzz targets share: the types a caller may ask for, and
// the round trip of whatever was read through the reader's own writer and
// back, ending in WKB (the form every geometry can take).
#pragma once

#include "geometry/byte_buffer.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_wkb.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_support {

using Wexo_ostrel::Geometry::Geometry;

// A caller names the type it expects, or none; the input's length picks one,
// so that each input is read the same way on every run.
inline Geometry::Geometry_type requested_type(std::size_t size)
{
  static const Geometry::Geometry_type types[] = {
      Geometry::enum_unknown,  Geometry::enum_point,   Geometry::enum_multi_point,
      Geometry::enum_polyline, Geometry::enum_polygon, Geometry::enum_envelope,
      Geometry::enum_line};
  return types[size % (sizeof(types) / sizeof(types[0]))];
}

// A geometry that was read must be writable as WKB; a refusal must be an
// exception, never a crash.
inline void export_wkb(const Geometry& g)
{
  Wexo_ostrel::Geometry::Operator_export_to_WKB::local()->execute(0, g, nullptr);
}

} // namespace fuzz_support
