// Colour and point types of the 2D-kit stand-in: a colour is one 32-bit
// word with alpha in the top byte (straight, not premultiplied), as the
// engine's callers write colours.
#pragma once

#include <cstdint>

using SkColor = std::uint32_t;
using U8CPU = unsigned;

constexpr SkColor SkColorSetARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b)
{
  return (SkColor(a & 0xFF) << 24) | (SkColor(r & 0xFF) << 16) | (SkColor(g & 0xFF) << 8) |
         SkColor(b & 0xFF);
}
constexpr U8CPU SkColorGetA(SkColor c)
{
  return (c >> 24) & 0xFF;
}
constexpr U8CPU SkColorGetR(SkColor c)
{
  return (c >> 16) & 0xFF;
}
constexpr U8CPU SkColorGetG(SkColor c)
{
  return (c >> 8) & 0xFF;
}
constexpr U8CPU SkColorGetB(SkColor c)
{
  return c & 0xFF;
}

constexpr SkColor SK_ColorTRANSPARENT = 0;

struct SkPoint {
  float fX = 0;
  float fY = 0;

  static constexpr SkPoint Make(float x, float y) { return SkPoint{x, y}; }
  void set(float x, float y) { fX = x, fY = y; }
  float x() const { return fX; }
  float y() const { return fY; }
  friend bool operator==(const SkPoint& a, const SkPoint& b)
  {
    return a.fX == b.fX && a.fY == b.fY;
  }
  friend bool operator!=(const SkPoint& a, const SkPoint& b) { return !(a == b); }
};
