// The layout of text that is not plain ASCII: shaped per script run and
// ordered by the bidirectional algorithm.
#pragma once

#include "map_renderer/text_layout.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Shaped text of any script: each line split into runs of one script,
// shaped, and ordered by the bidirectional algorithm. One stateless
// instance for the process.
class Complex_layout final : public Text_layout {
public:
  static std::shared_ptr<Complex_layout> create();

  Glyph_runs layout(const std::shared_ptr<Layout_engine_font>& font, float halo,
                    const std::string& text, Horizontal_alignment horizontal,
                    Vertical_alignment vertical, Layout_metrics metrics, Trim_flags trim,
                    bool right_to_left = false) const override;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
