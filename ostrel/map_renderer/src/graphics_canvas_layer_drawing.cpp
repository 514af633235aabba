// How the canvas graphics layer's graphics become canvas items: the symbol
// each is drawn with (its own, the selection symbol's or the renderer's),
// the time filter, the envelope a graphic covers with its symbol, the
// fringe that bounds every symbol's reach, and the renderer, selection
// symbol and fetched pictures that change what is drawn. Items share the
// graphics' geometries and symbols and reuse the queue's items, so a pass
// copies nothing per graphic.
#include "map_renderer/graphics_canvas_layer.h"

#include <cmath>
#include <limits>

#include "graphics_canvas_layer_locks.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"
#include "map_renderer/temporal_renderer_engine.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;

namespace {

// Attribute name set to true on the graphics in latest_graphics_ while a temporal pass queues
// them.
const std::string latest_attribute = "latest";

} // namespace

// The graphic's own symbol wins over the renderer's, and null comes back when neither exists. The
// selection symbol is left out. It reads renderer_ without locking, so the caller holds lock_.
std::shared_ptr<Symbol>
Graphics_canvas_layer::effective_symbol_(const std::shared_ptr<Graphic>& graphic) const
{
  if (graphic->symbol())
    return graphic->symbol();
  return renderer_ ? renderer_->query_symbol(graphic) : nullptr;
}

bool Graphics_canvas_layer::temporal_drawing_() const
{
  return is_time_aware() && renderer_ && renderer_->renderer_type() == Renderer_type::temporal;
}

void Graphics_canvas_layer::load_items_for_display_(
    Item::Queue& queue, const std::shared_ptr<Render_properties>& request,
    const std::vector<Envelope_2D>& envelopes)
{
  load_(queue, request, envelopes);
  // The drawing side waits for one item without geometry.
  queue.post_item(queue.get_next_available_item());
}

void Graphics_canvas_layer::load_items_for_display_(
    Item::Queue& queue, const std::shared_ptr<Render_properties>& request)
{
  // The loader task's caller ends the stream itself.
  load_(queue, request, request ? request->redraw_envelopes : std::vector<Envelope_2D>{});
}

void Graphics_canvas_layer::load_(Item::Queue& queue,
                                  const std::shared_ptr<Render_properties>& request,
                                  const std::vector<Envelope_2D>& envelopes)
{
  bool temporal;
  {
    // The hold ends with this block because load_items_for_display_private_ takes its own; the
    // temporal path needs a write hold instead.
    Read_hold hold(lock_);
    temporal = temporal_drawing_();
  }
  if (!temporal) {
    load_items_for_display_private_(queue, request, envelopes, graphics_map_);
    return;
  }
  // The engine reads the map's time window and marks the latest
  // observations: the binding is held and the graphics are written.
  const auto self = self_();
  // The map binding is taken before lock_. Without a map there is no time window to read, so
  // nothing is queued.
  Map_binding_locker binding(self);
  if (!binding.map())
    return;
  Write_hold hold(lock_);
  const auto renderer = std::dynamic_pointer_cast<Temporal_renderer>(renderer_);
  // lock_ was free between the first test and the write hold, so the renderer or time awareness
  // may have changed. The plain pass then runs through the locked variant, since lock_ is already
  // held.
  if (!temporal_drawing_() || !renderer) {
    queue_items_locked_(queue, request.get(), graphics_map_);
    return;
  }
  if (const std::shared_ptr<Temporal_renderer_engine> engine = renderer->engine())
    engine->load_items_for_display_with_tracks_latest_graphics_gcl_(queue, request, envelopes);
}

// The envelopes are ignored: every graphic in the given map is considered, wherever it lies.
void Graphics_canvas_layer::load_items_for_display_private_(
    Item::Queue& queue, const std::shared_ptr<Render_properties>& request,
    const std::vector<Envelope_2D>&, const Graphics_map& graphics)
{
  Read_hold hold(lock_);
  queue_items_locked_(queue, request.get(), graphics);
}

