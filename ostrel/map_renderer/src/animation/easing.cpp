// The standard easing equations behind every animated value. No special
// cases at the ends: the exponential curves start and stop 2^-10 short, and
// the animations set the exact end value on their last step instead.
#include <cmath>
#include <limits>

#include "map_renderer/animation.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr double half_pi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
} // namespace

double linear_tween(double t, double b, double c, double d)
{
  return c * t / d + b;
}
double ease_in_quad(double t, double b, double c, double d)
{
  const double p = t / d;
  return c * p * p + b;
}
double ease_out_quad(double t, double b, double c, double d)
{
  const double p = t / d;
  return -c * p * (p - 2) + b;
}
double ease_in_out_quad(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return c / 2 * h * h + b;
  const double g = h - 1;
  return -c / 2 * (g * (g - 2) - 1) + b;
}
double ease_in_cubic(double t, double b, double c, double d)
{
  const double p = t / d;
  return c * p * p * p + b;
}
double ease_out_cubic(double t, double b, double c, double d)
{
  const double q = t / d - 1;
  return c * (q * q * q + 1) + b;
}
double ease_in_out_cubic(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return c / 2 * h * h * h + b;
  const double g = h - 2;
  return c / 2 * (g * g * g + 2) + b;
}
double ease_in_quart(double t, double b, double c, double d)
{
  const double p = t / d;
  return c * p * p * p * p + b;
}
double ease_out_quart(double t, double b, double c, double d)
{
  const double q = t / d - 1;
  return -c * (q * q * q * q - 1) + b;
}
double ease_in_out_quart(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return c / 2 * h * h * h * h + b;
  const double g = h - 2;
  return -c / 2 * (g * g * g * g - 2) + b;
}
double ease_in_quint(double t, double b, double c, double d)
{
  const double p = t / d;
  return c * p * p * p * p * p + b;
}
double ease_out_quint(double t, double b, double c, double d)
{
  const double q = t / d - 1;
  return c * (q * q * q * q * q + 1) + b;
}
double ease_in_out_quint(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return c / 2 * h * h * h * h * h + b;
  const double g = h - 2;
  return c / 2 * (g * g * g * g * g + 2) + b;
}
double ease_in_sine(double t, double b, double c, double d)
{
  return -c * std::cos(t / d * half_pi) + c + b;
}
double ease_out_sine(double t, double b, double c, double d)
{
  return c * std::sin(t / d * half_pi) + b;
}
double ease_in_out_sine(double t, double b, double c, double d)
{
  return -c / 2 * (std::cos(pi * t / d) - 1) + b;
}
double ease_in_expo(double t, double b, double c, double d)
{
  return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}
double ease_out_expo(double t, double b, double c, double d)
{
  return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}
double ease_in_out_expo(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return c / 2 * std::pow(2.0, 10 * (h - 1)) + b;
  return c / 2 * (2 - std::pow(2.0, -10 * (h - 1))) + b;
}
double ease_in_circ(double t, double b, double c, double d)
{
  const double p = t / d;
  return -c * (std::sqrt(1 - p * p) - 1) + b;
}
double ease_out_circ(double t, double b, double c, double d)
{
  const double q = t / d - 1;
  return c * std::sqrt(1 - q * q) + b;
}
double ease_in_out_circ(double t, double b, double c, double d)
{
  const double h = t / (d / 2);
  if (h < 1)
    return -c / 2 * (std::sqrt(1 - h * h) - 1) + b;
  const double g = h - 2;
  return c / 2 * (std::sqrt(1 - g * g) + 1) + b;
}

double tweened_value(Animation::Curve curve, double t, double b, double c, double d)
{
  using Fn = double (*)(double, double, double, double);
  static constexpr Fn curves[] = {
      linear_tween,     ease_in_quad,      ease_out_quad,     ease_in_out_quad, ease_in_cubic,
      ease_out_cubic,   ease_in_out_cubic, ease_in_quart,     ease_out_quart,   ease_in_out_quart,
      ease_in_quint,    ease_out_quint,    ease_in_out_quint, ease_in_sine,     ease_out_sine,
      ease_in_out_sine, ease_in_expo,      ease_out_expo,     ease_in_out_expo, ease_in_circ,
      ease_out_circ,    ease_in_out_circ};
  const int i = static_cast<int>(curve);
  if (i < 0 || i >= static_cast<int>(sizeof curves / sizeof curves[0]))
    return std::numeric_limits<double>::quiet_NaN();
  return curves[i](t, b, c, d);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
