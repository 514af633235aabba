// 3 x 3 matrix arithmetic in single precision, the kit's number type.
#include "platform/sk_matrix.h"

#include <cmath>

// Builds, combines, inverts and applies transforms held as nine floats in row order, with
// translation at indices 2 and 5 and perspective in the last row. Points are column vectors, so in
// a product the right-hand matrix acts first. The pre and post methods build a simple matrix and
// pass it to setConcat on the right or left of the current one.
void SkMatrix::reset()
{
  m_ = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

void SkMatrix::setScale(float sx, float sy)
{
  m_ = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
}

void SkMatrix::setTranslate(float dx, float dy)
{
  m_ = {1, 0, dx, 0, 1, dy, 0, 0, 1};
}

void SkMatrix::setConcat(const SkMatrix& a, const SkMatrix& b)
{
  // Collected in a local array because callers pass *this as a or b; writing into m_ directly
  // would spoil factors still to be read.
  std::array<float, 9> r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      float sum = 0;
      for (int k = 0; k < 3; ++k)
        sum += a.m_[std::size_t(row * 3 + k)] * b.m_[std::size_t(k * 3 + col)];
      r[std::size_t(row * 3 + col)] = sum;
    }
  m_ = r;
}

void SkMatrix::preScale(float sx, float sy)
{
  SkMatrix s;
  s.setScale(sx, sy);
  // The scale acts before the existing transform: after a translation by 10, scaling by 2 maps x
  // to 2x + 10, where postScale gives 2x + 20.
  setConcat(*this, s);
}

void SkMatrix::preTranslate(float dx, float dy)
{
  SkMatrix t;
  t.setTranslate(dx, dy);
  setConcat(*this, t);
}

void SkMatrix::postScale(float sx, float sy)
{
  SkMatrix s;
  s.setScale(sx, sy);
  setConcat(s, *this);
}

void SkMatrix::postTranslate(float dx, float dy)
{
  SkMatrix t;
  t.setTranslate(dx, dy);
  setConcat(t, *this);
}

bool SkMatrix::invert(SkMatrix* inverse) const
{
  // Cofactors in double precision: a near-singular scale should still give
  // a usable inverse.
  const double a = m_[0], b = m_[1], c = m_[2], d = m_[3], e = m_[4], f = m_[5], g = m_[6],
               h = m_[7], i = m_[8];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  if (det == 0 || !std::isfinite(det))
    return false;
  // A null inverse merely asks whether the matrix can be inverted.
  if (!inverse)
    return true;
  const double k = 1.0 / det;
  // Cofactors go in transposed. All inputs were copied above, so inverse may be this same matrix.
  // A scale of 2 and 4 has det 8 and A = 4, giving 0.5 first.
  inverse->m_ = {float(A * k), float(-(b * i - c * h) * k), float((b * f - c * e) * k),
                 float(B * k), float((a * i - c * g) * k),  float(-(a * f - c * d) * k),
                 float(C * k), float(-(a * h - b * g) * k), float((a * e - b * d) * k)};
  return true;
}

void SkMatrix::mapXY(float x, float y, SkPoint* result) const
{
  float rx = m_[0] * x + m_[1] * y + m_[2];
  float ry = m_[3] * x + m_[4] * y + m_[5];
  if (hasPerspective()) {
    const float w = m_[6] * x + m_[7] * y + m_[8];
    // With w at zero the point has no finite image, so the undivided values are returned.
    if (w != 0) {
      rx /= w;
      ry /= w;
    }
  }
  result->set(rx, ry);
}

bool SkMatrix::isIdentity() const
{
  SkMatrix identity;
  return *this == identity;
}

bool SkMatrix::hasPerspective() const
{
  // A last entry other than 1 counts too, since mapXY must then divide: 2 there halves every
  // mapped point.
  return m_[6] != 0 || m_[7] != 0 || m_[8] != 1;
}

void SkMatrix::setRotate(float degrees)
{
  const double r = double(degrees) * M_PI / 180.0;
  const float c = float(std::cos(r)), s = float(std::sin(r));
  m_ = {c, -s, 0, s, c, 0, 0, 0, 1};
}

void SkMatrix::preRotate(float degrees)
{
  SkMatrix r;
  r.setRotate(degrees);
  setConcat(*this, r);
}

void SkMatrix::postRotate(float degrees)
{
  SkMatrix r;
  r.setRotate(degrees);
  setConcat(r, *this);
}

SkRect SkMatrix::mapRect(const SkRect& rect) const
{
  const SkPoint corners[4] = {{rect.fLeft, rect.fTop},
                              {rect.fRight, rect.fTop},
                              {rect.fRight, rect.fBottom},
                              {rect.fLeft, rect.fBottom}};
  SkRect out;
  for (int i = 0; i < 4; ++i) {
    SkPoint p;
    mapXY(corners[i].fX, corners[i].fY, &p);
    // The first corner seeds the box, so the initial value of out plays no part. Turning 0, 0, 2,
    // 1 by 90 degrees gives about -1, 0, 0, 2.
    if (i == 0)
      out = {p.fX, p.fY, p.fX, p.fY};
    else
      out.join_point_(p);
  }
  return out;
}
