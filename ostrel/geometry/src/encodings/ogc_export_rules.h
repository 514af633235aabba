// What the OGC writers (WKT, GeoJSON, WKB) share: which output forms a
// geometry class refuses, the strong-simplicity requirement, and how the
// rings of a polygon group into OGC polygons.
#pragma once

#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

constexpr int not_for_points = export_as_line_string | export_as_multi_line_string |
                               export_as_polygon | export_as_multi_polygon;
constexpr int not_for_lines =
    export_as_point | export_as_multi_point | export_as_polygon | export_as_multi_polygon;
constexpr int not_for_areas =
    export_as_point | export_as_multi_point | export_as_line_string | export_as_multi_line_string;

// Invalid_argument_exception when the flags ask for a refused form.
void reject(int flags, int rejected);

// With export_require_strong_simple, Corrupted_geometry_exception unless
// the cached verdict at tolerance 0 is strongly simple. No test is run.
void check_strong_simple(int flags, const Polygon& polygon);

// The first ring of each OGC polygon: every clockwise ring (the engine's
// exterior rings) starts one, and the first ring always does; the rings up
// to the next start are its holes. A ring without vertices encloses nothing
// and has no first vertex to close it with, so no OGC form holds it: it
// starts no polygon, and the writers pass over it.
std::vector<int> ogc_polygon_starts(const Polygon& polygon);

// How many of the rings from `from` up to `to` the writers write: those
// with vertices.
int ogc_ring_count(const Polygon& polygon, int from, int to);

} // namespace Geometry
} // namespace Wexo_ostrel