// Queues one item per drawable graphic in map order; the caller holds lock_. A null request means
// no cancellation test and no time filter.
void Graphics_canvas_layer::queue_items_locked_(Item::Queue& queue,
                                                const Render_properties* request,
                                                const Graphics_map& graphics)
{
  const Time_extent extent =
      request ? Time_extent{request->time_extent_start, request->time_extent_end} : Time_extent{};
  const bool mark_latest = temporal_drawing_();
  for (const auto& [key, graphic] : graphics) {
    // Tested per graphic so that a long pass can stop midway; items already posted stay in the
    // queue.
    if (request && request->canceled())
      return;
    if (!graphic->visible())
      continue;
    // Only a temporal pass marks, and it holds the lock for writing.
    if (mark_latest && latest_graphics_.count(graphic))
      graphic->set_attribute(latest_attribute, Variant(true));
    if (!test_time_extent_(*graphic, extent))
      continue;
    const auto& geometry = graphic->geometry();
    if (!geometry || geometry->is_empty())
      continue;
    float angle = graphic->orientation_angle();
    std::shared_ptr<Symbol> symbol;
    bool selected = false;
    // With a selection symbol, a selected graphic is drawn with it in place of any other. Without
    // one, it keeps its usual symbol and the item carries the selected flag.
    if (selectable_ && selected_ids_.count(key.id)) {
      if (selection_symbol_)
        symbol = selection_symbol_;
      else
        selected = true;
    }
    if (!symbol) {
      symbol = graphic->symbol();
      if (!symbol) {
        if (!renderer_)
          continue;
        symbol = renderer_->query_symbol(graphic);
        if (!symbol)
          continue;
        // The renderer's rotation is added only when the renderer also supplied the symbol. With
        // an orientation of 30 and a renderer rotation of 45, the item gets 75; a graphic with its
        // own symbol stays at 30.
        angle += renderer_->evaluate_rotation_expression(graphic);
      }
    }
    // An item is taken only after every skip above, so none is taken and left unposted. A null
    // item ends the whole pass.
    const std::shared_ptr<Item> item = queue.get_next_available_item();
    if (!item)
      return;
    // Items are reused, so each of these fields is written every time, false flags included;
    // otherwise a value from an earlier graphic could remain.
    item->geometry = geometry;
    item->symbol = std::move(symbol);
    item->rotation = angle;
    item->selected = selected;
    item->fill_highlight = false;
    queue.post_item(item);
  }
}

bool Graphics_canvas_layer::test_time_extent_(const Graphic& graphic,
                                              const Time_extent& extent) const
{
  // A default extent means no time filter, both here and for the graphic's own span.
  if (!is_time_aware() || extent == Time_extent{})
    return true;
  return span_meets_(graphic, extent);
}

bool Graphics_canvas_layer::span_meets_(const Graphic& graphic, const Time_extent& extent) const
{
  Time_extent span;
  try {
    span = graphic.graphic_time(start_time_field_, end_time_field_, time_offset_);
  } catch (const std::exception&) {
    // A time that does not read as a number filters nothing.
    return true;
  }
  if (span == Time_extent{})
    return true;
  const std::int64_t s = span.start, e = span.end, a = extent.start, b = extent.end;
  // True when the closed ranges [s, e] and [a, b] share a moment, for s not after e. With a window
  // of 10 to 20, spans 5 to 15, 5 to 25 and 20 to 30 all pass, the last by touching; 2 to 8 and 25
  // to 30 fail.
  return !((s < a || s > b) && (e < a || (e > b && s > a)) && (s > b || e < b));
}

