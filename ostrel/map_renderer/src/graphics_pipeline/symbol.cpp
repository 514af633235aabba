// The core symbols' state: kind codes, process-wide indices, the cache of
// layered symbols and the setters that drop it. Copies own their outlines,
// so a change to one copy never shows on the other.
#include "map_renderer/symbol.h"

#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "map_renderer/renderer_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

// Holds the settings of line, fill and marker symbols and turns them into rasterizer symbols on
// demand. get_internal_symbol builds under the cache lock and keeps the result in one of two
// slots, for picking and for other uses; setters that change the look empty both slots through
// set_dirty, so the next request builds again. A drawing order is applied once, right after the
// build. Markers add a dirty_ mark of their own on top of this, and Symbol_2D::create makes a
// symbol from its type code.
std::atomic<std::int32_t> Symbol::s_symbol_index{0};

Symbol::Symbol(std::int32_t kind) : kind_(kind), symbol_index_(s_symbol_index.fetch_add(1)) {}

// A copy keeps the index and drawing order of its source but starts with empty slots, so it builds
// its own internal symbols.
Symbol::Symbol(const Symbol& other)
    : kind_(other.kind_), symbol_index_(other.symbol_index_), color_(other.color_),
      reference_scale_(other.reference_scale_), scale_dependent_(other.scale_dependent_),
      drawing_order_(other.drawing_order_)
{
}

// Unlike the copy constructor, assignment leaves the target's index and drawing order alone.
Symbol& Symbol::operator=(const Symbol& other)
{
  if (this != &other) {
    kind_ = other.kind_;
    color_ = other.color_;
    reference_scale_ = other.reference_scale_;
    scale_dependent_ = other.scale_dependent_;
  }
  return *this;
}

void Symbol::set_color(const Cim_rasterizer::Color_RGBA& color)
{
  // An unchanged colour keeps the built symbols, which saves a rebuild for callers that set the
  // same colour repeatedly.
  if (color.r == color_.r && color.g == color_.g && color.b == color_.b && color.a == color_.a)
    return;
  color_ = color;
  set_dirty();
}

void Symbol::set_dirty()
{
  // Slot 0 is the normal symbol and slot 1 the one for picking. Callers that already hold a built
  // symbol keep it alive through their own pointer.
  internal_[0].reset();
  internal_[1].reset();
}

std::shared_ptr<Cim_rasterizer::Symbol> Symbol::get_internal_symbol(Internal_symbol_use_case use)
{
  // The guard has to last until the return, because slot is a reference into the shared cache and
  // is read once more when the result is copied.
  const auto guard = lock_cache_();
  check_cache_();
  auto& slot = internal_[use == pick ? 1 : 0];
  if (!slot) {
    // The build leaves its result in internal_, which slot refers to, so slot is tested again
    // afterwards rather than taken from a return value.
    build_internal_symbol(use);
    if (slot && drawing_order_)
      slot = with_layer_drawing_order(slot, *drawing_order_);
  }
  if (!slot)
    slot = std::make_shared<Cim_rasterizer::Symbol>();
  // By now slot is never null: if nothing was built, an empty symbol is stored, which spares
  // callers a null check and also stops a repeated build until the next set_dirty.
  return slot;
}

void Symbol::set_layer_drawing_order(std::shared_ptr<const Symbol_layer_drawing_order> order)
{
  drawing_order_ = std::move(order);
  set_dirty();
}

