// The area under one geodesic from the auxiliary sphere:
//   S12 = c² (α2 − α1) + e² a² cos α0 sin α0 (I(σ2) − I(σ1)),
// c² the authalic radius squared, α0 the azimuth where the geodesic
// crosses the equator northwards and σ the arc from there; the azimuths
// and arcs come from the inverse solution on that sphere, whose longitude
// equation is solved exactly (its integrand is summed as a series in
// k² = e'² cos² α0 as well) so that the area keeps to rounding.
//
// I(σ) = −∫ from π/2 to σ of the correction integrand. With t(x) = x + sqrt(1/x + 1) asinh(sqrt x)
// the correction integrand is the divided difference [t(e'²) − t(u)] / (e'² − u) · sin σ / 2 at u =
// k² sin² σ. Expanding t(x) = Σ t_j x^j turns it into ½ Σ_m A_m k^(2m) sin^(2m+1) σ with A_m =
// Σ_(j>m) t_j e'^(2(j−1−m)), and each odd power of the sine is a finite sum of sines of odd
// multiples, whose integrals from π/2 are the cosines kept in the series.
#include "geodesy/geodesic_edge_area.h"

#include "numerics/math_utils.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.14159265358979323846;
// Terms of t(x) summed into A_m: e'^(2·terms) is far below the double's
// precision for every ellipsoid the series is used for.
constexpr int t_terms = 40;
constexpr double max_second_eccentricity_squared = 0.05;

double binomial(int n, int k)
{
  double r = 1.0;
  for (int i = 1; i <= k; ++i)
    r = r * (n - k + i) / i;
  return r;
}

} // namespace

Geodesic_edge_area::Geodesic_edge_area(double a, double e2)
    : m_f(1.0 - std::sqrt(1.0 - e2)), m_e2(e2), m_ep2(e2 / (1.0 - e2)), m_a2(a * a),
      m_c2(0.5 * a * a * (1.0 + (1.0 - e2) * Math_utils::atanh_u_over_u(std::sqrt(e2)))),
      m_usable(e2 >= 0.0 && m_ep2 <= max_second_eccentricity_squared), m_series{},
      m_longitude_series{}
{
  if (!m_usable)
    return;
  // t(x) = x + sqrt(1 + x) · asinh(√x)/√x, the product of two binomial-like
  // series: asinh(√x)/√x = Σ h_n x^n, sqrt(1 + x) = Σ s_n x^n.
  double h[t_terms + 1], s[t_terms + 1], t[t_terms + 1];
  h[0] = 1.0;
  s[0] = 1.0;
  for (int n = 1; n <= t_terms; ++n) {
    h[n] = -h[n - 1] * (2.0 * n - 1) * (2.0 * n - 1) / (2.0 * n * (2.0 * n + 1));
    s[n] = s[n - 1] * (1.5 - n) / n;
  }
  for (int j = 0; j <= t_terms; ++j) {
    t[j] = j == 1 ? 1.0 : 0.0;
    for (int i = 0; i <= j; ++i)
      t[j] += s[i] * h[j - i];
  }
  for (int m = 0; m < order; ++m) {
    // A_m, summed from the small end.
    double am = 0.0;
    for (int j = t_terms; j > m; --j)
      am = am * m_ep2 + t[j];
    // sin^(2m+1) σ = 4^-m Σ_l (−1)^l C(2m+1, m−l) sin((2l+1) σ).
    const double scale = std::ldexp(1.0, -2 * m);
    for (int l = 0; l <= m; ++l) {
      const double b = (l % 2 == 0 ? 1.0 : -1.0) * binomial(2 * m + 1, m - l) * scale;
      m_series[m][l] = 0.5 * am * b / (2 * l + 1);
    }
  }
  // The longitude integrand (2 − f) / (1 + (1 − f) sqrt(1 + u)) =
  // 1 / (1 + d(u)) with d = (1 − f)/(2 − f) · (sqrt(1 + u) − 1), as
  // Σ g_m u^m; then sin^(2m) σ = 4^-m [C(2m, m) + 2 Σ_l (−1)^l C(2m, m−l)
  // cos 2lσ], integrated: σ and sin(2lσ)/(2l).
  double d[order + 1], g[order + 1];
  d[0] = 0.0;
  for (int n = 1; n <= order; ++n)
    d[n] = (1.0 - m_f) / (2.0 - m_f) * s[n];
  g[0] = 1.0;
  for (int m = 1; m <= order; ++m) {
    g[m] = 0.0;
    for (int n = 1; n <= m; ++n)
      g[m] -= d[n] * g[m - n];
  }
  for (int m = 0; m <= order; ++m) {
    const double scale = std::ldexp(g[m], -2 * m);
    m_longitude_series[m][0] = scale * binomial(2 * m, m);
    for (int l = 1; l <= m; ++l)
      m_longitude_series[m][l] =
          scale * 2.0 * (l % 2 == 0 ? 1.0 : -1.0) * binomial(2 * m, m - l) / (2 * l);
  }
}