// Returns the geometry's envelope grown by the reach of its symbol, with scale turning points into
// map units. It is empty without geometry, and the bare geometry envelope when there is no symbol
// or no reach.
Envelope_2D Graphics_canvas_layer::get_graphic_envelope_(const std::shared_ptr<Graphic>& graphic,
                                                         double scale) const
{
  Envelope_2D out;
  const auto& geometry = graphic->geometry();
  if (!geometry || geometry->is_empty())
    return out;
  geometry->query_envelope(out);
  const std::shared_ptr<Symbol> symbol = effective_symbol_(graphic);
  if (!symbol)
    return out;
  const double angle = renderer_ ? renderer_->evaluate_rotation_expression(graphic) : 0.0;
  double ox = 0, oy = 0;
  if (const auto* marker = dynamic_cast<const Marker_symbol*>(symbol.get())) {
    // Offsets are points like the inflate envelope: both become map units.
    ox = marker->offset_x() * scale;
    oy = marker->offset_y() * scale;
  }
  Envelope_2D inflate = symbol->get_inflate_envelope();
  if (inflate.is_empty())
    return out;
  inflate.scale(scale);
  if (angle != 0) {
    // Converts degrees to radians and negates, so with y pointing up a positive angle turns
    // clockwise. The pivot is the marker's offset point: at 90 degrees a box of 5 by 2 either side
    // of it becomes 2 by 5.
    const double a = -angle * 0.017453292519943295, c = std::cos(a), s = std::sin(a);
    Envelope_2D turned;
    // All four corners are turned and merged, since any of them may become an extreme of the
    // upright box.
    for (const auto& [x, y] : {std::pair<double, double>{inflate.xmin, inflate.ymin},
                               {inflate.xmin, inflate.ymax},
                               {inflate.xmax, inflate.ymax},
                               {inflate.xmax, inflate.ymin}}) {
      const double dx = x - ox, dy = y - oy;
      turned.merge(ox + dx * c - dy * s, oy + dx * s + dy * c);
    }
    inflate = turned;
  }
  // The minimums are normally negative, so adding them widens the box: a point at x 100 with a
  // reach of -5 to 5 and a scale of 2 covers 90 to 110.
  return Envelope_2D(out.xmin + inflate.xmin, out.ymin + inflate.ymin, out.xmax + inflate.xmax,
                     out.ymax + inflate.ymax);
}

bool Graphics_canvas_layer::graphic_intersects_display_(
    const std::shared_ptr<Graphic>& graphic) const
{
  const auto& geometry = graphic->geometry();
  if (!geometry || geometry->is_empty())
    return false;
  Envelope_2D e;
  geometry->query_envelope(e);
  // Uses the layer-wide fringe instead of this graphic's symbol, which saves a symbol lookup but
  // can accept a graphic whose own small symbol falls just outside.
  return envelope_intersects_display_(e, get_fringe());
}

// Rebuilds the fringe from nothing, which lets it shrink after a symbol is gone, at the cost of
// walking all graphics. The caller holds lock_, as the graphics and renderer are read here.
void Graphics_canvas_layer::recalc_fringe_()
{
  // Starting at the origin instead of empty keeps zero inside the result: a lone reach of 3 to 8
  // gives 0 to 8.
  Envelope_2D f(0, 0, 0, 0);
  for (const auto& entry : graphics_map_)
    if (const auto& symbol = entry.second->symbol())
      f.merge(symbol->get_inflate_envelope());
  if (selection_symbol_)
    f.merge(selection_symbol_->get_inflate_envelope());
  if (renderer_)
    f.merge(renderer_->get_symbol_envelope());
  // fringe_ has its own mutex, held just for the assignment and not during the walk.
  std::lock_guard<std::mutex> lock(fringe_mutex_);
  fringe_ = f;
}

void Graphics_canvas_layer::set_renderer(const std::shared_ptr<Renderer>& renderer)
{
  Write_hold hold(lock_);
  // The old renderer is unbound while renderer_ still points to it. Passing the current renderer
  // again unbinds and rebinds it.
  if (renderer_)
    renderer_->on_unbind_from_layer(self_());
  renderer_ = renderer;
  if (renderer_) {
    renderer_->on_bind_to_layer(self_());
    // A new renderer's reach is merged without walking the graphics; the full recalculation is
    // kept for removal.
    merge_fringe_(renderer_->get_symbol_envelope());
  } else {
    recalc_fringe_();
  }
  set_changed(true);
}