// Copies only when needed: if no layer gets a new number, the symbol passed in comes back itself.
// Otherwise the result is a new symbol that shares the effects and unchanged layers, so the source
// is left as it was.
std::shared_ptr<Cim_rasterizer::Symbol>
with_layer_drawing_order(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol,
                         const Symbol_layer_drawing_order& order)
{
  if (!symbol || order.empty())
    return symbol;
  std::shared_ptr<Cim_rasterizer::Symbol> ordered;
  const unsigned count = symbol->get_layer_count();
  for (unsigned i = 0; i < count; ++i) {
    const auto layer = symbol->get_layer(i);
    if (!layer)
      continue;
    // The key is the symbol's name followed directly by the layer's, so "Road" and "Casing" are
    // looked up as "RoadCasing".
    const auto entry = order.find(symbol->m_name + layer->m_name);
    if (entry == order.end() || entry->second == layer->m_layer_id)
      continue;
    // The copy is made at the first change and takes all layers, so index i means the same layer
    // in both symbols.
    if (!ordered) {
      ordered = std::make_shared<Cim_rasterizer::Symbol>();
      ordered->m_name = symbol->m_name;
      ordered->m_alignments_resolved = symbol->m_alignments_resolved;
      ordered->m_symbol_type = symbol->m_symbol_type;
      ordered->m_is_reference = symbol->m_is_reference;
      for (const auto& effect : symbol->effects())
        ordered->add_effect(effect);
      for (unsigned j = 0; j < count; ++j)
        ordered->add_layer(symbol->get_layer(j));
    }
    // The layer is cloned before it is renumbered because the source symbol still uses it.
    // Removing and inserting at the same index keeps the order of the layers.
    std::shared_ptr<Cim_rasterizer::Symbol_layer> numbered = layer->clone();
    numbered->m_layer_id = entry->second;
    ordered->remove_layer(i);
    ordered->insert_layer(i, std::move(numbered));
  }
  return ordered ? ordered : symbol;
}

void Symbol::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

void Symbol::from_JSON(Common::JSON_parser&)
{
  throw Common::Not_implemented_exception("symbol from JSON not implemented",
                                          Common::component_map_renderer);
}

std::string Symbol::to_JSON() const
{
  throw Common::Not_implemented_exception("symbol to JSON not implemented",
                                          Common::component_map_renderer);
}

// With 96 pixels per inch and a conversion factor of 72, 7.5 points are 10 pixels.
// pixels_to_device_points is the inverse.
float Symbol::device_points_to_pixels(float points)
{
  return points * pixels_per_inch() / points_conversion_factor();
}

float Symbol::pixels_to_device_points(float pixels)
{
  return pixels * points_conversion_factor() / pixels_per_inch();
}

// A type without a case here gives null, so callers must check the result.
std::shared_ptr<Symbol_2D> Symbol_2D::create(Symbol_type type)
{
  switch (type) {
  case Symbol_type::simple_marker:
    return Simple_marker_symbol::create();
  case Symbol_type::simple_line:
    return Simple_line_symbol::create();
  case Symbol_type::simple_fill:
    return Simple_fill_symbol::create();
  case Symbol_type::picture_marker:
    return Picture_marker_symbol::create();
  case Symbol_type::picture_fill:
    return Picture_fill_symbol::create();
  case Symbol_type::text:
    return Text_symbol::create();
  case Symbol_type::texture_font:
    return Texture_font_symbol::create();
  case Symbol_type::CIM:
    return CIM_symbol::create(CIM_symbol::standard);
  default:
    return nullptr;
  }
}

// The first step brings the angle between -180 and 180, the second lifts negative ones by a full
// turn. So 540 becomes -180 and then 180, and -450 becomes -90 and then 270. NaN stays NaN.
double Symbol_2D::normalize_angle(double b)
{
  if (b > 180)
    b -= std::floor((b + 180) / 360) * 360;
  else if (b <= -180)
    b += std::floor((b - 180) / -360) * 360;
  if (!(b >= 0))
    b += 360;
  return b;
}

namespace {

// Widths are clamped (Line_symbol::max_width_points), so only NaN is left
// outside the int range: it gets a value of its own.
int quantised_width(float points)
{
  // NaN differs from itself, so without a value of its own, setting NaN over NaN would look like a
  // change each time; converting it to int would also be undefined.
  if (std::isnan(points))
    return std::numeric_limits<int>::min();
  // Rounds up to half pixels and counts in tenths: 1.2 and 1.4 pixels both become 1.5 and give 15.
  return static_cast<int>(float(std::ceil(2 * Symbol::device_points_to_pixels(points)) * 0.5) * 10);
}

} // namespace

// Takes a double so that the clamp comes before the narrowing; a huge double would not fit a
// float.
float Line_symbol::clamped_width_points(double width)
{
  return static_cast<float>(std::clamp(width, -double(max_width_points), double(max_width_points)));
}

