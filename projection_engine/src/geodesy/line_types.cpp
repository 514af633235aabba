// Dispatch of the inverse and direct problems by line type, lines set up once
// for many points, and segment densification along any line type. Densified
// points are each solved from the start point, so errors do not accumulate
// along the segment; the start's share of the work is done once.
#include <climits>

#include "geodesy/geodesy_support.h"
#include "pe/geodesy.h"

using namespace pe_geo;

extern "C" {

// A line_type that matches none of the cases is solved as a geodesic; pe_geodetic_coordinate and
// pe_geodetic_line_setup follow the same rule, so the three must change together.
void pe_geodetic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                          double *dist, double *az12, double *az21, int line_type) {
  switch (line_type) {
    case PE_LINETYPE_LOXODROME:
      pe_loxodrome_distance(a, e2, lam1, phi1, lam2, phi2, dist, az12, az21);
      break;
    case PE_LINETYPE_GREAT_ELLIPTIC:
      pe_great_elliptic_distance(a, e2, lam1, phi1, lam2, phi2, dist, az12, az21);
      break;
    case PE_LINETYPE_NORMAL_SECTION:
      pe_normal_section_distance(a, e2, lam1, phi1, lam2, phi2, dist, az12, az21);
      break;
    default:
      pe_geodesic_distance(a, e2, lam1, phi1, lam2, phi2, dist, az12, az21);
      break;
  }
}

void pe_geodetic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                            double *lam2, double *phi2, int line_type) {
  switch (line_type) {
    case PE_LINETYPE_LOXODROME:
      pe_loxodrome_coordinate(a, e2, lam1, phi1, dist, az, lam2, phi2);
      break;
    case PE_LINETYPE_GREAT_ELLIPTIC:
      pe_great_elliptic_coordinate(a, e2, lam1, phi1, dist, az, lam2, phi2);
      break;
    case PE_LINETYPE_NORMAL_SECTION:
      pe_normal_section_coordinate(a, e2, lam1, phi1, dist, az, lam2, phi2);
      break;
    default:
      pe_geodesic_coordinate(a, e2, lam1, phi1, dist, az, lam2, phi2);
      break;
  }
}

void pe_geodetic_line_setup(pe_geodetic_line_t *line, double a, double e2, double lam1, double phi1,
                            double az, int line_type) {
  line->line_type = line_type;
  line->method = line_direct;
  // The fallback method: each position is then solved in full by pe_geodetic_coordinate. It stays
  // in force for loxodromes, for the great ellipse and normal section on a sphere, and for starts
  // that their setup functions decline, such as the poles.
  line->a = a;
  line->e2 = e2;
  line->lam1 = lam1;
  line->phi1 = phi1;
  line->az = az;
  if (line_type == PE_LINETYPE_LOXODROME) return;  // a closed form per point; nothing to keep
  if (line_type != PE_LINETYPE_GREAT_ELLIPTIC && line_type != PE_LINETYPE_NORMAL_SECTION) {
    // Only the line is passed on, so the inputs above must be stored first.
    geodesic_line_setup(line);
    return;
  }
  if (is_sphere(e2)) return;
  double alpha = pe_delta(az), lam = lam1, phi = phi1;
  // Works on copies; the line keeps the start as the caller gave it, for the direct problem.
  normalize_point(lam, phi);
  if (line_type == PE_LINETYPE_GREAT_ELLIPTIC)
    great_elliptic_line_setup(line, lam, phi, alpha);
  else
    normal_section_line_setup(line, lam, phi, alpha);
}

