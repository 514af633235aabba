// Geodesy, notation, transformation and facts classes.
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "internal/geographic_transformation.h"
#include "pe/notation.h"
#include "pe/pe_horizon.h"
#include "internal/numerics.h"
#include "pe/projection_drivers.h"
#include "wrappers/wrapper_support.h"

#include "pe/pe_geodesy_wrappers.h"

namespace WEXO_Torvik_PE {

using pe_wrap::obj;
using pe_wrap::wrap;

// Exposes projection facts, horizons, coordinate conversion, grid and angle notations, line
// calculations and ellipsoid mathematics as C++ classes over C functions. Most methods only
// convert wrapper pointers and flags, pass coordinate arrays on without copying them, and return
// the C result unchanged. The facts and horizon records are instead C structs viewed as C++
// classes, which the size checks guard. State is kept between calls in two places: PeProjcsForward
// holds a prepared projection, and a geodetic line is set up in a struct that the caller supplies.
static_assert(sizeof(PePCSInfo) == sizeof(pe_pcsinfo_t), "facts record layout");

// The C record itself is returned under its C++ type, so it should be given back through Delete
// and not through a C++ delete expression.
PePCSInfo *PePCSInfo::generate(PeProjcs *pcs, int flags) {
  return reinterpret_cast<PePCSInfo *>(pe_pcsinfo_generate_extended(obj<pe_projcs_t>(pcs), flags));
}
// Equivalent to generate(pcs, 1).
PePCSInfo *PePCSInfo::generate(PeProjcs *pcs) { return generate(pcs, 1); }
// Passes the record to the C deleter; the object must not be touched after this call.
void PePCSInfo::Delete() { pe_pcsinfo_del(reinterpret_cast<pe_pcsinfo_t *>(this)); }

// The four horizon generators below cast a C record pointer straight to PeHorizon, so a size
// mismatch would make every field access unreliable.
static_assert(sizeof(PeHorizon) == sizeof(pe_horizon_t), "horizon record layout");

void PeHorizon::Delete() { pe_horizon_del(reinterpret_cast<pe_horizon_t *>(this)); }

// The four generators differ only in the C function they call: geographic or projected, each plain
// or raster. Their results are released with PeHorizon::Delete.
PeHorizon *PeProjcs::horizonGcsGenerate() {
  return reinterpret_cast<PeHorizon *>(pe_horizon_gcs_generate(obj<pe_projcs_t>(this)));
}
PeHorizon *PeProjcs::horizonPcsGenerate() {
  return reinterpret_cast<PeHorizon *>(pe_horizon_pcs_generate(obj<pe_projcs_t>(this)));
}
PeHorizon *PeProjcs::horizonGcsRasterGenerate() {
  return reinterpret_cast<PeHorizon *>(pe_horizon_gcs_raster_generate(obj<pe_projcs_t>(this)));
}
PeHorizon *PeProjcs::horizonPcsRasterGenerate() {
  return reinterpret_cast<PeHorizon *>(pe_horizon_pcs_raster_generate(obj<pe_projcs_t>(this)));
}

// The coordinate array is not const and no copy is made, so callers who still need their input
// values should keep their own copy. The sibling conversions work the same way.
int PeCSTransformations::geogToProj(PeProjcs *pcs, int n, double p[][2]) {
  return pe_geog_to_proj(obj<pe_projcs_t>(pcs), n, p);
}
int PeCSTransformations::projToGeog(PeProjcs *pcs, int n, double p[][2]) {
  return pe_proj_to_geog(obj<pe_projcs_t>(pcs), n, p);
}
// Only this conversion from projected to geographic takes a center; projToGeog calls a separate C
// function without one.
int PeCSTransformations::projToGeogCenter(PeProjcs *pcs, int n, double p[][2], double center) {
  return pe_proj_to_geog_center(obj<pe_projcs_t>(pcs), n, p, center);
}
// The direction is passed on untouched, so its accepted values are those of pe_proj_geog.
int PeCSTransformations::projGeog(PeProjcs *pcs, int n, double p[][2], int direction) {
  return pe_proj_geog(obj<pe_projcs_t>(pcs), n, p, direction);
}

// Fills setup_ for later calls to project. Only a result of exactly 1 counts as success, and
// project should not be called unless this returned true.
bool PeProjcsForward::setup(PeProjcs *pcs) {
  return pe_projection_setup(obj<pe_projcs_t>(pcs), &setup_) == 1;
}
// Reuses the state stored by setup instead of taking the projection again, which suits many
// batches with one PeProjcs. Nothing here checks that setup has run.
int PeProjcsForward::project(int n, double p[][2]) const { return pe_geog_to_proj_setup(&setup_, n, p); }

// General form with the direction chosen at run time; the two methods below fix it.
int PeGTTransformations::geogToGeog(PeGeogtran *gt, int n, double p[][2], double *h, int direction) {
  return pe_geog_to_geog(obj<pe_geogtran_t>(gt), n, p, h, direction);
}
// Direction 0 is forward, so this equals geogToGeog(gt, n, p, h, 0).
int PeGTTransformations::geog1ToGeog2(PeGeogtran *gt, int n, double p[][2], double *h) {
  return pe_geog_to_geog(obj<pe_geogtran_t>(gt), n, p, h, 0);
}
// Direction 1 is the reverse of geog1ToGeog2, using the same transformation object.
int PeGTTransformations::geog2ToGeog1(PeGeogtran *gt, int n, double p[][2], double *h) {
  return pe_geog_to_geog(obj<pe_geogtran_t>(gt), n, p, h, 1);
}

namespace {
// Shared by all the notation classes below, whose C functions are given a const view of the
// coordinate system.
const pe_geogcs_t *gcs(PeGeogcs *g) { return obj<pe_geogcs_t>(g); }
// Mode used by both geog_to_mgrs and mgrs_to_geog. Keep it common to the two, so that text is read
// under the mode it was written with.
constexpr int MGRS_STANDARD = 0x100;
}  // namespace

// The bool is turned into the 1 or 0 that the C interface takes, and the mode is left to the
// caller.
int PeNotationMgrs::geog_to_mgrs_extended(PeGeogcs *g, int n, double p[][2], int precision, bool round,
                                          int mode, char **s) {
  return pe_geog_to_mgrs_extended(gcs(g), n, p, precision, round ? 1 : 0, mode, s);
}
// The text array comes before the mode and the points come last, the reverse of the writing call.
int PeNotationMgrs::mgrs_to_geog_extended(PeGeogcs *g, int n, char **s, int mode, double p[][2]) {
  return pe_mgrs_to_geog_extended(gcs(g), n, s, mode, p);
}
int PeNotationMgrs::geog_to_mgrs(PeGeogcs *g, int n, double p[][2], int precision, bool round, char **s) {
  return pe_geog_to_mgrs_extended(gcs(g), n, p, precision, round ? 1 : 0, MGRS_STANDARD, s);
}
int PeNotationMgrs::mgrs_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_mgrs_to_geog_extended(gcs(g), n, s, MGRS_STANDARD, p);
}

