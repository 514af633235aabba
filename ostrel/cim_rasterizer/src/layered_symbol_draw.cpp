// The walk of a layered symbol over one geometry: the entry points, the
// stacks that nested markers and text-placed groups need, overrides, the
// arrow width attribute, alignment of boxed layers, the one-tile forms of
// top-level layers for back ends that draw textures, and the caches of
// rasterised markers and point symbols. The pieces one plain stroke layer's
// effects make of a line are bracketed as a stroke batch for the back end.
// Every stack is put back to its depth when a draw returns or throws, so a
// failing back end or operator leaves the helper ready for the next draw.
#include "cim_rasterizer/symbol_draw_helper.h"

#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/property.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include <cmath>
#include <mutex>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

// Alignment offsets, the resolved flag and layer boxes are worked out on a
// symbol's first draw and kept in it; draws on other threads (canvas tasks,
// hit tests) may meet the same symbol, so that work is done under one lock.
std::recursive_mutex& first_use_mutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

} // namespace

// The depths of every stack at the start of a draw, restored at its end
// on every path out of it.
struct Symbol_draw_helper::Depths {
  explicit Depths(Symbol_draw_helper& h)
      : helper(h), graphics(h.graphic_stack_.size()), units(h.units_stack_.size()),
        scales(h.scale_stack_.size()), transforms(h.transforms_.size()),
        internals(h.internal_stack_.size()), offsets(h.align_offset_stack_.size()),
        vector_depth(h.vector_marker_depth_), world(h.world_transfo_)
  {
  }
  ~Depths()
  {
    helper.graphic_stack_.resize(graphics);
    helper.units_stack_.resize(units);
    helper.scale_stack_.resize(scales);
    helper.transforms_.resize(transforms);
    helper.internal_stack_.resize(internals);
    helper.align_offset_stack_.resize(offsets);
    helper.vector_marker_depth_ = vector_depth;
    helper.world_transfo_ = world;
  }
  Depths(const Depths&) = delete;
  Depths& operator=(const Depths&) = delete;

  Symbol_draw_helper& helper;
  std::size_t graphics, units, scales, transforms, internals, offsets;
  int vector_depth;
  Transformation_2D world;
};

namespace {

// Brackets a plain stroke layer's pieces for the back end (see
// begin_stroke_batch); a textured stroke places markers, which are not
// strokes, and other layers draw no strokes of their own.
class Stroke_batch {
public:
  Stroke_batch(Symbol_draw_helper& helper, const Symbol_layer& layer)
  {
    if (layer.get_symbol_layer_type() != Symbol_layer::symbol_layer_stroke)
      return;
    const auto& stroke = static_cast<const Stroke_layer&>(layer).m_stroke;
    if (!stroke || stroke->m_marker)
      return;
    helper.begin_stroke_batch();
    helper_ = &helper;
  }
  // The normal way out, where a failure to draw reaches the caller.
  void end()
  {
    Symbol_draw_helper* h = helper_;
    helper_ = nullptr;
    if (h)
      h->end_stroke_batch();
  }
  // Unwinding from a failing piece still draws the pieces before it, as
  // they were drawn one by one; a failure to draw them is not reported
  // over the first one.
  ~Stroke_batch()
  {
    try {
      end();
    } catch (...) {
      // Unwinding already: the piece that failed is the failure reported.
    }
  }
  Stroke_batch(const Stroke_batch&) = delete;
  Stroke_batch& operator=(const Stroke_batch&) = delete;

private:
  Symbol_draw_helper* helper_ = nullptr;
};

} // namespace

void Symbol_draw_helper::push_transfo_(const Transformation_2D& t)
{
  if (transforms_.empty()) {
    transforms_.push_back(t);
    return;
  }
  Transformation_2D top = transforms_.back();
  top.mul_left(t);
  transforms_.push_back(top);
}

void Symbol_draw_helper::push_internal_transfo_(const Transformation_2D& t)
{
  if (internal_stack_.empty()) {
    internal_stack_.push_back(t);
    return;
  }
  Transformation_2D top = internal_stack_.back();
  top.mul_left(t);
  internal_stack_.push_back(top);
}

void Symbol_draw_helper::multiply_with_internal_transfo_(Transformation_2D& t) const
{
  if (!internal_stack_.empty())
    t.multiply(internal_stack_.back());
}

