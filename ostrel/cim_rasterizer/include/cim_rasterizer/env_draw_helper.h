// Measures where a symbol paints over a geometry by drawing it into a back
// end that paints nothing: fills and strokes merge their extent, markers
// merge their envelope through their placement, texts and images add
// nothing. Effects, alignments and placements run as in real drawing, so
// the result follows what would be drawn.
#pragma once

#include "cim_rasterizer/symbol_draw_helper.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Env_draw_helper final : public Symbol_draw_helper {
public:
  Env_draw_helper() = default;
  ~Env_draw_helper() override;

  using Symbol_draw_helper::draw_marker;
  using Symbol_draw_helper::draw_text;

  // Starts again from an empty envelope.
  void draw(const std::shared_ptr<Symbol>& symbol, const std::shared_ptr<Geometry::Geometry>& g);
  // Empty when nothing visible was drawn.
  const Geometry::Envelope_2D& get_envelope() const { return envelope_; }

  void draw_solid_fill(const Geometry::Multi_path& path, Color_RGBA color) override;
  void draw_stroke(const Geometry::Multi_path& path, double width, Cap_type cap, Join_type join,
                   Color_RGBA color) override;
  void draw_text(const std::string&, const Flat::Font_info&, const Flat::Text_info&,
                 const Placement&) override
  {
  }
  void draw_text(const std::string&, const Font_info&, const Text_info&, const Placement&) override
  {
  }
  void draw_image(const std::shared_ptr<Flat::Image>&, const Placement&) override {}
  void draw_marker(const std::shared_ptr<Marker>& marker, const Geometry::Point_2D& at,
                   const Geometry::Transformation_2D& transform) override;

private:
  Geometry::Envelope_2D envelope_;
  const Marker* last_marker_ = nullptr;
  Geometry::Envelope_2D last_envelope_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
