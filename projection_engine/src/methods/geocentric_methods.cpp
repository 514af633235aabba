// The datum methods that work on earth-centred Cartesian coordinates:
// Geocentric_Translation, the seven-parameter similarity in its Bursa_Wolf /
// Coordinate_Frame and Position_Vector sign conventions, and
// Molodensky_Badekas, which rotates about a point other than the centre.
//
// Every point goes geodetic -> geocentric on the source spheroid, through an
// affine map X' = M X + T, and back to geodetic on the target spheroid. The
// map is built once per call; its inverse is the exact matrix inverse, so a
// forward and inverse pair returns the point to round-off even with large
// rotations.
#include "methods/datum_methods.h"

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "numerics/math_constants.h"

using namespace pe_math;

namespace {

// The position in this list is not the position in parm. The Molodensky_Badekas list ends with
// 100046, while similarity() reads the scale from parm[6] and the rotation point from parm[7] to
// parm[9].
constexpr int seven_codes[] = {100040, 100041, 100042, 100043, 100044, 100045, 100046};
// Molodensky_Badekas checks the scale difference last.
constexpr int badekas_codes[] = {100040, 100041, 100042, 100043, 100044,
                                 100045, 100048, 100049, 100050, 100046};
// The pointer carries no length, so the count beside it has to equal the number of codes in the
// array: 7 here and 10 for badekas_parameters. Change both when a code is added or removed.
const pe_impl::Method_parameters seven_parameters = {seven_codes, 7};
const pe_impl::Method_parameters badekas_parameters = {badekas_codes, 10};

// One map X' = m X + t, with the row as the first index of m. Forward and inverse maps share this
// form, which is why apply() has no notion of direction.
struct Affine {
  double m[3][3];
  double t[3];
};

// The coordinate-frame rotation R3(rz) R2(ry) R1(rx) from exact sines and
// cosines: for small angles [[1, rz, -ry], [-rz, 1, rx], [ry, -rx, 1]].
void rotation(double rx, double ry, double rz, double r[3][3]) {
  // The angles are in radians, as std::cos and std::sin require. With rx = ry = 0 and rz = 0.1,
  // the first row comes out as [0.995, 0.0998, 0] and the second as [-0.0998, 0.995, 0].
  const double cx = std::cos(rx), sx = std::sin(rx);
  const double cy = std::cos(ry), sy = std::sin(ry);
  const double cz = std::cos(rz), sz = std::sin(rz);
  // The triple products depend on the order of the three turns and cannot be dropped for large
  // angles. Even with rx = ry = 0.00001 the product is 1e-10, which moves a coordinate of
  // 6,400,000 by 0.00064.
  r[0][0] = cy * cz;
  r[0][1] = sx * sy * cz + cx * sz;
  r[0][2] = sx * sz - cx * sy * cz;
  r[1][0] = -cy * sz;
  r[1][1] = cx * cz - sx * sy * sz;
  r[1][2] = sx * cz + cx * sy * sz;
  r[2][0] = sy;
  r[2][1] = -sx * cy;
  r[2][2] = cx * cy;
}

// The inverse of m by cofactors over the determinant; false when m is
// singular (a scale difference of -1 collapses every point onto T).
bool invert(const double m[3][3], double out[3][3]) {
  // The cofactors of the first row serve twice, for the determinant and as the first column of the
  // inverse. The output must not be the same array as m, because the later entries still read m
  // after out[0][0] has been written.
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // The first test catches zero and the second catches NaN and infinity, since NaN != 0.0 is true.
  // No tolerance is applied: a rotation has determinant 1, so the value here is the cube of the
  // scale, and a factor of 0.001 gives 1e-9 and is still inverted.
  if (!(det != 0.0) || !std::isfinite(det)) return false;
  const double d = 1.0 / det;
  // Each entry is the cofactor of the mirrored position, so out[0][1] belongs to m[1][0]. The
  // alternating minus signs are folded into the order of the two products.
  out[0][0] = c00 * d;
  out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * d;
  out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * d;
  out[1][0] = c01 * d;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * d;
  out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * d;
  out[2][0] = c02 * d;
  out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * d;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * d;
  return true;
}

// S = (1 + s) R and the translation T + P0 - S P0 (P0 = 0 outside
// Molodensky_Badekas).
Affine similarity(const double parm[PE_PARM_MAX], bool about_origin_point) {
  // The slots of parm are fixed: 0 to 2 hold the shift, 3 to 5 the rotations, 6 the scale
  // difference and 7 to 9 the rotation point. The last three are read only when about_origin_point
  // is true.
  Affine a;
  rotation(parm[3], parm[4], parm[5], a.m);
  // The scale difference is a plain fraction, not parts per million: 0.000001 gives k = 1.000001
  // and moves a coordinate of 6,400,000 by 6.4.
  const double k = 1.0 + parm[6];
  for (auto &row : a.m)
    for (double &v : row) v *= k;
  for (int i = 0; i < 3; ++i) a.t[i] = parm[i];
  if (about_origin_point) {
    const double p0[3] = {parm[7], parm[8], parm[9]};
    // The matrix must already carry the scale at this step. The point P0 then maps to P0 + T: with
    // k = 1.1, no rotation, P0 = (100, 0, 0) and T = (5, 0, 0), t[0] is 5 + 100 - 110 = -5, and x
    // = 100 goes to 110 - 5 = 105.
    for (int i = 0; i < 3; ++i) a.t[i] += p0[i] - (a.m[i][0] * p0[0] + a.m[i][1] * p0[1] + a.m[i][2] * p0[2]);
  }
  return a;
}

// X = M^-1 (X' - T) written as one affine map; false when M is singular.
bool inverse_of(const Affine &a, Affine &inv) {
  if (!invert(a.m, inv.m)) return false;
  // The new shift uses the inverted matrix, so it has to follow invert(). For a factor of 2 and a
  // shift of 10 the inverse is 0.5 and -5: 3 goes to 16, and 16 returns to 8 - 5 = 3.
  for (int i = 0; i < 3; ++i)
    inv.t[i] = -(inv.m[i][0] * a.t[0] + inv.m[i][1] * a.t[1] + inv.m[i][2] * a.t[2]);
  return true;
}

// With an identity matrix the inverse is just the negated shift, so a sign of -1 replaces the
// matrix inversion and there is no singular case to handle.
Affine translation(const double parm[PE_PARM_MAX], double sign) {
  Affine a = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {sign * parm[0], sign * parm[1], sign * parm[2]}};
  return a;
}

