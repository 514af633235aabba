// New Zealand Map Grid: a conformal projection given by fixed series. A real
// series turns the latitude difference into an isometric-latitude difference,
// a complex polynomial maps zeta = d psi + i d lambda to the plane; the
// inverse takes a complex series for a first estimate, exactly two Newton
// steps and a real series back to the latitude. Only the semi-major axis of
// the spheroid enters; the origin comes from the parameters.
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

const double a_series[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                             -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
const pe_dcomp_t b_series[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507},
                                {-0.001541739, 0.04105856}, {-0.10162907, 0.01727609},
                                {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
const pe_dcomp_t c_series[6] = {{1.3231270439, 0.0},         {-0.577245789, -0.007809598},
                                {0.508307513, -0.112208952}, {-0.15094762, 0.18200602},
                                {1.01418179, 1.64497696},    {1.9660549, 2.5127645}};
const double d_series[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                            0.007317,     0.0122,       0.00394,     -0.0013};

// Latitude differences are counted in units of 1e5 seconds of arc.
constexpr double radians_to_unit = 2.0626480624709638;
constexpr double unit_to_radians = 0.48481368110953593;

// z^k formed afresh from 1 by k multiplications.
pe_dcomp_t power(pe_dcomp_t z, int k) {
  pe_dcomp_t p{1.0, 0.0};
  for (int i = 0; i < k; ++i) p = pe_dcomp_mult(p, z);
  return p;
}

pe_dcomp_t scaled(pe_dcomp_t z, double f) { return pe_dcomp_t{z.re * f, z.im * f}; }

}  // namespace

extern "C" {

int pe_prj_new_zealand_map_grid_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *, const double *) {
  if (n <= 0) return 0;
  double a = sphere[0], lam0 = parm[Longitude_Of_Origin.slot], phi0 = parm[Latitude_Of_Origin.slot];
  for (int i = 0; i < n; ++i) {
    double dphi = (coord[i][1] - phi0) * radians_to_unit;
    double dpsi = 0.0;
    for (int k = 1; k <= 10; ++k) dpsi += a_series[k - 1] * std::pow(dphi, k);
    const pe_dcomp_t zeta{dpsi, pe_delta(coord[i][0] - lam0)};
    pe_dcomp_t z{0.0, 0.0};
    for (int k = 1; k <= 6; ++k) z = pe_dcomp_add(z, pe_dcomp_mult(b_series[k - 1], power(zeta, k)));
    coord[i][0] = a * z.im;
    coord[i][1] = a * z.re;
  }
  return n;
}

int pe_prj_new_zealand_map_grid_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                    double coord[][2], const int32_t *, const double *) {
  if (n <= 0) return 0;
  double a = sphere[0], lam0 = parm[Longitude_Of_Origin.slot], phi0 = parm[Latitude_Of_Origin.slot];
  for (int i = 0; i < n; ++i) {
    const pe_dcomp_t z{coord[i][1] / a, coord[i][0] / a};
    pe_dcomp_t zeta{0.0, 0.0};
    for (int k = 1; k <= 6; ++k) zeta = pe_dcomp_add(zeta, pe_dcomp_mult(c_series[k - 1], power(z, k)));
    for (int step = 0; step < 2; ++step) {
      pe_dcomp_t num = z, den{0.0, 0.0};
      for (int k = 1; k <= 6; ++k) {
        if (k >= 2) num = pe_dcomp_add(num, pe_dcomp_mult(scaled(b_series[k - 1], k - 1.0), power(zeta, k)));
        den = pe_dcomp_add(den, pe_dcomp_mult(scaled(b_series[k - 1], k), power(zeta, k - 1)));
      }
      zeta = pe_dcomp_div(num, den);
    }
    double dphi = 0.0;
    for (int k = 1; k <= 9; ++k) dphi += d_series[k - 1] * std::pow(zeta.re, k);
    coord[i][0] = pe_delta(zeta.im + lam0);
    coord[i][1] = phi0 + dphi * unit_to_radians;
  }
  return n;
}

int pe_prj_new_zealand_map_grid_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                      pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Longitude_Of_Origin, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
