// Label layout. The runs come from the label's grapheme metrics, shaped
// once for placement; here only their glyph positions change, from the
// engine's frame (pixels about the anchor, y up) into the runs' (y down). A glyph that
// starts a grapheme puts its pen on that grapheme's position (a ligature
// on its first grapheme's, passing over the positions of the others); the glyphs
// after it in the same grapheme (marks, ligature parts) keep their shaped
// pen distance from it along the grapheme's direction. The pen distance is
// the advance alone: a glyph's shaped offset (a mark set on its base) is
// applied on top, turned with the glyph, and never moves the glyphs after
// it.
#include "map_renderer/label_layout.h"

#include "map_renderer/graphics_pipeline/grapheme_metrics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

bool has_grapheme_data(const Text_layout::Glyph_runs& runs)
{
  for (const auto& run : runs.runs) {
    const std::size_t n = run.glyphs.size();
    if (n == 0)
      continue;
    if (run.metrics < 4 || run.flags.size() < n || run.values.size() < n ||
        run.positions.size() < 2 * (n + 1))
      return false;
  }
  return true;
}

} // namespace

std::shared_ptr<Label_layout> Label_layout::create()
{
  return std::make_shared<Label_layout>(nullptr, Positions{});
}

std::shared_ptr<Label_layout> Label_layout::create(const Labeling::Grapheme_metrics& metrics,
                                                   Positions positions)
{
  // A layout lives on in the label's symbol after the caller's metrics
  // have gone (the engine measures again when a label's text changes), so
  // it keeps the measurement it draws.
  if (const auto* ours = dynamic_cast<const Grapheme_metrics*>(&metrics)) {
    auto held = std::make_shared<const Grapheme_metrics>(*ours);
    const Grapheme_metrics* copy = held.get();
    return std::make_shared<Label_layout>(copy, std::move(positions), std::move(held));
  }
  // The label engine keeps a copy of the figures alone; the shaped runs are
  // in the measurement it was copied from.
  const auto& measured = metrics.measured;
  const auto* ours = dynamic_cast<const Grapheme_metrics*>(measured.get());
  if (!ours)
    throw std::bad_cast();
  return std::make_shared<Label_layout>(ours, std::move(positions), measured);
}

std::shared_ptr<Label_layout> Label_layout::with_positions(Positions positions) const
{
  return std::make_shared<Label_layout>(metrics_, std::move(positions), held_);
}

Label_layout::Label_layout(const Grapheme_metrics* metrics, Positions positions,
                           std::shared_ptr<const Labeling::Grapheme_metrics> held)
    : metrics_(metrics), held_(std::move(held)), positions_(std::move(positions))
{
}

Text_layout::Glyph_runs Label_layout::layout(const std::shared_ptr<Layout_engine_font>& font,
                                             float halo, const std::string& text,
                                             Horizontal_alignment horizontal,
                                             Vertical_alignment vertical, Layout_metrics metrics,
                                             Trim_flags trim, bool right_to_left) const
{
  if (metrics == 0) {
    Glyph_runs runs = metrics_ ? metrics_->get_glyph_runs() : Glyph_runs{};
    const Geometry::Envelope_2D box = measure(font, halo, text, horizontal, vertical, trim);
    runs.width = box.is_empty() ? 0.0f : float(box.get_width());
    runs.height = box.is_empty() ? 0.0f : float(box.get_height());
    return runs;
  }
  if (!metrics_ || positions_.empty() || !has_grapheme_data(metrics_->get_glyph_runs()))
    return create_compatible(text)->layout(font, halo, text, horizontal, vertical, metrics, trim,
                                           right_to_left);

  Glyph_runs runs = metrics_->get_glyph_runs();
  std::size_t next = 0; // the next grapheme position to take
  Geometry::Point_2D base, direction(1, 0);
  double offset = 0, rotation = 0;
  // The engine's positions and directions are y up; the runs' positions
  // are y down. A glyph turned to the direction's angle a (counter-clockwise
  // on screen, `rotation` = -a degrees clockwise) carries its x axis along
  // (cos a, -sin a) in the runs' frame, and so its shaped offset.
  double turn_cos = 1, turn_sin = 0;
  bool started = false;
  for (auto& run : runs.runs) {
    const std::vector<float> shaped = run.positions;
    const std::size_t n = run.glyphs.size();
    const bool has_offsets = run.offsets.size() >= 2 * n;
    auto offset_x = [&](std::size_t g) { return has_offsets && g < n ? run.offsets[2 * g] : 0.0f; };
    auto offset_y = [&](std::size_t g) {
      return has_offsets && g < n ? run.offsets[2 * g + 1] : 0.0f;
    };
    for (std::size_t g = 0; g < n; ++g) {
      const std::size_t graphemes = run.graphemes_started(g);
      const bool starts = graphemes > 0 || !started;
      if (starts && next < positions_.size()) {
        base = positions_[next].position;
        direction = positions_[next].direction;
        rotation = -std::atan2(direction.y, direction.x) * degrees_per_radian;
        const double length = std::hypot(direction.x, direction.y);
        turn_cos = length > 0 ? direction.x / length : 1.0;
        turn_sin = length > 0 ? -direction.y / length : 0.0;
        // A ligature is drawn whole at its first grapheme's position.
        next += std::max<std::size_t>(graphemes, 1);
        offset = 0;
      }
      started = true;
      double x = base.x + offset * direction.x;
      double y = -(base.y + offset * direction.y);
      const float dx = offset_x(g), dy = offset_y(g);
      if (dx != 0 || dy != 0) {
        x += dx * turn_cos - dy * turn_sin;
        y += dx * turn_sin + dy * turn_cos;
      }
      run.positions[2 * g] = float(x);
      run.positions[2 * g + 1] = float(y);
      run.values[g] = float(rotation);
      // Pen to pen: each position less its own offset.
      offset += (shaped[2 * (g + 1)] - offset_x(g + 1)) - (shaped[2 * g] - dx);
    }
    if (run.positions.size() >= 2 * (n + 1)) {
      run.positions[2 * n] = float(base.x + offset * direction.x);
      run.positions[2 * n + 1] = float(-(base.y + offset * direction.y));
    }
    // The offsets are in the positions now.
    run.offsets.clear();
    run.x = 0;
    run.y = 0;
  }
  runs.width = 0;
  runs.height = 0;
  return runs;
}

Geometry::Envelope_2D Label_layout::measure(const std::shared_ptr<Layout_engine_font>& font, float,
                                            const std::string& text,
                                            Horizontal_alignment horizontal,
                                            Vertical_alignment vertical, Trim_flags trim) const
{
  if (!metrics_ || metrics_->get_glyph_runs().runs.empty() || !font)
    return create_compatible(text)->measure(font, 0.0f, text, horizontal, vertical, trim);
  // Each run's width is its pen after the last glyph; a line's runs add up.
  std::map<int, float> line_widths;
  for (const auto& run : metrics_->get_glyph_runs().runs) {
    const std::size_t n = run.glyphs.size();
    if (run.positions.size() >= 2 * (n + 1))
      line_widths[run.line] += run.positions[2 * n];
  }
  float width = 0;
  for (const auto& line : line_widths)
    width = std::max(width, line.second);
  const auto breaks = std::count(text.begin(), text.end(), '\n');
  const float height = font->ascent() - font->descender() + float(breaks) * font->line_spacing();
  Geometry::Envelope_2D box(0, 0, width, height);
  adjust_extent_box_for_alignment_(box, horizontal, vertical);
  return box;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
