// The public projection drivers over projected coordinate systems: they turn
// the system's units, spheroid, parameters and loaded constants into the
// modules' calling convention and hand the work to the driver core.
#include "pe/projection_drivers.h"

#include "drivers/projection_driver.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_units.h"

namespace {

enum class Direction { forward, inverse };

// Fills the setup; returns 1 when the driver can run, else the driver's result.
int prepare(pe_projcs_t *pcs, Direction dir, const char *source, pe_drv::Projection_setup *s) {
  if (!pe_projcs_p(pcs)) return -1;
  pe_geogcs_t *gcs = pe_projcs_geogcs(pcs);
  pe_spheroid_t *spheroid = pe_datum_spheroid(pe_geogcs_datum(gcs));
  double f = pe_spheroid_flattening(spheroid);
  s->sphere[0] = pe_spheroid_axis(spheroid);
  s->sphere[1] = (2.0 - f) * f;
  s->angular = pe_angunit_factor(pe_geogcs_unit(gcs));
  s->linear = pe_linunit_factor(pe_projcs_unit(pcs));
  s->source = source;
  pe_projection_t *projection = pe_projcs_projection(pcs);
  s->forward = pe_projection_forward(projection);
  s->inverse = pe_projection_inverse(projection);
  if ((dir == Direction::forward ? s->forward : s->inverse) == nullptr) return 0;
  pe_projcs_parm_array(pcs, s->parm);
  int status = pe_projcs_constants_status(pcs);
  if (status == -1) return 0;
  if (status == 0 && pe_projcs_load_constants(pcs) == 0) return 0;
  pe_constants_t *constants = pe_projcs_constants(pcs);
  s->ivals = pe_constants_ivals(constants);
  s->dvals = pe_constants_dvals(constants);
  return 1;
}

}  // namespace

extern "C" {

int pe_geog_to_proj(pe_projcs_t *pcs, int n, double coord[][2]) {
  if (!pe_projcs_p(pcs) || coord == nullptr || n < 0) return -1;
  pe_drv::Projection_setup s{};
  int ready = prepare(pcs, Direction::forward, "pe_geog_to_proj", &s);
  if (ready != 1) return ready;
  return pe_drv::forward(s, n, coord);
}

int pe_projection_setup(pe_projcs_t *pcs, pe_projection_setup_t *setup) {
  if (setup == nullptr) return -1;
  *setup = pe_projection_setup_t{};
  int ready = prepare(pcs, Direction::forward, "pe_geog_to_proj", setup);
  // A setup that cannot run converts nothing, as pe_geog_to_proj would.
  if (ready != 1) *setup = pe_projection_setup_t{};
  return ready;
}

int pe_geog_to_proj_setup(const pe_projection_setup_t *setup, int n, double coord[][2]) {
  if (setup == nullptr || coord == nullptr || n < 0) return -1;
  if (setup->forward == nullptr) return 0;
  return pe_drv::forward(*setup, n, coord);
}

int pe_proj_to_geog_center(pe_projcs_t *pcs, int n, double coord[][2], double center) {
  if (!pe_projcs_p(pcs) || coord == nullptr || n < 0) return -1;
  pe_drv::Projection_setup s{};
  int ready = prepare(pcs, Direction::inverse, "pe_proj_to_geog_center", &s);
  if (ready != 1) return ready;
  return pe_drv::inverse(s, n, coord, center);
}

int pe_proj_to_geog(pe_projcs_t *pcs, int n, double coord[][2]) {
  return pe_proj_to_geog_center(pcs, n, coord, 0.0);
}

int pe_proj_geog(pe_projcs_t *pcs, int n, double coord[][2], int direction) {
  if (direction == 1) return pe_geog_to_proj(pcs, n, coord);
  if (direction == 0) return pe_proj_to_geog(pcs, n, coord);
  return 0;
}

}  // extern "C"
