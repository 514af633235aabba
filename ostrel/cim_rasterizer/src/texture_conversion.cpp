// One-tile forms of dashed, wavy, marker-placed, hatched and marker-filled
// layers. A tile is a vector marker one period long (or one grid cell
// large) that draws that period with the ordinary layers, so a back end can
// rasterise it once and repeat it; its envelope is that period. Steps and
// templates come from symbol files: periods that are not positive and
// finite give no tile.
#include "cim_rasterizer/texture_conversion.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <cmath>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Envelope_2D;

namespace {

// Effect property keys.
constexpr int dash_template = 0, dash_ending = 1, dash_offset_along_line = 2;
constexpr int wave_period = 0, wave_amplitude = 1, wave_waveform = 2;
constexpr int arrow_width = 1, offset_distance = 0;
constexpr int ending_no_constraint = 0, ending_full_pattern = 2, ending_full_gap = 4;
constexpr int along_line_half_gap = 2;

bool is_effect(const std::shared_ptr<Geometric_effect>& e, Property_set_type type)
{
  return e && e->get_type() == type;
}

// The dash template, doubled when its length is odd, and its period;
// false when it makes no tile.
bool dash_period(const Geometric_effect& dash, std::vector<double>& entries, double& period)
{
  entries = dash.get_as_double_array(dash_template);
  if (entries.empty())
    return false;
  if (entries.size() % 2 == 1) {
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i)
      entries.push_back(entries[i]);
  }
  period = 0;
  for (double d : entries)
    period += d;
  return std::isfinite(period) && period > 0;
}

// A tile's endings must not stretch the pattern to the line's length.
// True when the effect was changed.
bool adjust_ending(Geometric_effect& dash, const std::vector<double>& entries)
{
  const int ending = dash.get_as_integer(dash_ending);
  if (ending == ending_full_pattern) {
    dash.set_as_integer(dash_ending, ending_no_constraint);
    return true;
  }
  if (ending == ending_full_gap) {
    dash.set_as_integer(dash_ending, ending_no_constraint);
    dash.set_as_double(dash_offset_along_line, -entries.front());
    return true;
  }
  return false;
}

std::shared_ptr<Geometry::Polyline> segment(double x0, double x1)
{
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(x0, 0);
  line->line_to(x1, 0);
  return line;
}

std::shared_ptr<Symbol> symbol_of(std::shared_ptr<Symbol_layer> layer)
{
  auto symbol = std::make_shared<Symbol>();
  symbol->add_layer(std::move(layer));
  return symbol;
}

// The tile's envelope is its frame, not the reach of what it draws: back
// ends size the tile's image and step its repeats by the envelope, and a
// dash, a hatch line or a marker is smaller than its period.
void frame_tile(Vector_marker& marker, const Envelope_2D& frame)
{
  marker.m_frame = frame;
  if (!frame.is_empty())
    marker.set_envelope(frame);
}

std::shared_ptr<Vector_marker> tile(const Envelope_2D& frame, unsigned index)
{
  auto marker = std::make_shared<Vector_marker>();
  frame_tile(*marker, frame);
  set_new_identifier(*marker, index, 0);
  return marker;
}

std::shared_ptr<Stroke_layer> textured_stroke(const std::shared_ptr<Marker>& tile_marker,
                                              const Symbol_layer& layer, std::size_t effects)
{
  auto result = std::make_shared<Stroke_layer>();
  result->m_stroke = std::make_shared<Stroke>(tile_marker);
  for (std::size_t i = 0; i < effects && i < layer.get_effect_count(); ++i)
    result->add_effect(layer.get_effect(i));
  return result;
}

std::shared_ptr<Fill_layer> textured_fill(const std::shared_ptr<Marker>& tile_marker, double angle,
                                          const Symbol_layer& layer)
{
  auto result = std::make_shared<Fill_layer>(std::make_shared<Texture_pattern>(tile_marker, angle));
  for (const auto& effect : layer.effects())
    result->add_effect(effect);
  return result;
}

