// Compensated summation of doubles.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

// Adds doubles while carrying the rounding error of the last addition, which the next add takes
// off its value, so small terms are not lost against a large sum.
class Kahan_summator {
public:
  explicit Kahan_summator(double initial = 0.0) : m_sum(initial) {}
  void reset(double initial = 0.0)
  {
    m_sum = initial;
    m_compensation = 0.0;
  }
  void add(double v)
  {
    double y = v - m_compensation;
    double t = m_sum + y;
    m_compensation = (t - m_sum) - y;
    m_sum = t;
  }
  double get_result() const { return m_sum; }

private:
  double m_sum;
  double m_compensation = 0.0;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