void Line_symbol::set_width_points(float width)
{
  width = clamped_width_points(width);
  // A width within the same half-pixel step is not stored, so width_points_ keeps the old value.
  // With 96 pixels per inch and a factor of 72, 0.9 and 1.05 points are both drawn 1.5 pixels
  // wide.
  if (quantised_width(width) == quantised_width(width_points_))
    return;
  width_points_ = width;
  set_dirty();
}

float Line_symbol::width_pixels() const
{
  return static_cast<float>(std::ceil(2 * device_points_to_pixels(width_points_)) * 0.5);
}

int Line_symbol::width_sub_pixels() const
{
  // NaN cannot be converted to int and counts as no width.
  if (std::isnan(width_points_))
    return 0;
  return static_cast<int>(width_pixels() * 10);
}

Simple_line_symbol::Simple_line_symbol()
    : Line_symbol(static_cast<std::int32_t>(Symbol_type::simple_line))
{
  set_color({255, 0, 0, 255});
  set_reference_scale(1.0);
  set_scale_dependent(true);
}

std::shared_ptr<Simple_line_symbol>
Simple_line_symbol::create(const Cim_rasterizer::Color_RGBA& color, float width, Style style)
{
  auto line = std::make_shared<Simple_line_symbol>();
  line->set_color(color);
  line->store_width_points_(width);
  line->style_ = style;
  return line;
}

Simple_line_symbol::Simple_line_symbol(const Simple_line_symbol& other)
    : Line_symbol(other), style_(other.style_)
{
  // Copies start at a reference scale of 1, whatever the source's was; assignment does the same
  // after the base class has copied the source's value.
  set_reference_scale(1.0);
}

Simple_line_symbol& Simple_line_symbol::operator=(const Simple_line_symbol& other)
{
  if (this != &other) {
    Line_symbol::operator=(other);
    style_ = other.style_;
    set_reference_scale(1.0);
  }
  return *this;
}

void Simple_line_symbol::set_style(Style style)
{
  if (style == style_)
    return;
  style_ = style;
  // A null line is the one style that does not depend on scale. Leaving it turns the dependence on
  // again.
  set_scale_dependent(style != Style::null);
  set_dirty();
}

std::shared_ptr<Symbol> Simple_line_symbol::clone() const
{
  return std::make_shared<Simple_line_symbol>(*this);
}

Fill_symbol::Fill_symbol(std::int32_t kind) : Symbol_2D(kind)
{
  set_scale_dependent(true);
}

Fill_symbol::Fill_symbol(const Fill_symbol& other) : Symbol_2D(other)
{
  clone_outline_from_(other);
}

Fill_symbol& Fill_symbol::operator=(const Fill_symbol& other)
{
  if (this != &other) {
    Symbol::operator=(other);
    clone_outline_from_(other);
    // Repeated because the base assignment has just copied the source's flag, while a fill is to
    // stay scale dependent.
    set_scale_dependent(true);
  }
  return *this;
}

// The outline is shared with the caller, unlike in copies, which clone it.
void Fill_symbol::set_outline(const std::shared_ptr<Line_symbol>& outline)
{
  outline_ = outline;
  set_dirty();
}

void Fill_symbol::clone_outline_from_(const Fill_symbol& source)
{
  // clone returns a plain Symbol, hence the cast; a clone that is not a line would leave the fill
  // without an outline.
  outline_ =
      source.outline_ ? std::dynamic_pointer_cast<Line_symbol>(source.outline_->clone()) : nullptr;
}

Simple_fill_symbol::Simple_fill_symbol()
    : Fill_symbol(static_cast<std::int32_t>(Symbol_type::simple_fill))
{
  // A new fill is fully transparent until it is given a colour.
  set_color({0, 0, 0, 0});
}

Simple_fill_symbol& Simple_fill_symbol::operator=(const Simple_fill_symbol& other)
{
  if (this != &other) {
    Fill_symbol::operator=(other);
    style_ = other.style_;
  }
  return *this;
}

void Simple_fill_symbol::set_style(Style style)
{
  if (style == style_)
    return;
  style_ = style;
  set_dirty();
}

