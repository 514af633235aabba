// Colour and point types of the 2D-kit stand-in: a colour is one 32-bit
// word with alpha in the top byte (straight, not premultiplied), as the
// engine's callers write colours.
#pragma once

#include <algorithm>
#include <cstdint>

using SkColor = std::uint32_t;
using U8CPU = unsigned;

// Each channel is cut to its low byte before it is shifted, so a value above 255 wraps instead of
// spilling into the neighbouring channel: 256 becomes 0. The arguments (255, 16, 32, 48) give
// 0xFF102030.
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
  // Compares exactly, with no tolerance, so a point holding a NaN differs even from itself.
  friend bool operator==(const SkPoint& a, const SkPoint& b)
  {
    return a.fX == b.fX && a.fY == b.fY;
  }
  friend bool operator!=(const SkPoint& a, const SkPoint& b) { return !(a == b); }
};

struct SkRect {
  float fLeft = 0;
  float fTop = 0;
  float fRight = 0;
  float fBottom = 0;

  static constexpr SkRect MakeLTRB(float l, float t, float r, float b) { return {l, t, r, b}; }
  // A negative width or height is not reordered, and the result then counts as empty. (10, 20, 30,
  // 40) becomes the edges 10, 20, 40, 60.
  static constexpr SkRect MakeXYWH(float x, float y, float w, float h)
  {
    return {x, y, x + w, y + h};
  }
  float left() const { return fLeft; }
  float top() const { return fTop; }
  float right() const { return fRight; }
  float bottom() const { return fBottom; }
  float width() const { return fRight - fLeft; }
  float height() const { return fBottom - fTop; }
  // Empty also when a side is not a number.
  bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
  void setEmpty() { *this = SkRect(); }
  void set(float l, float t, float r, float b) { *this = {l, t, r, b}; }
  // Negative amounts shrink the rectangle and can make its edges cross: left 0 and right 10 with
  // dx -6 become 6 and 4, which isEmpty() reports as empty.
  void outset(float dx, float dy) { fLeft -= dx, fTop -= dy, fRight += dx, fBottom += dy; }
  // An empty rectangle joins nothing and is replaced by a non-empty one.
  void join(const SkRect& r)
  {
    // A rectangle without area, such as the bounds of a horizontal line, is skipped here too.
    if (r.isEmpty())
      return;
    // Without this case the zeros of a default rectangle would pull the origin into the union:
    // joining (5, 5, 9, 9) would give (0, 0, 9, 9).
    if (isEmpty()) {
      *this = r;
      return;
    }
    fLeft = std::min(fLeft, r.fLeft), fTop = std::min(fTop, r.fTop);
    fRight = std::max(fRight, r.fRight), fBottom = std::max(fBottom, r.fBottom);
  }
  // Unlike join(), this has no empty case, so that bounds without area can still grow. The caller
  // must start the rectangle at a first point: a default one joined with (5, 7) becomes (0, 0, 5,
  // 7).
  void join_point_(const SkPoint& p)
  {
    fLeft = std::min(fLeft, p.fX), fTop = std::min(fTop, p.fY);
    fRight = std::max(fRight, p.fX), fBottom = std::max(fBottom, p.fY);
  }
  friend bool operator==(const SkRect& a, const SkRect& b)
  {
    return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
  }
};

template <typename T>
struct SkTSize {
  T fWidth = 0;
  T fHeight = 0;
  static constexpr SkTSize Make(T w, T h) { return {w, h}; }
  T width() const { return fWidth; }
  T height() const { return fHeight; }
};
using SkISize = SkTSize<std::int32_t>;
using SkSize = SkTSize<float>;

struct SkIPoint {
  std::int32_t fX = 0;
  std::int32_t fY = 0;
};
