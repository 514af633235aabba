// Planar polygon area, great-circle distance and end azimuths by vectors, and
// the area of a polygon on the ellipsoid whose edges follow a line type, as a
// sum of spherical excesses on the authalic sphere.
#include <cstring>

#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "pe/pe_memory.h"

using namespace pe_geo;

namespace {

// Computes plane and ellipsoidal polygon areas, plus distance and azimuths on a sphere, on top of
// small 3-vector helpers. The ellipsoidal area walks a closed copy of the ring edge by edge, cuts
// long edges into short pieces, moves their latitudes to the authalic sphere and asks the
// great-circle routine for the two end azimuths of a piece. Those azimuths give the signed area
// between the piece and the south pole, and the running sum becomes the polygon's area. Angles are
// in radians, and geographic pairs hold longitude first.
struct Vec3 {
  double v[3];
};

Vec3 unit(double phi, double lam) {
  Vec3 p;
  pe_curv_to_cart(1.0, 0.0, phi, lam, 0.0, &p.v[0], &p.v[1], &p.v[2]);
  return p;
}

Vec3 cross(const Vec3 &a, const Vec3 &b) {
  Vec3 c;
  pe_vector3d_cross_product(a.v, b.v, c.v);
  return c;
}

double dot(const Vec3 &a, const Vec3 &b) { return pe_vector3d_dot_product(a.v, b.v); }
double norm(const Vec3 &a) { return pe_vector3d_magnitude(a.v); }

// atan2(+-|p x q|, p . q): the angle from p to q, signed by the test.
double signed_angle(const Vec3 &p, const Vec3 &q, bool positive) {
  double s = norm(cross(p, q));
  return std::atan2(positive ? s : -s, dot(p, q));
}

// Merges two computations of the same azimuth. Both are brought to a common range before averaging
// and the mean is reduced again.
double average_angle(double x, double y) {
  return pe_delta((pe_delta_center(x, two_pi) + pe_delta_center(y, two_pi)) * 0.5);
}

bool pole52(double phi) { return eq_eps(std::fabs(phi), half_pi, eps52); }
bool pole48(double phi) { return eq_eps(std::fabs(phi), half_pi, eps48); }

// A buffer of coordinate pairs from the engine's allocator.
class Pairs {
 public:
  explicit Pairs(int n) : n_(n) {
    // At least one pair is requested even for n of 0 or less, so a null pointer means that the
    // allocation failed. Callers must test ok() before indexing.
    p_ = static_cast<double(*)[2]>(pe_allocate_rtn(sizeof(double[2]) * (n > 0 ? n : 1), 0, 0));
  }
  ~Pairs() { pe_deallocate_rtn(p_, 0, 0); }
  // The destructor frees the buffer, so a copy would free it a second time.
  Pairs(const Pairs &) = delete;
  Pairs &operator=(const Pairs &) = delete;
  bool ok() const { return p_ != nullptr; }
  double (*data())[2] { return p_; }
  double *operator[](int i) { return p_[i]; }
  int size() const { return n_; }

 private:
  double (*p_)[2] = nullptr;
  int n_;
};

}  // namespace