// Both bools become 1 or 0. They sit next to each other in the signature, so swapping round and
// spaces would still compile.
int PeNotationUsng::geog_to_usng(PeGeogcs *g, int n, double p[][2], int precision, bool round, bool spaces,
                                 char **s) {
  return pe_geog_to_usng(gcs(g), n, p, precision, round ? 1 : 0, spaces ? 1 : 0, s);
}
// Reading takes neither precision nor a spacing flag; the C parser gets only the text.
int PeNotationUsng::usng_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_usng_to_geog(gcs(g), n, s, p);
}

// The option is needed in both directions, so a caller has to remember which one the text was
// written with.
int PeNotationUtm::geog_to_utm(PeGeogcs *g, int n, double p[][2], int option, char **s) {
  return pe_geog_to_utm(gcs(g), n, p, option, s);
}
int PeNotationUtm::utm_to_geog(PeGeogcs *g, int n, char **s, int option, double p[][2]) {
  return pe_utm_to_geog(gcs(g), n, s, option, p);
}

// Precision and rounding apply to writing only; georef_to_geog takes just the text.
int PeNotationGeoref::geog_to_georef(PeGeogcs *g, int n, double p[][2], int precision, bool round, char **s) {
  return pe_geog_to_georef(gcs(g), n, p, precision, round ? 1 : 0, s);
}
int PeNotationGeoref::georef_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_georef_to_geog(gcs(g), n, s, p);
}

