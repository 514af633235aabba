// The step pattern of dashes, waves and markers along lines.
#include "cim_rasterizer/dash_pattern.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

bool Dash_pattern::init(const std::vector<double>& values, bool double_odd, bool minimum)
{
  values_.clear();
  length_ = 0;
  for (double v : values) {
    double a = std::fabs(v);
    // The negated test also catches NaN, which fails every comparison and so becomes minimum_value
    // too.
    if (minimum && !(a >= minimum_value))
      a = minimum_value;
    add_value(a);
  }
  // With an odd count dashes and gaps swap on each pass, so the period is two passes: {3, 1, 2}
  // gives 12, not 6. values_ keeps its three entries, since next_value wraps around.
  if (double_odd && values_.size() % 2 == 1)
    length_ *= 2;
  if (values_.empty() || length_ == 0)
    return false;
  end_offset = control_point_offset = 0;
  // next_value increments before it reads, so -1 makes its first call return entry 0.
  index_ = -1;
  return true;
}

void Dash_pattern::add_value(double value)
{
  values_.push_back(value);
  length_ += value;
}

void Dash_pattern::scale(double factor)
{
  for (double& v : values_)
    v *= factor;
  length_ *= factor;
  end_offset *= factor;
  control_point_offset *= factor;
}

double Dash_pattern::next_value()
{
  if (++index_ >= static_cast<std::int32_t>(values_.size()))
    index_ = 0;
  return values_[index_];
}

void Dash_pattern::set_empty()
{
  values_.clear();
  length_ = 0;
  end_offset = control_point_offset = 0;
  index_ = -1;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