namespace {

// The geodesic on the auxiliary sphere at one trial longitude difference ω:
// the arc, the azimuths and the arcs from the northward equator crossing.
struct Auxiliary_arc {
  double ss, cs;       // sin, cos of the arc σ12
  double sigma12;      // the arc
  double sa0, ca0;     // azimuth at the equator crossing, cos α0 ≥ 0
  double ssig1, csig1; // σ1, from tan σ = tan U / cos α
  double ssig2, csig2; // σ2 = σ1 + σ12
};

// atan2(y, x), by its series where the angle is small and x positive: the
// arcs and excesses of short edges, which would otherwise pay most of
// their cost here. Past z^15 the terms are below 2^-80 of the result.
double angle_of(double y, double x)
{
  if (!(x > 0.0 && std::fabs(y) <= x * (1.0 / 32)))
    return std::atan2(y, x);
  const double z = y / x, z2 = z * z;
  double sum = 1.0 / 15;
  for (int k = 13; k >= 1; k -= 2)
    sum = 1.0 / k - z2 * sum;
  return z * sum;
}

// sl, cl: sine and cosine of the longitude difference ω on the sphere.
Auxiliary_arc auxiliary_arc(double sl, double cl, double su1, double cu1, double su2, double cu2)
{
  Auxiliary_arc arc{};
  const double x = cu2 * sl, y = cu1 * su2 - su1 * cu2 * cl;
  arc.ss = std::sqrt(x * x + y * y);
  arc.cs = su1 * su2 + cu1 * cu2 * cl;
  arc.sigma12 = angle_of(arc.ss, arc.cs);
  if (arc.ss == 0.0)
    return arc;
  const double sa1 = x / arc.ss, ca1 = y / arc.ss;
  // Clairaut's constant.
  arc.sa0 = sa1 * cu1;
  arc.ca0 = std::sqrt(ca1 * ca1 + sa1 * su1 * sa1 * su1);
  double ssig1 = su1, csig1 = ca1 * cu1;
  const double r = std::sqrt(ssig1 * ssig1 + csig1 * csig1);
  if (r > 0.0) {
    ssig1 /= r;
    csig1 /= r;
  } else {
    ssig1 = 0.0;
    csig1 = 1.0;
  }
  arc.ssig1 = ssig1;
  arc.csig1 = csig1;
  arc.ssig2 = ssig1 * arc.cs + csig1 * arc.ss;
  arc.csig2 = csig1 * arc.cs - ssig1 * arc.ss;
  return arc;
}

// Σ_(l ≥ first) C_l x_l over multiple angles of σ that follow
// x_(l+1) = 2 cos 2σ · x_l − x_(l−1): the odd cosines cos((2l + 1) σ) from
// x_(−1) = x_0 = cos σ, the even sines sin(2l σ) from x_0 = 0, x_1 = sin 2σ.
template <int n>
double multiple_angle_sum(const double (&coefficient)[n], int first, double before, double start,
                          double c1, double s1)
{
  const double c2 = 2.0 * (c1 - s1) * (c1 + s1); // 2 cos 2σ
  double previous = before, current = start, total = coefficient[first] * start;
  for (int l = first + 1; l < n; ++l) {
    const double next = c2 * current - previous;
    previous = current;
    current = next;
    total += coefficient[l] * current;
  }
  return total;
}

template <int n>
double odd_cosine_sum(const double (&coefficient)[n], double c1, double s1)
{
  return multiple_angle_sum(coefficient, 0, c1, c1, c1, s1);
}

template <int n>
double even_sine_sum(const double (&coefficient)[n], double c1, double s1)
{
  return multiple_angle_sum(coefficient, 1, 0.0, 2.0 * s1 * c1, c1, s1);
}

// C_l = Σ_(m ≥ l) series[m][l] k2^m, each by Horner's rule.
template <int n>
void in_powers_of(const double (&series)[n][n], double k2, double (&coefficient)[n])
{
  double power = 1.0;
  for (int l = 0; l < n; ++l) {
    double c = series[n - 1][l];
    for (int m = n - 2; m >= l; --m)
      c = c * k2 + series[m][l];
    coefficient[l] = c * power;
    power *= k2;
  }
}

} // namespace