// Brings an offset to within half a step, as taking whole steps off it
// from its own side would: a positive offset ends in (-step/2, step/2], a
// negative one in [-step/2, step/2). The remainder is exact however large
// the offset, but it rounds a half step to the even multiple: one and a
// half steps would end at minus half a step, and a staggered grid's
// unshifted row would move by a whole step.
double within_half_step(double value, double step)
{
  double r = std::remainder(value, step);
  if (!std::isfinite(r))
    return 0.0;
  if (value > 0 && r == -step / 2)
    r = step / 2;
  else if (value < 0 && r == step / 2)
    r = -step / 2;
  return r;
}

} // namespace

void set_new_identifier(Marker& marker, unsigned a, int b)
{
  marker.m_identifier = std::to_string(a) + "_" + std::to_string(b);
}

void get_layer_width(const Symbol_layer* layer, Envelope_2D& box)
{
  box.set_coords(0, 0, 0, 0);
  if (!layer)
    return;
  for (const auto& effect : layer->effects()) {
    if (!effect)
      continue;
    if (effect->get_type() == effect_offset) {
      const double d = effect->get_as_double(offset_distance);
      box.ymin += d;
      box.ymax += d;
    } else if (effect->get_type() == effect_wave) {
      const double a = std::abs(effect->get_as_double(wave_amplitude)) / 2;
      box.ymin -= a;
      box.ymax += a;
    } else if (effect->get_type() == effect_arrow) {
      const double w = effect->get_as_double(arrow_width);
      box.ymin -= w;
      box.ymax += w;
    }
  }
  if (layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_stroke) {
    if (const auto& stroke = static_cast<const Stroke_layer&>(*layer).m_stroke) {
      box.ymin -= stroke->m_width / 2;
      box.ymax += stroke->m_width / 2;
    }
  } else if (layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_marker) {
    if (const auto& marker = static_cast<const Marker_layer&>(*layer).m_marker) {
      const Envelope_2D e = marker->get_envelope();
      if (!e.is_empty()) {
        box.ymin += e.ymin;
        box.ymax += e.ymax;
      }
    }
  }
}

std::shared_ptr<Stroke_layer> convert_dash(unsigned effect, const Symbol_layer* layer,
                                           unsigned index)
{
  if (!layer || effect >= layer->get_effect_count() ||
      !is_effect(layer->get_effect(effect), effect_dashes))
    return {};
  std::vector<double> entries;
  double p = 0;
  if (!dash_period(*layer->get_effect(effect), entries, p))
    return {};
  std::shared_ptr<Symbol_layer> copy(layer->clone());
  for (unsigned i = 0; i < effect; ++i)
    copy->remove_effect(0);
  adjust_ending(*copy->get_effect(0), entries);
  Envelope_2D width;
  get_layer_width(copy.get(), width);
  const auto marker = tile(Envelope_2D(0, width.ymin, p, width.ymax), index);
  marker->add_graphic(segment(0, p), symbol_of(copy));
  return textured_stroke(marker, *layer, effect);
}

std::shared_ptr<Stroke_layer> convert_stroke_dash(const std::shared_ptr<Geometric_effect>& dash,
                                                  const Stroke_layer* layer, unsigned index)
{
  if (!dash || !layer || !layer->m_stroke)
    return {};
  std::vector<double> entries;
  double p = 0;
  if (!dash_period(*dash, entries, p))
    return {};
  std::shared_ptr<Geometric_effect> drawn = dash;
  {
    std::shared_ptr<Geometric_effect> copy(static_cast<Geometric_effect*>(dash->clone().release()));
    if (adjust_ending(*copy, entries))
      drawn = copy;
  }
  auto inner = std::make_shared<Stroke_layer>();
  inner->m_stroke = layer->m_stroke;
  inner->add_effect(drawn);
  const double w = layer->m_stroke->m_width;
  const auto marker = tile(Envelope_2D(0, -w / 2, p, w / 2), index);
  marker->add_graphic(segment(0, p), symbol_of(inner));
  return textured_stroke(marker, *layer, layer->get_effect_count() - 1);
}

