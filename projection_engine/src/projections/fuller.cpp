// Fuller's icosahedral world map on the sphere of radius a. Each point goes
// to one of the 20 faces of an icosahedron fixed to the globe; the spherical
// face is carried onto a plane equilateral triangle by the exact
// transformation of Fuller's map, and the triangles are placed in a fixed
// unfolded layout in which faces 6 and 17 are cut into two patches. Option
// picks how the cut faces are drawn and can name a face that takes the points
// near its edges. The layout is fixed to the globe: no central meridian.
#include <algorithm>
#include <initializer_list>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr double half_edge_arc = 0.5535743588970452;  // g_t: half the arc of an edge
constexpr double edge_arc = 1.1071487177940904;
constexpr double inscribed_radius = 0.36486382811348317;
constexpr double circumscribed_radius = 0.6523581397843682;
constexpr double plane_distance = 0.7946544722917661;  // of a face from the centre
constexpr double plane_distance2 = 0.6314757303333053;
constexpr double plane_edge = 1.0514622242382672;
constexpr double offset_y = 0.3035309991033431;
constexpr double sin60 = 0.8660254037844386;
constexpr double offset_c = 0.5257311121191336;
constexpr double scale_forward = 0.8506508083520399;
constexpr double scale_inverse = 0.85065080835204;
constexpr double tan_sum = 0.6180339887498948;  // minus the sum of the three tangents
constexpr double inv_sqrt3 = 0.5773502691896257;
constexpr double sqrt3 = 1.7320508075688772;

struct Face {
  double lam, phi, gamma;  // centre and third transform angle, degrees
};

constexpr Face faces[21] = {
    {0, 0, 0},
    {29.0200592013, -13.2331276058, -67.9285030701},
    {23.0322271871, 28.1732186134, -128.7614518879},
    {-25.8177024293, 34.3884452725, 144.6640779432},
    {-42.0224159841, -4.5301549035, 80.2089292309},
    {-10.7526605701, -34.7171928966, 9.0888096130},
    {102.7929424610, -60.4327953456, -104.7029497813},
    {71.7753654451, -24.4865271270, 97.5790527721},
    {96.1507336237, 9.8975780943, -85.7094727936},
    {71.5279029423, 46.0418941801, 81.9998897261},
    {145.3562410715, 74.9284344172, -29.9568826401},
    {-77.2070575390, 60.4327953456, -75.2970502187},
    {-108.2246345549, 24.4865271270, 82.4209472279},
    {-83.8492663763, -9.8975780943, -94.2905272064},
    {-108.4720970577, -46.0418941801, 98.0001102739},
    {-34.6437589285, -74.9284344172, -150.0431173599},
    {154.1822975707, -34.3884452725, 35.3359220568},
    {137.9775840159, 4.5301549035, 99.7910707691},
    {169.2473394299, 34.7171928966, 170.9111903870},
    {-150.9799407987, 13.2331276058, -112.0714969299},
    {-156.9677728129, -28.1732186134, -51.2385481121},
};

// The transform angles of a face in radians: Ta = -(lam_c + 90) folded into
// (-180, 180], Tb = 90 - phi_c, Tc = gamma.
struct Transform {
  double ta, tb, tc;
};

Transform transform_of(int face) {
  const Face &f = faces[face];
  double ta = -(f.lam + 90.0);
  if (ta <= -180.0) ta += 360.0;
  if (ta > 180.0) ta -= 360.0;
  return {ta * deg_to_rad, (90.0 - f.phi) * deg_to_rad, f.gamma * deg_to_rad};
}

// Multiples of the layout units, by magnitude (negative multiples negate).
double unit_x(int i) {
  static constexpr double x[12] = {0,
                                   0.2767871794485226,
                                   0,
                                   0.8303615383455679,
                                   0,
                                   1.3839358972426132,
                                   0,
                                   1.9375102561396584,
                                   2.214297435588181,
                                   2.4910846150367036,
                                   0,
                                   3.044658973933749};
  return i < 0 ? -x[-i] : x[i];
}

double unit_y(int j) {
  static constexpr double y[10] = {0,
                                   0.15980315256284178,
                                   0,
                                   0.4794094576885254,
                                   0,
                                   0.7990157628142089,
                                   0.9588189153770508,
                                   1.1186220679398926,
                                   0,
                                   1.438228373065576};
  return j < 0 ? -y[-j] : y[j];
}

struct Placement {
  double theta;  // degrees
  int i, j;
};

