// A closed interval of doubles; empty exactly when vmin is NaN.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>

namespace Wexo_ostrel {
namespace Geometry {

struct Envelope_1D {
  double vmin = std::numeric_limits<double>::quiet_NaN();
  double vmax = std::numeric_limits<double>::quiet_NaN();

  Envelope_1D() = default;
  Envelope_1D(double lo, double hi) : vmin(lo), vmax(hi) { normalize(); }

  void set_coords(double lo, double hi)
  {
    vmin = lo;
    vmax = hi;
    normalize();
  }
  void set_empty()
  {
    vmin = std::numeric_limits<double>::quiet_NaN();
    vmax = std::numeric_limits<double>::quiet_NaN();
  }
  bool is_empty() const { return std::isnan(vmin); }
  bool is_valid() const { return is_empty() || vmax >= vmin; }
  void set_infinite()
  {
    vmin = -std::numeric_limits<double>::infinity();
    vmax = std::numeric_limits<double>::infinity();
  }

  // Swaps reversed ends; an interval with only vmax NaN becomes empty.
  void normalize()
  {
    if (vmin <= vmax || is_empty())
      return;
    if (vmin > vmax) {
      double t = vmin;
      vmin = vmax;
      vmax = t;
      return;
    }
    set_empty();
  }

  void merge(double x)
  {
    if (is_empty()) {
      vmin = x;
      vmax = x;
      return;
    }
    merge_ne(x);
  }
  void merge_ne(double x)
  {
    if (x < vmin)
      vmin = x;
    else if (x > vmax)
      vmax = x;
  }
  void merge(const Envelope_1D& other)
  {
    if (other.is_empty())
      return;
    merge(other.vmin);
    merge(other.vmax);
  }

  // Intervals sharing one end keep that point; disjoint ones become empty.
  void intersect(const Envelope_1D& other)
  {
    if (is_empty() || other.is_empty()) {
      set_empty();
      return;
    }
    if (other.vmin > vmin)
      vmin = other.vmin;
    if (other.vmax < vmax)
      vmax = other.vmax;
    if (vmin > vmax)
      set_empty();
  }
  // A negative d wider than half the interval empties it.
  void inflate(double d)
  {
    if (is_empty())
      return;
    vmin -= d;
    vmax += d;
    if (vmin > vmax)
      set_empty();
  }

  bool contains(double x) const { return vmin <= x && x <= vmax; }
  double get_width() const { return vmax - vmin; }
  double get_center() const { return 0.5 * (vmin + vmax); }
  // x clamped into [vmin, vmax]; an empty interval gives x back unchanged.
  double snap_clip(double x) const
  {
    if (is_empty())
      return x;
    if (vmin > x)
      return vmin;
    if (vmax < x)
      return vmax;
    return x;
  }

  double calculate_tolerance_from_envelope() const
  {
    if (is_empty())
      return 100.0 * DBL_EPSILON;
    return (std::fabs(vmin) + std::fabs(vmax) + 1.0) * DBL_EPSILON * 100.0;
  }

  bool equals(const Envelope_1D& o) const
  {
    if (is_empty() && o.is_empty())
      return true;
    return vmin == o.vmin && vmax == o.vmax;
  }
};

// "[vmin,vmax]" in the stream's own number format.
inline std::ostream& operator<<(std::ostream& os, const Envelope_1D& e)
{
  return os << '[' << e.vmin << ',' << e.vmax << ']';
}

} // namespace Geometry
} // namespace Wexo_ostrel
