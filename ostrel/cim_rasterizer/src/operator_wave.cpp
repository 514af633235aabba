// The path walker steps along the path with a (period, period) pattern
// stretched to whole wavelengths between ends and control points, and each
// sample is moved sideways along the path's left normal there. The random
// wave draws from a generator of the cursor's own, seeded from the
// symbol's seed and the path's place in the stream: paths differ from one
// another, and a redraw of the same symbol draws the same wave. Periods
// from symbol JSON can be tiny: a path that would take more vertices than
// a drawing can use is passed on unchanged.
#include "operator_wave.h"

#include "cim_rasterizer/dash_pattern.h"
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "line_position.h"
#include "rand48.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_period = 0, key_amplitude = 1, key_waveform = 2, key_seed = 3 };
enum : int { sinus = 0, square = 1, triangle = 2, random_wave = 3 };
constexpr double two_pi = 6.283185307179586;
using Geometry::Point_2D;

class Operator_wave_cursor final : public Path_geometry_cursor {
public:
  Operator_wave_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p,
                       double scale)
      : Path_geometry_cursor(std::move(input), true, true),
        amplitude_(std::fabs(p.get_as_double(key_amplitude) * scale)),
        period_(std::fabs(p.get_as_double(key_period) * scale)),
        waveform_(get_as_enumeration(p, key_waveform, s_wave_waveform)),
        seed_(static_cast<std::uint32_t>(p.get_as_integer(key_seed)))
  {
    pattern_.add_value(period_);
    pattern_.add_value(period_);
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    const std::uint32_t path_number = paths_seen_++;
    if (!std::isfinite(amplitude_) || !std::isfinite(period_))
      return nullptr;
    std::shared_ptr<Geometry::Multi_path> out;
    if (g->get_geometry_type() == Geometry::Geometry::enum_polyline)
      out = std::make_shared<Geometry::Polyline>();
    else
      out = std::make_shared<Geometry::Polygon>();
    const double length = g->calculate_path_length_2D(path);
    // Stretching can shorten the steps by up to half; 32 per period bounds
    // every waveform.
    if (amplitude_ == 0 || period_ == 0 || !(32 * length / period_ + 2 <= max_markers_per_path) ||
        !walker_.init(g, path, pattern_, true)) {
      out->add_path(*g, path, true);
      return out;
    }
    out_ = out.get();
    started_ = false;
    switch (waveform_) {
    case triangle:
      triangle_();
      break;
    case square:
      construct_square_();
      break;
    case random_wave:
      random_.seed_with(seed_ ^ (path_number * 0x9E3779B9u));
      sampled_(length, true);
      break;
    default:
      sampled_(length, false);
    }
    add_(walker_.get_path_end());
    out_ = nullptr;
    return out;
  }

private:
  // start_path holds its point back until the first line_to, so the
  // path's start is tracked here.
  void add_(const Point_2D& p)
  {
    if (!started_)
      out_->start_path(p);
    else
      out_->line_to(p);
    started_ = true;
  }

  // P moved k along the left normal of the direction (c, s).
  static Point_2D left_(const Point_2D& p, double c, double s, double k)
  {
    return {p.x - k * s, p.y + k * c};
  }

  void triangle_()
  {
    const double h = amplitude_ / 2;
    for (;;) {
      Point_2D p0, p1, p2;
      double c, s, c1, s1, c2, s2;
      if (!walker_.cur_point_and_angle(p0, c, s) ||
          !walker_.next_point_and_angle(period_ / 2, p1, c1, s1, Geometry_walker::fail_at_end) ||
          !walker_.next_point_and_angle(period_, p2, c2, s2, Geometry_walker::fail_at_end) ||
          !walker_.next_point(period_ / 2))
        return;
      add_(p0);
      add_(left_(p1, c1, s1, h));
      add_(left_(p2, c2, s2, -h));
    }
  }

  void construct_square_()
  {
    const double h = amplitude_ / 2;
    for (;;) {
      Point_2D p0, p1, p2;
      double c0, s0, c1, s1, c2, s2;
      if (!walker_.cur_point_and_angle(p0, c0, s0) ||
          !walker_.next_point_and_angle(period_, p1, c1, s1, Geometry_walker::fail_at_end) ||
          !walker_.next_point_and_angle(period_, p2, c2, s2, Geometry_walker::fail_at_end))
        return;
      add_(p0);
      add_(left_(p0, c0, s0, h));
      add_(left_(p1, c1, s1, h));
      add_(left_(p1, c1, s1, -h));
      add_(left_(p2, c2, s2, -h));
    }
  }

  // Sixteen samples per period: a sine, or a random sum of sines.
  void sampled_(double length, bool random)
  {
    const double n = std::floor(length / period_ + 0.5);
    const double f = n != 0 ? 1 / (16 * n + 1) : 1.0 / 17;
    const double omega = two_pi * (n != 0 ? n : 1);
    double phi1 = 0, phi2 = 0, phi3 = 0, v = 0, w = 0;
    if (random) {
      phi1 = two_pi * draw_();
      phi2 = two_pi * draw_();
      phi3 = two_pi * draw_();
      v = draw_();
      w = draw_();
    }
    Point_2D start;
    double c, s;
    if (walker_.cur_point_and_angle(start, c, s))
      add_(start);
    const double h = amplitude_ / 2;
    // The sine's phase advances by a fixed step, so it is turned by that
    // step (exactly recomputed every 64 samples) rather than evaluated
    // per sample.
    const double step = f * omega / 2;
    const double cos_step = std::cos(step), sin_step = std::sin(step);
    double sin_t = 0, cos_t = 1;
    Point_2D p;
    std::int64_t k = 0;
    for (double t = 0;
         walker_.next_point_and_angle(period_ / 16, p, c, s, Geometry_walker::fail_at_end);
         t += f, ++k) {
      double offset;
      if (random) {
        const double z = std::sin(phi1 + t * omega * (0.75 - 0.5 * v));
        const double r = h * (1 + 0.3 * z);
        offset =
            (r * std::sin(phi2 + t * omega) + r * std::sin(phi3 + t * omega * (0.75 - 0.5 * w))) /
            2;
      } else {
        if ((k & 63) == 0) {
          sin_t = std::sin(k * step);
          cos_t = std::cos(k * step);
        }
        offset = h * sin_t;
        const double next_sin = sin_t * cos_step + cos_t * sin_step;
        cos_t = cos_t * cos_step - sin_t * sin_step;
        sin_t = next_sin;
      }
      add_(left_(p, c, s, offset));
    }
  }

  double draw_() { return random_.next() / 2147483647.0; }

  double amplitude_;
  double period_;
  int waveform_;
  std::uint32_t seed_;
  std::uint32_t paths_seen_ = 0;
  Dash_pattern pattern_;
  Geometry_walker walker_;
  Rand48 random_;
  Geometry::Multi_path* out_ = nullptr;
  bool started_ = false;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_wave::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                       const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_wave_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