// Patches 1..20 are the faces; 21 the right half of face 6, 22 the left third
// of face 17, 23 face 6 drawn whole at another place.
constexpr Placement patches[24] = {
    {0, 0, 0},     {-60, -5, 7}, {0, -3, 5},   {60, -1, 7},  {0, 5, 5},      {0, 9, 5},
    {0, 11, -1},   {180, -7, 1}, {0, -5, -1},  {180, -3, 1}, {0, -1, -1},    {180, 1, 1},
    {0, 3, -1},    {180, 5, 1},  {0, 7, -1},   {180, 9, 1},  {-120, -7, -7}, {180, -5, -5},
    {180, -1, -5}, {180, 3, -5}, {120, 5, -7}, {60, -9, -5}, {-120, -3, -7}, {0, -9, -1},
};

int face_of_patch(int patch) {
  if (patch == 21 || patch == 23) return 6;
  if (patch == 22) return 17;
  return patch;
}

struct Vertex {
  int i, j;
};

constexpr Vertex vertices[27] = {
    {0, 0},   {-7, 9},  {-3, 9},  {1, 9},    {5, 9},   {9, 9},   {-9, 3},  {-5, 3}, {-1, 3},
    {3, 3},   {7, 3},   {11, 3},  {-11, -3}, {-7, -3}, {-3, -3}, {1, -3},  {5, -3}, {9, -3},
    {11, -3}, {-8, -6}, {-5, -5}, {-3, -7},  {-9, -9}, {-5, -9}, {-1, -9}, {3, -9}, {7, -9},
};

constexpr int triangles[26][3] = {
    {0, 0, 0},    {2, 1, 7},    {2, 7, 8},    {2, 8, 3},    {4, 9, 10},   {5, 10, 11},  {11, 17, 18},
    {13, 7, 6},   {7, 13, 14},  {14, 8, 7},   {8, 14, 15},  {15, 9, 8},   {9, 15, 16},  {16, 10, 9},
    {10, 16, 17}, {17, 11, 10}, {23, 13, 22}, {23, 13, 20}, {24, 15, 14}, {25, 16, 15}, {25, 26, 16},
    {12, 19, 13}, {24, 21, 14}, {20, 14, 13}, {6, 12, 13},  {13, 14, 23},
};

// The option: ch, and the face it names (ch mod 100).
struct Choice {
  int ch, face;
};

Choice choice_of(const double parm[PE_PARM_MAX]) {
  int ch = static_cast<int>(std::trunc(parm[Option.slot] + 0.001));
  if (ch < 0 || (ch > 20 && ch != 106 && ch != 117 && ch != 206 && ch != 217)) ch = 0;
  return {ch, ch % 100};
}

double vx(int v) { return unit_x(vertices[v].i); }
double vy(int v) { return unit_y(vertices[v].j); }

bool in_triangle(int t, double px, double py) {
  const int *v = triangles[t];
  return pe_is_point_in_triangle(vx(v[0]), vy(v[0]), vx(v[1]), vy(v[1]), vx(v[2]), vy(v[2]), px, py) != 0;
}

// How far (px, py) lies outside triangle t: 0 inside, negative outside.
double inside_measure(int t, double px, double py) {
  const int *v = triangles[t];
  int o, kind;
  pe_is_ccw(vx(v[0]), vy(v[0]), vx(v[1]), vy(v[1]), vx(v[2]), vy(v[2]), &o, &kind);
  auto half_cross = [px, py](int p, int q) {
    return ((vx(p) - px) * (vy(q) - py) - (vx(q) - px) * (vy(p) - py)) * 0.5;
  };
  double s = 0.0;
  for (double c : {half_cross(v[1], v[2]), half_cross(v[0], v[1]), half_cross(v[2], v[0])})
    s = std::min(s, c * o);
  return s;
}

// The first of the listed triangles that holds the point, else the nearest
// one within the tolerance; 0 for none.
int find_triangle(const int *list, int count, double px, double py, double tolerance) {
  for (int i = 0; i < count; ++i)
    if (in_triangle(list[i], px, py)) return list[i];
  int best = 0;
  double best_s = -1e20;
  for (int i = 0; i < count; ++i) {
    double s = inside_measure(list[i], px, py);
    if (s > best_s) {
      best_s = s;
      best = list[i];
    }
  }
  return (best != 0 && best_s > tolerance) ? best : 0;
}

// Triangles 24 and 25 are searched only under an option.
constexpr int layout_order[25] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

