// Geographic outlines that projections run through their forward function
// to trace their projected horizon: the world with point, straight-line or
// curved-line poles, and the valid area of a cone. The vertices are written
// into a growing list and the array is allocated for exactly what was
// written, so no count formula can fall short of the vertices.
#include "horizons/horizon_support.h"

#include <vector>

#include "internal/numerics.h"
#include "pe/pe_memory.h"

namespace {

constexpr double pi = 3.141592653589793, half_pi = pi / 2;
using pe_hzn::deg;

struct Outline {
  std::vector<double> v;
  void add(double x, double y) {
    // A step that does not divide the span evenly must not carry a vertex
    // past a pole.
    v.push_back(x);
    v.push_back(y > half_pi ? half_pi : (y < -half_pi ? -half_pi : y));
  }
  double last_y() const { return v.back(); }
  pe_horizon_t *ring() const {
    const int n = static_cast<int>(v.size() / 2);
    pe_horizon_t *h = pe_hzn::single(PE_HORIZON_POLYGON, 1, 0, n);
    if (h) std::copy(v.begin(), v.end(), h->coord);
    return h;
  }
};

bool at_pole(double phi) { return std::fabs(phi) == half_pi || pe_eq(std::fabs(phi), half_pi); }

}  // namespace

extern "C" {

pe_horizon_t *pe_horizon_pcs_world_point_poles_setup(double s, double eps) {
  const int n = pe_hzn::step_count(178.0, s);
  if (n < 0) return nullptr;
  const double w = -pi + eps, e = pi - eps, fine = 0.1 * deg;
  Outline o;
  o.add(0.0, -half_pi);
  for (int i = 1; i <= 10; ++i) o.add(w, -half_pi + i * fine);
  double y = o.last_y();
  for (int j = 1; j <= n; ++j) o.add(w, y + j * s * deg);
  y = o.last_y();
  for (int k = 1; k <= 9; ++k) o.add(w, y + k * fine);
  o.add(0.0, half_pi);
  for (int k = 1; k <= 10; ++k) o.add(e, half_pi - k * fine);
  y = o.last_y();
  for (int j = 1; j <= n; ++j) o.add(e, y - j * s * deg);
  y = o.last_y();
  for (int m = 1; m <= 9; ++m) o.add(e, y - m * fine);
  o.add(0.0, -half_pi);
  return o.ring();
}

pe_horizon_t *pe_horizon_pcs_world_straight_line_poles_setup(double s, double p, double polar_lat,
                                                             double eps) {
  const double lat = std::fabs(polar_lat);
  if (!(lat <= 90.0)) return nullptr;
  const int g = pe_hzn::step_count(lat, s), n = pe_hzn::step_count(90.0 - lat, p);
  if (g < 0 || n < 0) return nullptr;
  const double w = -pi + eps, e = pi - eps;
  Outline o;
  o.add(w, -half_pi);
  for (int u = 1; u <= n; ++u) o.add(w, -half_pi + u * p * deg);
  double y = o.last_y();
  for (int j = 1; j <= 2 * g; ++j) o.add(w, y + j * s * deg);
  y = o.last_y();
  for (int j = 1; j <= n - 1; ++j) o.add(w, y + j * p * deg);
  o.add(w, half_pi);
  o.add(e, half_pi);
  for (int j = 1; j <= n; ++j) o.add(e, half_pi - j * p * deg);
  y = o.last_y();
  for (int j = 1; j <= 2 * g; ++j) o.add(e, y - j * s * deg);
  y = o.last_y();
  for (int j = 1; j <= n - 1; ++j) o.add(e, y - j * p * deg);
  o.add(e, -half_pi);
  o.add(w, -half_pi);
  return o.ring();
}

pe_horizon_t *pe_horizon_pcs_world_curved_line_poles_setup(double s, double eps) {
  const int c2 = pe_hzn::step_count(180.0, s), c3 = pe_hzn::step_count(360.0, s);
  if (c2 < 1 || c3 < 1) return nullptr;
  const double w = -pi + eps, e = pi - eps;
  Outline o;
  for (int i = 0; i < c2; ++i) o.add(w, -half_pi + i * s * deg);
  o.add(w, half_pi);
  for (int j = 1; j < c3; ++j) o.add(-pi + j * s * deg, half_pi);
  o.add(e, half_pi);
  for (int k = 1; k < c2; ++k) o.add(e, half_pi - k * s * deg);
  o.add(e, -half_pi);
  for (int l = 1; l < c3; ++l) o.add(pi - l * s * deg, -half_pi);
  o.add(w, -half_pi);
  return o.ring();
}

pe_horizon_t *pe_horizon_pcs_conic1(const double[2], const double parm[PE_PARM_MAX]) {
  const double phi1 = parm[3], phi2 = parm[4];
  const double step = 0.25 * deg;
  Outline o;
  if (pe_eq(phi1, phi2) && at_pole(phi1)) {
    // The cone is a plane touching one pole; the outline is the other pole.
    const bool north = phi1 > 0;
    const double y = north ? -half_pi : half_pi;
    for (int i = 0; i < 1440; ++i) o.add(north ? pi - i * step : -pi + i * step, y);
    o.add(o.v[0], o.v[1]);
    return o.ring();
  }
  if (pe_eq(phi1, -phi2)) {
    // A cylinder: the whole world, unless its parallel is a pole.
    if (at_pole(phi1)) return nullptr;
    return pe_hzn::envelope(-(pi - 2e-9), -half_pi, pi - 2e-9, half_pi, 0);
  }
  if (at_pole(phi1) != at_pole(phi2)) {
    // The apex lies on the pole of the polar parallel.
    const double pole = at_pole(phi1) ? phi1 : phi2;
    const double j = pole > 0 ? 1.0 : -1.0, yf = -j * half_pi, edge = pi - 2e-9;
    o.add(j * edge, yf);
    for (int i = 1; i < 1440; ++i) o.add(j * (pi - i * step), yf);
    o.add(-j * edge, yf);
    o.add(0.0, j * half_pi);
    o.add(o.v[0], o.v[1]);
    return o.ring();
  }
  const double dominant = std::fabs(phi1) > std::fabs(phi2) ? phi1 : phi2;
  const double sgn = dominant > 0 ? 1.0 : -1.0, yf = -sgn * half_pi, yn = sgn * (half_pi - 2e-6);
  const double edge = pi - 2e-13;
  o.add(sgn * edge, yf);
  for (int i = 1; i < 1440; ++i) o.add(sgn * (pi - i * step), yf);
  o.add(-sgn * edge, yf);
  o.add(-sgn * edge, yn);
  for (int i = 1; i < 1440; ++i) o.add(sgn * (i * step - pi), yn);
  o.add(sgn * edge, yn);
  o.add(o.v[0], o.v[1]);
  return o.ring();
}

}  // extern "C"