// Writing has no precision argument, while reading takes a mode that is passed on unchanged.
int PeNotationGars::geog_to_gars(PeGeogcs *g, int n, double p[][2], char **s) {
  return pe_geog_to_gars(gcs(g), n, p, s);
}
int PeNotationGars::gars_to_geog(PeGeogcs *g, int n, char **s, int mode, double p[][2]) {
  return pe_gars_to_geog(gcs(g), n, s, mode, p);
}

// Each of the three formats has its own writer and reader, and nothing here detects the format.
// Text from geog_to_ddm therefore belongs with ddm_to_geog, not with dms_to_geog.
int PeNotationDms::geog_to_dms(PeGeogcs *g, int n, double p[][2], int precision, char **s) {
  return pe_geog_to_dms(gcs(g), n, p, precision, s);
}
int PeNotationDms::geog_to_ddm(PeGeogcs *g, int n, double p[][2], int precision, char **s) {
  return pe_geog_to_ddm(gcs(g), n, p, precision, s);
}
int PeNotationDms::geog_to_dd(PeGeogcs *g, int n, double p[][2], int precision, char **s) {
  return pe_geog_to_dd(gcs(g), n, p, precision, s);
}
int PeNotationDms::dms_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_dms_to_geog(gcs(g), n, s, p);
}
int PeNotationDms::ddm_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_ddm_to_geog(gcs(g), n, s, p);
}
int PeNotationDms::dd_to_geog(PeGeogcs *g, int n, char **s, double p[][2]) {
  return pe_dd_to_geog(gcs(g), n, s, p);
}

// Generates the distance, coordinate and densify methods for one kind of line. The kind is pasted
// into both names, so geodesic gives PeLineType::geodesic_distance calling pe_geodesic_distance.
// Every line but the last must end in a backslash, and a // comment inside would swallow the lines
// after it.
#define PE_LINETYPE_IMPL(kind)                                                                            \
  void PeLineType::kind##_distance(double a, double e2, double l1, double p1, double l2, double p2,       \
                                   PeDouble *d, PeDouble *az12, PeDouble *az21) {                         \
    pe_##kind##_distance(a, e2, l1, p1, l2, p2, d, az12, az21);                                           \
  }                                                                                                       \
  void PeLineType::kind##_coordinate(double a, double e2, double l1, double p1, double d, double az,      \
                                     PeDouble *l2, PeDouble *p2) {                                        \
    pe_##kind##_coordinate(a, e2, l1, p1, d, az, l2, p2);                                                 \
  }                                                                                                       \
  int PeLineType::kind##_densify_segment(double a, double e2, double l1, double p1, double l2, double p2, \
                                         double pts[][2], double max_length, int max_count) {             \
    return pe_##kind##_densify_segment(a, e2, l1, p1, l2, p2, pts, max_length, max_count);                \
  }
// Each kind listed needs its three methods declared in PeLineType and three C functions with
// matching names.
PE_LINETYPE_IMPL(geodesic)
PE_LINETYPE_IMPL(loxodrome)
PE_LINETYPE_IMPL(great_elliptic)
PE_LINETYPE_IMPL(normal_section)
#undef PE_LINETYPE_IMPL

