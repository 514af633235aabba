// Geodesy, notations, coordinate transformations and projected-system facts
// as classes of WEXO_Torvik_PE. Every member is static or an accessor and
// forwards to one pe_ function; point arrays are n (x, y) pairs of doubles
// (longitude, latitude in the geographic system's unit, or easting,
// northing in the projected system's unit) changed in place where the
// operation converts them; notation strings are arrays of n caller buffers.
#ifndef PE_GEODESY_WRAPPERS_H
#define PE_GEODESY_WRAPPERS_H

#include "pe/geodesy.h"
#include "pe/pe_wrappers.h"
#include "pe/projection_drivers.h"

#include <stdint.h>

namespace WEXO_Torvik_PE {

typedef double PeDouble;

// The engine's projected-system facts record.
class PePCSInfo {
 public:
  static PePCSInfo *generate(PeProjcs *pcs, int flags);
  static PePCSInfo *generate(PeProjcs *pcs);  // flags 1
  void Delete();
  double getCentralMeridian() const { return central_meridian_; }
  double getDomainMinx() const { return minx_; }
  double getDomainMiny() const { return miny_; }
  double getDomainMaxx() const { return maxx_; }
  double getDomainMaxy() const { return maxy_; }
  int getNorthPoleLocation() const { return poles_ & 0x3; }
  int getNorthPoleGeometry() const { return (poles_ >> 2) & 0x3; }
  int getSouthPoleLocation() const { return (poles_ >> 4) & 0x3; }
  int getSouthPoleGeometry() const { return (poles_ >> 6) & 0x3; }
  bool isHorizonEdgeDuplicated() const { return (flags1_ & 0x01) != 0; }
  bool isHorizonConvexHull() const { return (flags1_ & 0x02) != 0; }
  bool isEntireWorld() const { return (flags1_ & 0x04) != 0; }
  bool isDensificationNeeded() const { return (flags1_ & 0x08) != 0; }
  bool isCentralMeridianVertical() const { return (flags1_ & 0x10) != 0; }
  bool isDomainPresent() const { return (flags1_ & 0x20) != 0; }
  bool isPcsLineHorizonPresent() const { return (flags1_ & 0x40) != 0; }
  bool isGcsHorizonMultiOverlap() const { return (flags1_ & 0x80) != 0; }
  bool isPannableRectangle() const { return (flags2_ & 0x01) != 0; }

 private:
  PePCSInfo() = delete;
  double central_meridian_, minx_, miny_, maxx_, maxy_;
  uint8_t poles_, flags1_, flags2_;
};

// One element of a horizon array (the layout of pe_horizon_t).
class PeHorizon {
 public:
  PeHorizon() : nump_(0), kind_(0), inclusive_(0), replicate_(0), size_(0), coord_(nullptr) {}
  int getNump() const { return nump_; }
  int getKind() const { return kind_; }
  int getInclusive() const { return inclusive_; }
  int getReplicate() const { return replicate_; }
  int getSize() const { return size_; }
  double *getCoord() const { return coord_; }
  // Frees the whole array this element begins (null-safe through the pointer).
  void Delete();

 private:
  int32_t nump_, kind_, inclusive_, replicate_, size_;
  double *coord_;
};

class PeCSTransformations {
 public:
  static int geogToProj(PeProjcs *pcs, int n, double points[][2]);
  static int projToGeog(PeProjcs *pcs, int n, double points[][2]);
  static int projToGeogCenter(PeProjcs *pcs, int n, double points[][2], double center);
  // direction 1: geographic to projected; 0: projected to geographic.
  static int projGeog(PeProjcs *pcs, int n, double points[][2], int direction);
};

// A system's forward read once, for a caller that projects a point at a time
// with the same system: geogToProj's results without its per-call reading.
class PeProjcsForward {
 public:
  // False when the system cannot project forward; project then converts
  // nothing and returns 0.
  bool setup(PeProjcs *pcs);
  int project(int n, double points[][2]) const;