std::shared_ptr<Stroke_layer> convert_stroke_wave(const std::shared_ptr<Geometric_effect>& wave,
                                                  const Stroke_layer* layer, unsigned index)
{
  if (!wave || !layer || !layer->m_stroke)
    return {};
  const double period = wave->get_as_double(wave_period);
  const double amplitude = wave->get_as_double(wave_amplitude);
  if (!(period > 0) || !std::isfinite(period) || !std::isfinite(amplitude))
    return {};
  double w = layer->m_stroke->m_width;
  if (layer->m_stroke->m_join != Join_type::Miter)
    w /= 2;
  auto inner = std::make_shared<Stroke_layer>();
  inner->m_stroke = layer->m_stroke;
  inner->add_effect(wave);
  // The wave swings by the amplitude's size whatever its sign.
  const double reach = w + std::abs(amplitude) / 2;
  const auto marker = tile(Envelope_2D(0, -reach, 2 * period, reach), index);
  // From two periods before the tile to two after, so the wave is steady
  // across the whole tile.
  marker->add_graphic(segment(-2 * period, 4 * period), symbol_of(inner));
  return textured_stroke(marker, *layer, layer->get_effect_count() - 1);
}

std::shared_ptr<Stroke_layer> convert_stroke_layer(const Stroke_layer* layer, unsigned index)
{
  if (!layer || layer->get_effect_count() == 0)
    return {};
  const std::size_t count = layer->get_effect_count();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const auto effect = layer->get_effect(i);
    if (!effect)
      return {};
    if (effect->get_type() == effect_dashes)
      return convert_dash(static_cast<unsigned>(i), layer, index);
  }
  const auto last = layer->get_effect(count - 1);
  if (is_effect(last, effect_dashes))
    return convert_stroke_dash(last, layer, index);
  if (is_effect(last, effect_wave) && last->get_as_integer(wave_waveform) <= 2)
    return convert_stroke_wave(last, layer, index);
  return {};
}

std::shared_ptr<Stroke_layer> convert_along_line(const std::shared_ptr<Marker_placement>& placement,
                                                 const Marker_layer* layer, unsigned index)
{
  if (!placement || !layer)
    return {};
  for (std::size_t i = 0; i < layer->get_effect_count(); ++i) {
    const auto effect = layer->get_effect(i);
    if (!effect)
      return {};
    if (effect->get_type() == effect_dashes)
      return convert_dash(static_cast<unsigned>(i), layer, index);
  }
  const std::vector<double> entries =
      placement->get_as_double_array(Along_line_key::placement_template);
  if (!layer->m_marker || entries.empty())
    return {};
  double p = 0;
  for (double d : entries)
    p += d;
  if (!(p > 0) || !std::isfinite(p))
    return {};
  const Envelope_2D m = layer->m_marker->get_envelope();
  if (m.is_empty())
    return {};
  const auto marker = tile(Envelope_2D(0, m.ymin, p, m.ymax), index);
  auto inner = std::make_shared<Marker_layer>();
  inner->m_marker = layer->m_marker;
  const auto symbol = symbol_of(inner);
  const bool half_gap = placement->get_as_integer(Along_line_key::endings) == along_line_half_gap;
  const double start = std::fmod(placement->get_as_double(Along_line_key::offset_along_line), p);
  double x = half_gap ? entries.back() / 2 : (std::isfinite(start) ? start : 0.0);
  for (double step : entries) {
    marker->add_graphic(std::make_shared<Geometry::Point>(x, 0.0), symbol);
    x += step;
  }
  // The tile is cut out at its ends: the first marker is placed again one
  // period on and the last one period back, so that whichever of them an
  // end cuts is whole across it (x is now the first's place plus a period).
  if (!half_gap) {
    marker->add_graphic(std::make_shared<Geometry::Point>(x, 0.0), symbol);
    marker->add_graphic(std::make_shared<Geometry::Point>(x - entries.back() - p, 0.0), symbol);
  }
  return textured_stroke(marker, *layer, layer->get_effect_count());
}

