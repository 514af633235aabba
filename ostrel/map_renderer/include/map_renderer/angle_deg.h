// An angle in degrees kept in (-180, 180], so that rotations compare and
// combine without carrying whole turns around.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Angle_deg {
public:
  Angle_deg() = default;
  explicit Angle_deg(double degrees) { set_angle(degrees); }

  // Stores the value reduced by whole turns into (-180, 180]; -180 becomes 180.
  void set_angle(double degrees);
  double value() const { return value_; }

private:
  double value_ = 0.0;
};

// The same reduction on a plain number.
double normalize_angle_deg(double degrees);

} // namespace Map_renderer
} // namespace Wexo_ostrel
