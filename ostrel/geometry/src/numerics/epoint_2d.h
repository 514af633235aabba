// Error-tracked 2D points and 2x2 matrices: the elliptic-arc code rotates,
// scales and diagonalises conics with them and then asks "is this zero within
// its error" instead of comparing with a fixed tolerance.
#pragma once

#include "numerics/e_coordinate.h"

namespace Wexo_ostrel {
namespace Geometry {

class EMatrix_2x2;

class EPoint_2D {
public:
  E_coordinate x;
  E_coordinate y;

  EPoint_2D() = default;
  EPoint_2D(const E_coordinate& x_, const E_coordinate& y_) : x(x_), y(y_) {}

  bool is_zero() const { return x.is_zero() && y.is_zero(); }
  // Rotation by minus the angle whose cosine and sine are c and s.
  void rotate_reverse(const E_coordinate& c, const E_coordinate& s);
  // Row vector times matrix.
  EPoint_2D operator*(const EMatrix_2x2& m) const;
};

class EMatrix_2x2 {
public:
  E_coordinate m00, m01, m10, m11;

  EMatrix_2x2() = default;
  EMatrix_2x2(const E_coordinate& a, const E_coordinate& b, const E_coordinate& c,
              const E_coordinate& d)
      : m00(a), m01(b), m10(c), m11(d)
  {
  }

  // Matrix times column vector.
  EPoint_2D operator*(const EPoint_2D& p) const;
  // this := this · o.
  void mul(const EMatrix_2x2& o);
  // this := o · this.
  void mul_left(const EMatrix_2x2& o);
  E_coordinate det() const;
  // The inverse of the transpose, in place (transpose afterwards for the
  // inverse proper). A singular matrix gives infinite or NaN entries.
  void invert();
  void transpose();
  // Real roots of L² − trace·L + det, ascending; returns their count.
  int eigen_values(E_coordinate* out) const;
  // Eigenvalues with one eigenvector each; a double eigenvalue fills both
  // slots. Returns the number of pairs.
  int eigen_vectors(EPoint_2D* vectors, E_coordinate* values) const;
};

} // namespace Geometry
} // namespace Wexo_ostrel
