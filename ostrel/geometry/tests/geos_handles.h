// Owners of a GEOS context and of one GEOS geometry, for the tests that use
// GEOS as an independent oracle (only built when GEOS is found).
#pragma once

#if GAVLIN_HAVE_GEOS
#include <geos_c.h>

struct Geos_context {
  GEOSContextHandle_t h = GEOS_init_r();
  Geos_context() = default;
  Geos_context(const Geos_context&) = delete;
  Geos_context& operator=(const Geos_context&) = delete;
  ~Geos_context() { GEOS_finish_r(h); }
};

// Owns one GEOS geometry.
struct Geos_geometry {
  GEOSContextHandle_t h;
  GEOSGeometry* g;
  ~Geos_geometry() { GEOSGeom_destroy_r(h, g); }
};
#endif