// Converts the points in place from the spheroid `from` to the spheroid `to`. Each coord pair
// holds longitude first and latitude second, in radians. The heights array may be null, and a
// count of zero or less is handed back without touching the arrays.
int apply(const double from[2], const double to[2], const Affine &a, int n, double coord[][2],
          double *heights) {
  if (n <= 0) return n;
  for (int i = 0; i < n; ++i) {
    // Without a heights array each point is taken to lie on the source spheroid, and the height
    // computed for the target is dropped further down.
    const double h = heights ? heights[i] : 0.0;
    double x, y, z;
    // The conversion takes latitude before longitude, the reverse of the order in coord, so the
    // indices 1 and 0 are deliberately crossed here and again when the result is stored.
    pe_curv_to_cart(from[0], from[1], coord[i][1], coord[i][0], h, &x, &y, &z);
    // Each output row needs all three inputs, so the results go into new variables. Writing back
    // into x would spoil the next two rows.
    const double xp = a.m[0][0] * x + a.m[0][1] * y + a.m[0][2] * z + a.t[0];
    const double yp = a.m[1][0] * x + a.m[1][1] * y + a.m[1][2] * z + a.t[1];
    const double zp = a.m[2][0] * x + a.m[2][1] * y + a.m[2][2] * z + a.t[2];
    double phi, lam, hp;
    pe_cart_to_curv(to[0], to[1], xp, yp, zp, &phi, &lam, &hp);
    // Latitudes beyond a pole are held at exactly plus or minus half_pi. NaN fails both
    // comparisons and passes through unchanged, so a failed point is not turned into a pole.
    coord[i][1] = phi > half_pi ? half_pi : (phi < -half_pi ? -half_pi : phi);
    coord[i][0] = pe_delta(lam);
    if (heights) heights[i] = hp;
  }
  return pe_impl::count_finite(n, coord, heights);
}

// No inverse exists: every point is lost rather than divided by zero.
int unconvertible(int n, double coord[][2], double *heights) {
  if (n <= 0) return n;
  const double nan = std::nan("");
  for (int i = 0; i < n; ++i) {
    coord[i][0] = coord[i][1] = nan;
    if (heights) heights[i] = nan;
  }
  return 0;
}

int similarity_fwd(const double s1[2], const double s2[2], const double parm[PE_PARM_MAX], bool about_point,
                   int n, double coord[][2], double *heights) {
  return apply(s1, s2, similarity(parm, about_point), n, coord, heights);
}

// The inverse matrix belongs to the map from s1 to s2, so the spheroids are swapped in the call to
// apply(). The count is tested first, which avoids building a matrix when there are no points.
int similarity_inv(const double s1[2], const double s2[2], const double parm[PE_PARM_MAX], bool about_point,
                   int n, double coord[][2], double *heights) {
  if (n <= 0) return n;
  Affine inv;
  if (!inverse_of(similarity(parm, about_point), inv)) return unconvertible(n, coord, heights);
  return apply(s2, s1, inv, n, coord, heights);
}

