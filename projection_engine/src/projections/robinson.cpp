// Robinson and Robinson_KORVANE: the table-driven world projection, from the
// parallel lengths and distances from the equator at 5-degree steps of
// latitude, interpolated quadratically (and inverted in closed form within
// an interval of the table). Robinson runs on the authalic sphere;
// the older KORVANE variant has its own parallel lengths and scale factors on
// the sphere of radius a. Both share the node latitudes and the Y column.
#include <algorithm>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr int nodes = 20;

// Row 0 mirrors row 2 below the equator so that the first interval is
// interpolated like the others; row 19 is exactly the pole.
constexpr double node_step = 5.0 * deg_to_rad;
constexpr double node_latitude(int k) { return k == nodes - 1 ? half_pi : (k - 1) * 5.0 * deg_to_rad; }

constexpr double robinson_x[nodes] = {0.9986, 1.0000, 0.9986, 0.9954, 0.9900, 0.9822, 0.9730,
                                      0.9600, 0.9427, 0.9216, 0.8962, 0.8679, 0.8350, 0.7986,
                                      0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322};
constexpr double korvane_x[nodes] = {0.9844, 0.9858, 0.9844, 0.9813, 0.9759, 0.9682, 0.9591,
                                     0.9463, 0.9293, 0.9085, 0.8835, 0.8556, 0.8231, 0.7872,
                                     0.7489, 0.7084, 0.6636, 0.6125, 0.5641, 0.5246};
constexpr double table_y[nodes] = {-0.0620, 0.0000, 0.0620, 0.1240, 0.1860, 0.2480, 0.3100,
                                   0.3720,  0.4340, 0.4958, 0.5571, 0.6176, 0.6769, 0.7346,
                                   0.7903,  0.8435, 0.8936, 0.9394, 0.9761, 1.0000};

// The quadratic through nodes k-2, k-1 and k, in the interval from node k-1
// to node k that holds u = |phi|.
double interpolate(const double v[nodes], double u) {
  // The first k from 2 with u <= node k: estimated from the step, then set
  // exactly against the nodes as stored.
  if (std::isnan(u)) return u;
  int k = 2;
  if (u > node_step) k = u < half_pi ? static_cast<int>(u / node_step) + 1 : nodes - 1;
  while (k > 2 && u <= node_latitude(k - 1)) --k;
  while (k < nodes && !(u <= node_latitude(k))) ++k;
  if (k == nodes) return v[nodes - 1];
  double t = (u - node_latitude(k - 1)) / (node_latitude(k) - node_latitude(k - 1));
  return (1.0 - t) * (1.0 + t) * v[k - 1] + t * (t - 1.0) * 0.5 * v[k - 2] + t * (t + 1.0) * 0.5 * v[k];
}

struct Robinson_scale {
  double radius;  // authalic
  double sx;      // easting per radian at the parallel length 1
  double sy;      // northing at the pole
};

struct Table_projection {
  const double *x;
  double sx, sy;
};

int forward(const Table_projection &p, double lam0, int n, double coord[][2]) {
  if (n <= 0) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dlam = pe_delta(coord[i][0] - lam0), phi = coord[i][1], u = std::fabs(phi);
    double y = p.sy * interpolate(table_y, u);
    count += store(coord[i], p.sx * dlam * interpolate(p.x, u), phi < 0.0 ? -y : y);
  }
  return count;
}

// The latitude u in [0, pi/2] with Y(u) = target: the table interval that
// holds the target, then its quadratic solved for t in closed form and
// polished by one Newton step on the interpolation itself. A target above 1
// (beyond the pole) is the pole.
double latitude_of(double target) {
  if (!(target < 1.0)) return half_pi;
  int k = 2;
  while (k < nodes - 1 && target > table_y[k]) ++k;
  double v0 = table_y[k - 2], v1 = table_y[k - 1], v2 = table_y[k];
  double qa = 0.5 * (v0 + v2) - v1, qb = 0.5 * (v2 - v0), qc = v1 - target;
  // The root of qa t^2 + qb t + qc with t in [0, 1], in the form that does
  // not cancel (qb > 0 on every interval).
  double t = -2.0 * qc / (qb + std::sqrt(qb * qb - 4.0 * qa * qc));
  double lo = node_latitude(k - 1), width = node_latitude(k) - lo;
  double u = lo + t * width;
  double slope = (2.0 * qa * t + qb) / width;
  u -= (interpolate(table_y, u) - target) / slope;
  return std::clamp(u, 0.0, half_pi);
}

int inverse(const Table_projection &p, double lam0, int n, double coord[][2]) {
  if (n <= 0) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double target = std::fabs(y) / p.sy;
    if (std::isnan(target)) {
      count += store(coord[i], nan(), nan());
      continue;
    }
    double m = latitude_of(target);
    double phi = y < 0.0 ? -m : m;
    double d = x / (interpolate(p.x, m) * p.sx);
    if (lam0 == 0.0 && std::fabs(d) > pi && std::fabs(d) - pi < 1e-15) d = std::copysign(pi, d);
    count += store(coord[i], pe_delta(d + lam0), phi);
  }
  return count;
}

Table_projection robinson(const double sphere[2], const double *dvals) {
  if (dvals != nullptr) {
    const Robinson_scale &s = layout_of<Robinson_scale>(dvals);
    return {robinson_x, s.sx, s.sy};
  }
  double sx = 0.8487 * pe_auth_r(sphere[0], sphere[1]);
  return {robinson_x, sx, sx * 0.5072 * pi};
}

Table_projection korvane(const double sphere[2]) { return {korvane_x, sphere[0], sphere[0] * half_pi}; }

}  // namespace

extern "C" {

int pe_prj_robinson_constants(pe_constants_t *constants, const double sphere[2], const double[PE_PARM_MAX]) {
  Robinson_scale *k = allocate_layout<Robinson_scale>(constants);
  if (k == nullptr) return -1;
  k->radius = pe_auth_r(sphere[0], sphere[1]);
  k->sx = 0.8487 * k->radius;
  k->sy = k->sx * 0.5072 * pi;
  return count_of<Robinson_scale>();
}

int pe_prj_robinson_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *, const double *dvals) {
  return forward(robinson(sphere, dvals), parm[Central_Meridian.slot], n, coord);
}

int pe_prj_robinson_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                        const int32_t *, const double *dvals) {
  return inverse(robinson(sphere, dvals), parm[Central_Meridian.slot], n, coord);
}

int pe_prj_robinson_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

int pe_prj_robinson_korvane_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *) {
  return forward(korvane(sphere), parm[Central_Meridian.slot], n, coord);
}

int pe_prj_robinson_korvane_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *) {
  return inverse(korvane(sphere), parm[Central_Meridian.slot], n, coord);
}

int pe_prj_robinson_korvane_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_prj_robinson_valid(parms, name, err);
}

}  // extern "C"