std::shared_ptr<Vector_marker>
create_marker_inside_polygon_texture(const std::shared_ptr<Marker_placement>& placement,
                                     const std::shared_ptr<Marker>& marker)
{
  if (!placement || !marker)
    return {};
  const double sx = std::abs(placement->get_as_double(Inside_polygon_key::step_x));
  const double sy = std::abs(placement->get_as_double(Inside_polygon_key::step_y));
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
    return {};
  const double bx = within_half_step(placement->get_as_double(Inside_polygon_key::offset_x), sx);
  const double by = within_half_step(placement->get_as_double(Inside_polygon_key::offset_y), sy);
  const bool odd = placement->get_as_boolean(Inside_polygon_key::shift_odd_rows);
  const Envelope_2D m = marker->get_envelope();
  if (m.is_empty())
    return {};
  const double fy = (sy - (m.ymax - m.ymin)) / 2;
  const double fx = (sx - (m.xmax - m.xmin)) / 2;
  Envelope_2D frame(m.xmin - fx, m.ymin - fy, m.xmax + fx, m.ymax + fy + (odd ? sy : 0.0));
  if (!frame.is_empty())
    frame.move(bx, by);
  auto result = std::make_shared<Vector_marker>();
  frame_tile(*result, frame);
  auto inner = std::make_shared<Marker_layer>();
  inner->m_marker = marker;
  const auto symbol = symbol_of(inner);
  result->add_graphic(std::make_shared<Geometry::Point>(bx, by), symbol);
  // A shifted row's marker sits on the tile's left and right sides at once:
  // it is placed on both, or the tile cuts it in half on each.
  if (odd) {
    result->add_graphic(std::make_shared<Geometry::Point>(bx - sx / 2, by + sy), symbol);
    result->add_graphic(std::make_shared<Geometry::Point>(bx + sx / 2, by + sy), symbol);
  }
  return result;
}

std::shared_ptr<Fill_layer>
convert_inside_polygon(const std::shared_ptr<Marker_placement>& placement,
                       const Marker_layer* layer, unsigned index)
{
  if (!placement || !layer || !layer->m_marker)
    return {};
  const auto marker = create_marker_inside_polygon_texture(placement, layer->m_marker);
  if (!marker)
    return {};
  set_new_identifier(*marker, index, 0);
  return textured_fill(marker, placement->get_as_double(Inside_polygon_key::grid_angle), *layer);
}

std::shared_ptr<Symbol_layer> convert_marker_layer(const Marker_layer* layer, unsigned index)
{
  if (!layer || !layer->m_marker_placement)
    return {};
  switch (layer->m_marker_placement->get_type()) {
  case marker_placement_along_line:
    return convert_along_line(layer->m_marker_placement, layer, index);
  case marker_placement_inside_polygon:
    return convert_inside_polygon(layer->m_marker_placement, layer, index);
  default:
    return {};
  }
}

std::shared_ptr<Fill_layer> convert_fill_layer(const Fill_layer* layer, unsigned index)
{
  if (!layer || !layer->m_pattern)
    return {};
  const Pattern& pattern = *layer->m_pattern;
  if (pattern.get_pattern_type() == Pattern::pattern_hatch) {
    const auto& hatch = static_cast<const Hatch_pattern&>(pattern);
    const double s = std::abs(hatch.m_separation);
    const auto line_symbol = hatch.line_symbol();
    if (!(s > 0) || !std::isfinite(s) || !line_symbol)
      return {};
    const auto marker = tile(Envelope_2D(0, -s / 2, s, s / 2), index);
    marker->add_graphic(segment(0, s), line_symbol);
    return textured_fill(marker, hatch.m_rotation, *layer);
  }
  if (pattern.get_pattern_type() == Pattern::pattern_marker) {
    const auto& markers = static_cast<const Marker_pattern&>(pattern);
    if (!markers.m_point_symbol || !markers.m_placement)
      return {};
    auto one = std::make_shared<Vector_marker>();
    one->add_graphic(std::make_shared<Geometry::Point>(0.0, 0.0), markers.m_point_symbol);
    const auto marker = create_marker_inside_polygon_texture(markers.m_placement, one);
    if (!marker)
      return {};
    set_new_identifier(*marker, index, 0);
    return textured_fill(marker, markers.m_placement->get_as_double(Inside_polygon_key::grid_angle),
                         *layer);
  }
  return {};
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
