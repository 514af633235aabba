// A canvas draw request's life (waiting, drawing, canceled, finished), its
// redraw areas across the wrap-around, and the folding of a newer request
// into one still waiting so that the pulse queues one draw instead of two.
#include <cmath>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Request = Canvas_layer::Render_properties;

namespace {

} // namespace

bool Request::start_drawing_()
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::int32_t expected = waiting;
  return state_.compare_exchange_strong(expected, drawing) || expected == drawing;
}

bool Request::set_canceled(bool only_when_waiting)
{
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int32_t s = state_;
  if (s == waiting || (s == drawing && !only_when_waiting)) {
    state_ = canceled_state;
    return true;
  }
  return false;
}

bool Request::set_finished_()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == drawing)
    state_ = finished;
  return state_ == finished;
}

bool Request::intersects(const Envelope_2D& envelope) const
{
  const double margin = resolution * -25.6;
  if (!envelope.get_inflated(margin, margin).is_intersecting(extent))
    return false;
  for (const Envelope_2D& r : redraw_envelopes)
    if (envelope.is_intersecting(r))
      return true;
  return false;
}

void Request::set_envelope_information_(std::vector<Envelope_2D> envelopes,
                                        const Envelope_2D& new_extent, const Point_2D& new_origin,
                                        double w)
{
  wrapped_pieces.clear();
  wrap_around_width = w;
  extent = new_extent;
  origin = new_origin;
  redraw_envelopes = std::move(envelopes);
  for (const Envelope_2D& r : redraw_envelopes) {
    if (!(w > 0.0)) {
      wrapped_pieces.emplace_back(r, origin);
      continue;
    }
    const double d = to_central_world(r.xmin, w) - r.xmin;
    wrapped_pieces.emplace_back(Envelope_2D(r.xmin + d, r.ymin, r.xmax + d, r.ymax),
                                Point_2D(origin.x + d, origin.y));
    // A piece that runs past the dateline is drawn once more a world to
    // the left so both halves show.
    if (r.xmax + d > w / 2)
      wrapped_pieces.emplace_back(Envelope_2D(r.xmin + d - w, r.ymin, r.xmax + d - w, r.ymax),
                                  Point_2D(origin.x + d - w, origin.y));
  }
}

bool Request::merge_(const Render_properties& other)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != waiting)
    return false;
  if (!image_sandwich || !other.image_sandwich ||
      image_sandwich->slice_count() != other.image_sandwich->slice_count())
    return false;

  half_width = other.half_width;
  half_height = other.half_height;
  bitmap_width = other.bitmap_width;
  bitmap_height = other.bitmap_height;

  // Layers that already finished empty here have nothing new in the
  // newer view either; their slices need no draw.
  Image_sandwich& theirs = *other.image_sandwich;
  for (unsigned i = 0; i < image_sandwich->slice_count(); ++i) {
    // Read under our sandwich's lock, written after it: the two sandwich
    // mutexes are never held together.
    const Image_sandwich::Slice mine = image_sandwich->slice(i);
    theirs.set_slice_opacity(i, mine.opacity);
    if (mine.finished_empty)
      theirs.set_image_slice(nullptr, i, false);
  }
  image_sandwich = other.image_sandwich;

  // Leftovers of 128 pixels or less are not worth a draw of their own.
  const double least = 128.0 * resolution;
  std::vector<Envelope_2D> list;
  double area = 0.0;
  for (const Envelope_2D& mine : redraw_envelopes) {
    Envelope_2D cut = mine;
    if (!cut.intersect(other.extent))
      continue;
    if (cut.get_width() > least && cut.get_height() > least) {
      area += cut.get_area();
      list.push_back(cut);
    }
  }
  for (const Envelope_2D& theirs_env : other.redraw_envelopes) {
    area += theirs_env.get_area();
    list.push_back(theirs_env);
  }
  // Fragments covering most of the extent cost more than one full draw.
  if (area >= 0.75 * other.extent.get_area())
    list.assign(1, other.extent);
  set_envelope_information_(std::move(list), other.extent, other.origin, other.wrap_around_width);
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