void Graphics_canvas_layer::set_selection_symbol(const std::shared_ptr<Symbol>& symbol)
{
  Write_hold hold(lock_);
  if (symbol == selection_symbol_)
    return;
  selection_symbol_ = symbol;
  if (symbol)
    merge_fringe_(symbol->get_inflate_envelope());
  else
    recalc_fringe_();
  // The selection symbol is drawn only on selected graphics, so with none selected the picture
  // stays the same.
  if (!selected_ids_.empty())
    set_changed(true);
}

void Graphics_canvas_layer::bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                                           const std::shared_ptr<HAL::Image_ARGB_32>& image)
{
  if (!symbol_image)
    return;
  Write_hold hold(lock_);
  // The image holder is matched to graphics as a Symbol; one that is not a Symbol still receives
  // its image, but no graphic is searched for.
  const Symbol* s = dynamic_cast<const Symbol*>(symbol_image.get());
  symbol_image->set_image(image, false);
  if (!s)
    return;
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  for (const auto& entry : graphics_map_) {
    const std::shared_ptr<Symbol> effective = effective_symbol_(entry.second);
    if (!effective)
      continue;
    // Matching is by object identity, on the symbol itself or on a direct member of a composite;
    // an equal but separate symbol does not match.
    bool uses = effective.get() == s;
    if (!uses && effective->symbol_type() == Symbol_type::composite)
      if (const auto* composite = dynamic_cast<const Composite_symbol*>(effective.get()))
        for (const auto& member : composite->get_symbols())
          uses = uses || member.get() == s;
    if (!uses)
      continue;
    // The reach is read again after the image was set, because a fetched picture can change it.
    merge_fringe_(effective->get_inflate_envelope());
    area.merge(get_graphic_envelope_(entry.second, scale));
  }
  update(area);
}

// Holds lock_ for writing around the whole pass, because the observation methods below that read
// the graphics take no lock themselves.
void Graphics_canvas_layer::run_observation_pass_(const std::function<void()>& pass)
{
  Write_hold hold(lock_);
  pass();
}

Time_extent Graphics_canvas_layer::observation_time_extent_() const
{
  const std::shared_ptr<Map> map = Layer_2D::map();
  // Without a map the default extent is returned, which test_time_extent_ treats as no filter.
  return map ? map->time_extent() : Time_extent{};
}

void Graphics_canvas_layer::visit_observations_(const Visitor& visit) const
{
  // Hidden graphics are visited too. The visitor must not remove graphics, since the loop stands
  // on the current entry.
  for (const auto& entry : graphics_map_)
    visit(entry.second);
}

bool Graphics_canvas_layer::observation_shown_(const Graphic& graphic,
                                               const Time_extent& extent) const
{
  return graphic.visible() && test_time_extent_(graphic, extent);
}

std::shared_ptr<Graphic> Graphics_canvas_layer::find_observation_(int id) const
{
  const auto known = id_map_.find(id);
  // id_map_ refers to entries of graphics_map_, so both must be updated together when a graphic is
  // removed.
  return known == id_map_.end() ? nullptr : known->second->second;
}

void Graphics_canvas_layer::redraw_observations_(
    const std::vector<std::shared_ptr<Graphic>>& graphics)
{
  if (graphics.empty())
    return;
  const double scale = get_fringe_scale_();
  // The envelopes are merged into one area for a single update, so two distant graphics also
  // redraw the space between them. Null entries are skipped.
  Envelope_2D area;
  for (const auto& g : graphics)
    if (g)
      area.merge(get_graphic_envelope_(g, scale));
  update(area);
}

void Graphics_canvas_layer::redraw_all_observations_()
{
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  // Covers every graphic, including those hidden or outside the time window, so ones that have
  // just stopped being shown are redrawn as well.
  for (const auto& entry : graphics_map_)
    area.merge(get_graphic_envelope_(entry.second, scale));
  update(area);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
