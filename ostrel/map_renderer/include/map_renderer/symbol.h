// The core symbols that graphics, feature and label layers and the public
// API hand around. Each keeps its own simple description (colour, sizes,
// styles) and builds from it, on first use, the layered symbols that are
// drawn and hit-tested, on the GPU and on the canvas alike; every change
// drops them again (set_dirty). Symbols carry no lock: their owner
// serialises access and other threads get clones.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cim_rasterizer/symbol.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "map_renderer/color_rgba.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
class JSON_string_writer;
} // namespace Common
namespace Map_renderer {

// Kind codes; the family shows in the bits 0x100 marker, 0x200 line and
// 0x400 fill.
enum class Symbol_type : std::int32_t {
  marker = 256,
  simple_marker = 258,
  picture_marker = 259,
  text = 260,
  texture_font = 261,
  line = 512,
  simple_line = 513,
  fill = 1024,
  simple_fill = 1025,
  picture_fill = 1026,
  composite = 4096,
  CIM = 8448
};

// Drawing-order numbers of layers, keyed by the layered symbol's name
// followed directly by the layer's name.
using Symbol_layer_drawing_order = std::unordered_map<std::string, std::int32_t>;

// The layered symbol with the numbers of the order given to its layers.
// Layered symbols may be shared with other threads, so nothing is changed
// in place: a layer whose number changes is replaced by a copy in a new
// symbol that shares everything else; the symbol itself comes back when no
// number changes.
std::shared_ptr<Cim_rasterizer::Symbol>
with_layer_drawing_order(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol,
                         const Symbol_layer_drawing_order& order);

class Symbol {
public:
  // Kind bits: fills 1024, composites 4096, CIM symbols both (8448).
  static constexpr std::int32_t fill_bit = 1024;
  static constexpr std::int32_t composite_bit = 4096;
  static constexpr std::int32_t undefined_index = -1;

  // display: the layered symbol that is drawn; pick: the one hit tests use.
  enum Internal_symbol_use_case : int { display = 0, pick = 1 };

  virtual ~Symbol() = default;
  // The kind code given at construction (assignment may copy another's).
  std::int32_t kind() const { return kind_; }
  Symbol_type symbol_type() const { return static_cast<Symbol_type>(kind_); }
  std::int32_t symbol_index() const { return symbol_index_; }
  const Cim_rasterizer::Color_RGBA& color() const { return color_; }
  void set_color(const Cim_rasterizer::Color_RGBA& color);

  virtual void set_reference_scale(double scale) { reference_scale_ = scale; }
  virtual double reference_scale() const { return reference_scale_; }
  virtual bool is_scale_dependent() const { return scale_dependent_; }
  virtual void set_scale_dependent(bool dependent) { scale_dependent_ = dependent; }

  // The kinds without a JSON form throw Not_implemented_exception.
  virtual void from_JSON(const std::string& text);
  virtual void from_JSON(Common::JSON_parser& parser);
  virtual std::string to_JSON() const;
  virtual std::shared_ptr<Symbol> clone() const = 0;

  // How far (points) the symbol reaches beyond its geometry on each side.
  virtual Geometry::Envelope_2D get_inflate_envelope() const { return {0, 0, 0, 0}; }
  // Drops the cached layered symbols; every changing setter calls it.
  virtual void set_dirty();
  // The cached layered symbol of the use case, built when missing; never
  // empty (a kind that builds nothing gets an empty symbol).
  std::shared_ptr<Cim_rasterizer::Symbol> get_internal_symbol(Internal_symbol_use_case use);
  const std::shared_ptr<Cim_rasterizer::Symbol>&
  cached_internal_symbol(Internal_symbol_use_case use) const
  {
    return internal_[use == pick ? 1 : 0];
  }

  // The drawing order given to the layers of every layered symbol built
  // from now on (the cache is dropped); empty for none. Copies keep it.
  virtual void set_layer_drawing_order(std::shared_ptr<const Symbol_layer_drawing_order> order);
  const std::shared_ptr<const Symbol_layer_drawing_order>& layer_drawing_order() const
  {
    return drawing_order_;
  }

  // Points to pixels by the map's pixels per inch and points conversion
  // factor, and back.
  static float device_points_to_pixels(float points);
  static float pixels_to_device_points(float pixels);

protected:
  explicit Symbol(std::int32_t kind);
  // Copies take the source's index and none of its cache.
  Symbol(const Symbol& other);
  // Colour, kind, reference scale and the scale flag; not the index.
  Symbol& operator=(const Symbol& other);

  virtual void build_internal_symbol(Internal_symbol_use_case) {}
  // Called before the cache is read, for kinds whose cache hangs on
  // another symbol's.
  virtual void check_cache_() {}
  // Held across the cache check and the build, for kinds whose settings
  // another thread may replace (pictures); none by default.
  virtual std::unique_lock<std::recursive_mutex> lock_cache_() const { return {}; }
  void set_internal_symbol_(Internal_symbol_use_case use,
                            std::shared_ptr<Cim_rasterizer::Symbol> symbol)
  {
    internal_[use == pick ? 1 : 0] = std::move(symbol);
  }

private:
  static std::atomic<std::int32_t> s_symbol_index;

