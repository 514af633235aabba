// Measured graphemes of a label text, as the text symbol reports them and
// label layout consumes them, and the placed position of each grapheme of a
// label laid out along a curve.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

struct Grapheme_metric {
  // Ink bounds relative to the pen origin on the baseline, in pixels.
  Geometry::Envelope_2D bounds;
  double advance = 0.0;
  bool is_whitespace = false;
};

// The renderer's text symbol derives its own from it and fills it.
class Grapheme_metrics {
public:
  virtual ~Grapheme_metrics() = default;

  std::vector<Grapheme_metric> graphemes;
  // One per row: the index one past the row's last grapheme.
  std::vector<std::uint16_t> row_ends;
  // The symbol's own measurement these figures were copied from, when it
  // made a richer one (the renderer's keeps the shaped glyphs it draws);
  // copies of the figures share it.
  std::shared_ptr<const Grapheme_metrics> measured;
};

template <int D>
struct Grapheme_position;

template <>
struct Grapheme_position<2> {
  // Pen origin in pixels relative to the label's anchor.
  Geometry::Point_2D position;
  // Unit vector of the grapheme's baseline.
  Geometry::Point_2D direction;
};

} // namespace Labeling
} // namespace Wexo_ostrel
