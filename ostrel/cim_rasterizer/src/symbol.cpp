// Symbols: their layer lists, deep copies, how far they reach beyond their
// geometry, and the per-draw override lists.
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/env_draw_helper.h"

#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "nesting_guard.h"

#include <cmath>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Envelope_2D;

std::shared_ptr<Symbol> copy_referenced(const Symbol& symbol)
{
  return symbol.clone();
}

std::shared_ptr<Marker> copy_referenced(const Marker& marker)
{
  return marker.clone();
}

// An index past the end throws, but a valid index can still give null: insert_layer takes null
// pointers, and the loops below step over them.
std::shared_ptr<Symbol_layer> Symbol::get_layer(std::size_t index) const
{
  if (index >= m_layers.size())
    throw std::out_of_range("layer index out of range");
  return m_layers[index];
}

// An index at or past the end appends instead of throwing, unlike get_layer and remove_layer: with
// three layers, index 7 puts the new one at index 3.
void Symbol::insert_layer(std::size_t index, std::shared_ptr<Symbol_layer> layer)
{
  if (index < m_layers.size())
    m_layers.insert(m_layers.begin() + std::ptrdiff_t(index), std::move(layer));
  else
    m_layers.push_back(std::move(layer));
}

void Symbol::remove_layer(std::size_t index)
{
  if (index >= m_layers.size())
    throw std::out_of_range("layer index out of range");
  m_layers.erase(m_layers.begin() + std::ptrdiff_t(index));
}

// The result is a set of margins round the geometry, not a box in place: it starts as a zero box
// and can only widen, so xmin and ymin stay at or below 0, xmax and ymax at or above. Within a
// layer the reaches of effects, stroke and marker add up; between layers each side keeps the
// largest.
Envelope_2D Symbol::get_inflate_envelope() const
{
  Envelope_2D result(0, 0, 0, 0);
  const Nesting_guard guard;
  if (!guard.within_limit())
    return result;
  Envelope_2D symbol_level(0, 0, 0, 0);
  for (const auto& effect : effects())
    if (effect) {
      const double d = effect->get_inflate_size();
      symbol_level.inflate(d, d);
    }
  for (const auto& layer : m_layers) {
    if (!layer)
      continue;
    // Each layer starts from the symbol-wide reach: a symbol effect of 2 and a layer effect of 3
    // give this layer 5 on every side.
    Envelope_2D e = symbol_level;
    for (const auto& effect : layer->effects())
      if (effect) {
        const double d = effect->get_inflate_size();
        e.inflate(d, d);
      }
    switch (layer->get_symbol_layer_type()) {
    case Symbol_layer::symbol_layer_stroke:
      if (const auto& stroke = static_cast<const Stroke_layer&>(*layer).m_stroke) {
        // A square cap or a miter join reaches the corner of the square
        // round each end.
        const double w = stroke->m_width;
        // For a width of 4 the corner lies 4 / 1.414 = 2.83 from the line's centre, against 2 for
        // the other caps and joins.
        const double d = stroke->m_cap == Cap_type::Square || stroke->m_join == Join_type::Miter
                             ? w / 1.4142135623730951
                             : 0.5 * w;
        e.inflate(d, d);
      }
      break;
    case Symbol_layer::symbol_layer_marker: {
      const auto& marker_layer = static_cast<const Marker_layer&>(*layer);
      if (marker_layer.m_marker_placement) {
        const double d = marker_layer.m_marker_placement->get_inflate_size();
        e.inflate(d, d);
      }
      if (marker_layer.m_marker) {
        const Envelope_2D m = marker_layer.m_marker->get_envelope();
        // The marker's box is measured from its anchor, so a side counts only if it lies beyond
        // that anchor: a marker from 1 to 5 in x adds 5 on the right and nothing on the left.
        if (m.xmin < 0)
          e.xmin += m.xmin;
        if (m.xmax > 0)
          e.xmax += m.xmax;
        if (m.ymin < 0)
          e.ymin += m.ymin;
        if (m.ymax > 0)
          e.ymax += m.ymax;
      }
      break;
    }
    default:
      break;
    }
    if (e.xmin < result.xmin)
      result.xmin = e.xmin;
    if (e.xmax > result.xmax)
      result.xmax = e.xmax;
    if (e.ymin < result.ymin)
      result.ymin = e.ymin;
    if (e.ymax > result.ymax)
      result.ymax = e.ymax;
  }
  return result;
}

Envelope_2D Symbol::get_graphic_envelope(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  // Holds the caller to owning the symbol through a shared pointer, as
  // drawing it does.
  const auto self = shared_from_this();
  // Markers made of symbols measure those symbols in turn; a nesting past
  // the model's depth adds nothing.
  const Nesting_guard guard;
  if (!geometry || !guard.within_limit())
    return Envelope_2D();
  Env_draw_helper helper;
  // The box comes from a drawing pass through the helper, so it follows the real geometry, unlike
  // the margins of get_inflate_envelope.
  helper.draw(self, geometry);
  return helper.get_envelope();
}

void Symbol::copy_to(Symbol& other) const
{
  other.m_name = m_name;
  const Nesting_guard guard;
  // Past the nesting limit the copy keeps its name and flags but gets no effects or layers, which
  // ends the recursion. Both lists are appended to what the target holds, so an exact copy needs a
  // new symbol, as clone makes.
  if (guard.within_limit()) {
    other.append_copies_of(*this);
    for (const auto& layer : m_layers)
      other.add_layer(layer ? std::shared_ptr<Symbol_layer>(layer->clone()) : nullptr);
  }
  other.m_alignments_resolved = m_alignments_resolved;
  other.m_symbol_type = m_symbol_type;
  other.m_is_reference = m_is_reference;
}

std::unique_ptr<Symbol> Symbol::clone() const
{
  auto copy = std::make_unique<Symbol>();
  copy_to(*copy);
  return copy;
}

void Overrides::add(std::string name, int key, std::unique_ptr<Property> value)
{
  m_overrides.push_back(Override{std::move(name), key, std::move(value)});
}

// Entries are appended in order, with repeated names and null values kept.
void Overrides::copy_to(Overrides& other) const
{
  for (const auto& entry : m_overrides)
    other.add(entry.name, entry.key, entry.value ? entry.value->clone() : nullptr);
}

std::unique_ptr<Overrides> Overrides::clone() const
{
  auto copy = std::make_unique<Overrides>();
  copy_to(*copy);
  return copy;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