bool Symbol_draw_helper::can_rasterize_symbol_(const Symbol& symbol)
{
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i) {
    const std::shared_ptr<Symbol_layer> layer = symbol.get_layer(i);
    if (!layer)
      continue;
    if (layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_marker ||
        static_cast<const Marker_layer&>(*layer).m_alignment)
      return false;
  }
  return true;
}

std::shared_ptr<Flat::Image>
Symbol_draw_helper::get_marker_image(const std::shared_ptr<Marker>& marker)
{
  if (!marker)
    return {};
  if (std::shared_ptr<Flat::Image> image = marker_images_.find(marker.get()))
    return image;
  std::shared_ptr<Flat::Image> image = rasterize_marker(marker);
  marker_images_.insert(marker, image);
  return image;
}

std::shared_ptr<Flat::Image>
Symbol_draw_helper::get_symbol_image(const std::shared_ptr<Symbol>& symbol)
{
  if (!symbol)
    return {};
  if (std::shared_ptr<Flat::Image> image = symbol_images_.find(symbol.get()))
    return image;
  std::shared_ptr<Flat::Image> image = rasterize_symbol(symbol);
  symbol_images_.insert(symbol, image);
  return image;
}

namespace {

void forget_markers_of(Image_cache& cache, const Symbol_layer& layer)
{
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_marker:
    if (const auto& marker = static_cast<const Marker_layer&>(layer).m_marker)
      cache.erase(marker.get());
    break;
  case Symbol_layer::symbol_layer_group: {
    const auto& group = static_cast<const Group_layer&>(layer);
    for (std::size_t i = 0; i < group.get_layer_count(); ++i)
      if (const auto child = group.get_layer(i))
        forget_markers_of(cache, *child);
    break;
  }
  default:
    break;
  }
}

} // namespace

void Symbol_draw_helper::set_dirty(const std::shared_ptr<Symbol>& symbol)
{
  if (!symbol)
    return;
  symbol_images_.erase(symbol.get());
  for (unsigned i = 0; i < symbol->get_layer_count(); ++i)
    if (const auto layer = symbol->get_layer(i))
      forget_markers_of(marker_images_, *layer);
}

void Symbol_draw_helper::draw(const std::shared_ptr<Symbol>& symbol,
                              const std::shared_ptr<Geometry::Geometry>& g)
{
  if (!symbol || !g)
    return;
  if (!(std::isfinite(geom_units_per_point_) && geom_units_per_point_ != 0))
    return;
  if (!m_images_disabled && ref_scale_ratio_ == 1.0 &&
      g->get_geometry_type() == Geometry::Geometry::enum_point && can_rasterize_symbol_(*symbol)) {
    if (std::shared_ptr<Flat::Image> image = get_symbol_image(symbol)) {
      Placement placement;
      const Point_2D p = static_cast<const Geometry::Point&>(*g).get_xy();
      placement.x = p.x;
      placement.y = p.y;
      // Placements turn clockwise on the device (y down); the symbol's
      // angle turns its markers counter-clockwise, as the full walk does.
      placement.angle = device_rotation_radians() - symbol_angle_ * pi_value_ / 180.0;
      draw_image(image, placement);
      return;
    }
  }
  const Depths depths(*this);
  if (graphic_stack_.empty()) {
    // Every layer's tiled form is worked out before anything is drawn, so
    // a conversion that fails does so before the back end is called.
    for (unsigned i = 0; i < symbol->get_layer_count(); ++i)
      if (const std::shared_ptr<Symbol_layer> layer = symbol->get_layer(i))
        layer->get_optimized_layer(i);
    layer_primitives_ = 0;
    units_stack_.push_back(geom_units_per_point_ * ref_scale_ratio_);
    scale_stack_.push_back(scale_top_() * ref_scale_ratio_ * device_scale_x_);
  }
  resolve_alignments_(*symbol);
  graphic_stack_.push_back(Context{symbol, g, Envelope_2D()});
  if (symbol->get_effect_count() > 0) {
    const auto cursor = symbol->execute_effects(g, units_top_());
    while (cursor) {
      const std::shared_ptr<Geometry::Geometry> part = cursor->next();
      if (!part)
        break;
      draw_layers_(symbol, part);
    }
  } else {
    draw_layers_(symbol, g);
  }
}