namespace pe_hzn {

pe_horizon_t *inside_out(const pe_horizon_t *hole) {
  Outline o;
  for (int i = hole->size - 1; i >= 1; --i) {
    const double y = hole->coord[2 * i + 1];
    // Vertex 0 repeats the last one, so a run ending on vertex 1 goes too.
    if (at_pole(y) && pe_eq(y, hole->coord[2 * (i - 1) + 1])) {
      --i;
      continue;
    }
    o.v.push_back(hole->coord[2 * i]);
    o.v.push_back(y);
  }
  if (o.v.empty()) return nullptr;
  o.v.push_back(o.v[0]);
  o.v.push_back(o.v[1]);
  return o.ring();
}

bool poles_from_horizon(const pe_projcs_t *pcs, double angular_factor, uint8_t *poles) {
  pe_horizon_t *g = pe_horizon_gcs_generate(pcs);
  if (!g) return false;
  bool north = false, south = false;
  for (int i = 0; i < g->size && !(north && south); ++i) {
    const double y = g->coord[2 * i + 1] * angular_factor;
    north = north || y == half_pi || pe_eq(y, half_pi);
    south = south || y == -half_pi || pe_eq(y, -half_pi);
  }
  const bool inclusive = g->inclusive != 0;
  pe_horizon_del(g);
  const int n = north == inclusive ? pole_inside : pole_outside,
            s = south == inclusive ? pole_inside : pole_outside;
  *poles = pole_byte(n, n ? pole_point : pole_none, s, s ? pole_point : pole_none);
  return true;
}

}  // namespace pe_hzn
