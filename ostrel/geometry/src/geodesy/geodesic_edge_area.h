// The area between a geodesic and the equator in closed form, so that a
// ring of geodesics is measured edge by edge from the inverse solution
// alone, with no points along the curves and no projection. On the
// auxiliary sphere the area is the spherical excess (the change of the
// azimuth) on a sphere of the ellipsoid's authalic size plus a small
// correction, an integral over the arc whose series in the eccentricity
// is summed here in odd multiples of the arc.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Geodesic_edge_area {
public:
  // a: semi-major axis; e2: first eccentricity squared (0 for a sphere).
  Geodesic_edge_area(double a, double e2);

  // False for an ellipsoid whose series would not converge to full
  // precision (far flatter than any in use).
  bool usable() const { return m_usable; }

  // The signed area between the geodesic from (0, phi1) to (lambda12, phi2)
  // (radians, |lambda12| < π, neither end at a pole) and the equator:
  // positive when the geodesic runs east north of the equator. False when
  // the inverse solution does not settle (nearly antipodal ends), or for
  // equator points so far apart that the geodesic leaves the equator.
  bool edge(double lambda12, double phi1, double phi2, double& area) const
  {
    return edge(lambda12, reduced(phi1), reduced(phi2), area);
  }

  // A latitude with the sine and cosine of its reduced latitude, made once
  // for a vertex that two edges share.
  struct Latitude {
    double phi, su, cu;
  };
  Latitude reduced(double phi) const;
  bool edge(double lambda12, const Latitude& p1, const Latitude& p2, double& area) const;

  // The area between a pole and the equator per radian of longitude, the
  // share of an edge that runs along the pole of the longitude-latitude
  // plane.
  double polar_band() const { return m_c2; }

private:
  static constexpr int order = 6; // powers of k² kept, k² ≤ e'²

  double m_f;   // flattening
  double m_e2;  // first eccentricity squared
  double m_ep2; // second eccentricity squared
  double m_a2;
  double m_c2; // authalic radius squared
  bool m_usable;
  // I(σ) = Σ_l Σ_m m_series[m][l] k^(2m) cos((2l + 1) σ), k² = e'² cos² α0.
  double m_series[order][order];
  // The longitude's integrand along the arc, Σ_m g_m k^(2m) sin^(2m) σ,
  // integrated: m_longitude_series[m][0] σ + Σ_l m_longitude_series[m][l]
  // sin(2lσ), times k^(2m).
  double m_longitude_series[order + 1][order + 1];
};

} // namespace Geometry
} // namespace Wexo_ostrel
