// Winkel tripel: the mean of the equirectangular with standard parallel phi1
// and the Aitoff, on the sphere of radius a. The forward is closed; the
// inverse has no closed form. A coarse grid of projected nodes over one
// quadrant, kept as integers in the constants, gives a first estimate by
// interpolation inside a triangle (and rejects points outside the outline),
// and Newton's method on both equations refines it.
#include <cstring>

#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/pe_memory.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Tripel_constants {
  double cos_phi1;
  double h;  // a/2: the unit of the grid
};

// The grid: 11 x 11 nodes at 10 degrees of latitude (rows) and 20 degrees of
// longitude difference (columns); row 10 and column 10 are guards just
// beyond the pole row and the 180-degree column.
constexpr int grid_side = 11;
constexpr int grid_ints = 2 + 2 * grid_side * grid_side;  // 244: the counts, then (X, Y) per node
constexpr double grid_scale = 100000.0;
constexpr double row_step = 0.17453292519943295;    // 10 degrees
constexpr double column_step = 0.3490658503988659;  // 20 degrees

struct Grid {
  const int32_t *v;
  int32_t x(int r, int c) const { return v[2 + 2 * (grid_side * r + c)]; }
  int32_t y(int r, int c) const { return v[3 + 2 * (grid_side * r + c)]; }
};

double forward_x(double a, double cos_phi1, double dlam, double phi, double *y) {
  double alpha = std::acos(std::cos(phi) * std::cos(dlam * 0.5));
  double k = near_zero(alpha) ? 1.0 : alpha / std::sin(alpha);
  *y = (a * phi + a * k * std::sin(phi)) * 0.5;
  return (a * dlam * cos_phi1 + 2.0 * a * k * std::cos(phi) * std::sin(dlam * 0.5)) * 0.5;
}

// Integers {244, 2, grid} and the doubles {cos phi1, h}.
int make_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX]) {
  auto *ivals = static_cast<int32_t *>(pe_allocate_rtn(grid_ints * sizeof(int32_t), 0, 0));
  auto *dvals = static_cast<double *>(pe_allocate_rtn(count_of<Tripel_constants>() * sizeof(double), 0, 0));
  if (ivals == nullptr || dvals == nullptr) {
    pe_deallocate_rtn(ivals, 0, 0);
    pe_deallocate_rtn(dvals, 0, 0);
    return -1;
  }
  pe_constants_ivals_set(constants, ivals);
  pe_constants_dvals_set(constants, dvals);
  std::memset(ivals, 0, grid_ints * sizeof(int32_t));
  std::memset(dvals, 0, count_of<Tripel_constants>() * sizeof(double));
  ivals[0] = grid_ints;
  ivals[1] = count_of<Tripel_constants>();
  double a = sphere[0], lam0 = parm[Central_Meridian.slot], h = a * 0.5;
  double cos_phi1 = std::cos(parm[Standard_Parallel_1.slot]);
  dvals[0] = cos_phi1;
  dvals[1] = h;

  auto at = [ivals](int r, int c) { return ivals + 2 + 2 * (grid_side * r + c); };
  for (int r = 0; r < grid_side; ++r) {
    for (int c = 0; c < grid_side; ++c) {
      // Through the longitude the forward would be given, as its callers do.
      double dlam = pe_delta(pe_delta(lam0 + c * column_step) - lam0), y;
      double x = forward_x(a, cos_phi1, dlam, r * row_step, &y);
      at(r, c)[0] = static_cast<int32_t>(std::trunc(std::fabs(x) / h * grid_scale + 0.5));
      at(r, c)[1] = static_cast<int32_t>(std::trunc(std::fabs(y) / h * grid_scale + 0.5));
    }
  }
  int last = grid_side - 1;
  for (int c = 0; c < last; ++c) {
    at(last, c)[0] = at(last - 1, c)[0];
    at(last, c)[1] = at(last - 1, c)[1] + 1;
  }
  at(last, last)[1] = at(last, last - 1)[1];
  for (int r = 0; r < last; ++r) {
    at(r, last)[0] = at(r, last - 1)[0] + at(r, last - 1)[0] / 36;
    at(r, last)[1] = at(r, last - 1)[1];
  }
  at(last, last)[0] = at(last - 1, last)[0];
  return count_of<Tripel_constants>();
}