  std::int32_t kind_;
  std::int32_t symbol_index_;
  Cim_rasterizer::Color_RGBA color_{0, 0, 0, 255};
  double reference_scale_ = 0.0;
  bool scale_dependent_ = false;
  std::array<std::shared_ptr<Cim_rasterizer::Symbol>, 2> internal_;
  std::shared_ptr<const Symbol_layer_drawing_order> drawing_order_;
};

class Symbol_2D : public Symbol {
public:
  using Symbol_type = Map_renderer::Symbol_type;
  // A new symbol of the type with its defaults; null for the families,
  // composites and kinds not made here.
  static std::shared_ptr<Symbol_2D> create(Symbol_type type);
  // The symbol a JSON object names by its "type"; null when the input is
  // no object or names no kind. The parser is left after the object when a
  // symbol was read, and on the object's start otherwise.
  static std::shared_ptr<Symbol_2D> create(Common::JSON_parser& parser);
  static std::shared_ptr<Symbol_2D> create_from_JSON(const std::string& text);

  // Layered symbols with the overrides each is drawn with.
  using Cim_list = std::vector<std::pair<std::shared_ptr<Cim_rasterizer::Symbol>,
                                         std::shared_ptr<Cim_rasterizer::Overrides>>>;
  // The canvas drawing's names for the use cases.
  static constexpr Internal_symbol_use_case use_draw = display;
  static constexpr Internal_symbol_use_case use_hit_test = pick;
  // Appends the layered symbol of the use case, built on a copy (drawing
  // threads never fill this symbol's own cache), with an override that
  // turns it by the angle (degrees, brought into [0, 360)) when that is not
  // 0. Nothing for a symbol without layers.
  virtual void push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const;
  // An angle in degrees brought into [0, 360).
  static double normalize_angle(double degrees);
  // A copy of the overrides (none: new ones) that also turns the whole
  // symbol by the angle, in degrees.
  static std::shared_ptr<Cim_rasterizer::Overrides>
  turned_overrides(const Cim_rasterizer::Overrides* overrides, double angle);

  // The symbol drawn into a new ARGB bitmap of the size over the
  // background, at dpi (the map's pixels per inch when 0). Sizes outside 1
  // to max_swatch_side throw Invalid_argument_exception. The geometry is
  // only read: the sample shapes of the overload below are kept per thread
  // and handed to later swatches, so an override must not change it.
  static constexpr int max_swatch_side = 4096;
  virtual std::shared_ptr<SkBitmap>
  get_legend_swatch(const std::shared_ptr<Geometry::Geometry>& geometry, int width, int height,
                    const Cim_rasterizer::Color_RGBA& background, float dpi) const;
  // Over a sample geometry of the type: a point in the middle, a diagonal,
  // or a rectangle, each kept inside by the symbol's reach.
  virtual std::shared_ptr<SkBitmap> get_legend_swatch(Geometry::Geometry::Geometry_type type,
                                                      int width, int height,
                                                      const Cim_rasterizer::Color_RGBA& background,
                                                      float dpi) const;

protected:
  using Symbol::Symbol;
};

class Line_symbol : public Symbol_2D {
public:
  float width_points() const { return width_points_; }
  // A width that keeps the rounded pixel width is not stored.
  void set_width_points(float width);
  // Widths are kept within this many points either way (NaN stays NaN):
  // the pixel widths are whole tenths in an int, which a service's width of
  // 10^9 points or more would overflow.
  static constexpr float max_width_points = 1e6f;
  static float clamped_width_points(double width);
  // The pixel width rounded up to the next half pixel, and in tenths.
  virtual float width_pixels() const;
  virtual int width_sub_pixels() const;

protected:
  using Symbol_2D::Symbol_2D;
  // Stores the width as given, rounded or not.
  void store_width_points_(float width) { width_points_ = clamped_width_points(width); }

private:
  float width_points_ = 1.0f;
};

class Simple_line_symbol final : public Line_symbol {
public:
  enum class Style : std::int32_t { dash = 0, dash_dot, dash_dot_dot, dot, null, solid };

  // Red, 1 point, solid.
  Simple_line_symbol();
  static std::shared_ptr<Simple_line_symbol> create()
  {
    return std::make_shared<Simple_line_symbol>();
  }
  static std::shared_ptr<Simple_line_symbol> create(const Cim_rasterizer::Color_RGBA& color,
                                                    float width, Style style);
  Simple_line_symbol(const Simple_line_symbol& other);
  Simple_line_symbol& operator=(const Simple_line_symbol& other);