// Position_Vector is Bursa_Wolf with the rotations turned the other way.
void negate_rotations(const double parm[PE_PARM_MAX], double out[PE_PARM_MAX]) {
  // Writing to a separate array leaves the caller's parameters unchanged. Turning the three signs
  // is not the same as inverting the rotation, because the order of the turns stays R3 R2 R1. The
  // two agree only to first order in the angles, so the inverse functions still need the true
  // matrix inverse.
  for (int i = 0; i < PE_PARM_MAX; ++i) out[i] = parm[i];
  for (int i = 3; i <= 5; ++i) out[i] = -parm[i];
}

}  // namespace

extern "C" {

int pe_mth_geocentric_translation_fwd(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                      const double parm[PE_PARM_MAX], int n, double coord[][2],
                                      double *heights) {
  return apply(s1, s2, translation(parm, 1.0), n, coord, heights);
}
// Going back needs both changes together: the spheroids trade places and the shift changes sign.
int pe_mth_geocentric_translation_inv(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                      const double parm[PE_PARM_MAX], int n, double coord[][2],
                                      double *heights) {
  return apply(s2, s1, translation(parm, -1.0), n, coord, heights);
}
PE_TRANSLATION_ONLY_METHOD(geocentric_translation)

int pe_mth_bursa_wolf_fwd(const pe_geogtran_t *, const double s1[2], const double s2[2],
                          const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return similarity_fwd(s1, s2, parm, false, n, coord, heights);
}
int pe_mth_bursa_wolf_inv(const pe_geogtran_t *, const double s1[2], const double s2[2],
                          const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return similarity_inv(s1, s2, parm, false, n, coord, heights);
}
int pe_mth_bursa_wolf_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_impl::store_method_defaults(seven_parameters, parms);
}
int pe_mth_bursa_wolf_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_impl::check_method_parameters(seven_parameters, parms, name, err);
}
// No data file is involved, so the answer is 1 without looking at the parameters.
int pe_mth_bursa_wolf_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

// Coordinate_Frame has no arithmetic of its own. It calls through the Bursa_Wolf record, so a
// change to that record's functions changes this method too.
int pe_mth_coordinate_frame_fwd(const pe_geogtran_t *tran, const double s1[2], const double s2[2],
                                const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return pe_mth_bursa_wolf_vector.forward(tran, s1, s2, parm, n, coord, heights);
}
int pe_mth_coordinate_frame_inv(const pe_geogtran_t *tran, const double s1[2], const double s2[2],
                                const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return pe_mth_bursa_wolf_vector.inverse(tran, s1, s2, parm, n, coord, heights);
}
int pe_mth_coordinate_frame_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_mth_bursa_wolf_vector.defaults(parms);
}
int pe_mth_coordinate_frame_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_mth_bursa_wolf_vector.valid(parms, name, err);
}
int pe_mth_coordinate_frame_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

int pe_mth_position_vector_fwd(const pe_geogtran_t *tran, const double s1[2], const double s2[2],
                               const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  double flipped[PE_PARM_MAX];
  negate_rotations(parm, flipped);
  return pe_mth_bursa_wolf_vector.forward(tran, s1, s2, flipped, n, coord, heights);
}
// The signs are turned exactly as in the forward function, and the inverse is then taken of that
// same map. Turning them in only one direction would break the round trip.
int pe_mth_position_vector_inv(const pe_geogtran_t *tran, const double s1[2], const double s2[2],
                               const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  double flipped[PE_PARM_MAX];
  negate_rotations(parm, flipped);
  return pe_mth_bursa_wolf_vector.inverse(tran, s1, s2, flipped, n, coord, heights);
}
// Defaults and checks go to Bursa_Wolf unchanged, because the signs are turned only in the
// temporary copy made for a calculation. The stored parameters keep the Position_Vector
// convention.
int pe_mth_position_vector_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_mth_bursa_wolf_vector.defaults(parms);
}
int pe_mth_position_vector_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_mth_bursa_wolf_vector.valid(parms, name, err);
}
int pe_mth_position_vector_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

// The flag true brings in the rotation point from parm[7] to parm[9]. With that point at zero the
// result equals Bursa_Wolf.
int pe_mth_molodensky_badekas_fwd(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                  const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return similarity_fwd(s1, s2, parm, true, n, coord, heights);
}
int pe_mth_molodensky_badekas_inv(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                  const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return similarity_inv(s1, s2, parm, true, n, coord, heights);
}
int pe_mth_molodensky_badekas_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {
  return pe_impl::store_method_defaults(badekas_parameters, parms);
}
int pe_mth_molodensky_badekas_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return pe_impl::check_method_parameters(badekas_parameters, parms, name, err);
}
int pe_mth_molodensky_badekas_usable(pe_parameter_t *(*)[PE_PARM_MAX]) { return 1; }

}  // extern "C"