// The line is only read, so one setup serves any number of distances in any order.
void pe_geodetic_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2) {
  if (lam2 == nullptr && phi2 == nullptr) return;
  if (line->method == line_vincenty) {
    geodesic_line_position(line, dist, lam2, phi2);
    return;
  }
  // The great ellipse and the normal section were set up for the azimuth
  // that distances ahead run along; the direct problem answers the others
  // and the start.
  if (line->method == line_direct || near_zero(dist) || dist < 0.0) {
    pe_geodetic_coordinate(line->a, line->e2, line->lam1, line->phi1, dist, line->az, lam2, phi2,
                           line->line_type);
    return;
  }
  if (line->line_type == PE_LINETYPE_GREAT_ELLIPTIC)
    great_elliptic_line_position(line, dist, lam2, phi2);
  else
    normal_section_line_position(line, dist, lam2, phi2);
}

// Returns the number of points written, 0 when the segment has no usable length or capacity is
// below 2, or a negative count when spacing asks for more points than fit. Nothing is written
// unless the result is positive.
int pe_geodetic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double points[][2], double spacing, int capacity, int line_type) {
  // A null array therefore yields 0, not the count that would be needed.
  if (points == nullptr) capacity = 0;
  double l1 = pe_delta(lam1), l2 = pe_delta(lam2);
  double d = 0.0, az = 0.0;
  pe_geodetic_distance(a, e2, l1, phi1, l2, phi2, &d, &az, nullptr, line_type);
  if (!std::isfinite(d) || d == 0.0 || std::fabs(d) <= eps48 || capacity <= 1) return 0;
  int n;
  double step;
  if (spacing > 0.0) {
    double c = d / spacing + 1.0;
    // Written as a negation so that NaN is caught too; the margin of 1 leaves room for the extra
    // end point added below.
    if (!(c <= static_cast<double>(INT_MAX) - 1.0)) return -INT_MAX;
    double f = std::floor(c);
    // A remainder adds one point for the end. With d = 10 and spacing 3, c is 4.33 and n is 5:
    // points at 0, 3, 6, 9 and 10, the last gap being shorter. With d = 9, c is exactly 4 and no
    // point is added.
    n = static_cast<int>(f) + (c > f ? 1 : 0);
    // The caller can enlarge the array to the negated result and call again.
    if (n > capacity) return -n;
    step = spacing;
  } else {
    // Without a positive spacing the whole array is filled evenly: d = 10 and capacity 5 give a
    // step of 2.5.
    n = capacity;
    step = d / (capacity - 1);
  }
  points[0][0] = l1;
  points[0][1] = phi1;
  pe_geodetic_line_t line;
  pe_geodetic_line_setup(&line, a, e2, l1, phi1, az, line_type);
  for (int i = 1; i < n - 1; ++i) pe_geodetic_line_position(&line, i * step, &points[i][0], &points[i][1]);
  // The end is copied from the input, not solved, so the segment closes exactly on it; its
  // longitude is the one wrapped by pe_delta.
  points[n - 1][0] = l2;
  points[n - 1][1] = phi2;
  return n;
}

int pe_geodesic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double points[][2], double spacing, int capacity) {
  return pe_geodetic_densify_segment(a, e2, lam1, phi1, lam2, phi2, points, spacing, capacity,
                                     PE_LINETYPE_GEODESIC);
}

// The loxodrome keeps nothing from the setup, so each inner point costs a full direct solution.
int pe_loxodrome_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                 double points[][2], double spacing, int capacity) {
  return pe_geodetic_densify_segment(a, e2, lam1, phi1, lam2, phi2, points, spacing, capacity,
                                     PE_LINETYPE_LOXODROME);
}

int pe_great_elliptic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                      double points[][2], double spacing, int capacity) {
  return pe_geodetic_densify_segment(a, e2, lam1, phi1, lam2, phi2, points, spacing, capacity,
                                     PE_LINETYPE_GREAT_ELLIPTIC);
}

// The section plane holds the ellipsoid normal at the first point, so exchanging the ends
// generally gives a different curve, not the same points in reverse.
int pe_normal_section_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                      double points[][2], double spacing, int capacity) {
  return pe_geodetic_densify_segment(a, e2, lam1, phi1, lam2, phi2, points, spacing, capacity,
                                     PE_LINETYPE_NORMAL_SECTION);
}

}  // extern "C"
