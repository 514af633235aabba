// EPoint_2D and EMatrix_2x2: products, inversion and the eigen-decomposition
// that turns an implicit conic back into axes, all with error propagation.
#include "numerics/epoint_2d.h"

#include "numerics/polynomial_solver.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

void EPoint_2D::rotate_reverse(const E_coordinate& c, const E_coordinate& s)
{
  E_coordinate nx = x * c + y * s;
  E_coordinate ny = y * c - x * s;
  x = nx;
  y = ny;
}

EPoint_2D EPoint_2D::operator*(const EMatrix_2x2& m) const
{
  return EPoint_2D(x * m.m00 + y * m.m10, x * m.m01 + y * m.m11);
}

EPoint_2D EMatrix_2x2::operator*(const EPoint_2D& p) const
{
  return EPoint_2D(m00 * p.x + m01 * p.y, m10 * p.x + m11 * p.y);
}

void EMatrix_2x2::mul(const EMatrix_2x2& o)
{
  EMatrix_2x2 r(m00 * o.m00 + m01 * o.m10, m00 * o.m01 + m01 * o.m11, m10 * o.m00 + m11 * o.m10,
                m10 * o.m01 + m11 * o.m11);
  *this = r;
}

void EMatrix_2x2::mul_left(const EMatrix_2x2& o)
{
  EMatrix_2x2 left = o;
  left.mul(*this);
  *this = left;
}

E_coordinate EMatrix_2x2::det() const
{
  return m00 * m11 - m10 * m01;
}

void EMatrix_2x2::invert()
{
  E_coordinate d = det();
  EMatrix_2x2 r(m11, -m10, -m01, m00);
  r.m00.div(d);
  r.m01.div(d);
  r.m10.div(d);
  r.m11.div(d);
  *this = r;
}

void EMatrix_2x2::transpose()
{
  E_coordinate t = m01;
  m01 = m10;
  m10 = t;
}

int EMatrix_2x2::eigen_values(E_coordinate* out) const
{
  Envelope_1D everywhere;
  everywhere.set_infinite();
  return Polynomial_solver::quadratic_real_roots(E_coordinate(1.0), -(m00 + m11), det(), everywhere,
                                                 out);
}

int EMatrix_2x2::eigen_vectors(EPoint_2D* vectors, E_coordinate* values) const
{
  int n = eigen_values(values);
  if (n <= 0)
    return 0;
  for (int i = 0; i < n; ++i) {
    const E_coordinate& l = values[i];
    // Two candidates, one from each row of (M − L·I); the one whose other
    // row vanishes within its error is an eigenvector.
    EPoint_2D v(m01, l - m00);
    E_coordinate c1 = m10 * v.x + (m11 - l) * v.y;
    if (v.is_zero() || !c1.is_zero()) {
      EPoint_2D t(m11 - l, -m10);
      E_coordinate c2 = (m00 - l) * t.x + m01 * t.y;
      if (!c2.is_zero() || t.is_zero())
        v = EPoint_2D(E_coordinate(1.0), E_coordinate(0.0));
      else
        v = t;
    }
    vectors[i] = v;
  }
  if (n == 1) {
    values[1] = values[0];
    vectors[1] = vectors[0];
    n = 2;
  }
  return n;
}

} // namespace Geometry
} // namespace Wexo_ostrel
