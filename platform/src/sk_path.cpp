// Path storage as parallel point and verb lists, grown geometrically even
// when room is asked for piece by piece, and the verb walk that
// reports implicit closing lines the way the map core's conversions read them.
#include "platform/sk_path.h"

#include "platform/sk_matrix.h"

#include <algorithm>

namespace {

int points_of(SkPath::Verb verb)
{
  switch (verb) {
  case SkPath::kMove_Verb:
  case SkPath::kLine_Verb:
    return 1;
  case SkPath::kQuad_Verb:
  case SkPath::kConic_Verb:
    return 2;
  case SkPath::kCubic_Verb:
    return 3;
  default:
    return 0;
  }
}

} // namespace

void SkPath::inject_move_if_needed_()
{
  if (last_move_ >= 0)
    return;
  SkPoint start;
  if (!points_.empty())
    start = points_.back();
  moveTo(start.fX, start.fY);
}

void SkPath::moveTo(float x, float y)
{
  last_move_ = int(points_.size());
  points_.push_back({x, y});
  verbs_.push_back(kMove_Verb);
}

void SkPath::lineTo(float x, float y)
{
  inject_move_if_needed_();
  points_.push_back({x, y});
  verbs_.push_back(kLine_Verb);
}

void SkPath::quadTo(float x1, float y1, float x2, float y2)
{
  inject_move_if_needed_();
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  verbs_.push_back(kQuad_Verb);
}

void SkPath::cubicTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
  inject_move_if_needed_();
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  points_.push_back({x3, y3});
  verbs_.push_back(kCubic_Verb);
}

void SkPath::close()
{
  if (last_move_ < 0 || verbs_.empty() || verbs_.back() == kClose_Verb)
    return;
  verbs_.push_back(kClose_Verb);
  last_move_ = -1;
}

void SkPath::addRect(const SkRect& r)
{
  moveTo(r.fLeft, r.fTop);
  lineTo(r.fRight, r.fTop);
  lineTo(r.fRight, r.fBottom);
  lineTo(r.fLeft, r.fBottom);
  close();
}

void SkPath::rewind()
{
  points_.clear();
  verbs_.clear();
  last_move_ = -1;
}

void SkPath::reset()
{
  std::vector<SkPoint>().swap(points_);
  std::vector<Verb>().swap(verbs_);
  last_move_ = -1;
}

namespace {

// Room for `extra` more items, grown by at least half what the vector
// holds: a path asked for room contour by contour is then copied a bounded
// number of times, not once per contour.
template <class T>
void reserve_more(std::vector<T>& items, std::size_t extra)
{
  const std::size_t wanted = items.size() + extra;
  if (wanted > items.capacity())
    items.reserve(std::max(wanted, items.capacity() + items.capacity() / 2));
}

} // namespace

void SkPath::incReserve(unsigned extra)
{
  reserve_more(points_, extra);
  reserve_more(verbs_, extra);
}

SkPoint SkPath::getPoint(int index) const
{
  if (index < 0 || index >= countPoints())
    return {};
  return points_[std::size_t(index)];
}

SkPath::Verb SkPath::Iter::next(SkPoint pts[4])
{
  close_line_ = false;
  if (close_pending_) {
    close_pending_ = false;
    last_ = move_to_;
    pts[0] = move_to_;
    return kClose_Verb;
  }
  if (verb_ >= path_->verbs_.size())
    return kDone_Verb;
  const Verb verb = path_->verbs_[verb_++];
  if (verb == kClose_Verb) {
    if (last_ != move_to_) {
      // The contour ends away from its start: report the line back first.
      pts[0] = last_;
      pts[1] = move_to_;
      close_line_ = true;
      close_pending_ = true;
      return kLine_Verb;
    }
    pts[0] = move_to_;
    return kClose_Verb;
  }
  const int count = points_of(verb);
  if (verb == kMove_Verb) {
    move_to_ = last_ = path_->points_[point_++];
    pts[0] = move_to_;
    return verb;
  }
  pts[0] = last_;
  for (int i = 0; i < count; ++i)
    pts[i + 1] = path_->points_[point_++];
  last_ = pts[count];
  return verb;
}

SkRect SkPath::getBounds() const
{
  if (points_.empty())
    return {};
  SkRect r{points_[0].fX, points_[0].fY, points_[0].fX, points_[0].fY};
  for (const SkPoint& p : points_)
    r.join_point_(p);
  return r;
}

void SkPath::transform(const SkMatrix& matrix)
{
  for (SkPoint& p : points_)
    matrix.mapXY(p.fX, p.fY, &p);
}

bool SkPath::isRect(SkRect* rect) const
{
  // One contour: a move, three or four lines and an optional close.
  std::size_t n = verbs_.size();
  if (n > 0 && verbs_.back() == kClose_Verb)
    --n;
  if (n < 4 || n > 5 || verbs_[0] != kMove_Verb)
    return false;
  for (std::size_t i = 1; i < n; ++i)
    if (verbs_[i] != kLine_Verb)
      return false;
  // Asked of every small filled path the canvas draws: no allocation.
  const SkPoint* corners = points_.data();
  if (n == 5 && corners[4] != corners[0])
    return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const SkPoint& a = corners[i];
    const SkPoint& b = corners[(i + 1) % 4];
    const bool horizontal = a.fY == b.fY && a.fX != b.fX;
    const bool vertical = a.fX == b.fX && a.fY != b.fY;
    if (!horizontal && !vertical)
      return false;
    const SkPoint& c = corners[(i + 2) % 4];
    // Sides must alternate in direction.
    if (horizontal ? !(b.fX == c.fX && b.fY != c.fY) : !(b.fY == c.fY && b.fX != c.fX))
      return false;
  }
  if (rect) {
    const SkRect b = getBounds();
    *rect = b;
  }
  return true;
}