int find_in_layout(bool with_extra, double px, double py, double tolerance) {
  return find_triangle(layout_order, with_extra ? 25 : 23, px, py, tolerance);
}

// True when the point lies in, or within the tolerance of, the triangles.
bool retest(std::initializer_list<int> list, double px, double py, double tolerance) {
  return find_triangle(list.begin(), static_cast<int>(list.size()), px, py, tolerance) != 0;
}

// The patch of the triangle hit under the option; 0 when the point fails.
int patch_of_triangle(int k, int ch, double px, double py, double tolerance) {
  if (k == 23) k = 17;
  if (ch == 0) return k;
  if (k == 24 && ch == 6) return 23;
  if (k == 25 && ch == 17) return 17;
  if (k == 24 && ch == 106) return 0;
  if (k == 6 && ch == 6) return 0;
  if (k == 24 && ch == 206) return retest({21}, px, py, tolerance) ? 21 : 0;
  if (k == 21 && ch == 6) return retest({24}, px, py, tolerance) ? 23 : 0;
  if (k == 25 && ch == 117) return retest({17, 23}, px, py, tolerance) ? 17 : 0;
  if (k == 25 && ch == 217) return retest({22}, px, py, tolerance) ? 22 : 0;
  if (k == 22 && ch == 17) return retest({25}, px, py, tolerance) ? 17 : 0;
  // Triangles 24 and 25 hold a patch only under the options above.
  return k <= 22 ? k : 0;
}

int nearest_face(double a, const Choice &c, double lam, double phi) {
  double limit = a * inscribed_radius - 1e-6;
  int h = 0;
  double l = 0.0, to_option_face = 0.0;
  for (int g = 1; g <= 20; ++g) {
    double d, az12, az21;
    pe_geodesic_distance(a, 0.0, faces[g].lam * deg_to_rad, faces[g].phi * deg_to_rad, lam, phi, &d, &az12,
                         &az21);
    if (d < limit) return g;
    if (h == 0 || d < l) {
      h = g;
      l = d;
    }
    if (g == c.face) to_option_face = d;
  }
  double t = a * circumscribed_radius;
  // The option face takes the point when the point lies within its
  // circumscribed circle.
  if (c.ch != 0 && h != c.face && (to_option_face < t || eq(to_option_face, t))) return c.face;
  return h;
}

Point fuller_forward(double a, const Choice &c, double lam, double phi) {
  if (!std::isfinite(lam) || !std::isfinite(phi)) return no_point();
  lam = pe_delta(lam);
  int face = nearest_face(a, c, lam, phi);
  Transform tr = transform_of(face);
  double X, Y, Z, h, phi2, lam2;
  pe_curv_to_cart(a, 0.0, phi, pe_delta(tr.ta + lam), 0.0, &X, &Y, &Z);
  double Y2 = std::sin(tr.tb) * Z + std::cos(tr.tb) * Y;
  double Z2 = std::cos(tr.tb) * Z - std::sin(tr.tb) * Y;
  pe_cart_to_curv(a, 0.0, X, Y2, Z2, &phi2, &lam2, &h);
  double X3, Y3, Z3;
  pe_curv_to_cart(a, 0.0, phi2, pe_delta(tr.tc + lam2), 0.0, &X3, &Y3, &Z3);

  double k = plane_distance / (Z3 / a);
  double xp = X3 / a * k, yp = Y3 / a * k;
  double hy = (yp + offset_y) / sin60;
  double m = plane_edge - hy;
  double n = xp + m * 0.5;
  double a1 = std::atan((hy - offset_c) / scale_forward) + half_edge_arc;
  double a2 = std::atan((n - offset_c) / scale_forward) + half_edge_arc;
  double a3 = std::atan((m - n - offset_c) / scale_forward) + half_edge_arc;
  double y2 = (2.0 * a1 - a2 - a3) * inv_sqrt3 * 0.5 * a;
  double x2 = (a2 - a3) * 0.5 * a;

  int patch = face;
  double e = a * edge_arc, hh = e / sqrt3;
  if (face == 6) {
    if (pe_is_point_in_triangle(0.0, hh, 0.0, -hh / 2, e / 2, -hh / 2, x2, y2) || x2 > 0.0) patch = 21;
  } else if (face == 17) {
    if (pe_is_point_in_triangle(0.0, hh, -e / 2, -hh / 2, 0.0, 0.0, x2, y2)) {
      patch = 22;
    } else if (!(x2 == 0.0 && y2 == 0.0)) {
      double angle = std::atan2(y2, x2);
      if (angle > half_pi || angle < -2.617993877991494) patch = 22;
    }
  }
  if (c.ch == 6 && (patch == 6 || patch == 21))
    patch = 23;
  else if ((c.ch == 17 || c.ch == 117) && patch == 22)
    patch = 17;
  else if (c.ch == 106 && patch == 21)
    patch = 6;
  else if (c.ch == 206 && patch == 6)
    patch = 21;
  else if (c.ch == 217 && patch == 17)
    patch = 22;

  const Placement &p = patches[patch];
  double ct = pe_cos(p.theta * deg_to_rad), st = pe_sin(p.theta * deg_to_rad);
  return {ct * x2 - st * y2 + a * unit_x(p.i), ct * y2 + st * x2 + a * unit_y(p.j)};
}

