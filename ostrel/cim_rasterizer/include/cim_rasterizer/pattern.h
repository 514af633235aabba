// The paints of fill layers and strokes: a solid colour, hatch lines, a
// marker pattern, a gradient, a tiled picture, or a texture (a marker
// repeated as a tile). Patterns are held by shared pointers; clone makes a
// deep copy, and copy_to refuses a target of another kind.
#pragma once

#include "cim_rasterizer/color_rgba.h"
#include "cim_rasterizer/marker.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Marker_placement;
class Symbol;

class Pattern {
public:
  enum Pattern_type : int {
    pattern_solid = 0,
    pattern_hatch = 1,
    pattern_marker = 2,
    pattern_gradient = 3,
    pattern_tiled = 4,
    pattern_texture = 5
  };

  virtual ~Pattern();
  virtual std::unique_ptr<Pattern> create_instance() const = 0;
  virtual void copy_to(Pattern& other) const = 0;
  virtual Pattern_type get_pattern_type() const = 0;

  std::unique_ptr<Pattern> clone() const;
  // The colour of a solid pattern; other kinds leave out untouched.
  bool get_color(Color_RGBA& out) const;

protected:
  void check_kind_(const Pattern& other, const char* message) const;
};

class Solid_pattern final : public Pattern {
public:
  Solid_pattern() = default;
  explicit Solid_pattern(Color_RGBA color) : m_color(color) {}
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_solid; }

  Color_RGBA m_color;
};

class Hatch_pattern final : public Pattern {
public:
  Hatch_pattern() = default;
  Hatch_pattern(Color_RGBA color, double width, double separation, double rotation);
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_hatch; }

  // A changed colour or width drops the generated line symbol.
  void set_color(Color_RGBA color);
  void set_width(double width);
  Color_RGBA color() const { return m_color; }
  double width() const { return m_width; }
  void set_line_symbol(std::shared_ptr<Symbol> symbol) { m_line_symbol = std::move(symbol); }
  // The symbol the lines are drawn with: the one set, else a butt, miter
  // stroke of the hatch's width and colour made once and kept.
  std::shared_ptr<Symbol> line_symbol() const;
  const std::shared_ptr<Symbol>& explicit_line_symbol() const { return m_line_symbol; }

  double m_rotation = 0.0;   // degrees
  double m_separation = 0.0; // points
  double m_offset_x = 0.0;
  double m_offset_y = 0.0;

private:
  Color_RGBA m_color;
  double m_width = 0.0;
  std::shared_ptr<Symbol> m_line_symbol;
  mutable std::shared_ptr<Symbol> m_generated_line_symbol;
};

class Marker_pattern final : public Pattern {
public:
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_marker; }

  std::shared_ptr<Symbol> m_point_symbol;
  std::shared_ptr<Marker_placement> m_placement;
};

class Gradient_pattern final : public Pattern {
public:
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_gradient; }

  double m_angle = 90.0;
  int m_gradient_method = 0;
  double m_gradient_size = 75.0;
  int m_gradient_size_units = 1;
  int m_gradient_type = 0; // 0 discrete, 1 continuous
  int m_interval = 5;
};

class Tiled_pattern final : public Pattern {
public:
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_tiled; }

  std::string m_url;
  double m_offset_x = 0.0;
  double m_offset_y = 0.0;
  double m_rotation = 0.0; // degrees
  double m_scale_x = 1.0;
  double m_height = 10.0; // points
  double m_shear_x = 0.0;
  double m_shear_y = 0.0;
  int m_texture_filter = 0;
  int m_wrap_x = 0;
  int m_wrap_y = 0;
  Color_substitutions m_color_substitutions;
  Color_RGBA m_tint_color;
  double m_texture_color_mix_ratio = 0.0;
};

class Texture_pattern final : public Pattern {
public:
  Texture_pattern() = default;
  Texture_pattern(std::shared_ptr<Marker> marker, double angle)
      : m_marker(std::move(marker)), m_angle(angle)
  {
  }
  std::unique_ptr<Pattern> create_instance() const override;
  void copy_to(Pattern& other) const override;
  Pattern_type get_pattern_type() const override { return pattern_texture; }

  std::shared_ptr<Marker> m_marker;
  double m_angle = 0.0; // degrees
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