void Symbol_draw_helper::draw_layers_(const std::shared_ptr<Symbol>& symbol,
                                      const std::shared_ptr<Geometry::Geometry>& g)
{
  // The last layer whose effect output was kept as points, while the run
  // held is still its own: a later stroke layer with the same effects on g
  // draws that output again rather than walking g once more.
  std::shared_ptr<Symbol_layer> run_layer;
  std::uint64_t run_serial = 0;
  for (unsigned i = 0; i < symbol->get_layer_count(); ++i) {
    std::shared_ptr<Symbol_layer> layer = symbol->get_layer(i);
    if (!layer)
      continue;
    if (graphic_stack_.size() == 1) {
      m_current_layer_id = layer->m_layer_id;
      layer_primitives_ = 0;
      if (std::shared_ptr<Symbol_layer> tiled = layer->get_optimized_layer(i))
        if (draws_as_texture_(*tiled))
          layer = std::move(tiled);
    }
    const bool stroke = layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_stroke;
    if (layer->get_effect_count() > 0 && stroke && run_layer && run_serial == stroke_run_.serial &&
        stroke_run_.units == units_top_() && layer->has_same_effects(*run_layer)) {
      double width;
      Color_RGBA color;
      if (stroke_points_style_(static_cast<Stroke_layer&>(*layer), width, color)) {
        Stroke_batch batch(*this, *layer);
        redraw_stroke_points_(static_cast<Stroke_layer&>(*layer), width, color);
        batch.end();
        continue;
      }
    }
    if (layer->get_effect_count() > 0) {
      const double units = units_top_();
      const auto cursor = layer->execute_effects(g, units);
      Stroke_batch batch(*this, *layer);
      const bool as_points =
          stroke && draw_stroke_points_(static_cast<Stroke_layer&>(*layer), cursor.get(), units);
      if (as_points) {
        run_layer = layer;
        run_serial = stroke_run_.serial;
      }
      while (cursor && !as_points) {
        const std::shared_ptr<Geometry::Geometry> part = cursor->next();
        if (!part)
          break;
        draw_layer_(layer, part);
      }
      batch.end();
    } else {
      draw_layer_(layer, g);
    }
  }
}

bool Symbol_draw_helper::draws_as_texture_(const Symbol_layer& tiled) const
{
  if (!draws_tiled_layers())
    return false;
  switch (tiled.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_stroke: {
    const auto& stroke = static_cast<const Stroke_layer&>(tiled).m_stroke;
    return stroke && stroke->m_marker && supports_stroke_textures();
  }
  case Symbol_layer::symbol_layer_fill: {
    const auto& pattern = static_cast<const Fill_layer&>(tiled).m_pattern;
    return pattern && pattern->get_pattern_type() == Pattern::pattern_texture &&
           supports_fill_textures();
  }
  default:
    return false;
  }
}

void Symbol_draw_helper::draw_layer_(const std::shared_ptr<Symbol_layer>& layer,
                                     const std::shared_ptr<Geometry::Geometry>& g)
{
  if (!layer || !g)
    return;
  switch (layer->get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_fill:
    draw_fill_layer_(static_cast<Fill_layer&>(*layer), g);
    break;
  case Symbol_layer::symbol_layer_stroke:
    draw_stroke_layer_(static_cast<Stroke_layer&>(*layer), g);
    break;
  case Symbol_layer::symbol_layer_marker:
    draw_marker_layer_(static_cast<Marker_layer&>(*layer), g);
    break;
  case Symbol_layer::symbol_layer_text:
    draw_text_layer_(static_cast<Text_layer&>(*layer), g);
    break;
  case Symbol_layer::symbol_layer_group:
    draw_group_layer_(static_cast<Group_layer&>(*layer), g);
    break;
  default:
    break;
  }
}

namespace {

const Overrides::Override* find_override(const Overrides& overrides, const std::string& name,
                                         int key)
{
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    const Overrides::Override& o = overrides.get(i);
    if (o.key == key && o.name == name)
      return &o;
  }
  return nullptr;
}

