// Angle normalisation and the small planar constructions that footprints
// and layout share. Angles too large for whole-turn stepping are reduced
// with floor; infinities and NaN come back as they are. Also the wrap
// reduction of coordinates (common/math_util.h).
#include "labeling/text_utils.h"
#include "common/math_util.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

constexpr double two_pi = 6.283185307179586;

} // namespace

double normalize_angle(double a)
{
  if (!std::isfinite(a) || (a >= 0.0 && a < two_pi))
    return a;
  double r = a - two_pi * std::floor(a / two_pi);
  if (r >= two_pi)
    r -= two_pi;
  if (r < 0.0)
    r += two_pi;
  return r >= two_pi ? 0.0 : r;
}

double normalize_large_angle(double a)
{
  if (!std::isfinite(a) || (a >= 0.0 && a < two_pi))
    return a;
  double whole;
  double r = std::modf(a / two_pi, &whole) * two_pi;
  if (r < 0.0)
    r += two_pi;
  return r >= two_pi ? 0.0 : r;
}

Geometry::Point_2D rect_upper_right(const Geometry::Point_2D& p0, const Geometry::Point_2D& p1,
                                    double h)
{
  if (h == 0.0)
    return p1;
  const double d = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
  if (d == 0.0)
    return Geometry::Point_2D(p1.x, p1.y + h);
  const double f = h / d;
  return Geometry::Point_2D(p1.x + f * (p0.y - p1.y), p1.y + f * (p1.x - p0.x));
}

bool points_not_left_of_line(const Geometry::Point_2D* first, const Geometry::Point_2D* last,
                             const Geometry::Point_2D& a, const Geometry::Point_2D& b)
{
  for (const Geometry::Point_2D* q = first; q < last; ++q)
    if ((q->y - a.y) * (b.x - a.x) - (q->x - a.x) * (b.y - a.y) > 0.0)
      return false;
  return true;
}

} // namespace Labeling
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Labeling {

double reduce_by_wrap(double v, double W)
{
  if (!(W > 0.0) || !std::isfinite(W) || !std::isfinite(v))
    return v;
  const double half = W / 2.0;
  // Up to this many worlds away the value is stepped as written; farther
  // away it would take |v|/W steps (forever for huge values).
  constexpr double max_steps = 8.0;
  // fmod is exact, so the remainder is off by at most one world.
  if (std::fabs(v) > max_steps * W)
    v = std::fmod(v, W);
  if (v > 0.0) {
    while (v >= half)
      v -= W;
  } else {
    while (v < -half)
      v += W;
  }
  return v;
}

} // namespace Labeling
} // namespace Wexo_ostrel