// The normalised forward x/h, y/h at (dlam, phi) and its Jacobian, with
// cos alpha = cos phi cos(dlam/2) and k = alpha / sin alpha.
struct Tripel_point {
  double x, y;
  double x_lam, x_phi, y_lam, y_phi;
};

Tripel_point normalised_forward(double cos_phi1, double lam, double phi) {
  double cp = std::cos(phi), sp = std::sin(phi), ch = std::cos(lam * 0.5), sh = std::sin(lam * 0.5);
  double c = cp * ch;
  double s2 = 1.0 - c * c;
  double k, dk_dc;
  if (s2 < 1e-12) {
    // Near the centre: k = 1 + (1 - c)/3 + ..., dk/dc = -1/3.
    k = 1.0 + (1.0 - c) / 3.0;
    dk_dc = -1.0 / 3.0;
  } else {
    double s = std::sqrt(s2), alpha = std::atan2(s, c);
    k = alpha / s;
    dk_dc = (k * c - 1.0) / s2;
  }
  double dk_lam = dk_dc * (-0.5 * cp * sh), dk_phi = dk_dc * (-sp * ch);
  Tripel_point p;
  p.x = lam * cos_phi1 + 2.0 * k * cp * sh;
  p.y = phi + k * sp;
  p.x_lam = cos_phi1 + 2.0 * cp * (dk_lam * sh + k * 0.5 * ch);
  p.x_phi = 2.0 * sh * (dk_phi * cp - k * sp);
  p.y_lam = sp * dk_lam;
  p.y_phi = 1.0 + dk_phi * sp + k * cp;
  return p;
}

// Newton steps of the refinement: from the grid's estimate a handful settle
// any point of the map.
constexpr int refinement_steps = 30;

// Where (px, py) lies in the grid: the hit triangle's weights give the first
// estimate of (dlam, phi) in the quadrant. False outside the outline.
bool first_estimate(const Grid &g, double px, double py, double *lam, double *phi) {
  // Large or non-finite input lies outside the grid; testing it before the
  // conversion keeps the conversion defined.
  if (!(px >= 0.0 && py >= 0.0 && px < 2147483647.0 && py < 2147483647.0)) return false;
  auto xi = static_cast<int32_t>(std::trunc(px + 0.5));
  auto yi = static_cast<int32_t>(std::trunc(py + 0.5));
  for (int t = 0; t < grid_side - 1; ++t) {
    for (int c = 0; c < grid_side - 1; ++c) {
      if (!(g.x(t + 1, c) <= xi && xi <= g.x(t, c + 1) && g.y(t, c) <= yi && yi <= g.y(t + 1, c + 1)))
        continue;
      struct Node {
        int r, c;
      };
      Node p00{t, c}, p01{t, c + 1}, p10{t + 1, c}, p11{t + 1, c + 1};
      auto in = [&](Node v1, Node v2, Node v3) {
        return pe_is_point_in_triangle(g.x(v1.r, v1.c), g.y(v1.r, v1.c), g.x(v2.r, v2.c), g.y(v2.r, v2.c),
                                       g.x(v3.r, v3.c), g.y(v3.r, v3.c), px, py) != 0;
      };
      Node v[3];
      if (in(p00, p01, p11)) {
        v[0] = p00, v[1] = p01, v[2] = p11;
      } else if (in(p00, p11, p10)) {
        v[0] = p00, v[1] = p11, v[2] = p10;
      } else {
        continue;
      }
      double vx[3], vy[3];
      for (int i = 0; i < 3; ++i) {
        vx[i] = g.x(v[i].r, v[i].c) - px;
        vy[i] = g.y(v[i].r, v[i].c) - py;
      }
      double w1 = vx[1] * vy[2] - vx[2] * vy[1];
      double w2 = vx[2] * vy[0] - vx[0] * vy[2];
      double w3 = vx[0] * vy[1] - vx[1] * vy[0];
      double s = w1 + w2 + w3;
      if (near_zero(s)) return false;
      *lam = (w1 * v[0].c + w2 * v[1].c + w3 * v[2].c) * column_step / s;
      *phi = (w1 * v[0].r + w2 * v[1].r + w3 * v[2].r) * row_step / s;
      return std::fabs(*lam) <= 1e10 && std::fabs(*phi) <= 1e10;
    }
  }
  return false;
}

