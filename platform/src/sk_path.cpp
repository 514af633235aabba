// Path storage as parallel point and verb lists, and the verb walk that
// reports implicit closing lines the way the map core's conversions read them.
#include "platform/sk_path.h"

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

void SkPath::incReserve(unsigned extra)
{
  points_.reserve(points_.size() + extra);
  verbs_.reserve(verbs_.size() + extra);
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