bool names_a_layer(const Overrides& overrides, const Symbol_layer& layer)
{
  const std::string* name = nullptr;
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_marker:
    name = &static_cast<const Marker_layer&>(layer).m_identifier;
    break;
  case Symbol_layer::symbol_layer_text:
    name = &static_cast<const Text_layer&>(layer).m_identifier;
    break;
  case Symbol_layer::symbol_layer_group: {
    const auto& group = static_cast<const Group_layer&>(layer);
    for (std::size_t i = 0; i < group.get_layer_count(); ++i)
      if (const auto child = group.get_layer(i))
        if (names_a_layer(overrides, *child))
          return true;
    return false;
  }
  default:
    return false;
  }
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    const Overrides::Override& o = overrides.get(i);
    if (o.name == *name && (o.key == -1 || o.key == 1 || o.key == 3))
      return true;
  }
  return false;
}

void apply_to_layer(Symbol_layer& layer, const Overrides& overrides)
{
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_text: {
    auto& text = static_cast<Text_layer&>(layer);
    if (const auto* o = find_override(overrides, text.m_identifier, -1))
      if (const std::string* value = property_value<std::string>(o->value.get()))
        text.m_text = *value;
    break;
  }
  case Symbol_layer::symbol_layer_group: {
    auto& group = static_cast<Group_layer&>(layer);
    for (std::size_t i = 0; i < group.get_layer_count(); ++i)
      if (const auto child = group.get_layer(i))
        apply_to_layer(*child, overrides);
    break;
  }
  case Symbol_layer::symbol_layer_marker: {
    auto& marker_layer = static_cast<Marker_layer&>(layer);
    if (const auto* o = find_override(overrides, marker_layer.m_identifier, 1))
      if (o->value && o->value->kind() == Property_kind::marker)
        marker_layer.m_marker = static_cast<const Property_ref<Marker>&>(*o->value).object();
    if (const auto* o = find_override(overrides, marker_layer.m_identifier, 3))
      if (const double* value = property_value<double>(o->value.get()))
        if (marker_layer.m_marker) {
          // The marker may be shared with the symbol the override leaves alone.
          std::shared_ptr<Marker> turned(marker_layer.m_marker->clone());
          turned->m_rotation = *value;
          marker_layer.m_marker = std::move(turned);
        }
    break;
  }
  default:
    break;
  }
}

} // namespace

void Symbol_draw_helper::draw(const std::shared_ptr<Symbol>& symbol,
                              const std::shared_ptr<Geometry::Geometry>& g,
                              const std::shared_ptr<Overrides>& overrides)
{
  if (!symbol || !g)
    return;
  struct Angle_reset {
    double& angle;
    ~Angle_reset() { angle = 0; }
  } const angle_reset{symbol_angle_};
  symbol_angle_ = 0;
  const std::shared_ptr<Geometry::Geometry> geometry = adjust_arrow_width_(*symbol, g);
  std::shared_ptr<Symbol> drawn = symbol;
  if (overrides) {
    if (const auto* o = find_override(*overrides, std::string(), 2))
      if (const double* value = property_value<double>(o->value.get()))
        symbol_angle_ = *value;
    // Only the layers an override names are copied; the others are shared
    // with the caller's symbol, which other threads may be drawing.
    bool copied = false;
    for (unsigned i = 0; i < symbol->get_layer_count(); ++i) {
      const std::shared_ptr<Symbol_layer> layer = symbol->get_layer(i);
      if (!layer || !names_a_layer(*overrides, *layer))
        continue;
      if (!copied) {
        drawn = std::make_shared<Symbol>();
        drawn->append_copies_of(*symbol);
        for (unsigned j = 0; j < symbol->get_layer_count(); ++j)
          drawn->add_layer(symbol->get_layer(j));
        // The copied layers get their own alignment offsets; the shared
        // ones are worked out to the values they already hold, so they are
        // not written while other threads read them.
        resolve_alignments_(*symbol);
        drawn->m_alignments_resolved = false;
        copied = true;
      }
      std::shared_ptr<Symbol_layer> copy(layer->clone());
      apply_to_layer(*copy, *overrides);
      drawn->remove_layer(i);
      drawn->insert_layer(i, std::move(copy));
    }
  }
  draw(drawn, geometry);
}