// Solves the exact transformation back for the angle A from its start.
double solve_angle(double x2, double h) {
  double A = x2 + half_edge_arc;
  for (int update = 0; update < 100; ++update) {
    double t1 = std::tan(A + h - half_edge_arc - x2), t2 = std::tan(A - half_edge_arc),
           t3 = std::tan(A - half_edge_arc - 2.0 * x2);
    double f = t1 + t2 + t3 + tan_sum;
    double df = (1.0 + t1 * t1) + (1.0 + t2 * t2) + (1.0 + t3 * t3);
    double next = A - f / df;
    bool settled = next == A || eq(next, A);
    A = next;
    if (settled) break;
  }
  return A;
}

Point fuller_inverse(double a, const Choice &c, double x, double y) {
  double px = x / a, py = y / a;
  if (!std::isfinite(px) || !std::isfinite(py)) return no_point();
  double tolerance = -5e-5 * a / 6378137.0;
  int k = find_in_layout(c.ch != 0, px, py, tolerance);
  if (k == 0) return no_point();
  int patch = patch_of_triangle(k, c.ch, px, py, tolerance);
  if (patch == 0) return no_point();
  Transform tr = transform_of(face_of_patch(patch));

  const Placement &p = patches[patch];
  double ct = pe_cos(p.theta * deg_to_rad), st = pe_sin(p.theta * deg_to_rad);
  double dx = px - unit_x(p.i), dy = py - unit_y(p.j);
  double x2 = ct * dx + st * dy, y2 = ct * dy - st * dx;

  double h = sqrt3 * y2;
  double A = solve_angle(x2, h);
  double alpha1 = h + (A + (A - 2.0 * x2)) * 0.5 - half_edge_arc;
  double q1 = (std::tan(alpha1) + tan_sum) * scale_inverse;
  double q2 = (std::tan(A - half_edge_arc) + tan_sum) * scale_inverse;
  double yp = q1 * sin60 - offset_y;
  double xp = q2 - offset_c + q1 * 0.5;

  double r = std::sqrt(xp * xp + yp * yp + plane_distance2);
  double phi1, lam1, hgt, phi2, lam2;
  pe_cart_to_curv(a, 0.0, xp * a / r, yp * a / r, plane_distance * a / r, &phi1, &lam1, &hgt);
  double X, Y, Z;
  pe_curv_to_cart(a, 0.0, phi1, pe_delta(lam1 - tr.tc), 0.0, &X, &Y, &Z);
  double Y2 = std::cos(tr.tb) * Y - std::sin(tr.tb) * Z;
  double Z2 = std::cos(tr.tb) * Z + std::sin(tr.tb) * Y;
  pe_cart_to_curv(a, 0.0, X, Y2, Z2, &phi2, &lam2, &hgt);
  double lam = at_pole(phi2) ? pi : pe_delta(lam2 - tr.ta);
  return {lam, phi2};
}

}  // namespace

extern "C" {

int pe_prj_fuller_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *, const double *) {
  double a = sphere[0];
  Choice c = choice_of(parm);
  return each_point(n, coord, [&](double lam, double phi) { return fuller_forward(a, c, lam, phi); });
}

int pe_prj_fuller_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *, const double *) {
  double a = sphere[0];
  Choice c = choice_of(parm);
  return each_point(n, coord, [&](double x, double y) { return fuller_inverse(a, c, x, y); });
}

int pe_prj_fuller_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  check_parameters(parms, name, err,
                   {{False_Easting, warning}, {False_Northing, warning}, {Option, warning}});
  return 1;
}

}  // extern "C"
