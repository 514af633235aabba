// Conversions between our paths and GEOS geometries for the tests of the
// constructive operators that use GEOS as an independent reference.
#pragma once

#if GAVLIN_HAVE_GEOS
#include "../geos_handles.h"
#include "geometry/multi_path.h"

#include <vector>

// A GEOS linestring (or, for a closed path, a ring closed by repeating the
// first vertex) through the points.
inline GEOSGeometry* geos_line_string(GEOSContextHandle_t h,
                                      const std::vector<Wexo_ostrel::Geometry::Point_2D>& pts)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
  for (unsigned i = 0; i < pts.size(); ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x, pts[i].y);
  return GEOSGeom_createLineString_r(h, seq);
}

inline GEOSGeometry* geos_polygon(GEOSContextHandle_t h,
                                  std::vector<Wexo_ostrel::Geometry::Point_2D> ring)
{
  ring.push_back(ring.front());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
  for (unsigned i = 0; i < ring.size(); ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, ring[i].x, ring[i].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

inline GEOSGeometry* geos_multi_point(GEOSContextHandle_t h,
                                      const std::vector<Wexo_ostrel::Geometry::Point_2D>& pts)
{
  std::vector<GEOSGeometry*> parts;
  for (const auto& p : pts)
    parts.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(),
                                     static_cast<unsigned>(parts.size()));
}

// The coordinates of a GEOS linestring or linear ring.
inline std::vector<Wexo_ostrel::Geometry::Point_2D> geos_points(GEOSContextHandle_t h,
                                                                const GEOSGeometry* g)
{
  std::vector<Wexo_ostrel::Geometry::Point_2D> out;
  GEOSCoordSequence* seq = GEOSCoordSeq_clone_r(h, GEOSGeom_getCoordSeq_r(h, g));
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  for (unsigned i = 0; i < n; ++i) {
    double x = 0, y = 0;
    GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
    out.emplace_back(x, y);
  }
  GEOSCoordSeq_destroy_r(h, seq);
  return out;
}
#endif
