// The affine and two-dimensional projective planar transformation methods.
#include "internal/planar_methods.h"

#include "pe/pe_array.h"

namespace {

// Neither below nor above 0: zero or NaN.
bool singular(double d) { return !(d < 0.0) && !(d > 0.0); }

}  // namespace

extern "C" {

// Works in place, so x and y are read before either coordinate is overwritten: the second row
// still needs the old x. The six coefficients are two rows of three, with the shift last in each
// row. Returns n, or 0 with nothing changed when there are no points or an array is null.
int pe_htm_affine_parametric_fwd(const void *, const double *a, int n, double coord[][2]) {
  if (n <= 0 || a == nullptr || coord == nullptr) return 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    coord[i][0] = a[0] * x + a[1] * y + a[2];
    coord[i][1] = a[3] * x + a[4] * y + a[5];
  }
  return n;
}

int pe_htm_affine_parametric_inv(const void *, const double *a, int n, double coord[][2]) {
  if (n <= 0 || a == nullptr || coord == nullptr) return 0;
  // Inverts the matrix once for all points. For a = {2, 0, 10, 0, 4, 20}, d is 8, p is 0.5, t is
  // 0.25 and both shifts are -5, so the forward's (12, 24) goes back to (1, 1).
  double d = a[0] * a[4] - a[1] * a[3];
  // Leaving before the loop keeps the coordinates as they were when the matrix has no inverse.
  if (singular(d)) return 0;
  double p = a[4] / d, q = -a[1] / d, r = (a[1] * a[5] - a[2] * a[4]) / d;
  double s = -a[3] / d, t = a[0] / d, u = (a[2] * a[3] - a[0] * a[5]) / d;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    coord[i][0] = p * x + q * y + r;
    coord[i][1] = s * x + t * y + u;
  }
  return n;
}

int pe_htm_2d_projective_parametric_fwd(const void *, const double *a, int n, double coord[][2]) {
  if (n <= 0 || a == nullptr || coord == nullptr) return 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    // The ninth matrix element is fixed at 1, so eight coefficients are enough. With a[6] and a[7]
    // both 0, w is 1 and the result is the affine one.
    double w = a[6] * x + a[7] * y + 1.0;
    coord[i][0] = (a[0] * x + a[1] * y + a[2]) / w;
    coord[i][1] = (a[3] * x + a[4] * y + a[5]) / w;
  }
  return n;
}

int pe_htm_2d_projective_parametric_inv(const void *, const double *a, int n, double coord[][2]) {
  if (n <= 0 || a == nullptr || coord == nullptr) return 0;
  // The adjugate of the forward matrix; the determinant cancels.
  double m = a[2] * a[3] - a[0] * a[5];
  double o = a[1] * a[5] - a[2] * a[4];
  double r = a[0] * a[4] - a[1] * a[3];
  // The determinant, expanded along the matrix's last row. It serves as a test and is not divided
  // by, because it would scale w and both numerators alike.
  double t = m * a[7] + o * a[6] + r;
  if (singular(t)) return 0;
  double u = a[1] * a[6] - a[0] * a[7];
  double v = a[3] * a[7] - a[4] * a[6];
  double p1 = a[4] - a[5] * a[7], p2 = a[2] * a[7] - a[1];
  double p3 = a[5] * a[6] - a[3], p4 = a[0] - a[2] * a[6];
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    // For a = {2, 0, 0, 0, 2, 0, 1, 0} the forward takes (3, 1) to (1.5, 0.5). Here v is -2 and r
    // is 4, so w is 1 and the point comes back as (3, 1).
    double w = v * x + u * y + r;
    coord[i][0] = (p1 * x + p2 * y + o) / w;
    coord[i][1] = (p3 * x + p4 * y + m) / w;
  }
  return n;
}

pe_array_t *pe_htm_affine_parametric_array(void) {
  const double identity[6] = {1, 0, 0, 0, 1, 0};
  return pe_array_new("Coefficients", 6, identity);
}

pe_array_t *pe_htm_2d_projective_parametric_array(void) {
  const double identity[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  return pe_array_new("Coefficients", 8, identity);
}

// The values are positional, so they must stay in the member order of pe_htm_vector_t.
const pe_htm_vector_t pe_htm_affine_parametric_vector = {119624,
                                                         "WEXO",
                                                         "10.2.1",
                                                         "Affine_Parametric",
                                                         pe_htm_affine_parametric_fwd,
                                                         pe_htm_affine_parametric_inv,
                                                         pe_htm_affine_parametric_array};

const pe_htm_vector_t pe_htm_2d_projective_parametric_vector = {119625,
                                                                "WEXO",
                                                                "10.2.1",
                                                                "2D_Projective_Parametric",
                                                                pe_htm_2d_projective_parametric_fwd,
                                                                pe_htm_2d_projective_parametric_inv,
                                                                pe_htm_2d_projective_parametric_array};

}  // extern "C"
