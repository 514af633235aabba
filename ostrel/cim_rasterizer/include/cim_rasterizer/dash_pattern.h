// A cyclic list of step lengths (dash, gap, dash, gap ...) that the path
// walker can stretch so that whole repetitions fit a path. A pattern
// belongs to one cursor and is used by the thread that pulls it.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Dash_pattern {
public:
  // Values shorter than this become this with init's minimum, so that a
  // template of zeros cannot stall a walk.
  static constexpr double minimum_value = 1e-7;

  // Length kept free at a path end that is not a control point; it counts
  // twice when the walker stretches the pattern.
  double end_offset = 0;
  // Length kept free at a part end that is a control point.
  double control_point_offset = 0;

  // Takes the absolute values (raised to minimum_value with minimum). With
  // double_odd an odd count repeats twice, dash and gap swapping roles on
  // the second pass. False for no values or a zero length.
  bool init(const std::vector<double>& values, bool double_odd, bool minimum);
  void add_value(double value);
  // Every value, the length and both offsets times the factor.
  void scale(double factor);

  double first_value() const { return values_.front(); }
  double last_value() const { return values_.back(); }
  // The value after the last one returned, cyclically; the pattern must
  // not be empty.
  double next_value();
  void reset() { index_ = -1; }

  double length() const { return length_; }
  std::size_t size() const { return values_.size(); }
  bool is_empty() const { return values_.empty(); }
  void set_empty();
  const std::vector<double>& values() const { return values_; }

private:
  std::vector<double> values_;
  double length_ = 0;
  std::int32_t index_ = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
