// Copies of the six pattern kinds and the hatch's generated line symbol.
#include "cim_rasterizer/pattern.h"

#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include <mutex>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

// Copies patterns in two steps: clone() makes a blank pattern of the same kind with
// create_instance and has copy_to fill it. Every copy_to checks the target's kind first, because
// it then casts without a further test. Symbols, markers and placements are cloned, so that
// changing the copy's leaves the source's alone. The hatch also keeps a line symbol made on demand
// from its colour and width, which must be dropped whenever either changes.
std::shared_ptr<Symbol> copy_of(const std::shared_ptr<Symbol>& s)
{
  return s ? std::shared_ptr<Symbol>(s->clone()) : nullptr;
}

} // namespace

Pattern::~Pattern() = default;

std::unique_ptr<Pattern> Pattern::clone() const
{
  auto copy = create_instance();
  copy_to(*copy);
  return copy;
}

// The cast is valid only after the kind test; for other kinds out is left as the caller set it.
bool Pattern::get_color(Color_RGBA& out) const
{
  if (get_pattern_type() != pattern_solid)
    return false;
  out = static_cast<const Solid_pattern&>(*this).m_color;
  return true;
}

// Throws before the caller has written anything, so a target of the wrong kind stays unchanged.
void Pattern::check_kind_(const Pattern& other, const char* message) const
{
  if (other.get_pattern_type() != get_pattern_type())
    throw std::invalid_argument(message);
}

std::shared_ptr<Pattern> copy_referenced(const Pattern& pattern)
{
  return pattern.clone();
}

std::unique_ptr<Pattern> Solid_pattern::create_instance() const
{
  return std::make_unique<Solid_pattern>();
}

void Solid_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a solid pattern");
  static_cast<Solid_pattern&>(other).m_color = m_color;
}

Hatch_pattern::Hatch_pattern(Color_RGBA color, double width, double separation, double rotation)
    : m_rotation(rotation), m_separation(separation), m_color(color), m_width(width)
{
}

std::unique_ptr<Pattern> Hatch_pattern::create_instance() const
{
  return std::make_unique<Hatch_pattern>();
}

void Hatch_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a hatch pattern");
  auto& o = static_cast<Hatch_pattern&>(other);
  // The setters are used here rather than plain assignment because they drop the target's
  // generated symbol when the colour or width differs.
  o.set_color(m_color);
  o.set_width(m_width);
  o.m_line_symbol = copy_of(m_line_symbol);
  o.m_rotation = m_rotation;
  o.m_separation = m_separation;
  o.m_offset_x = m_offset_x;
  o.m_offset_y = m_offset_y;
  // Without a generated symbol here, the target may keep its own: it survived the two setters, so
  // it still fits the colour and width.
  if (m_generated_line_symbol)
    o.m_generated_line_symbol = copy_of(m_generated_line_symbol);
}

void Hatch_pattern::set_color(Color_RGBA color)
{
  // An equal colour keeps the generated symbol, so setting the same value again costs no rebuild.
  if (color == m_color)
    return;
  m_color = color;
  m_generated_line_symbol.reset();
}

void Hatch_pattern::set_width(double width)
{
  if (width == m_width)
    return;
  m_width = width;
  m_generated_line_symbol.reset();
}

std::shared_ptr<Symbol> Hatch_pattern::line_symbol() const
{
  // A line symbol that was set explicitly wins, and the pattern's colour and width then play no
  // part in the result.
  if (m_line_symbol)
    return m_line_symbol;
  // Canvas tasks and hit tests may ask for the same pattern's symbol at
  // once; it is made by one of them.
  static std::mutex mutex;
  // The mutex is a function static, so all hatch patterns share it. The test for an existing
  // symbol must stay under the lock, or two callers could each build one.
  const std::lock_guard<std::mutex> lock(mutex);
  if (!m_generated_line_symbol) {
    auto symbol = std::make_shared<Symbol>();
    auto layer = std::make_shared<Stroke_layer>();
    layer->m_stroke = std::make_shared<Stroke>(m_width, m_color, Cap_type::Butt, Join_type::Miter);
    symbol->add_layer(layer);
    m_generated_line_symbol = symbol;
  }
  return m_generated_line_symbol;
}

std::unique_ptr<Pattern> Marker_pattern::create_instance() const
{
  return std::make_unique<Marker_pattern>();
}

void Marker_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a marker pattern");
  auto& o = static_cast<Marker_pattern&>(other);
  o.m_point_symbol = copy_of(m_point_symbol);
  o.m_placement = m_placement ? copy_referenced(*m_placement) : nullptr;
}

std::unique_ptr<Pattern> Gradient_pattern::create_instance() const
{
  return std::make_unique<Gradient_pattern>();
}

void Gradient_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a gradient pattern");
  // Assigns the whole object, so a member added to the class is copied without a change here,
  // unlike in the copies written out field by field.
  static_cast<Gradient_pattern&>(other) = *this;
}

std::unique_ptr<Pattern> Tiled_pattern::create_instance() const
{
  return std::make_unique<Tiled_pattern>();
}

void Tiled_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a tiled pattern");
  static_cast<Tiled_pattern&>(other) = *this;
}

std::unique_ptr<Pattern> Texture_pattern::create_instance() const
{
  return std::make_unique<Texture_pattern>();
}

void Texture_pattern::copy_to(Pattern& other) const
{
  check_kind_(other, "not a texture pattern");
  auto& o = static_cast<Texture_pattern&>(other);
  o.m_marker = m_marker ? std::shared_ptr<Marker>(m_marker->clone()) : nullptr;
  o.m_angle = m_angle;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
