// The core symbols the map core's own graphics use: a colour and a kind
// code on every symbol, marker size, offset, angle and alignment, line
// width, and the outlines of fills and simple markers. Drawing them belongs
// to the symbol model; these classes hold what their users set.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cim_rasterizer/flat_symbol.h"
#include "geometry/envelope_2d.h"
#include "map_renderer/color_rgba.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol {
public:
  // Kind bits: fills 1024, composites 4096, CIM symbols both (8448).
  static constexpr std::int32_t fill_bit = 1024;
  static constexpr std::int32_t composite_bit = 4096;

  virtual ~Symbol() = default;
  std::int32_t kind() const { return kind_; }
  const Cim_rasterizer::Color_RGBA& color() const { return color_; }
  void set_color(const Cim_rasterizer::Color_RGBA& color) { color_ = color; }
  virtual std::shared_ptr<Symbol> clone() const = 0;
  // How far (points) the symbol reaches beyond its geometry on each side;
  // nowhere unless the kind knows better.
  virtual Geometry::Envelope_2D get_inflate_envelope() const { return {0, 0, 0, 0}; }

protected:
  explicit Symbol(std::int32_t kind) : kind_(kind) {}
  Symbol(const Symbol&) = default;

private:
  std::int32_t kind_;
  Cim_rasterizer::Color_RGBA color_{0, 0, 0, 255};
};

class Symbol_2D : public Symbol {
public:
  enum class Symbol_type : std::int32_t {
    simple_marker = 258,
    simple_line = 513,
    simple_fill = 1025
  };
  // A new symbol of the type with its defaults; null for another type.
  static std::shared_ptr<Symbol_2D> create(Symbol_type type);

  using Cim_list = std::vector<
      std::pair<std::shared_ptr<Cim_rasterizer::Flat::Symbol>, std::shared_ptr<Cim_rasterizer::Flat::Overrides>>>;
  // Use cases: 0 drawing, 1 hit testing.
  enum Internal_symbol_use_case : int { use_draw = 0, use_hit_test = 1 };
  // Appends the symbol's drawing form, with an angle override (degrees,
  // the marker's own angle included) when that is not 0.
  void push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const;

protected:
  using Symbol::Symbol;
  // Null for kinds that have no drawing form here.
  virtual std::shared_ptr<Cim_rasterizer::Flat::Symbol> build_cim_() const { return nullptr; }
  virtual double own_angle_() const { return 0; }
};

class Line_symbol : public Symbol_2D {
public:
  float width_points() const { return width_points_; }
  void set_width_points(float width) { width_points_ = width; }

protected:
  using Symbol_2D::Symbol_2D;

private:
  float width_points_ = 1.0f;
};

class Simple_line_symbol final : public Line_symbol {
public:
  Simple_line_symbol() : Line_symbol(static_cast<std::int32_t>(Symbol_type::simple_line)) {}
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  std::shared_ptr<Cim_rasterizer::Flat::Symbol> build_cim_() const override;
};

class Fill_symbol : public Symbol_2D {
public:
  // May be null: a fill without outline.
  const std::shared_ptr<Line_symbol>& outline() const { return outline_; }
  void set_outline(const std::shared_ptr<Line_symbol>& outline) { outline_ = outline; }

protected:
  using Symbol_2D::Symbol_2D;
  // Copies get their own outline.
  void clone_outline_from_(const Fill_symbol& source);

private:
  std::shared_ptr<Line_symbol> outline_;
};

class Simple_fill_symbol final : public Fill_symbol {
public:
  Simple_fill_symbol() : Fill_symbol(static_cast<std::int32_t>(Symbol_type::simple_fill)) {}
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  std::shared_ptr<Cim_rasterizer::Flat::Symbol> build_cim_() const override;
};

class Marker_symbol : public Symbol_2D {
public:
  // Screen: the angle is relative to the screen. North: relative to north,
  // so the marker turns with the map.
  enum class Marker_angle_alignment : std::int32_t { screen = 0, north = 1 };

  float offset_x() const { return offset_x_; }
  float offset_y() const { return offset_y_; }
  double angle() const { return angle_; }
  float width() const { return width_; }
  float height() const { return height_; }
  Marker_angle_alignment alignment() const { return alignment_; }
  // Set by a change of angle or offset, for whoever rebuilds the drawing.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }

  void set_angle(const double& degrees);
  void set_offset(const float& x, const float& y);
  virtual void set_width(float width) { width_ = width; }
  virtual void set_height(float height) { height_ = height; }
  void set_alignment(Marker_angle_alignment alignment) { alignment_ = alignment; }

protected:
  using Symbol_2D::Symbol_2D;

private:
  float offset_x_ = 0.0f;
  float offset_y_ = 0.0f;
  double angle_ = 0.0;
  float width_ = 8.0f;
  float height_ = 8.0f;
  Marker_angle_alignment alignment_ = Marker_angle_alignment::screen;
  bool dirty_ = false;
};

class Simple_marker_symbol final : public Marker_symbol {
public:
  enum class Style : std::int32_t { circle = 0, square, cross, x, diamond, triangle };

  Simple_marker_symbol() : Marker_symbol(static_cast<std::int32_t>(Symbol_type::simple_marker)) {}
  Style style() const { return style_; }
  void set_style(Style style) { style_ = style; }
  const std::shared_ptr<Simple_line_symbol>& outline() const { return outline_; }
  void set_outline(const std::shared_ptr<Simple_line_symbol>& outline) { outline_ = outline; }
  // An independent copy, outline included.
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  std::shared_ptr<Cim_rasterizer::Flat::Symbol> build_cim_() const override;
  double own_angle_() const override { return angle(); }

private:
  Style style_ = Style::circle;
  std::shared_ptr<Simple_line_symbol> outline_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
