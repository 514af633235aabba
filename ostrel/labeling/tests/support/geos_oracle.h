// GEOS through its C API as the independent oracle of the placement
// geometry tests: geometries built from point lists, owned and freed by
// one context per test.
#pragma once

#include "geometry/point_2d.h"

#include <geos_c.h>

#include <memory>
#include <vector>

namespace geos_oracle {

using Pts = std::vector<Wexo_ostrel::Geometry::Point_2D>;

// The geometries it returns are borrowed: a test must neither destroy them nor use them after the
// context is gone.
class Context {
public:
  Context() : h_(GEOS_init_r()) {}
  // The geometries go first, because destroying them still needs the handle.
  ~Context()
  {
    for (GEOSGeometry* g : owned_)
      GEOSGeom_destroy_r(h_, g);
    GEOS_finish_r(h_);
  }
  // A copy would hold the same handle and pointers, and both destructors would free them.
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  GEOSContextHandle_t handle() const { return h_; }

  // The result is not registered in owned_. The caller must pass it to a GEOS constructor, which
  // takes it over, or destroy it as is_ccw does.
  GEOSCoordSequence* sequence(const Pts& pts) const
  {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i)
      GEOSCoordSeq_setXY_r(h_, s, i, pts[i].x, pts[i].y);
    return s;
  }
  // The ring is closed first because GEOS needs at least four points here: a triangle given as
  // three becomes four. ccw starts at 0, so a failed call reads as not counterclockwise.
  bool is_ccw(const Pts& ring) const
  {
    GEOSCoordSequence* s = sequence(closed(ring));
    char ccw = 0;
    GEOSCoordSeq_isCCW_r(h_, s, &ccw);
    GEOSCoordSeq_destroy_r(h_, s);
    return ccw != 0;
  }
  GEOSGeometry* point(const Wexo_ostrel::Geometry::Point_2D& p)
  {
    return own(GEOSGeom_createPointFromXY_r(h_, p.x, p.y));
  }
  GEOSGeometry* line(const Pts& pts) { return own(GEOSGeom_createLineString_r(h_, sequence(pts))); }
  // Rings are closed here when they are not.
  GEOSGeometry* polygon(const Pts& outer, const std::vector<Pts>& holes = {})
  {
    // The polygon takes over the shell and the holes, so only the polygon is registered;
    // registering the rings too would free them twice.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, sequence(closed(outer)));
    std::vector<GEOSGeometry*> inner;
    for (const Pts& hole : holes)
      inner.push_back(GEOSGeom_createLinearRing_r(h_, sequence(closed(hole))));
    return own(
        GEOSGeom_createPolygon_r(h_, shell, inner.data(), static_cast<unsigned>(inner.size())));
  }
  // Also for results of GEOS calls a test makes itself. Pass each geometry once, since each entry
  // is destroyed.
  GEOSGeometry* own(GEOSGeometry* g)
  {
    owned_.push_back(g);
    return g;
  }
  Pts coordinates(const GEOSGeometry* g) const
  {
    // The sequence still belongs to the geometry, so it is read and not destroyed.
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h_, g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h_, s, &n);
    Pts out(n);
    for (unsigned i = 0; i < n; ++i)
      GEOSCoordSeq_getXY_r(h_, s, i, &out[i].x, &out[i].y);
    return out;
  }
  Wexo_ostrel::Geometry::Point_2D xy(const GEOSGeometry* point) const
  {
    Wexo_ostrel::Geometry::Point_2D p;
    GEOSGeomGetX_r(h_, point, &p.x);
    GEOSGeomGetY_r(h_, point, &p.y);
    return p;
  }

  // Takes a copy, so the caller's list stays open. An empty list stays empty, and a ring whose
  // last point equals its first gets no extra one.
  static Pts closed(Pts pts)
  {
    if (!pts.empty() && pts.front() != pts.back())
      pts.push_back(pts.front());
    return pts;
  }

private:
  GEOSContextHandle_t h_;
  std::vector<GEOSGeometry*> owned_;
};

} // namespace geos_oracle
