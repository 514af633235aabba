// The layout of a placed label: the runs the label's text was shaped into
// for the label engine, each glyph moved onto the position and turned to the
// direction the engine chose for its grapheme (along a curved line, say).
// The grapheme positions and directions are the label engine's: pixels
// about the label's anchor, y up. The runs' positions are absolute label
// coordinates afterwards, y down as every run's: each run's origin is (0, 0)
// and the block has no size.
//
// Threads: immutable after creation. A layout made by `create` holds the
// measurement it draws; one constructed from a bare pointer does not, and
// those metrics must outlive it.
#pragma once

#include "map_renderer/text_layout.h"

#include "labeling/grapheme_metrics.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Grapheme_metrics;

class Label_layout final : public Text_layout {
public:
  using Positions = std::vector<Labeling::Grapheme_position<2>>;

  // Without metrics: every layout is the plain one of the text.
  static std::shared_ptr<Label_layout> create();
  // The metrics must be the map core's (copied), or copies of the map
  // core's that carry them as `measured` (shared); std::bad_cast otherwise.
  // The positions are copied.
  static std::shared_ptr<Label_layout> create(const Labeling::Grapheme_metrics& metrics,
                                              Positions positions);
  static bool can_layout(const std::string&) { return true; }
  // The same metrics with new grapheme positions.
  std::shared_ptr<Label_layout> with_positions(Positions positions) const;

  // Runs without grapheme flags, or no positions to put them on, fall back
  // to the plain layout of the text. Glyphs past the last position carry on
  // along the last grapheme's direction. A glyph's shaped offset (a mark on
  // its letter) turns with the glyph and moves no other glyph.
  Glyph_runs layout(const std::shared_ptr<Layout_engine_font>& font, float halo,
                    const std::string& text, Horizontal_alignment horizontal,
                    Vertical_alignment vertical, Layout_metrics metrics, Trim_flags trim,
                    bool right_to_left = false) const override;
  // The shaped runs' widths per line (not the bytes of the text), no halo.
  Geometry::Envelope_2D measure(const std::shared_ptr<Layout_engine_font>& font, float halo,
                                const std::string& text, Horizontal_alignment horizontal,
                                Vertical_alignment vertical, Trim_flags trim) const override;

  Label_layout(const Grapheme_metrics* metrics, Positions positions,
               std::shared_ptr<const Labeling::Grapheme_metrics> held = nullptr);

private:
  const Grapheme_metrics* metrics_;
  std::shared_ptr<const Labeling::Grapheme_metrics> held_;
  Positions positions_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
