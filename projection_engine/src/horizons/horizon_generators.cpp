// The horizon generators: find a coordinate system's horizon function
// through its projection, call it with the spheroid and the parameters in
// radians and metres, and convert the result into the system's own units.
#include "horizons/horizon_support.h"

#include "pe/pe_geodetic.h"
#include "pe/pe_units.h"

namespace {

struct Setup {
  double sphere[2];
  double parm[PE_PARM_MAX] = {0};
};

Setup setup_for(const pe_geogcs_t *gcs) {
  Setup s;
  const pe_spheroid_t *sph = pe_datum_spheroid(pe_geogcs_datum(gcs));
  const double f = pe_spheroid_flattening(sph);
  s.sphere[0] = pe_spheroid_axis(sph);
  s.sphere[1] = (2.0 - f) * f;
  return s;
}

// Calls the projection's horizon function of the given kind.
pe_horizon_t *call(const pe_projcs_t *pcs, pe_prj_horizon_func (*get)(const pe_projection_t *), Setup &s) {
  pe_prj_horizon_func fn = get(pe_projcs_projection(pcs));
  if (!fn) return nullptr;
  pe_projcs_parm_array(pcs, s.parm);
  return fn(s.sphere, s.parm);
}

void convert(pe_horizon_t *h, double dx, double dy, double unit) {
  for (int r = 0; h && r < h[0].nump; ++r)
    for (int i = 0; i < h[r].size; ++i) {
      h[r].coord[2 * i] = (h[r].coord[2 * i] + dx) / unit;
      h[r].coord[2 * i + 1] = (h[r].coord[2 * i + 1] + dy) / unit;
    }
}

double radians_per_unit(const pe_geogcs_t *gcs) { return pe_angunit_factor(pe_geogcs_unit(gcs)); }
double metres_per_unit(const pe_projcs_t *pcs) { return pe_linunit_factor(pe_projcs_unit(pcs)); }

}  // namespace

extern "C" {

pe_horizon_t *pe_horizon_gcs_generate(const void *coordsys) {
  pe_horizon_t *h = nullptr;
  double unit = 1.0;
  if (pe_geogcs_p(coordsys)) {
    const auto *gcs = static_cast<const pe_geogcs_t *>(coordsys);
    Setup s = setup_for(gcs);
    h = pe_horizon_gcs_normal_cylindrical(s.sphere, s.parm);
    unit = radians_per_unit(gcs);
  } else if (pe_projcs_p(coordsys)) {
    const auto *pcs = static_cast<const pe_projcs_t *>(coordsys);
    Setup s = setup_for(pe_projcs_geogcs(pcs));
    h = call(pcs, pe_projection_horizon_gcs, s);
    unit = radians_per_unit(pe_projcs_geogcs(pcs));
  }
  convert(h, 0.0, 0.0, unit);
  return h;
}

pe_horizon_t *pe_generate_horizon(const void *coordsys) { return pe_horizon_gcs_generate(coordsys); }

pe_horizon_t *pe_horizon_pcs_generate(const pe_projcs_t *pcs) {
  if (!pe_projcs_p(pcs)) return nullptr;
  Setup s = setup_for(pe_projcs_geogcs(pcs));
  pe_horizon_t *h = call(pcs, pe_projection_horizon_pcs, s);
  // The false origin is read after the call: a horizon function may move it.
  convert(h, s.parm[0], s.parm[1], metres_per_unit(pcs));
  return h;
}

pe_horizon_t *pe_horizon_gcs_raster_generate(const pe_projcs_t *pcs) {
  if (!pe_projcs_p(pcs)) return nullptr;
  Setup s = setup_for(pe_projcs_geogcs(pcs));
  pe_horizon_t *h = call(pcs, pe_projection_horizon_gcs_raster, s);
  convert(h, 0.0, 0.0, radians_per_unit(pe_projcs_geogcs(pcs)));
  return h;
}

pe_horizon_t *pe_horizon_pcs_raster_generate(const pe_projcs_t *pcs) {
  if (!pe_projcs_p(pcs)) return nullptr;
  Setup s = setup_for(pe_projcs_geogcs(pcs));
  pe_horizon_t *h = call(pcs, pe_projection_horizon_pcs_raster, s);
  convert(h, 0.0, 0.0, metres_per_unit(pcs));
  return h;
}

}  // extern "C"