 private:
  pe_projection_setup_t setup_{};
};

class PeGTTransformations {
 public:
  static int geogToGeog(PeGeogtran *gt, int n, double points[][2], double *heights, int direction);
  static int geog1ToGeog2(PeGeogtran *gt, int n, double points[][2], double *heights);
  static int geog2ToGeog1(PeGeogtran *gt, int n, double points[][2], double *heights);
};

class PeNotationMgrs {
 public:
  static int geog_to_mgrs_extended(PeGeogcs *gcs, int n, double points[][2], int precision, bool round,
                                   int mode, char **strings);
  static int mgrs_to_geog_extended(PeGeogcs *gcs, int n, char **strings, int mode, double points[][2]);
  static int geog_to_mgrs(PeGeogcs *gcs, int n, double points[][2], int precision, bool round,
                          char **strings);
  static int mgrs_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
};

class PeNotationUsng {
 public:
  static int geog_to_usng(PeGeogcs *gcs, int n, double points[][2], int precision, bool round, bool spaces,
                          char **strings);
  static int usng_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
};

class PeNotationUtm {
 public:
  static int geog_to_utm(PeGeogcs *gcs, int n, double points[][2], int option, char **strings);
  static int utm_to_geog(PeGeogcs *gcs, int n, char **strings, int option, double points[][2]);
};

class PeNotationGeoref {
 public:
  static int geog_to_georef(PeGeogcs *gcs, int n, double points[][2], int precision, bool round,
                            char **strings);
  static int georef_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
};

class PeNotationGars {
 public:
  static int geog_to_gars(PeGeogcs *gcs, int n, double points[][2], char **strings);
  // mode: which point of the cell is returned.
  static int gars_to_geog(PeGeogcs *gcs, int n, char **strings, int mode, double points[][2]);
};

class PeNotationDms {
 public:
  static int geog_to_dms(PeGeogcs *gcs, int n, double points[][2], int precision, char **strings);
  static int geog_to_ddm(PeGeogcs *gcs, int n, double points[][2], int precision, char **strings);
  static int geog_to_dd(PeGeogcs *gcs, int n, double points[][2], int precision, char **strings);
  static int dms_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
  static int ddm_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
  static int dd_to_geog(PeGeogcs *gcs, int n, char **strings, double points[][2]);
};

// Distances, end points and densification along the line types: a is the
// semi-major axis, e2 the first eccentricity squared, angles in radians.
class PeLineType {
 public:
#define PE_LINETYPE_MEMBERS(kind)                                                                            \
  static void kind##_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,       \
                              PeDouble *dist, PeDouble *az12, PeDouble *az21);                               \
  static void kind##_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,       \
                                PeDouble *lam2, PeDouble *phi2);                                             \
  static int kind##_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2, \
                                    double points[][2], double max_length, int max_count);
  PE_LINETYPE_MEMBERS(geodesic)
  PE_LINETYPE_MEMBERS(loxodrome)
  PE_LINETYPE_MEMBERS(great_elliptic)
  PE_LINETYPE_MEMBERS(normal_section)
#undef PE_LINETYPE_MEMBERS
  // line type: 0 geodesic, 1 loxodrome, 2 great elliptic, 3 normal section.
  static void geodetic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                PeDouble *dist, PeDouble *az12, PeDouble *az21, int line_type);
  static void geodetic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                                  PeDouble *lam2, PeDouble *phi2, int line_type);
  // A line set up once from a start point and azimuth; its positions at
  // distances along it equal geodetic_coordinate's.
  static void geodetic_line_setup(pe_geodetic_line_t *line, double a, double e2, double lam1, double phi1,
                                  double az, int line_type);
  static void geodetic_line_position(const pe_geodetic_line_t *line, double dist, PeDouble *lam2,
                                     PeDouble *phi2);
  // reserved: kept for the callers' argument order; not used.
  static int geodetic_densify_segment(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                      double points[][2], double max_length, int max_count, int reserved,
                                      int line_type);
  static void geodesic_longitude_intersect(double a, double e2, double lam1, double phi1, double az,
                                           double lam, PeDouble *phix, PeDouble *dist, PeDouble *az_start,
                                           PeDouble *az_reverse);
  static void geodesic_equator_intersect(double a, double e2, double lam1, double phi1, double az,
                                         PeDouble *lamx, PeDouble *dist, PeDouble *az_start,
                                         PeDouble *az_reverse);
};

class PeMath {
 public:
  static double delta(double angle);
  static double delta_center(double angle, double center);
  static double w(double e2, double phi);
  static double m(double a, double e2, double phi);
  static double n(double a, double e2, double phi);
  static double auth_r(double a, double e2);
  static double rect_r(double a, double e2);
  static double phi_to_chi(double e2, double phi);
  static double chi_to_phi(double e2, double chi);
  static double phi_to_beta(double e2, double phi);
  static double beta_to_phi(double e2, double beta);
  static double phi_to_mu(double e2, double phi);
  static double mu_to_phi(double e2, double mu);
  static double phi_to_eta(double e2, double phi);
  static double eta_to_phi(double e2, double eta);
  static double phi_to_phig(double e2, double phi);
  static double phig_to_phi(double e2, double phig);
  static double q(double a, double e2, double phi);
  static double q90(double a, double e2);
  static void cart_to_curv(double a, double e2, double x, double y, double z, PeDouble *phi, PeDouble *lam,
                           PeDouble *h);
  static void curv_to_cart(double a, double e2, double phi, double lam, double h, PeDouble *x, PeDouble *y,
                           PeDouble *z);
  static double lune_surface_area(double a, double e2, double phi1, double phi2, double dlam);
};

}  // namespace WEXO_Torvik_PE

#endif
