// Conformal, authalic and rectifying latitudes.
//
// Below the series threshold (e^2 < 0.006884661117170036, about a flattening of
// 1/290) each conversion is lat + sum_k a_k sin(2k lat), k = 1..7, with a_k
// polynomials in e^2 (conformal, authalic) or in the third flattening n
// (rectifying), truncated at e^14 or n^7. The sum is stored as a polynomial in
// cos 2lat (sin 2k x = sin 2x U_(k-1)(cos 2x)), so one sine and one cosine
// suffice. From the threshold up the closed forms and their iterations run.
//
// Block layout (18 doubles):
//   [0..6] forward series, [7..13] reverse series, then
//   conformal:  [14] e, [15] e/2
//   authalic:   [14] e, [15] 2e, [16] Q = 1/(1-e^2) - ln((1-e)/(1+e))/(2e), [17] (1-e^2)/2
//   rectifying: [14] e^2/2, [15] E(e^2), [16] 1-e^2
#include "internal/ellipsoid.h"

#include "numerics/math_constants.h"
#include "internal/numerics.h"

using namespace pe_math;

namespace {

// coeff[k][p]: the coefficient of x^(p+1) in a_(k+1); x is e^2 or n.
using Series_table = double[7][7];

const Series_table conformal_forward = {
    {-0.5, -0.20833333333333334, -0.09375, -0.04878472222222222, -0.029166666666666667, -0.019389054232804234,
     -0.013882559317129629},
    {0, 0.10416666666666667, 0.0875, 0.06050347222222222, 0.04151785714285714, 0.029589585400132276,
     0.022036675347222222},
    {0, 0, -0.027083333333333334, -0.03430059523809524, -0.031491815476190475, -0.026343591545414463,
     -0.021568967358355378},
    {0, 0, 0, 0.007669890873015873, 0.012996031746031747, 0.01480513530643739, 0.01454454953803912},
    {0, 0, 0, 0, -0.002275545634920635, -0.004830845032667949, -0.006558395368616723},
    {0, 0, 0, 0, 0, 0.0006957236677288761, 0.0017751930024065441},
    {0, 0, 0, 0, 0, 0, -0.0002173240893944019},
};

// A truncated series of its own, not an algebraic inverse of the forward table, so a round trip
// agrees only to the order kept. A change to one table needs the matching change in the other.
const Series_table conformal_reverse = {
    {0.5, 0.20833333333333334, 0.08333333333333333, 0.03611111111111111, 0.01875, 0.011956018518518519,
     0.008863673941798942},
    {0, 0.14583333333333334, 0.12083333333333333, 0.07039930555555556, 0.03616071428571429,
     0.01839451058201058, 0.010171130952380952},
    {0, 0, 0.058333333333333334, 0.07232142857142858, 0.05634300595238095, 0.03553257964065256,
     0.02023554618606702},
    {0, 0, 0, 0.026531498015873015, 0.04379960317460317, 0.042921179177689596, 0.03255384637546096},
    {0, 0, 0, 0, 0.012940228174603175, 0.026681043445366363, 0.03155651254609588},
    {0, 0, 0, 0, 0, 0.006594547909652076, 0.016307526867422702},
    {0, 0, 0, 0, 0, 0, 0.003463473736911237},
};

const Series_table authalic_forward = {
    {-0.3333333333333333, -0.17222222222222222, -0.10535714285714286, -0.0707853835978836,
     -0.05055507121479344, -0.03771903131774164, -0.028103213345957733},
    {0, 0.04722222222222222, 0.048412698412698414, 0.042421186067019404, 0.035980005077227296,
     0.03039299050403961, 0.025106317130422894},
    {0, 0, -0.008443562610229277, -0.01291280864197531, -0.014628686000213779, -0.01489322667318148,
     -0.014527660868321003},
    {0, 0, 0, 0.0016553681657848324, 0.0033618760354871464, 0.004659863128861145, 0.005820225528806878},
    {0, 0, 0, 0, -0.0003413182753460531, -0.0008638920327908423, -0.0015590726488279858},
    {0, 0, 0, 0, 0, 7.268428032179134e-05, 0.0002517739959249549},
    {0, 0, 0, 0, 0, 0, -1.8601548066063426e-05},
};

const Series_table authalic_reverse = {
    {0.3333333333333333, 0.17222222222222222, 0.10257936507936508, 0.06635196208112874, 0.04550307973919085,
     0.032662094794535274, 0.023353554499824156},
    {0, 0.06388888888888888, 0.0664021164021164, 0.056375110229276895, 0.045167849126182456,
     0.035538758108471236, 0.0285767683103097},
    {0, 0, 0.01677689594356261, 0.02621307319223986, 0.029027109721554166, 0.028071918829056176,
     0.025466293397593},
    {0, 0, 0, 0.005009093915343916, 0.01044691291219069, 0.01428374584765127, 0.01594339011978452},
    {0, 0, 0, 0, 0.00160390278445834, 0.0041840877223648385, 0.006955425443924856},
    {0, 0, 0, 0, 0, 0.0005366632882822808, 0.001649183676844336},
    {0, 0, 0, 0, 0, 0, 0.0001878436562308182},
};

// Rectifying series in the third flattening n; exact fractions.
const Series_table rectifying_forward = {
    {-3.0 / 2.0, 0, 9.0 / 16.0, 0, -3.0 / 32.0, 0, 57.0 / 2048.0},
    {0, 15.0 / 16.0, 0, -15.0 / 32.0, 0, 135.0 / 2048.0, 0},
    {0, 0, -35.0 / 48.0, 0, 105.0 / 256.0, 0, -105.0 / 2048.0},
    {0, 0, 0, 315.0 / 512.0, 0, -189.0 / 512.0, 0},
    {0, 0, 0, 0, -693.0 / 1280.0, 0, 693.0 / 2048.0},
    {0, 0, 0, 0, 0, 1001.0 / 2048.0, 0},
    {0, 0, 0, 0, 0, 0, -6435.0 / 14336.0},
};

// The alternating zeros are exact: a_k holds only powers of n with the parity of k, so they must
// stay in place for the column to match its power.
const Series_table rectifying_reverse = {
    {3.0 / 2.0, 0, -27.0 / 32.0, 0, 269.0 / 512.0, 0, -6607.0 / 24576.0},
    {0, 21.0 / 16.0, 0, -55.0 / 32.0, 0, 6759.0 / 4096.0, 0},
    {0, 0, 151.0 / 96.0, 0, -417.0 / 128.0, 0, 87963.0 / 20480.0},
    {0, 0, 0, 1097.0 / 512.0, 0, -15543.0 / 2560.0, 0},
    {0, 0, 0, 0, 8011.0 / 2560.0, 0, -69119.0 / 6144.0},
    {0, 0, 0, 0, 0, 293393.0 / 61440.0, 0},
    {0, 0, 0, 0, 0, 0, 6845701.0 / 860160.0},
};

// a_k of a table at x, rewritten as the coefficients of a polynomial in cos 2lat.
void series_block(const Series_table &t, double x, double out[7]) {
  // Horner's rule runs from the highest power down. The tables have no constant term, hence the
  // last multiplication by x, which also makes the whole block zero at x = 0.
  double a[7];
  for (int k = 0; k < 7; ++k) {
    double v = 0.0;
    for (int p = 6; p >= 0; --p) v = v * x + t[k][p];
    a[k] = v * x;
  }
  // Each line collects one power of c = cos 2lat from the U polynomials. For example U_2 = 4c^2 -
  // 1 multiplies a[2], which therefore enters out[0] with -1 and out[2] with 4; U_4 = 16c^4 -
  // 12c^2 + 1 spreads a[4] over out[0], out[2] and out[4].
  out[0] = a[0] - a[2] + a[4] - a[6];
  out[1] = 2.0 * a[1] - 4.0 * a[3] + 6.0 * a[5];
  out[2] = 4.0 * a[2] - 12.0 * a[4] + 24.0 * a[6];
  out[3] = 8.0 * a[3] - 32.0 * a[5];
  out[4] = 16.0 * a[4] - 80.0 * a[6];
  out[5] = 32.0 * a[5];
  out[6] = 64.0 * a[6];
}

// p points at seven coefficients already converted by series_block, either the start of a block
// for the forward direction or block + 7 for the reverse. Raw a_k values would give a wrong sum
// here.
double series_eval(double lat, const double p[7]) {
  double s = std::sin(2.0 * lat);
  double c = std::cos(2.0 * lat);
  return lat + s * (p[0] + c * (p[1] + c * (p[2] + c * (p[3] + c * (p[4] + c * (p[5] + c * p[6]))))));
}

double third_flattening(double e2) {
  double r = std::sqrt(1.0 - e2);
  return (1.0 - r) / (1.0 + r);
}

// Which parts a constants call fills.
struct Fill {
  bool forward, reverse, closed;
};

// Flags 0 fills the whole block whatever e2 is. Otherwise bit 1 asks for the forward and bit 2 for
// the reverse direction, and only the entries that the conversion will read at this e2 are
// written: e2 = 0.006 with flags 1 fills [0..6] alone, while e2 = 0.01 with flags 1 fills just the
// closed-form entries. The others keep what the caller had there.
Fill fill_for(double e2, int flags) {
  if (flags == 0) return {true, true, true};
  bool series = e2 < series_threshold;
  return {series && (flags & 1) != 0, series && (flags & 2) != 0, !series};
}

// The common short cut of the six conversions.
bool unchanged(double e2, double lat) {
  // Zero and the poles map to themselves in all six conversions, so they come back without
  // rounding. The test also keeps the poles away from the closed forms, where tan(pi/4 + phi/2)
  // and 1 / cos(phi) blow up.
  return is_sphere(e2) || lat == 0.0 || at_pole(lat) || std::isnan(lat);
}

// The logarithm term is 0/0 at e = 0. Its limit is -1 after the division by 2e, so Q becomes 1 + 1
// = 2.
double authalic_q(double e) {
  if (e == 0.0) return 2.0;
  return 1.0 / (1.0 - e * e) - std::log((1.0 - e) / (1.0 + e)) / (2.0 * e);
}

}  // namespace

