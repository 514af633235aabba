// A stroke layer draws the outline of a geometry with one stroke: width,
// paint, caps, joins and the style values the JSON form carries.
#pragma once

#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_style.h"
#include "cim_rasterizer/symbol_layer.h"

#include <mutex>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Stroke {
public:
  Stroke() = default;
  Stroke(double width, Color_RGBA color, Cap_type cap, Join_type join);
  Stroke(double width, std::shared_ptr<Pattern> pattern, Cap_type cap, Join_type join);
  explicit Stroke(std::shared_ptr<Marker> marker);
  // Deep: the pattern, the marker and the cached solid pattern are copied.
  Stroke(const Stroke& other);
  Stroke& operator=(const Stroke&) = delete;
  std::unique_ptr<Stroke> clone() const { return std::make_unique<Stroke>(*this); }

  Color_RGBA color() const { return m_color; }
  // A changed colour drops the cached solid pattern.
  void set_color(const Color_RGBA& color);
  // A solid pattern also gives the stroke its colour.
  void set_pattern(std::shared_ptr<Pattern> pattern);
  // The pattern set, else a solid pattern of the colour made once and kept.
  // Safe to call from several threads that only read the stroke.
  std::shared_ptr<Pattern> pattern() const;
  const std::shared_ptr<Pattern>& explicit_pattern() const { return m_pattern; }

  double m_width = 0.0; // points
  Cap_type m_cap = Cap_type::Round;
  Join_type m_join = Join_type::Round;
  double m_miter_limit = 10.0;
  int m_alignment = 2; // centred on the geometry
  int m_line_style_3D = 0;
  bool m_pattern_follows_stroke = true;
  std::shared_ptr<Marker> m_marker; // a texture drawn along the line

private:
  Color_RGBA m_color;
  std::shared_ptr<Pattern> m_pattern;
  // Guards the first-use pattern: a canvas task and a hit test may read
  // one symbol at once. Writers stay one thread per symbol.
  mutable std::mutex m_solid_mutex;
  mutable std::shared_ptr<Pattern> m_solid_pattern;
};

class Stroke_layer final : public Symbol_layer {
public:
  std::unique_ptr<Symbol_layer> create_instance() const override;
  void copy_to(Symbol_layer& other) const override;
  Symbol_layer_type get_symbol_layer_type() const override { return symbol_layer_stroke; }

  std::shared_ptr<Stroke> m_stroke;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
