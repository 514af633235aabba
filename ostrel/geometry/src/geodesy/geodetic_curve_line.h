// Points along one geodetic curve from a fixed start and azimuth, as the
// densifiers and the area refinement ask for them: many distances along
// the same curve. The engine's line record keeps what depends on the start
// and the azimuth alone, so each point costs only its own solution; a
// point equals the engine's direct problem for that curve type.
#pragma once

#include "pe/pe_geodesy_wrappers.h"

namespace Wexo_ostrel {
namespace Geometry {

class Geodetic_curve_line {
public:
  // line_type: the engine's (0 geodesic, 1 loxodrome, 2 great elliptic,
  // 3 normal section; any other value is the geodesic).
  Geodetic_curve_line(double a, double e2, int line_type, double lambda, double phi, double azimuth)
  {
    setup(a, e2, line_type, lambda, phi, azimuth);
  }
  // A record to be set up later, for a caller that may need no point at all.
  Geodetic_curve_line() = default;

  void setup(double a, double e2, int line_type, double lambda, double phi, double azimuth)
  {
    WEXO_Torvik_PE::PeLineType::geodetic_line_setup(&m_line, a, e2, lambda, phi, azimuth,
                                                    line_type);
  }

  // The point at distance along the curve (negative runs backwards).
  void position(double distance, double& lambda, double& phi) const
  {
    WEXO_Torvik_PE::PeLineType::geodetic_line_position(&m_line, distance, &lambda, &phi);
  }

private:
  pe_geodetic_line_t m_line{};
};

} // namespace Geometry
} // namespace Wexo_ostrel