std::shared_ptr<Geometry::Geometry>
Symbol_draw_helper::adjust_arrow_width_(const Symbol& symbol,
                                        const std::shared_ptr<Geometry::Geometry>& g) const
{
  using Geometry::Vertex_description;
  if (g->get_geometry_type() != Geometry::Geometry::enum_polyline || g->is_empty())
    return g;
  const auto& line = static_cast<const Geometry::Polyline&>(*g);
  const auto semantics = Vertex_description::enum_texture_1d;
  if (!line.has_attribute(semantics) || line.get_point_count() < 2)
    return g;
  const double v = line.get_attribute_as_dbl(semantics, 0, 0);
  if (!(v > 0))
    return g;
  double width = 0;
  bool found = false;
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i) {
    const std::shared_ptr<Symbol_layer> layer = symbol.get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_stroke)
      continue;
    for (std::size_t e = 0; e < layer->get_effect_count(); ++e) {
      const auto effect = layer->get_effect(e);
      if (effect && effect->get_type() == effect_arrow) {
        width = effect->get_as_double(1);
        found = true;
        break;
      }
    }
  }
  if (!found || !(width != 0) || !std::isfinite(width))
    return g;
  // The caller's geometry is left as it was: the width goes on a copy.
  std::shared_ptr<Geometry::Geometry> copy(g->clone());
  static_cast<Geometry::Polyline&>(*copy).set_attribute(semantics, 1, 0,
                                                        v / geom_units_per_point_ / width);
  return copy;
}

const Envelope_2D& Symbol_draw_helper::query_symbol_env_()
{
  static const Envelope_2D none;
  if (graphic_stack_.empty())
    return none;
  Context& context = graphic_stack_.back();
  if (!context.envelope.is_empty() || !context.symbol || !context.geometry)
    return context.envelope;
  const int type = context.geometry->get_geometry_type();
  const Symbol& symbol = *context.symbol;
  Envelope_2D e;
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i) {
    const std::shared_ptr<Symbol_layer> layer = symbol.get_layer(i);
    if (!layer)
      continue;
    const auto kind = layer->get_symbol_layer_type();
    if (type == Geometry::Geometry::enum_point || type == Geometry::Geometry::enum_multi_point) {
      if (kind == Symbol_layer::symbol_layer_marker)
        if (const auto& marker = static_cast<const Marker_layer&>(*layer).m_marker)
          e.merge(marker->get_envelope());
    } else if (type == Geometry::Geometry::enum_polyline ||
               type == Geometry::Geometry::enum_polygon) {
      if (kind == Symbol_layer::symbol_layer_stroke) {
        if (const auto& stroke = static_cast<const Stroke_layer&>(*layer).m_stroke) {
          const double w = stroke->m_width;
          e.merge(Envelope_2D(0, -w / 2, 0, w / 2));
        }
      } else if (kind == Symbol_layer::symbol_layer_marker) {
        if (const auto& marker = static_cast<const Marker_layer&>(*layer).m_marker) {
          Envelope_2D m = marker->get_envelope();
          if (!m.is_empty()) {
            m.xmin = 0;
            m.xmax = 0;
            e.merge(m);
          }
        }
      } else if (kind == Symbol_layer::symbol_layer_fill) {
        e.merge(0.0, 0.0);
      }
    }
  }
  context.envelope = e;
  return context.envelope;
}

Alignment* Symbol_draw_helper::get_layer_alignment_(const Symbol_layer& layer)
{
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_marker:
    return static_cast<const Marker_layer&>(layer).m_alignment.get();
  case Symbol_layer::symbol_layer_text:
    return static_cast<const Text_layer&>(layer).m_alignment.get();
  case Symbol_layer::symbol_layer_group:
    return static_cast<const Group_layer&>(layer).m_alignment.get();
  default:
    return nullptr;
  }
}

bool Symbol_draw_helper::get_layer_box_(Symbol_layer& layer, Envelope_2D& box)
{
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_marker:
    box = get_marker_layer_box_(static_cast<Marker_layer&>(layer));
    return true;
  case Symbol_layer::symbol_layer_text:
    box = get_text_layer_box_(static_cast<Text_layer&>(layer));
    return true;
  case Symbol_layer::symbol_layer_group:
    box = get_group_layer_box_(static_cast<Group_layer&>(layer));
    return true;
  default:
    return false;
  }
}

Envelope_2D Symbol_draw_helper::get_marker_layer_box_(Marker_layer& layer)
{
  const std::lock_guard<std::recursive_mutex> lock(first_use_mutex());
  if (!layer.m_box.is_empty() || !layer.m_marker)
    return layer.m_box;
  layer.m_box = layer.m_marker->get_envelope();
  return layer.m_box;
}

