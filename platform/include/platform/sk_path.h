// The 2D-kit stand-in's path: contours of points joined by verbs. Only what
// the map core asks of it: building contours, counting and reading points,
// and walking the verbs.
#pragma once

#include "platform/sk_types.h"

#include <vector>

class SkMatrix;

class SkPath {
public:
  enum Verb {
    kMove_Verb,
    kLine_Verb,
    kQuad_Verb,
    kConic_Verb,
    kCubic_Verb,
    kClose_Verb,
    kDone_Verb
  };

  void moveTo(float x, float y);
  void lineTo(float x, float y);
  void quadTo(float x1, float y1, float x2, float y2);
  void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void close();
  // A closed contour around the rectangle, clockwise on a y-down device.
  void addRect(const SkRect& rect);
  // Empties the path and keeps its storage.
  void rewind();
  // Empties the path and releases its storage.
  void reset();
  // Room for `extra` more points; repeated requests cost amortised
  // constant time per point, as the storage grows geometrically.
  void incReserve(unsigned extra);

  bool isEmpty() const { return verbs_.empty(); }
  int countPoints() const { return int(points_.size()); }
  int countVerbs() const { return int(verbs_.size()); }
  // (0, 0) for an index out of range.
  SkPoint getPoint(int index) const;
  // The stored verbs and their points, in order: a move or line has one
  // point, a quad or conic two, a cubic three, a close none. For readers
  // that hand a whole path on and need no implicit closing lines.
  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<SkPoint>& points() const { return points_; }
  // The bounds of all points; all zero for an empty path.
  SkRect getBounds() const;
  // Every point mapped through the matrix.
  void transform(const SkMatrix& matrix);
  // One closed or open contour of four lines along the axes (the fifth
  // point back at the start allowed), as a rectangle is drawn.
  bool isRect(SkRect* rect = nullptr) const;

  // Walks the verbs. A close whose contour does not end at its start comes
  // first as a line back to the start (isCloseLine true), then as the close.
  class Iter {
  public:
    explicit Iter(const SkPath& path) : path_(&path) {}
    // pts receives the verb's points, the start point first (4 at most).
    Verb next(SkPoint pts[4]);
    bool isCloseLine() const { return close_line_; }

  private:
    const SkPath* path_;
    std::size_t verb_ = 0;
    std::size_t point_ = 0;
    SkPoint move_to_;
    SkPoint last_;
    bool close_line_ = false;
    bool close_pending_ = false;
  };

private:
  // A verb other than a move, with no contour open, starts one at the last
  // move point (or (0, 0)).
  void inject_move_if_needed_();

  std::vector<SkPoint> points_;
  std::vector<Verb> verbs_;
  int last_move_ = -1; // index of the open contour's move point, -1 when closed
};
