// The 2D-kit stand-in's 3 x 3 matrix of single-precision values, row by
// row: mapping (x, y) gives (m0 x + m1 y + m2, m3 x + m4 y + m5) divided by
// (m6 x + m7 y + m8). "post" operations apply after the matrix, "pre" ones
// before it.
#pragma once

#include "platform/sk_types.h"

#include <array>

class SkMatrix {
public:
  enum {
    kMScaleX = 0,
    kMSkewX = 1,
    kMTransX = 2,
    kMSkewY = 3,
    kMScaleY = 4,
    kMTransY = 5,
    kMPersp0 = 6,
    kMPersp1 = 7,
    kMPersp2 = 8
  };

  SkMatrix() { reset(); }

  void reset();
  void setIdentity() { reset(); }
  void setScale(float sx, float sy);
  void setTranslate(float dx, float dy);
  void setConcat(const SkMatrix& a, const SkMatrix& b); // this = a x b: b applies first
  void preScale(float sx, float sy);
  void preTranslate(float dx, float dy);
  void postScale(float sx, float sy);
  void postTranslate(float dx, float dy);
  // Rotations in degrees about the origin, clockwise on a y-down device.
  void setRotate(float degrees);
  void preRotate(float degrees);
  void postRotate(float degrees);
  void preConcat(const SkMatrix& other) { setConcat(*this, other); }
  void postConcat(const SkMatrix& other) { setConcat(other, *this); }
  // False (inverse untouched) for a singular matrix.
  bool invert(SkMatrix* inverse) const;

  void mapXY(float x, float y, SkPoint* result) const;
  // The bounds of the rectangle's four mapped corners.
  SkRect mapRect(const SkRect& rect) const;
  bool isIdentity() const;
  bool hasPerspective() const;

  float get(int index) const { return m_[std::size_t(index)]; }
  void set(int index, float value) { m_[std::size_t(index)] = value; }
  float operator[](int index) const { return get(index); }
  float getScaleX() const { return m_[kMScaleX]; }
  float getScaleY() const { return m_[kMScaleY]; }
  float getTranslateX() const { return m_[kMTransX]; }
  float getTranslateY() const { return m_[kMTransY]; }

  friend bool operator==(const SkMatrix& a, const SkMatrix& b) { return a.m_ == b.m_; }

private:
  std::array<float, 9> m_;
};
