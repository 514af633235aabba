/*
 * Ellipsoid quantities of the projection engine: radii of curvature, meridian
 * arc, equivalent spheres, auxiliary latitudes (conformal chi, authalic beta,
 * rectifying mu, parametric eta, geocentric phig), geodetic <-> geocentric
 * Cartesian coordinates and band areas.
 *
 * A spheroid is passed as its semi-major axis a and first eccentricity squared
 * e2 = (2 - f) f; e2 below 2^-48 marks a sphere. Latitude conversions take e2
 * first and no axis. Angles are radians. Pure functions, no errors.
 *
 * The *_constants functions fill an 18-double block once per spheroid, which
 * the *_wconst conversions then read; flags 0 fills the whole block, 1 the
 * forward series, 2 the reverse series, 3 both (nonzero flags fill the series
 * only below the series threshold and the closed-form slots only above it).
 */
#ifndef PE_ELLIPSOID_H
#define PE_ELLIPSOID_H

#include "pe/pe_base.h"

PE_EXTERN_C_BEGIN

/* Doubles in one latitude-series block. */
#define PE_LATITUDE_BLOCK_SIZE 18

double pe_m(double a, double e2, double phi);
double pe_n(double a, double e2, double phi);

double pe_phi_to_chi(double e2, double phi);
double pe_chi_to_phi(double e2, double chi);
double pe_phi_to_beta(double e2, double phi);
double pe_beta_to_phi(double e2, double beta);
double pe_phi_to_mu(double e2, double phi);
double pe_mu_to_phi(double e2, double mu);
double pe_phi_to_eta(double e2, double phi);
double pe_eta_to_phi(double e2, double eta);
double pe_phi_to_phig(double e2, double phi);
double pe_phig_to_phi(double e2, double phig);

double pe_auth_r(double a, double e2);
double pe_rect_r(double a, double e2);
double pe_q(double a, double e2, double phi);
double pe_q90(double a, double e2);

void pe_curv_to_cart(double a, double e2, double phi, double lam, double h, double *x, double *y, double *z);
void pe_cart_to_curv(double a, double e2, double x, double y, double z, double *phi, double *lam, double *h);
double pe_lune_surface_area(double a, double e2, double phi1, double phi2, double dlam);

/* Latitude-series blocks and the conversions that read them. The return value
 * of the constants functions carries no meaning. */
double pe_chi_conformal_constants(double e2, double block[], int flags);
double pe_beta_authalic_constants(double e2, double block[], int flags);
double pe_mu_rectifying_constants(double e2, double block[], int flags);

double pe_phi_to_chi_wconst(double e2, double phi, const double block[]);
double pe_chi_to_phi_wconst(double e2, double chi, const double block[]);
double pe_phi_to_beta_wconst(double e2, double phi, const double block[]);
double pe_beta_to_phi_wconst(double e2, double beta, const double block[]);
double pe_phi_to_mu_wconst(double e2, double phi, const double block[]);
double pe_mu_to_phi_wconst(double e2, double mu, const double block[]);

/* Straight from the sine of the latitude: the sine of the authalic latitude
 * (with the constant pe_authalic_sine_constant gives once per spheroid) and
 * the isometric latitude psi = asinh(tan phi) - e atanh(e sin phi) and
 * exp(-psi) = tan(pi/4 - chi/2) (cos phi > 0). */
double pe_authalic_sine_constant(double e2);
double pe_authalic_sine(double e2, double sin_phi, double constant);
double pe_isometric_latitude(double e2, double sin_phi, double cos_phi);
double pe_conformal_cotangent_half(double e2, double sin_phi, double cos_phi);

PE_EXTERN_C_END

#endif