// The quadrant's (dlam, phi) of the normalised magnitudes (X', Y'): the
// grid's estimate refined by Newton's method on both equations at once. A
// point fails when the steps do not settle below 2^-48.
bool invert_magnitudes(const Grid &g, double cos_phi1, double xn, double yn, double *lam, double *phi) {
  double le, pe;
  if (!first_estimate(g, xn * grid_scale, yn * grid_scale, &le, &pe)) return false;
  for (int step = 0; step < refinement_steps; ++step) {
    Tripel_point p = normalised_forward(cos_phi1, le, pe);
    double det = p.x_lam * p.y_phi - p.x_phi * p.y_lam;
    if (!(std::fabs(det) > 0.0)) return false;
    double rx = p.x - xn, ry = p.y - yn;
    double dl = (rx * p.y_phi - ry * p.x_phi) / det;
    double dp = (ry * p.x_lam - rx * p.y_lam) / det;
    if (!(std::fabs(dl) < 1e12 && std::fabs(dp) < 1e12)) return false;
    le -= dl;
    pe -= dp;
    double change = std::fabs(dl) + std::fabs(dp);
    if (change == 0.0 || change <= eps48) {
      // Above the pole line (in the grid's guard row) the equations still
      // have a root, past the pole: no point of the map.
      if (!latitude_on_globe(&pe)) return false;
      *lam = le;
      *phi = pe;
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

int pe_prj_winkel_tripel_constants(pe_constants_t *constants, const double sphere[2],
                                   const double parm[PE_PARM_MAX]) {
  return make_constants(constants, sphere, parm);
}

int pe_prj_winkel_tripel_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  double cos_phi1 = dvals != nullptr ? layout_of<Tripel_constants>(dvals).cos_phi1
                                     : std::cos(parm[Standard_Parallel_1.slot]);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double y, x = forward_x(a, cos_phi1, pe_delta(coord[i][0] - lam0), coord[i][1], &y);
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_winkel_tripel_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  bool given = ivals != nullptr && dvals != nullptr;
  Call_constants k(pe_prj_winkel_tripel_constants, sphere, parm, given ? ivals : nullptr,
                   given ? dvals : nullptr);
  if (!k.ok()) return 0;
  const Tripel_constants &t = layout_of<Tripel_constants>(k.dvals());
  Grid g{k.ivals()};
  double lam0 = parm[Central_Meridian.slot];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1], lam, phi;
    if (!invert_magnitudes(g, t.cos_phi1, std::fabs(x) / t.h, std::fabs(y) / t.h, &lam, &phi)) {
      count += store(coord[i], nan(), nan());
      continue;
    }
    if (x < 0.0) lam = -lam;
    if (y < 0.0) phi = -phi;
    if (lam0 == 0.0 && std::fabs(lam) > pi && std::fabs(lam) - pi < 2e-7)
      lam = lam >= 0.0 ? pi : -pi;
    else
      lam = pe_delta(lam + lam0);
    count += store(coord[i], lam, phi);
  }
  return count;
}

int pe_prj_winkel_tripel_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Standard_Parallel_1, error}});
}

}  // extern "C"
