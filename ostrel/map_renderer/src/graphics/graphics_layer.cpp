// The graphics layer's graphics and their state. Ids come from the one
// counter every graphics container shares, so an id names one graphic in
// whichever layer it is. Every change goes through the rebuild switch: queued while the layer
// rebuilds asynchronously, counted and marked changed at once otherwise.
#include "map_renderer/graphics_layer.h"

#include <algorithm>
#include <mutex>

#include "geometry/point.h"
#include "geometry/transformation_2d.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"
#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Puts the centre of the geometry at (x, y): the point itself, or the
// middle of the loose envelope of anything else.
void place(Geometry::Geometry& g, double x, double y)
{
  // A point has no extent to centre, so its coordinates are set directly and no envelope is
  // needed.
  if (auto* point = dynamic_cast<Geometry::Point*>(&g)) {
    point->set_xy(x, y);
    return;
  }
  Geometry::Envelope_2D e;
  g.query_loose_envelope(e);
  // An empty geometry has no centre to measure from, so it stays as it is.
  if (e.is_empty())
    return;
  Geometry::Transformation_2D shift;
  // The shift is the target minus the present centre: an envelope from (0, 0) to (10, 4) has its
  // centre at (5, 2), so placing it at (20, 20) shifts it by (15, 18).
  shift.set_shift(x - (e.xmin + e.xmax) / 2, y - (e.ymin + e.ymax) / 2);
  g.apply_transformation(shift);
}

} // namespace

std::shared_ptr<Graphic_2D> Graphic_2D::create(const std::shared_ptr<Symbol>& symbol,
                                               std::shared_ptr<Geometry::Geometry> geometry)
{
  // The key argument lets make_shared reach the constructor while other code has to come through
  // create() or clone().
  return std::make_shared<Graphic_2D>(Private_key{}, symbol, std::move(geometry));
}

std::string Graphic_2D::to_JSON() const
{
  return attributes_to_JSON(attributes_);
}

std::shared_ptr<Graphic> Graphic_2D::clone() const
{
  return std::make_shared<Graphic_2D>(Private_key{}, *this);
}

int Graphics_layer::add_graphic(const std::shared_ptr<Graphic>& graphic)
{
  if (!graphic)
    return -1;
  // The id is taken before the lock because the counter belongs to all containers and is not
  // guarded by this layer's mutex. A null graphic has already returned -1 and uses up no id.
  const int id = Graphics_container::take_graphic_id();
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  graphic->set_id(id);
  graphics_[id] = graphic;
  changed_(id);
  return id;
}

std::shared_ptr<Graphic> Graphics_layer::graphic(int id) const
{
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  return find_(id);
}

// Expects graphics_mutex_ to be held, as changed_() does; an unknown id gives null, which the
// callers treat as nothing to do.
std::shared_ptr<Graphic> Graphics_layer::find_(int id) const
{
  auto it = graphics_.find(id);
  return it == graphics_.end() ? nullptr : it->second;
}

void Graphics_layer::changed_(int id)
{
  // Only the value 1 queues; any other value counts the rebuild at once. An id waits in the queue
  // once however often it changes: changes to 4, 7 and 4 again leave 4, 7, and rebuild_count_ does
  // not move.
  if (asynchronous_rebuild_ == 1) {
    if (std::find(queued_rebuilds_.begin(), queued_rebuilds_.end(), id) == queued_rebuilds_.end())
      queued_rebuilds_.push_back(id);
    return;
  }
  ++rebuild_count_;
  set_changed(true);
}

// Every single-graphic change: find it, change it under the layer lock, then
// rebuild or queue it.
template <class Change>
void Graphics_layer::change_(int id, Change change)
{
  // The lock covers the lookup, the change and the bookkeeping, so no reader sees a changed
  // graphic that is neither counted nor queued. An unknown id is ignored without an error and
  // counts no rebuild.
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  const std::shared_ptr<Graphic> g = find_(id);
  if (!g)
    return;
  change(*g);
  changed_(id);
}

void Graphics_layer::set_graphic_visibility(int id, bool visible)
{
  change_(id, [&](Graphic& g) { g.set_visible(visible); });
}

void Graphics_layer::set_graphic_alpha(int id, std::uint8_t alpha)
{
  change_(id, [&](Graphic& g) { g.set_alpha(alpha); });
}

void Graphics_layer::scale_graphic(int id, float factor)
{
  change_(id, [&](Graphic& g) {
    // Only a Graphic_2D has a scale factor. Another kind of graphic is left as it is, yet
    // change_() still counts or queues it.
    if (auto* g2 = dynamic_cast<Graphic_2D*>(&g))
      g2->set_scale_factor(factor);
  });
}

void Graphics_layer::rotate_graphic(int id, float degrees)
{
  change_(id, [&](Graphic& g) {
    if (auto* g2 = dynamic_cast<Graphic_2D*>(&g))
      g2->set_orientation_angle(degrees);
  });
}

void Graphics_layer::move_graphic(int id, double x, double y)
{
  change_(id, [&](Graphic& g) {
    // A graphic without a geometry gets a new point at (x, y); an existing geometry is moved in
    // place and keeps its shape.
    if (g.geometry())
      place(*g.geometry(), x, y);
    else
      g.set_geometry(std::make_shared<Geometry::Point>(x, y));
  });
}

void Graphics_layer::set_symbol(int id, const std::shared_ptr<Symbol>& symbol)
{
  change_(id, [&](Graphic& g) { g.set_symbol(symbol); });
}

void Graphics_layer::set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry)
{
  change_(id, [&](Graphic& g) { g.set_geometry(geometry); });
}

void Graphics_layer::transform_graphic(int id, const Transform_info& t)
{
  // Does not go through change_(), because a graphic without a geometry must return here without
  // being counted as changed. However many flags are set, changed_() runs once: location and alpha
  // together make one rebuild, not two.
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  const std::shared_ptr<Graphic> g = find_(id);
  if (!g)
    return;
  if (!g->geometry())
    return;
  auto* g2 = dynamic_cast<Graphic_2D*>(g.get());
  if (t.flags & Transform_info::location_flag)
    place(*g->geometry(), t.location.x, t.location.y);
  if (g2 && (t.flags & Transform_info::angle_flag))
    g2->set_orientation_angle(t.rotation_angle);
  if (g2 && (t.flags & Transform_info::scale_flag))
    g2->set_scale_factor(t.scale_factor);
  if (t.flags & Transform_info::alpha_flag)
    g->set_alpha(t.alpha);
  changed_(id);
}

int Graphics_layer::asynchronous_rebuild() const
{
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  return asynchronous_rebuild_;
}

void Graphics_layer::set_asynchronous_rebuild(int value)
{
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  asynchronous_rebuild_ = value;
}

std::vector<int> Graphics_layer::queued_rebuilds() const
{
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // queueing.
  return queued_rebuilds_;
}

std::uint64_t Graphics_layer::rebuild_count() const
{
  std::lock_guard<Common::Mutex> lock(graphics_mutex_);
  return rebuild_count_;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
