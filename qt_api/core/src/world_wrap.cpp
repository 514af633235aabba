// Wrap-around helpers over public extents. The distance beyond a bound is
// truncated towards zero in double precision: an int would overflow for
// map units beyond 2^31 (a Web Mercator extent panned far enough).
#include "qt_api/world_wrap.h"

#include <cmath>

namespace Gavlin {

bool extent_exceeds_pannable_x(double xmin, double xmax, const SpatialReference& sr)
{
  if (sr.isEmpty())
    return false;
  const Envelope pannable = sr.pannableExtent();
  if (pannable.isNull() || pannable.isEmpty())
    return false;
  return xmin < pannable.xMin() || xmax > pannable.xMax();
}

double world_width(const SpatialReference& sr)
{
  if (sr.isAnyWebMercator())
    return 2.0 * web_mercator_half_world;
  if (sr.isWGS84())
    return 2.0 * wgs84_half_world;
  const Envelope pannable = sr.pannableExtent();
  if (!pannable.isNull() && !pannable.isEmpty())
    return pannable.width();
  return 0.0;
}

void wrap_envelope_into_world(Envelope& envelope, double lower_x, double upper_x, const SpatialReference& sr)
{
  if (world_width(sr) == 0.0)
    return;
  const double period = 2.0 * upper_x;
  double c = envelope.centerX();
  if (c > upper_x) {
    const double distance = std::fabs(std::trunc(c - upper_x));
    c -= std::ceil(distance / period) * period;
  } else if (c < lower_x) {
    const double distance = std::fabs(std::trunc(c - lower_x));
    c += std::ceil(distance / period) * period;
  }
  const double w = envelope.width();
  const double h = envelope.height();
  const double cy = envelope.centerY();
  envelope.setCoords(c - w / 2, cy - h / 2, c + w / 2, cy + h / 2);
}

} // namespace Gavlin