extern "C" {

// The results are in block; the return value is a constant 0. The same e2 must later go to the
// wconst functions, since they choose between series and closed form from it and do not check what
// the block holds.
double pe_chi_conformal_constants(double e2, double block[], int flags) {
  Fill f = fill_for(e2, flags);
  if (f.forward) series_block(conformal_forward, e2, block);
  if (f.reverse) series_block(conformal_reverse, e2, block + 7);
  if (f.closed) {
    double e = std::sqrt(e2);
    block[14] = e;
    block[15] = e * 0.5;
  }
  return 0.0;
}

double pe_beta_authalic_constants(double e2, double block[], int flags) {
  Fill f = fill_for(e2, flags);
  if (f.forward) series_block(authalic_forward, e2, block);
  if (f.reverse) series_block(authalic_reverse, e2, block + 7);
  if (f.closed) {
    double e = std::sqrt(e2);
    block[14] = e;
    block[15] = 2.0 * e;
    block[16] = authalic_q(e);
    block[17] = (1.0 - e2) * 0.5;
  }
  return 0.0;
}

// Unlike the other two blocks, the series here are evaluated in n and not in e2, to match the
// rectifying tables. The closed entries still use e2.
double pe_mu_rectifying_constants(double e2, double block[], int flags) {
  Fill f = fill_for(e2, flags);
  double n = third_flattening(e2);
  if (f.forward) series_block(rectifying_forward, n, block);
  if (f.reverse) series_block(rectifying_reverse, n, block + 7);
  if (f.closed) {
    block[14] = e2 * 0.5;
    block[15] = pe_ellint2(e2);
    block[16] = 1.0 - e2;
  }
  return 0.0;
}

double pe_phi_to_chi_wconst(double e2, double phi, const double block[]) {
  if (unchanged(e2, phi)) return phi;
  if (e2 < series_threshold) return series_eval(phi, block);
  double e = block[14];
  double es = e * std::sin(phi);
  return 2.0 * std::atan(std::tan(quarter_pi + phi * 0.5) * std::pow((1.0 - es) / (1.0 + es), block[15])) -
         half_pi;
}

// Above the threshold this is a fixed-point iteration: t stays constant and the latest phi feeds
// the eccentricity factor. Near the solution the error shrinks by e^2 cos^2(phi) / (1 - e^2
// sin^2(phi)) a pass, which is at most e^2, so e^2 = 0.01 gains about two digits each time.
// Strongly flattened shapes converge slowly, and the pass limit bounds them.
double pe_chi_to_phi_wconst(double e2, double chi, const double block[]) {
  if (unchanged(e2, chi)) return chi;
  if (e2 < series_threshold) return series_eval(chi, block + 7);
  double e = block[14];
  double t = std::tan(quarter_pi + chi * 0.5);
  double phi = chi;
  double next = chi;
  for (int i = 0; i < 30001; ++i) {
    double es = e * std::sin(phi);
    next = 2.0 * std::atan(t * std::pow((1.0 + es) / (1.0 - es), block[15])) - half_pi;
    if (eq(next, phi) || std::isnan(next)) break;
    phi = next;
  }
  return next;
}

double pe_phi_to_beta_wconst(double e2, double phi, const double block[]) {
  if (unchanged(e2, phi)) return phi;
  if (e2 < series_threshold) return series_eval(phi, block);
  double e = block[14];
  double s = std::sin(phi);
  // This q leaves out the factor 1 - e^2, as does Q in block[16], so the factor cancels in the
  // ratio.
  double q = s / (1.0 - e2 * s * s) - std::log((1.0 - e * s) / (1.0 + e * s)) / block[15];
  double x = q / block[16];
  // Rounding near a pole can carry the ratio just past 1, where asin would return NaN.
  if (std::fabs(x) > 1.0) x = x > 0.0 ? 1.0 : -1.0;
  return std::asin(x);
}

double pe_beta_to_phi_wconst(double e2, double beta, const double block[]) {
  if (unchanged(e2, beta)) return beta;
  if (e2 < series_threshold) return series_eval(beta, block + 7);
  double e = block[14];
  double t = std::sin(beta) * block[16];
  // t * (1 - e^2) / 2 is half the full q. On a sphere q = 2 sin(phi), so this start would already
  // be the answer there.
  double phi = std::asin(t * block[17]);
  // Starting from pi keeps the first step from looking like the reversal of an earlier one.
  double previous_step = pi;
  int oscillations = 0;
  for (int i = 0; i < 500; ++i) {
    double s = std::sin(phi);
    double w2 = 1.0 - e2 * s * s;
    // Newton's step: the derivative of s / w2 + atanh(e s) / e with respect to phi is 2 cos(phi) /
    // w2^2, and the logarithm over 2e equals -atanh(e s) / e.
    double next = phi + w2 * w2 / (2.0 * std::cos(phi)) *
                            (t - s / w2 + std::log((1.0 - e * s) / (1.0 + e * s)) / block[15]);
    if (std::isnan(next)) {
      phi = next;
      break;
    }
    if (eq(next, phi)) {
      phi = next;
      break;
    }
    double step = next - phi;
    // Two successive steps that cancel mean the iteration is bouncing between two values. Six such
    // sums in a row end the loop at the midpoint; a sum that does not cancel resets the count.
    double sum = step + previous_step;
    if (sum == 0.0 || std::fabs(sum) <= eps48)
      ++oscillations;
    else
      oscillations = 0;
    if (oscillations > 5) {
      phi = (phi + next) * 0.5;
      break;
    }
    previous_step = step;
    phi = next;
  }
  // A step taken near a pole can overshoot it, and this folds the result back into [-pi/2, pi/2]:
  // 1.6 becomes pi - 1.6 = 1.5416.
  return std::asin(std::sin(phi));
}

double pe_phi_to_mu_wconst(double e2, double phi, const double block[]) {
  if (unchanged(e2, phi)) return phi;
  if (e2 < series_threshold) return series_eval(phi, block);
  double p = std::fabs(phi);
  // The bracket is the meridian arc from the equator over a, and block[15] is the same arc up to
  // the pole, so mu is that fraction of a quarter turn. It is computed for |phi| and the sign is
  // put back afterwards.
  double mu = half_pi * (pe_iellint2amp(p, e2) - block[14] * std::sin(2.0 * p) / pe_w(e2, p)) / block[15];
  return phi < 0.0 ? -mu : mu;
}

double pe_mu_to_phi_wconst(double e2, double mu, const double block[]) {
  if (unchanged(e2, mu)) return mu;
  if (e2 < series_threshold) return series_eval(mu, block + 7);
  // The arc is scaled by 1 / (a (1 - e^2)). In that scale its derivative is 1 / w^3, which is why
  // the Newton step below multiplies the residual by w three times.
  double target = std::fabs(mu) * block[15] / (block[16] * half_pi);
  double p = std::fabs(mu);
  for (int i = 0; i < 50; ++i) {
    double w = pe_w(e2, p);
    double delta =
        ((pe_iellint2amp(p, e2) - std::sin(2.0 * p) * block[14] / w) / block[16] - target) * w * w * w;
    p -= delta;
    if (!(std::fabs(delta) > 1e-16)) break;  // also ends on NaN
  }
  return mu < 0.0 ? -p : p;
}

// The flag must match the direction: 1 fills what the forward conversion reads, and the rest of
// the local block stays uninitialized. The early return avoids building constants that would not
// be used.
double pe_phi_to_chi(double e2, double phi) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, phi)) return phi;
  pe_chi_conformal_constants(e2, block, 1);
  return pe_phi_to_chi_wconst(e2, phi, block);
}

// Flag 2 fills [7..13] below the threshold, the part pe_chi_to_phi_wconst evaluates.
double pe_chi_to_phi(double e2, double chi) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, chi)) return chi;
  pe_chi_conformal_constants(e2, block, 2);
  return pe_chi_to_phi_wconst(e2, chi, block);
}

double pe_phi_to_beta(double e2, double phi) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, phi)) return phi;
  pe_beta_authalic_constants(e2, block, 1);
  return pe_phi_to_beta_wconst(e2, phi, block);
}

double pe_beta_to_phi(double e2, double beta) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, beta)) return beta;
  pe_beta_authalic_constants(e2, block, 2);
  return pe_beta_to_phi_wconst(e2, beta, block);
}

double pe_phi_to_mu(double e2, double phi) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, phi)) return phi;
  pe_mu_rectifying_constants(e2, block, 1);
  return pe_phi_to_mu_wconst(e2, phi, block);
}

double pe_mu_to_phi(double e2, double mu) {
  double block[PE_LATITUDE_BLOCK_SIZE];
  if (unchanged(e2, mu)) return mu;
  pe_mu_rectifying_constants(e2, block, 2);
  return pe_mu_to_phi_wconst(e2, mu, block);
}

}  // extern "C"