extern "C" {

double pe_cartesian_polygon_area(int n, const double points[][2]) {
  if (points == nullptr || n < 3) return 0.0;
  int m = n;
  // A repeated first vertex is dropped; the modulo below closes the ring in either case.
  if (eq(points[n - 1][0], points[0][0]) && eq(points[n - 1][1], points[0][1])) m = n - 1;
  double x0 = points[0][0], y0 = points[0][1];
  double sum = 0.0;
  for (int i = 1; i <= m; ++i) {
    const double *p = points[i - 1];
    const double *q = points[i % m];
    // Shoelace term taken relative to the first vertex, which keeps the products small for
    // coordinates far from the origin. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 =
    // 2, hence area 1.
    sum += (p[0] - x0) * (q[1] - y0) - (q[0] - x0) * (p[1] - y0);
  }
  return std::fabs(sum) * 0.5;
}

// Both azimuths look from their own point towards the other one. On the equator with the second
// point 90 degrees east, az1 is pi/2 and az2 is -pi/2.
void pe_great_circle_distance_by_vectors(double r, double lam1, double phi1, double lam2, double phi2,
                                         double *dist, double *az1, double *az2) {
  if (dist == nullptr && az1 == nullptr && az2 == nullptr) return;
  normalize_point(lam1, phi1);
  normalize_point(lam2, phi2);
  double d = pe_delta(lam2 - lam1);
  if (put_inverse_shortcut(r, 0.0, phi1, phi2, eq(lam1, lam2), lam2, d, dist, az1, az2)) return;
  // Meridians meet at a pole, so the cross products cannot define an azimuth there. The distance
  // is the latitude difference, and the azimuth at the pole is expressed through the other point's
  // longitude.
  if (pole48(phi1)) {
    put(dist, r * std::fabs(phi1 - phi2));
    put(az1, phi1 < 0.0 ? lam2 : pe_delta(pi - lam2));
    put(az2, phi1 < 0.0 ? pi : 0.0);
    return;
  }
  if (pole48(phi2)) {
    put(dist, r * std::fabs(phi2 - phi1));
    put(az1, phi2 >= 0.0 ? 0.0 : pi);
    put(az2, phi2 >= 0.0 ? pe_delta(pi - lam1) : lam1);
    return;
  }
  // Just the longitude difference matters, so the first point is turned to longitude 0. The length
  // of the cross product is the sine of the arc and the dot product its cosine, which keeps atan2
  // accurate for short and long arcs alike.
  Vec3 w1 = unit(phi1, 0.0), w2 = unit(phi2, d);
  Vec3 n = cross(w1, w2);
  double len = norm(n);
  put(dist, r * std::atan2(len, dot(w1, w2)));
  if (az1 == nullptr && az2 == nullptr) return;
  Vec3 nh{{n.v[0] / len, n.v[1] / len, n.v[2] / len}};
  // The same arc seen with the second point at longitude 0. Its normal has the same length, so len
  // serves for both; it must not be zero, which excludes coincident and opposite points.
  Vec3 mm = cross(unit(phi2, 0.0), unit(phi1, -d));
  Vec3 mh{{mm.v[0] / len, mm.v[1] / len, mm.v[2] / len}};
  // Normal of the meridian plane at longitude 0; q(t) is the normal at longitude t. The angle
  // between a meridian's normal and the arc's normal is the azimuth where they cross.
  const Vec3 north{{0.0, -1.0, 0.0}};
  auto q = [](double t) { return Vec3{{std::sin(t), -pe_cos(t), 0.0}}; };
  // Negating the dot product yields the supplement, which turns the onward direction at the far
  // end into the direction back.
  auto against = [](const Vec3 &qv, const Vec3 &x, bool positive) {
    double s = norm(cross(qv, x));
    return std::atan2(positive ? s : -s, -dot(qv, x));
  };
  // The azimuth is found once in each of the two frames and averaged. It is positive when the
  // other point lies to the east, hence d here and -d for az2.
  if (az1 != nullptr) {
    double a = signed_angle(north, nh, d >= 0.0);
    double b = against(q(-d), mh, d >= 0.0);
    *az1 = average_angle(a, b);
  }
  if (az2 != nullptr) {
    double c = against(q(d), nh, -d >= 0.0);
    double e = signed_angle(north, mh, -d >= 0.0);
    *az2 = average_angle(c, e);
  }
}

// The sum holds signed areas on a unit sphere between the edges and the south pole. For (0,0),
// (90,0) and the north pole on a sphere, orientation 0 gives -pi/2 + pi = pi/2, an eighth of the
// sphere; a nonzero orientation gives the remaining 7 pi/2. A result of 0 also stands for unusable
// input or failed allocation.
double pe_geodetic_polygon_area(double a, double e2, int n, const double points[][2], int orientation,
                                int parallels, int line_type) {
  if (points == nullptr || n < 3) return 0.0;
  if (line_type < 0 || line_type > 3) line_type = PE_LINETYPE_GEODESIC;
  const bool sph = is_sphere(e2);
  // Scales with the axis so that a piece spans the same angle on a body of another size: 1000 for
  // an axis of 6378137.
  const double spacing = a * 1000.0 / 6378137.0;

  // The ring, closed, starting at a vertex that is not at a pole.
  double closing = 0.0;
  pe_geodetic_distance(a, e2, points[0][0], points[0][1], points[n - 1][0], points[n - 1][1], &closing,
                       nullptr, nullptr, line_type);
  // Testing by distance also recognises a closing vertex whose longitude is written differently.
  int m = (closing == 0.0 || std::fabs(closing) <= eps48) ? n - 1 : n;  // distinct vertices
  int first = 0;
  while (first < m && pole48(points[first][1])) ++first;
  // A pole vertex borrows its longitude from the vertex before it, so the walk needs a start that
  // has its own. A ring lying wholly at the poles has no area.
  if (first == m) return 0.0;
  Pairs ring(m + 1);
  if (!ring.ok()) return 0.0;
  for (int i = 0; i < m; ++i) {
    ring[i][0] = points[(first + i) % m][0];
    ring[i][1] = points[(first + i) % m][1];
  }
  ring[m][0] = ring[0][0];
  ring[m][1] = ring[0][1];

  double block[18];
  if (!sph) pe_beta_authalic_constants(e2, block, 0);
  auto authalic = [&](double phi) { return sph ? phi : pe_phi_to_beta_wconst(e2, phi, block); };
  const double sign = orientation != 0 ? 1.0 : -1.0;
  const bool along_parallels = parallels != 0 || line_type == PE_LINETYPE_LOXODROME;

  double sum = 0.0;
  for (int i = 1; i <= m; ++i) {
    double l0 = ring[i - 1][0], p0 = ring[i - 1][1];
    double l1 = ring[i][0], p1 = ring[i][1];
    double dl = pe_delta(l1 - l0) * sign;
    bool same_lat = eq_eps(p0, p1, eps52);
    if ((same_lat && pole52(p0)) || (eq_eps(dl, 0.0, eps52) && same_lat)) continue;
    if (pole52(p1)) {
      // The pole takes the longitude of the edge that reaches it. Storing it in the ring lets the
      // next edge count the whole turn made at the pole.
      ring[i][0] = l1 = l0;
      dl = 0.0;
    }
    if (along_parallels && same_lat) {
      // Exact area between the south pole and a parallel, on a unit sphere, over the width dl.
      sum += (std::sin(authalic(p0)) + 1.0) * dl;
      continue;
    }
    if (pole52(p1)) continue;
    if (pole52(p0)) {
      // Leaving the north pole sweeps a full lune of area 2 dl; leaving the south pole sweeps
      // nothing.
      if (p0 > 0.0) sum += 2.0 * dl;
      continue;
    }
    if (eq_eps(l0, l1, eps52)) continue;

    double length = 0.0;
    // On a sphere, line types other than the loxodrome keep length 0 and so go in as one
    // great-circle arc.
    if (!sph || line_type == PE_LINETYPE_LOXODROME)
      pe_geodetic_distance(a, e2, l0, p0, l1, p1, &length, nullptr, nullptr, line_type);
    int parts = 2;
    if (std::isfinite(length) && length > spacing) {
      // Counts points, not pieces: length 2500 at spacing 1000 gives 3 + 1 = 4. The cap is applied
      // before the cast, since a larger double might not fit an int.
      double wanted = std::ceil(length / spacing) + 1.0;
      parts = wanted < 16777216.0 ? static_cast<int>(wanted) : 16777216;
    }
    Pairs pts(parts);
    if (!pts.ok()) return 0.0;
    if (parts > 2) {
      int got = pe_geodetic_densify_segment(a, e2, l0, p0, l1, p1, pts.data(), spacing, parts, line_type);
      // If densifying yields no usable line, the edge falls back to its two end points.
      if (got < 2) {
        parts = 2;
      } else {
        parts = got;
      }
    }
    if (parts == 2) {
      pts[0][0] = l0;
      pts[0][1] = p0;
      pts[1][0] = l1;
      pts[1][1] = p1;
    }
    double prev_beta = authalic(pts[0][1]);
    for (int j = 1; j < parts; ++j) {
      double beta = authalic(pts[j][1]);
      double a1, a2;
      pe_great_circle_distance_by_vectors(1.0, pts[j - 1][0], prev_beta, pts[j][0], beta, nullptr, &a1, &a2);
      double delta = pe_delta(pts[j][0] - pts[j - 1][0]) * sign;
      // Excess of the triangle formed with the south pole: its angles are |delta|, pi - |a1| and
      // pi - |a2|, less pi. The sign follows the direction of travel, so areas outside the ring
      // cancel.
      sum += delta + (pi - std::fabs(a1) - std::fabs(a2)) * (delta >= 0.0 ? 1.0 : -1.0);
      prev_beta = beta;
    }
  }
  // A tiny negative sum is rounding noise and just loses its sign. A larger one means that the
  // other side of the ring is wanted, so the whole sphere, 4 pi, is added.
  if (sum < 0.0) sum = sum > -4e-13 ? std::fabs(sum) : sum + 12.566370614359172;
  double r = sph ? a : pe_auth_r(a, e2);
  return r * sum * r;
}

}  // extern "C"