void PeLineType::geodetic_distance(double a, double e2, double l1, double p1, double l2, double p2,
                                   PeDouble *d, PeDouble *az12, PeDouble *az21, int line_type) {
  // Here the kind of line is a run-time value placed last, in contrast to the generated methods,
  // which fix it by name.
  pe_geodetic_distance(a, e2, l1, p1, l2, p2, d, az12, az21, line_type);
}
void PeLineType::geodetic_coordinate(double a, double e2, double l1, double p1, double d, double az,
                                     PeDouble *l2, PeDouble *p2, int line_type) {
  pe_geodetic_coordinate(a, e2, l1, p1, d, az, l2, p2, line_type);
}
// Prepares the caller's line struct once from the start point, azimuth and line type. It must run
// before geodetic_line_position, which can then be called repeatedly, for example with distances
// 1000, 2000 and 3000 on the same line.
void PeLineType::geodetic_line_setup(pe_geodetic_line_t *line, double a, double e2, double l1, double p1,
                                     double az, int line_type) {
  pe_geodetic_line_setup(line, a, e2, l1, p1, az, line_type);
}
// Takes the line as const, so finding one position leaves the prepared line ready for the next.
void PeLineType::geodetic_line_position(const pe_geodetic_line_t *line, double d, PeDouble *l2,
                                        PeDouble *p2) {
  pe_geodetic_line_position(line, d, l2, p2);
}
// The unnamed int is not passed on; it only holds its place in the argument list. The line type
// must therefore stay the last argument, or it would be taken for the ignored one.
int PeLineType::geodetic_densify_segment(double a, double e2, double l1, double p1, double l2, double p2,
                                         double pts[][2], double max_length, int max_count, int,
                                         int line_type) {
  return pe_geodetic_densify_segment(a, e2, l1, p1, l2, p2, pts, max_length, max_count, line_type);
}
// The longitude lam is an input and the latitude phix a result; in geodesic_equator_intersect the
// longitude lamx is the result instead.
void PeLineType::geodesic_longitude_intersect(double a, double e2, double l1, double p1, double az,
                                              double lam, PeDouble *phix, PeDouble *d, PeDouble *az1,
                                              PeDouble *az2) {
  pe_geodesic_longitude_intersect(a, e2, l1, p1, az, lam, phix, d, az1, az2);
}
void PeLineType::geodesic_equator_intersect(double a, double e2, double l1, double p1, double az,
                                            PeDouble *lamx, PeDouble *d, PeDouble *az1, PeDouble *az2) {
  pe_geodesic_equator_intersect(a, e2, l1, p1, az, lamx, d, az1, az2);
}

// The PeMath methods keep no state and hand their arguments to the C function in the same order.
double PeMath::delta(double x) { return pe_delta(x); }
double PeMath::delta_center(double x, double c) { return pe_delta_center(x, c); }
double PeMath::w(double e2, double phi) { return pe_w(e2, phi); }
double PeMath::m(double a, double e2, double phi) { return pe_m(a, e2, phi); }
double PeMath::n(double a, double e2, double phi) { return pe_n(a, e2, phi); }
double PeMath::auth_r(double a, double e2) { return pe_auth_r(a, e2); }
double PeMath::rect_r(double a, double e2) { return pe_rect_r(a, e2); }
// From here to phig_to_phi the functions come in forward and inverse pairs. Both directions take
// e2 first and the angle second, and both need the same e2 for a value to come back.
double PeMath::phi_to_chi(double e2, double x) { return pe_phi_to_chi(e2, x); }
double PeMath::chi_to_phi(double e2, double x) { return pe_chi_to_phi(e2, x); }
double PeMath::phi_to_beta(double e2, double x) { return pe_phi_to_beta(e2, x); }
double PeMath::beta_to_phi(double e2, double x) { return pe_beta_to_phi(e2, x); }
double PeMath::phi_to_mu(double e2, double x) { return pe_phi_to_mu(e2, x); }
double PeMath::mu_to_phi(double e2, double x) { return pe_mu_to_phi(e2, x); }
double PeMath::phi_to_eta(double e2, double x) { return pe_phi_to_eta(e2, x); }
double PeMath::eta_to_phi(double e2, double x) { return pe_eta_to_phi(e2, x); }
double PeMath::phi_to_phig(double e2, double x) { return pe_phi_to_phig(e2, x); }
double PeMath::phig_to_phi(double e2, double x) { return pe_phig_to_phi(e2, x); }
double PeMath::q(double a, double e2, double phi) { return pe_q(a, e2, phi); }
// Has no phi argument, unlike q, so it depends on the ellipsoid alone.
double PeMath::q90(double a, double e2) { return pe_q90(a, e2); }
// Results come back as phi, lam, h, with phi first. The line methods above list l1 before p1, so
// take care when passing values between the two classes.
void PeMath::cart_to_curv(double a, double e2, double x, double y, double z, PeDouble *phi, PeDouble *lam,
                          PeDouble *h) {
  pe_cart_to_curv(a, e2, x, y, z, phi, lam, h);
}
// Takes phi, lam and h in the order cart_to_curv returns them, so the two calls can be chained
// without rearranging.
void PeMath::curv_to_cart(double a, double e2, double phi, double lam, double h, PeDouble *x, PeDouble *y,
                          PeDouble *z) {
  pe_curv_to_cart(a, e2, phi, lam, h, x, y, z);
}
double PeMath::lune_surface_area(double a, double e2, double p1, double p2, double dlam) {
  return pe_lune_surface_area(a, e2, p1, p2, dlam);
}

}  // namespace WEXO_Torvik_PE