Envelope_2D Symbol_draw_helper::get_text_layer_box_(Text_layer& layer)
{
  if (!layer.m_box.is_empty() || layer.m_text.empty())
    return layer.m_box;
  return get_text_box(layer.m_text, layer.m_font, layer.m_text_info);
}

Envelope_2D Symbol_draw_helper::get_group_layer_box_(Group_layer& layer)
{
  const std::lock_guard<std::recursive_mutex> lock(first_use_mutex());
  if (!layer.m_box.is_empty())
    return layer.m_box;
  Envelope_2D group;
  Envelope_2D previous;
  for (std::size_t i = 0; i < layer.get_layer_count(); ++i) {
    const std::shared_ptr<Symbol_layer> child = layer.get_layer(i);
    Envelope_2D box;
    if (!child || !get_layer_box_(*child, box))
      continue;
    Alignment* alignment = get_layer_alignment_(*child);
    if (alignment && !previous.is_empty() && !box.is_empty())
      resolve_alignment_(previous, box, *alignment);
    previous = box;
    group.merge(box);
  }
  layer.m_box = group;
  return group;
}

void Symbol_draw_helper::resolve_alignment_(const Envelope_2D& reference, Envelope_2D& box,
                                            Alignment& alignment) const
{
  const int sx = alignment.get_as_integer(Alignment_key::src_anchor_x);
  const int sy = alignment.get_as_integer(Alignment_key::src_anchor_y);
  const int dx = alignment.get_as_integer(Alignment_key::dst_anchor_x);
  const int dy = alignment.get_as_integer(Alignment_key::dst_anchor_y);
  const double rcx = (reference.xmin + reference.xmax) / 2;
  const double rcy = (reference.ymin + reference.ymax) / 2;
  double x = sx == anchor_left     ? reference.xmin
             : sx == anchor_center ? rcx
             : sx == anchor_right  ? reference.xmax
                                   : 0;
  double y = sy == anchor_top      ? reference.ymax
             : sy == anchor_middle ? rcy
             : sy == anchor_bottom ? reference.ymin
                                   : 0;
  const double bcx = (box.xmin + box.xmax) / 2;
  const double bcy = (box.ymin + box.ymax) / 2;
  x -= dx == anchor_left ? box.xmin : dx == anchor_center ? bcx : dx == anchor_right ? box.xmax : 0;
  y -= dy == anchor_top ? box.ymax : dy == anchor_middle ? bcy : dy == anchor_bottom ? box.ymin : 0;
  double old_x = 0, old_y = 0;
  alignment.get_offset(old_x, old_y);
  if (old_x != x || old_y != y)
    alignment.set_offset(x, y);
  if (!box.is_empty()) {
    box.xmin += x;
    box.xmax += x;
    box.ymin += y;
    box.ymax += y;
  }
}

void Symbol_draw_helper::resolve_alignments_(Symbol& symbol)
{
  const std::lock_guard<std::recursive_mutex> lock(first_use_mutex());
  if (symbol.m_alignments_resolved)
    return;
  bool aligned = false;
  for (unsigned i = 0; i < symbol.get_layer_count() && !aligned; ++i)
    if (const auto layer = symbol.get_layer(i))
      aligned = get_layer_alignment_(*layer) != nullptr;
  Envelope_2D previous;
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i) {
    const std::shared_ptr<Symbol_layer> layer = symbol.get_layer(i);
    if (!layer)
      continue;
    if (!aligned) {
      if (layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_group)
        get_group_layer_box_(static_cast<Group_layer&>(*layer));
      continue;
    }
    Envelope_2D box;
    if (!get_layer_box_(*layer, box))
      continue;
    Alignment* alignment = get_layer_alignment_(*layer);
    if (alignment && !previous.is_empty() && !box.is_empty())
      resolve_alignment_(previous, box, *alignment);
    previous = box;
  }
  symbol.m_alignments_resolved = true;
}

Point_2D Symbol_draw_helper::get_align_offset_(const Alignment* alignment) const
{
  Point_2D o = align_offset_stack_.empty() ? Point_2D(0, 0) : align_offset_stack_.back();
  if (alignment) {
    double x = 0, y = 0;
    alignment->get_offset(x, y);
    o.x += x;
    o.y += y;
  }
  return o;
}

void Symbol_draw_helper::draw_marker(const std::shared_ptr<Marker>& marker)
{
  draw_marker(marker, Point_2D(0, 0), Transformation_2D());
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
