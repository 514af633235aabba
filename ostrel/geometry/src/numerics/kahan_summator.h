// Compensated summation of doubles, for ring areas, lengths and the chain
// measures of the topology graph, where long sums of small terms matter.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Kahan_summator {
public:
  explicit Kahan_summator(double initial = 0.0) : m_sum(initial) {}
  void reset(double initial = 0.0)
  {
    m_sum = initial;
    m_compensation = 0.0;
  }
  void add(double v) { add_compensated_(v - m_compensation); }
  // Replaces the value v by a * v + b.
  void scale_add(double a, double b)
  {
    double y = b - a * m_compensation;
    double p = a * m_sum;
    double t = p + y;
    m_compensation = (t - p) - y;
    m_sum = t;
  }
  void add(const Kahan_summator& other)
  {
    add_compensated_((other.m_sum - other.m_compensation) - m_compensation);
  }
  void sub(const Kahan_summator& other)
  {
    add_compensated_(-(other.m_sum - other.m_compensation) - m_compensation);
  }
  double get_result() const { return m_sum; }

private:
  void add_compensated_(double y)
  {
    double t = m_sum + y;
    m_compensation = (t - m_sum) - y;
    m_sum = t;
  }

  double m_sum;
  double m_compensation = 0.0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