  Style style() const { return style_; }
  // The null style is not scale dependent.
  void set_style(Style style);

  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  // The same object written into another symbol's writer.
  void write_JSON(Common::JSON_string_writer& writer) const;
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  void build_internal_symbol(Internal_symbol_use_case use) override;

private:
  Style style_ = Style::solid;
};

class Fill_symbol : public Symbol_2D {
public:
  // May be null: a fill without outline.
  const std::shared_ptr<Line_symbol>& outline() const { return outline_; }
  // Always drops the cache, even for the outline already held.
  void set_outline(const std::shared_ptr<Line_symbol>& outline);

protected:
  explicit Fill_symbol(std::int32_t kind);
  Fill_symbol(const Fill_symbol& other);
  Fill_symbol& operator=(const Fill_symbol& other);
  // Copies get their own outline.
  void clone_outline_from_(const Fill_symbol& source);
  // Appends the outline's layered symbol of the use case (shared layers)
  // and remembers which one was used.
  void append_outline_layers_(Cim_rasterizer::Symbol& symbol, Internal_symbol_use_case use);
  // Builds again when the outline has dropped or rebuilt its own.
  void check_cache_() override;

private:
  std::shared_ptr<Line_symbol> outline_;
  std::array<std::weak_ptr<Cim_rasterizer::Symbol>, 2> outline_built_from_;
};

class Simple_fill_symbol final : public Fill_symbol {
public:
  enum class Style : std::int32_t {
    backward_diagonal = 0,
    cross,
    diagonal_cross,
    forward_diagonal,
    horizontal,
    null,
    solid,
    vertical
  };

  // Transparent, solid, no outline.
  Simple_fill_symbol();
  static std::shared_ptr<Simple_fill_symbol> create()
  {
    return std::make_shared<Simple_fill_symbol>();
  }
  Simple_fill_symbol(const Simple_fill_symbol& other) = default;
  Simple_fill_symbol& operator=(const Simple_fill_symbol& other);

  Style style() const { return style_; }
  void set_style(Style style);

  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  void build_internal_symbol(Internal_symbol_use_case use) override;

private:
  Style style_ = Style::solid;
};

class Marker_symbol : public Symbol_2D {
public:
  // Screen: the angle is relative to the screen. Map (north): relative to
  // north, so the marker turns with the map.
  enum class Marker_angle_alignment : std::int32_t { screen = 0, map = 1, north = 1 };

  float offset_x() const { return offset_x_; }
  float offset_y() const { return offset_y_; }
  double angle() const { return angle_; }
  float width() const { return width_; }
  float height() const { return height_; }
  float xanchor() const { return xanchor_; }
  float yanchor() const { return yanchor_; }
  Marker_angle_alignment alignment() const { return alignment_; }
  // Whether the glyph of the marker is stored with a halo image, the
  // selection outline drawn around it (on by default).
  bool halo_image() const { return halo_image_; }
  void set_halo_image(bool on)
  {
    if (halo_image_ != on) {
      halo_image_ = on;
      set_dirty();
    }
  }
  // Set by every change, for whoever rebuilds the drawing.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  void set_dirty() override;

  void set_angle(const double& degrees);
  void set_offset(const float& x, const float& y);
  void set_xoffset(float x) { set_offset(x, offset_y_); }
  void set_yoffset(float y) { set_offset(offset_x_, y); }
  void set_xanchor(float x);
  void set_yanchor(float y);
  virtual void set_width(float width);
  virtual void set_height(float height);
  void set_alignment(Marker_angle_alignment alignment);

protected:
  using Symbol_2D::Symbol_2D;
  // A placed label's settings on a fresh copy: the offset, the alignment,
  // no turn and no halo image, each kept or replaced as its setter would
  // keep or replace it, but with the caches left alone: the copy drops
  // them once, itself.
  void place_label_(float x, float y, Marker_angle_alignment alignment);

private:
  float offset_x_ = 0.0f;
  float offset_y_ = 0.0f;
  double angle_ = 0.0;
  float width_ = 8.0f;
  float height_ = 8.0f;
  float xanchor_ = 0.0f;
  float yanchor_ = 0.0f;
  Marker_angle_alignment alignment_ = Marker_angle_alignment::screen;
  bool halo_image_ = true;
  bool dirty_ = false;
};

class Simple_marker_symbol final : public Marker_symbol {
public:
  enum class Style : std::int32_t { circle = 0, cross, diamond, square, x, triangle };

  // Red, size 8, circle, no outline.
  Simple_marker_symbol();
  static std::shared_ptr<Simple_marker_symbol> create()
  {
    return std::make_shared<Simple_marker_symbol>();
  }
  static std::shared_ptr<Simple_marker_symbol> create(Style style, int size,
                                                      const Cim_rasterizer::Color_RGBA& color);
  Simple_marker_symbol(const Simple_marker_symbol& other);
  Simple_marker_symbol& operator=(const Simple_marker_symbol& other);

  Style style() const { return style_; }
  void set_style(Style style);
  const std::shared_ptr<Simple_line_symbol>& outline() const { return outline_; }
  // Always drops the cache.
  void set_outline(const std::shared_ptr<Simple_line_symbol>& outline);

  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  // An independent copy, outline included.
  std::shared_ptr<Symbol> clone() const override;
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  void build_internal_symbol(Internal_symbol_use_case use) override;

private:
  Style style_ = Style::circle;
  std::shared_ptr<Simple_line_symbol> outline_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
