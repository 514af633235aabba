// Goode homolosine on the sphere of radius a: the sinusoidal between the
// parallels +-phi_c and, beyond them, the Mollweide shifted towards the
// equator so that both zones meet along +-phi_c with equal parallel lengths.
// Option 0 is the uninterrupted map; options 1 and 2 cut the world into two
// fixed sets of lobes, each drawn about its own central meridian.
#include <algorithm>

#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr int edge_count = 12;

struct Goode_constants {
  double half_height;       // Y = sqrt(2) a, the Mollweide's
  double easting_per_turn;  // X = Y / (pi/2)
  double degree;
  double junction;           // phi_c
  double shift;              // D: the Mollweide zones move this far towards the equator
  double junction_northing;  // Y sin theta_c - D = a phi_c
  // Lobe edges (options 1 and 2): as longitude differences, then as eastings.
  double edges[edge_count];
  double edge_eastings[edge_count];
};

constexpr int uninterrupted_count = 6;
constexpr double junction_latitude = 0.7109888814838452;  // 40.7366622 degrees
constexpr double junction_target = 2.050151159395688;     // pi sin(phi_c)

// A lobe: the pair of edges around it and its central meridian in degrees.
// Each lobe holds its lower edge and not its upper one, except the last of a
// hemisphere, which holds both.
struct Lobe {
  int lower;  // index into the edges; the upper edge follows it
  double central;
  bool last;
};

struct Lobes {
  Lobe north[3];
  int north_count;
  Lobe south[4];
  int south_count;
};

constexpr double r180 = 3.141592653589793, r100 = 1.7453292519943295, r80 = 1.3962634015954636,
                 r60 = 1.0471975511965976, r40 = 0.6981317007977318, r20 = 0.3490658503988659;

constexpr double option_edges[2][edge_count] = {
    {-r180, -r40, -r40, r180, -r180, -r100, -r100, -r20, -r20, r80, r80, r180},
    {-r180, -r100, -r100, r60, r60, r180, -r180, -r60, -r60, r100, r100, r180},
};

constexpr Lobes option_lobes[2] = {
    {{{0, -100.0, false}, {2, 30.0, true}},
     2,
     {{4, -160.0, false}, {6, -60.0, false}, {8, 20.0, false}, {10, 140.0, true}},
     4},
    {{{0, -140.0, false}, {2, -10.0, false}, {4, 130.0, true}},
     3,
     {{6, -110.0, false}, {8, 20.0, false}, {10, 140.0, true}},
     3},
};

// Any option other than 1 and 2 is the uninterrupted map.
int option_of(const double parm[PE_PARM_MAX]) {
  int o = static_cast<int>(std::trunc(parm[Option.slot] + 0.001));
  return (o == 1 || o == 2) ? o : 0;
}

// The central meridian (radians) of the lobe whose interval in edges holds v.
double central_meridian(const Goode_constants &k, int option, bool north, const double *edges, double v) {
  if (option == 0) return 0.0;
  const Lobes &l = option_lobes[option - 1];
  const Lobe *lobes = north ? l.north : l.south;
  int count = north ? l.north_count : l.south_count;
  for (int i = 0; i < count; ++i) {
    double lo = edges[lobes[i].lower], hi = edges[lobes[i].lower + 1];
    if (v >= lo && (v < hi || (lobes[i].last && v <= hi))) return lobes[i].central * k.degree;
  }
  return 0.0;
}

}  // namespace

extern "C" {

int pe_prj_goode_homolosine_constants(pe_constants_t *constants, const double sphere[2],
                                      const double parm[PE_PARM_MAX]) {
  double a = sphere[0];
  int option = option_of(parm);
  double *d = allocate_constants(constants, option == 0 ? uninterrupted_count : count_of<Goode_constants>());
  if (d == nullptr) return -1;
  // The layout is used only as far as the option fills it.
  Goode_constants k{};
  k.half_height = 1.4142135623730951 * a;
  k.easting_per_turn = k.half_height / half_pi;
  k.degree = deg_to_rad;
  k.junction = junction_latitude;
  double theta_c = mollweide_root(junction_target);
  k.shift = k.half_height * std::sin(std::fabs(theta_c)) - a * junction_latitude;
  k.junction_northing = k.half_height * std::sin(std::fabs(theta_c)) - k.shift;
  if (option != 0) {
    for (int i = 0; i < edge_count; ++i) {
      k.edges[i] = option_edges[option - 1][i];
      k.edge_eastings[i] = k.edges[i] * a;
    }
  }
  const double *from = reinterpret_cast<const double *>(&k);
  int n = option == 0 ? uninterrupted_count : count_of<Goode_constants>();
  std::copy(from, from + n, d);
  return n;
}

int pe_prj_goode_homolosine_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants c(pe_prj_goode_homolosine_constants, sphere, parm, ivals, dvals);
  if (!c.ok()) return 0;
  const Goode_constants &k = layout_of<Goode_constants>(c.dvals());
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  int option = option_of(parm);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double dlam = pe_delta(coord[i][0] - lam0), phi = coord[i][1];
    bool north = phi >= 0.0;
    phi = std::clamp(phi, -half_pi, half_pi);
    double d = central_meridian(k, option, north, k.edges, dlam);
    double x, y;
    if (std::fabs(phi) <= k.junction) {
      x = a * d + (dlam - d) * a * std::cos(phi);
      y = a * phi;
    } else {
      double theta = mollweide_theta(phi);
      x = a * d + k.easting_per_turn * std::cos(theta) * (dlam - d);
      y = k.half_height * std::sin(theta) + (north ? -k.shift : k.shift);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_goode_homolosine_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants c(pe_prj_goode_homolosine_constants, sphere, parm, ivals, dvals);
  if (!c.ok()) return 0;
  const Goode_constants &k = layout_of<Goode_constants>(c.dvals());
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  int option = option_of(parm);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = snap_to_bound(coord[i][0], pi * a), y = snap_to_bound(coord[i][1], k.half_height);
    if (std::fabs(x) > pi * a || std::fabs(y) > k.half_height) {
      count += store(coord[i], nan(), nan());
      continue;
    }
    bool north = y >= 0.0;
    double d = central_meridian(k, option, north, k.edge_eastings, x);
    double phi, delta;
    if (std::fabs(y) <= k.junction_northing) {
      phi = y / a;
      delta = (x - a * d) / (a * std::cos(phi)) + d;
    } else {
      double theta;
      mollweide_latitude((north ? y + k.shift : y - k.shift) / k.half_height, &phi, &theta);
      delta = at_pole(theta) ? d : (x - a * d) * half_pi / (std::cos(theta) * k.half_height) + d;
    }
    count += store(coord[i], pe_delta(delta + lam0), phi);
  }
  return count;
}

int pe_prj_goode_homolosine_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(
      parms, name, err,
      {{False_Easting, warning}, {False_Northing, warning}, {Option, warning}, {Central_Meridian, error}});
}

}  // extern "C"
