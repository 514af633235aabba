// Small helpers shared by the geodesy functions.
#ifndef PE_SRC_GEODESY_GEODESY_SUPPORT_H
#define PE_SRC_GEODESY_GEODESY_SUPPORT_H

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "numerics/math_constants.h"
#include "pe/geodesy.h"

namespace pe_geo {

using namespace pe_math;

// A latitude beyond a pole continues over it onto the opposite meridian.
inline void fold_point(double &lam, double &phi) {
  if (std::fabs(phi) > half_pi) {
    phi = (phi >= 0.0 ? pi : -pi) - phi;
    lam = pe_delta(lam + pi);
  }
}

// Brings a point given with any angles onto longitudes [-pi, pi] and
// latitudes [-pi/2, pi/2].
inline void normalize_point(double &lam, double &phi) {
  lam = pe_delta(lam);
  phi = pe_delta(phi);
  fold_point(lam, phi);
}

inline bool near_pi(double x) { return eq(std::fabs(x), pi); }
inline bool near_half_pi(double x) { return eq(std::fabs(x), half_pi); }

inline void put(double *out, double v) {
  if (out != nullptr) *out = v;
}

inline double clamp_unit(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// A direct problem with a negative distance runs the other way: s becomes its
// magnitude and alpha turns round.
inline void fold_direction(double &s, double &alpha) {
  if (s < 0.0) {
    s = -s;
    alpha = pe_delta(alpha + pi);
  }
}

// The helpers below serve the sphere of radius a (e2 = 0) and the ellipsoid
// {a, e2} alike.

// Half a meridian: the distance between antipodes.
inline double half_meridian(double a, double e2) { return is_sphere(e2) ? a * pi : 2.0 * pe_q90(a, e2); }

// The meridian arc from latitude phi to the nearer pole.
inline double arc_to_pole(double a, double e2, double phi) {
  return is_sphere(e2) ? (half_pi - std::fabs(phi)) * a : pe_q90(a, e2) - std::fabs(pe_q(a, e2, phi));
}

// The inverse problem's answers that need no solving; true when one applies,
// with the results written:
// - one point given twice (the same latitude on the same meridian, or one
//   pole): 0 apart, azimuths 0;
// - the two poles: half a meridian apart along meridian lam2, the azimuths by
//   the pole convention;
// - latitudes phi and -phi on opposite meridians (dlam = +-pi): half a
//   meridian apart, azimuths 0.
// same_meridian is the caller's test of the two longitudes, lam2 the second
// longitude in [-pi, pi] and dlam the longitude difference in [-pi, pi].
inline bool put_inverse_shortcut(double a, double e2, double phi1, double phi2, bool same_meridian,
                                 double lam2, double dlam, double *dist, double *az12, double *az21) {
  if (eq(phi1, phi2) && (same_meridian || at_pole(phi1))) {
    put(dist, 0.0);
    put(az12, 0.0);
    put(az21, 0.0);
    return true;
  }
  if (!eq(phi1, -phi2)) return false;
  if (at_pole(phi1)) {
    put(dist, half_meridian(a, e2));
    put(az12, phi1 > 0.0 ? pe_delta(pi - lam2) : lam2);
    put(az21, phi1 > 0.0 ? lam2 : pe_delta(pi - lam2));
    return true;
  }
  if (near_pi(dlam)) {
    put(dist, half_meridian(a, e2));
    put(az12, 0.0);
    put(az21, 0.0);
    return true;
  }
  return false;
}

// The start azimuth az, in [-pi, pi], turned round when it leads away from a
// meridian dlam east (dlam >= 0) or west of the start.
inline double toward_meridian(double az, double dlam) {
  double alpha = pe_delta(az);
  if ((dlam >= 0.0) != (alpha >= 0.0)) alpha = pe_delta(alpha + pi);
  return alpha;
}

// The crossings with a meridian dlam away from the start (lam1, phi1) that
// need no solving; alpha is the start azimuth from toward_meridian. True when
// one applies, with the results written:
// - the start on the meridian, or at a pole: the start itself;
// - a start heading north or south: the pole ahead;
// - a start on the equator heading east or west: along the equator.
inline bool put_meridian_crossing_shortcut(double a, double e2, double lam1, double phi1, double alpha,
                                           double dlam, double *phix, double *dist, double *az_start,
                                           double *az_reverse) {
  if (near_zero(dlam) || at_pole(phi1)) {
    put(phix, phi1);
    put(dist, 0.0);
    put(az_start, 0.0);
    put(az_reverse, 0.0);
    return true;
  }
  if (near_zero(alpha) || near_pi(alpha)) {
    double px = phi1 >= 0.0 ? half_pi : -half_pi;
    put(phix, px);
    put(dist, arc_to_pole(a, e2, phi1));
    put(az_start, half_pi - px);
    put(az_reverse, phi1 >= 0.0 ? pe_delta(pi - lam1) : pe_delta(lam1));
    return true;
  }
  if (near_zero(phi1) && near_half_pi(alpha)) {
    put(phix, 0.0);
    put(dist, a * std::fabs(dlam));
    put(az_start, dlam >= 0.0 ? half_pi : -half_pi);
    put(az_reverse, -dlam >= 0.0 ? half_pi : -half_pi);
    return true;
  }
  return false;
}

// How a line record finds its points: by the line type's own direct problem
// each time, or from the values its set-up keeps.
enum Line_method {
  line_direct = 0,
  line_vincenty,
  line_great_ellipse_node,
  line_great_ellipse,
  line_normal_section
};

// The geodesic's set-up reads the record's a, e2, lam1, phi1 and az and
// chooses its method; its position serves any distance. The great ellipse
// and the normal section set up from the start and azimuth as their direct
// problems fold them (for a distance that is not negative, off a sphere),
// leaving the method direct where their direct problems take another path;
// their positions serve distances that are positive and not near zero.
void geodesic_line_setup(pe_geodetic_line_t *line);
void geodesic_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2);
void great_elliptic_line_setup(pe_geodetic_line_t *line, double lam, double phi, double alpha);
void great_elliptic_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2);
void normal_section_line_setup(pe_geodetic_line_t *line, double lam, double phi, double alpha);
void normal_section_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2);

// Squared eccentricity of the great ellipse whose plane is inclined by
// `inclination` to the equator.
double great_ellipse_e2(double e2, double inclination);

}  // namespace pe_geo

#endif