std::shared_ptr<Symbol> Simple_fill_symbol::clone() const
{
  return std::make_shared<Simple_fill_symbol>(*this);
}

// Besides emptying the slots this raises dirty_, which stays up until clear_dirty is called.
void Marker_symbol::set_dirty()
{
  Symbol_2D::set_dirty();
  dirty_ = true;
}

// Like the other marker setters it compares exactly, so a NaN counts as a change on each call.
void Marker_symbol::set_angle(const double& degrees)
{
  if (angle_ != degrees) {
    angle_ = degrees;
    set_dirty();
  }
}

void Marker_symbol::set_offset(const float& x, const float& y)
{
  if (offset_x_ != x || offset_y_ != y) {
    offset_x_ = x;
    offset_y_ = y;
    set_dirty();
  }
}

void Marker_symbol::set_xanchor(float x)
{
  if (xanchor_ != x) {
    xanchor_ = x;
    set_dirty();
  }
}

void Marker_symbol::set_yanchor(float y)
{
  if (yanchor_ != y) {
    yanchor_ = y;
    set_dirty();
  }
}

void Marker_symbol::set_width(float width)
{
  if (width_ != width) {
    width_ = width;
    set_dirty();
  }
}

void Marker_symbol::set_height(float height)
{
  if (height_ != height) {
    height_ = height;
    set_dirty();
  }
}

// Unlike the setters, this neither empties the slots nor raises dirty_, so a symbol already built
// stays in use while the label is placed.
void Marker_symbol::place_label_(float x, float y, Marker_angle_alignment alignment)
{
  // The setters' own comparisons: an equal value (a zero of either sign
  // for another zero) stays as it was.
  if (alignment_ != alignment)
    alignment_ = alignment;
  if (angle_ != 0.0)
    angle_ = 0.0;
  if (offset_x_ != x || offset_y_ != y) {
    offset_x_ = x;
    offset_y_ = y;
  }
  halo_image_ = false;
}

void Marker_symbol::set_alignment(Marker_angle_alignment alignment)
{
  if (alignment_ != alignment) {
    alignment_ = alignment;
    set_dirty();
  }
}

Simple_marker_symbol::Simple_marker_symbol()
    : Marker_symbol(static_cast<std::int32_t>(Symbol_type::simple_marker))
{
  set_color({255, 0, 0, 255});
  // set_color has just marked the marker as changed; a new one is to start unmarked.
  clear_dirty();
}

std::shared_ptr<Simple_marker_symbol>
Simple_marker_symbol::create(Style style, int size, const Cim_rasterizer::Color_RGBA& color)
{
  auto marker = std::make_shared<Simple_marker_symbol>();
  marker->set_color(color);
  marker->set_width(float(size));
  marker->set_height(float(size));
  marker->style_ = style;
  // Must come after the setters above, since each of them may raise the mark.
  marker->clear_dirty();
  return marker;
}

Simple_marker_symbol::Simple_marker_symbol(const Simple_marker_symbol& other)
    : Marker_symbol(other), style_(other.style_)
{
  if (other.outline_)
    outline_ = std::dynamic_pointer_cast<Simple_line_symbol>(other.outline_->clone());
}

Simple_marker_symbol& Simple_marker_symbol::operator=(const Simple_marker_symbol& other)
{
  if (this != &other) {
    Marker_symbol::operator=(other);
    style_ = other.style_;
    // Goes through set_outline, so the symbols built with the old outline are dropped. The copy
    // constructor can set the field directly, as it has none yet.
    set_outline(other.outline_
                    ? std::dynamic_pointer_cast<Simple_line_symbol>(other.outline_->clone())
                    : nullptr);
  }
  return *this;
}

void Simple_marker_symbol::set_style(Style style)
{
  if (style_ != style) {
    style_ = style;
    set_dirty();
  }
}

void Simple_marker_symbol::set_outline(const std::shared_ptr<Simple_line_symbol>& outline)
{
  outline_ = outline;
  set_dirty();
}

std::shared_ptr<Symbol> Simple_marker_symbol::clone() const
{
  return std::make_shared<Simple_marker_symbol>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
