// Orientation and point-in-triangle tests in the plane, three-dimensional
// vectors, the plane through three points, and the extent of a coordinate array.
#include "internal/numerics.h"

#include "numerics/math_constants.h"

using namespace pe_math;

extern "C" {

// The sign of the cross product (P2 - P1) x (P3 - P1) gives the orientation: 1 counterclockwise,
// -1 clockwise, 0 collinear. The comparison is exact, with no tolerance. Either output pointer may
// be null.
void pe_is_ccw(double x1, double y1, double x2, double y2, double x3, double y3, int *orientation,
               int *collinear_kind) {
  int o = 0, kind = 0;
  double ux = x2 - x1, uy = y2 - y1;
  double vx = x3 - x1, vy = y3 - y1;
  double l = ux * vy, r = vx * uy;
  if (l > r) {
    o = 1;
  } else if (l < r) {
    o = -1;
  } else {
    double u2 = ux * ux + uy * uy;
    double v2 = vx * vx + vy * vy;
    // Opposite directions from P1 put P1 between the others, so this test must precede the length
    // comparison. With P1 = (0,0) and P2 = (2,0), P3 = (-1,0) gives 5, (3,0) gives 4 and (1,0)
    // gives 3.
    if (ux * vx < 0.0 || uy * vy < 0.0)
      kind = 5;
    else if (u2 < v2)
      kind = 4;
    else if (u2 <= eps48 || v2 <= eps48)
      kind = 6;
    else
      kind = 3;
  }
  if (orientation) *orientation = o;
  if (collinear_kind) *collinear_kind = kind;
}

int pe_is_point_in_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double px,
                            double py) {
  int o, kind;
  pe_is_ccw(x1, y1, x2, y2, x3, y3, &o, &kind);
  if (o != 0) {
    auto area = [px, py](double ax, double ay, double bx, double by) {
      return ((ax - px) * (by - py) - (bx - px) * (ay - py)) * 0.5;
    };
    double a1 = area(x1, y1, x2, y2);
    double a2 = area(x2, y2, x3, y3);
    double a3 = area(x3, y3, x1, y1);
    // Multiplying by o makes the test independent of winding; a zero area counts as inside, so
    // edges and vertices belong to the triangle.
    return (o * a1 >= 0.0 && o * a2 >= 0.0 && o * a3 >= 0.0) ? 1 : 0;
  }
  int po, pkind;
  // A collinear triangle is a segment: the kind tells which vertex lies between the other two, and
  // the point is tested against those two.
  switch (kind) {
    case 3:
      pe_is_ccw(x1, y1, x2, y2, px, py, &po, &pkind);
      return (po == 0 && pkind == 3) ? 1 : 0;
    case 4:
      pe_is_ccw(x1, y1, x3, y3, px, py, &po, &pkind);
      return (po == 0 && pkind == 3) ? 1 : 0;
    case 5:
      pe_is_ccw(x2, y2, x3, y3, px, py, &po, &pkind);
      return (po == 0 && pkind == 3) ? 1 : 0;
    case 6:
      pe_is_ccw(x1, y1, x2, y2, px, py, &po, &pkind);
      return (po == 0 && pkind == 6) ? 1 : 0;
    default:
      return 0;
  }
}

void pe_vector3d_cross_product(const double a[3], const double b[3], double out[3]) {
  if (a == nullptr || b == nullptr || out == nullptr) return;
  // All components are computed before any is stored, so out may be the same array as a or b.
  double x = a[1] * b[2] - a[2] * b[1];
  double y = a[2] * b[0] - a[0] * b[2];
  double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

double pe_vector3d_dot_product(const double a[3], const double b[3]) {
  if (a == nullptr || b == nullptr) return 0.0;
  return a[1] * b[1] + a[0] * b[0] + a[2] * b[2];
}

double pe_vector3d_magnitude(const double a[3]) {
  if (a == nullptr) return 0.0;
  return pe_zabs(pe_zabs(a[0], a[1]), a[2]);
}

void pe_plane_equation_coefficients(const double p1[3], const double p2[3], const double p3[3],
                                    double plane[4], int normalise, int orientation) {
  double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  // Starting from p2 leaves the normal unchanged, because it differs from p3 - p1 only by u, and u
  // x u is zero.
  double v[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  double a = u[1] * v[2] - u[2] * v[1];
  double b = u[2] * v[0] - u[0] * v[2];
  double c = u[0] * v[1] - u[1] * v[0];
  double d = -(a * p1[0] + b * p1[1] + c * p1[2]);
  double s = 1.0;
  // A positive orientation makes d negative, so the normal points away from the origin; near zero,
  // c and then b decide. For (0, 0, -1, 2), s = -1 gives (0, 0, 1, -2). A negative orientation
  // reverses this, and zero keeps the winding's normal.
  if (orientation != 0) {
    if (std::fabs(d) > eps48)
      s = d >= 0.0 ? -1.0 : 1.0;
    else if (std::fabs(c) > eps48)
      s = c >= 0.0 ? 1.0 : -1.0;
    else
      s = b >= 0.0 ? 1.0 : -1.0;
    if (orientation < 0) s = -s;
  }
  if (normalise != 0) {
    double n[3] = {a, b, c};
    double mag = pe_vector3d_magnitude(n);
    a /= mag;
    b /= mag;
    c /= mag;
    // Dividing d as well keeps the same plane and makes |d| its distance from the origin.
    d /= mag;
  }
  plane[0] = s * a;
  plane[1] = s * b;
  plane[2] = s * c;
  plane[3] = s * d;
}

void pe_xyminmax_from_coordarray(const double coord[][2], int n, double minimum[2], double maximum[2]) {
  if (minimum == nullptr || maximum == nullptr) return;
  // Empty input yields a zero extent, the same result as a single point at the origin.
  if (coord == nullptr || n < 1) {
    minimum[0] = minimum[1] = maximum[0] = maximum[1] = 0.0;
    return;
  }
  // Seeding from the first point keeps all-negative coordinates correct.
  minimum[0] = maximum[0] = coord[0][0];
  minimum[1] = maximum[1] = coord[0][1];
  for (int i = 1; i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      if (coord[i][k] < minimum[k]) minimum[k] = coord[i][k];
      if (coord[i][k] > maximum[k]) maximum[k] = coord[i][k];
    }
  }
}

}  // extern "C"
