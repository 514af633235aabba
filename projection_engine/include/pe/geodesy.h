/*
 * Geodesy on the spheroid {a, e2}: the geodesic (type 0), the loxodrome or
 * rhumb line (type 1), the great ellipse (type 2; the great circle on a
 * sphere) and the normal section (type 3); their inverse problems (distance and
 * azimuths), direct problems (point at a distance and azimuth), segment
 * densification, crossings of a meridian and of the equator, polygon areas.
 *
 * Conventions: radians; distances in the unit of a; azimuths clockwise from
 * north in [-pi, pi]; az21 is the reverse azimuth, the direction at the second
 * point back toward the first. At the north pole the direction along meridian
 * lam has azimuth pe_delta(pi - lam), at the south pole lam. Every result goes
 * through an out-pointer that may be null. Pure functions, no errors.
 */
#ifndef PE_GEODESY_H
#define PE_GEODESY_H

#include "pe/pe_base.h"

PE_EXTERN_C_BEGIN

/* Line types. */
#define PE_LINETYPE_GEODESIC 0
#define PE_LINETYPE_LOXODROME 1
#define PE_LINETYPE_GREAT_ELLIPTIC 2
#define PE_LINETYPE_NORMAL_SECTION 3

void pe_geodesic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                          double *dist, double *az12, double *az21);
void pe_geodesic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                            double *lam2, double *phi2);

void pe_great_circle_distance(double a, double lam1, double phi1, double lam2, double phi2, double *dist,
                              double *az12, double *az21);
void pe_great_circle_coordinate(double a, double lam1, double phi1, double dist, double az, double *lam2,
                                double *phi2);
void pe_great_circle_longitude_intersect(double a, double lam1, double phi1, double az, double lam,
                                         double *phix, double *dist, double *az_start, double *az_reverse);
void pe_great_circle_equator_intersect(double a, double lam1, double phi1, double az, double *lamx,
                                       double *dist, double *az_start, double *az_reverse);
void pe_great_elliptic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double *dist, double *az12, double *az21);
void pe_great_elliptic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                                  double *lam2, double *phi2);

void pe_normal_section_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double *dist, double *az12, double *az21);
void pe_normal_section_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                                  double *lam2, double *phi2);

void pe_loxodrome_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                           double *dist, double *az12, double *az21);
void pe_loxodrome_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                             double *lam2, double *phi2);

/* Dispatch by line type (any value other than 1, 2 and 3 is the geodesic). */
void pe_geodetic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                          double *dist, double *az12, double *az21, int line_type);
void pe_geodetic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                            double *lam2, double *phi2, int line_type);

/* A line of any type set up once from a start point and azimuth, for many
 * points along it: pe_geodetic_line_position(line, d, ...) gives exactly what
 * pe_geodetic_coordinate(a, e2, lam1, phi1, d, az, ..., line_type) gives,
 * without redoing the work that depends on the start and the azimuth alone
 * (the geodesic's reduced latitude and series, the great ellipse's node and
 * eccentricity, the normal section's ellipse). The caller owns the record; it
 * holds no pointers and may be copied. Its fields are the engine's working
 * values, not an interface. */
typedef struct pe_geodesic_line_values_s {
  double sa1, ca1, su1, cu1, s2s1, c2s1, sin_alpha, big_b, b_a, c, f, one_f;
} pe_geodesic_line_values_t;
typedef struct pe_great_elliptic_line_values_s {
  double lam, phi, alpha, ep2, q90, hv, q, alpha0, node;
} pe_great_elliptic_line_values_t;
typedef struct pe_normal_section_line_values_s {
  double arc0, q90, sa, se2, cos_tilt, sin_tilt, xc, zc, cos_w, sin_w, backward;
} pe_normal_section_line_values_t;
typedef struct pe_geodetic_line_s {
  int line_type, method;
  double a, e2, lam1, phi1, az;
  union {
    pe_geodesic_line_values_t geodesic;
    pe_great_elliptic_line_values_t great_ellipse;
    pe_normal_section_line_values_t normal_section;
  } u;
} pe_geodetic_line_t;

void pe_geodetic_line_setup(pe_geodetic_line_t *line, double a, double e2, double lam1, double phi1,
                            double az, int line_type);
void pe_geodetic_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2);

/* Densification: writes the start point, points every `spacing` along the line
 * (each solved from the start) and the end point into `points` (room for
 * `capacity` pairs). spacing <= 0 asks for exactly `capacity` equally spaced
 * points. Returns the number written; 0 for a degenerate segment or a
 * capacity below 2; -n, with the array untouched, when n points are needed. */
int pe_geodetic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double points[][2], double spacing, int capacity, int line_type);
int pe_geodesic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double points[][2], double spacing, int capacity);
int pe_loxodrome_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                 double points[][2], double spacing, int capacity);
int pe_great_elliptic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                      double points[][2], double spacing, int capacity);
int pe_normal_section_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                      double points[][2], double spacing, int capacity);

/* Crossings of the geodesic through (lam1, phi1) with azimuth az: with meridian
 * lam, and the equator crossing nearest to the start (ahead or behind). The
 * outputs: the crossing, the distance to it, the azimuth at the start that
 * leads to it and the reverse azimuth at the crossing. */
void pe_geodesic_longitude_intersect(double a, double e2, double lam1, double phi1, double az, double lam,
                                     double *phix, double *dist, double *az_start, double *az_reverse);
void pe_geodesic_equator_intersect(double a, double e2, double lam1, double phi1, double az, double *lamx,
                                   double *dist, double *az_start, double *az_reverse);

/* Areas and great-circle vectors. */
double pe_cartesian_polygon_area(int n, const double points[][2]);
void pe_great_circle_distance_by_vectors(double r, double lam1, double phi1, double lam2, double phi2,
                                         double *dist, double *az1, double *az2);
double pe_geodetic_polygon_area(double a, double e2, int n, const double points[][2], int orientation,
                                int parallels, int line_type);

PE_EXTERN_C_END

#endif