Geodesic_edge_area::Latitude Geodesic_edge_area::reduced(double phi) const
{
  const double su = (1.0 - m_f) * std::sin(phi), cu = std::cos(phi);
  const double r = std::sqrt(su * su + cu * cu);
  return Latitude{phi, su / r, cu / r};
}

bool Geodesic_edge_area::edge(double lambda12, const Latitude& p1, const Latitude& p2,
                              double& area) const
{
  if (p1.phi == 0.0 && p2.phi == 0.0) {
    // Along the equator the area is none, as far as the geodesic keeps to it.
    area = 0.0;
    return std::fabs(lambda12) <= (1.0 - m_f) * pi;
  }
  const double su1 = p1.su, cu1 = p1.cu, su2 = p2.su, cu2 = p2.cu;

  // The longitude difference ω on the auxiliary sphere solves
  // ω = λ12 + f sin α0 ∫ (2 − f) / (1 + (1 − f) sqrt(1 + k² sin² σ)) dσ
  // over the arc. The right side is near λ12 + f ω cos² U on a short arc,
  // so that is where ω starts, and each step divides the residual by the
  // slope that gives: the steps then shrink by f times that slope's error
  // rather than by f.
  const double slope = 1.0 - m_f * cu1 * cu2;
  double omega = lambda12 / slope;
  Auxiliary_arc arc{};
  bool settled = false;
  double sl = std::sin(omega), cl = std::cos(omega);
  // A small step turns (sl, cl) on by the sine and cosine's series, which
  // past d³ and d⁴ are below 2^-80 for |d| ≤ 1e-5.
  auto step_to = [&](double next) {
    const double d = next - omega;
    if (std::fabs(d) <= 1e-5) {
      const double sd = d - d * d * d / 6, cd = 1.0 - 0.5 * d * d;
      const double s = sl * cd + cl * sd;
      cl = cl * cd - sl * sd;
      sl = s;
    } else {
      sl = std::sin(next);
      cl = std::cos(next);
    }
    omega = next;
  };
  for (int iteration = 0; iteration < 50 && !settled; ++iteration) {
    arc = auxiliary_arc(sl, cl, su1, cu1, su2, cu2);
    if (arc.ss == 0.0) {
      // The same point: no area. Antipodes have no single geodesic.
      area = 0.0;
      return arc.cs > 0.0;
    }
    const double k2 = m_ep2 * arc.ca0 * arc.ca0;
    double coefficient[order + 1];
    in_powers_of(m_longitude_series, k2, coefficient);
    const double integral = coefficient[0] * arc.sigma12 +
                            even_sine_sum(coefficient, arc.csig2, arc.ssig2) -
                            even_sine_sum(coefficient, arc.csig1, arc.ssig1);
    const double next = omega + (lambda12 + m_f * arc.sa0 * integral - omega) / slope;
    if (!(std::fabs(next) <= pi))
      return false;
    settled = std::fabs(next - omega) <= 1e-15;
    step_to(next);
  }
  if (!settled)
    return false;
  arc = auxiliary_arc(sl, cl, su1, cu1, su2, cu2);
  if (arc.ss == 0.0)
    return false;

  // α2 − α1 from tan α = tan α0 / cos σ, with cos σ1 − cos σ2 taken
  // without cancellation on short arcs.
  const double sa0 = arc.sa0, ca0 = arc.ca0;
  const double one_minus_cs = arc.cs > 0.0 ? arc.ss * arc.ss / (1.0 + arc.cs) : 1.0 - arc.cs;
  const double dcos = arc.csig1 * one_minus_cs + arc.ssig1 * arc.ss;
  const double excess = angle_of(sa0 * ca0 * dcos, ca0 * ca0 * arc.csig1 * arc.csig2 + sa0 * sa0);

  double correction = 0.0;
  if (m_e2 != 0.0 && ca0 != 0.0 && sa0 != 0.0) {
    const double k2 = m_ep2 * ca0 * ca0;
    double coefficient[order];
    in_powers_of(m_series, k2, coefficient);
    correction = m_e2 * m_a2 * ca0 * sa0 *
                 (odd_cosine_sum(coefficient, arc.csig2, arc.ssig2) -
                  odd_cosine_sum(coefficient, arc.csig1, arc.ssig1));
  }
  area = m_c2 * excess + correction;
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
