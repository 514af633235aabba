// Markers: the small pictures a marker layer stamps at points. A circle or
// square (simple), vector graphics each drawn with its own symbol (vector),
// one font glyph filled with a symbol (character) or an embedded raster
// image (picture). Every kind answers how far it reaches round its
// insertion point, in points, which the symbol's envelope is built from.
// Markers are held by shared pointers; clone makes deep copies.
#pragma once

#include "cim_rasterizer/color_rgba.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Cim_rasterizer {

class Symbol;

using Color_substitutions = std::vector<std::pair<Color_RGBA, Color_RGBA>>;

class Marker {
public:
  enum Marker_type : int {
    marker_simple = 0,
    marker_vector = 1,
    marker_character = 2,
    marker_picture = 3
  };
  enum Anchor_point_units : int { anchor_points = 0, anchor_relative = 1 };

  virtual ~Marker();
  virtual std::unique_ptr<Marker> create_instance() const = 0;
  // Copies the fields every marker has; the kinds add theirs and refuse a
  // target of another kind with std::invalid_argument.
  virtual void copy_to(Marker& other) const;
  virtual Marker_type get_marker_type() const = 0;
  virtual Geometry::Point_2D anchor_point() const { return m_anchor_point; }
  // In points round the insertion point; an explicit envelope wins.
  virtual Geometry::Envelope_2D get_envelope() const = 0;
  // What one unit of the marker's own coordinates is in points.
  virtual double get_resize_factor() const = 0;
  // True, with the colour, when the marker has one visible outline colour.
  virtual bool get_border_color(Color_RGBA& out) const = 0;

  std::unique_ptr<Marker> clone() const;
  void set_envelope(const Geometry::Envelope_2D& envelope) { m_envelope = envelope; }
  const Geometry::Envelope_2D& get_explicit_envelope() const { return m_envelope; }
  // Relative anchors may come as percentages; those become fractions.
  void normalize_cim_anchor_point();

  double m_size = 0.0;
  double m_rotation = 0.0; // degrees
  bool m_rotate_clockwise = true;
  Geometry::Point_2D m_anchor_point{std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::quiet_NaN()};
  int m_anchor_point_units = anchor_points;
  bool m_scale_strokes_and_fills = false;
  int m_dominant_size_axis_3D = 0;
  double m_angle_x = 0.0;
  double m_angle_y = 0.0;
  double m_offset_x = 0.0; // points
  double m_offset_y = 0.0;
  double m_offset_z = 0.0;
  std::string m_identifier;

protected:
  // Normalises, rotates and offsets a box built about the origin.
  Geometry::Envelope_2D place_envelope_(Geometry::Envelope_2D e) const;
  void rotate_envelope_(Geometry::Envelope_2D& e) const;
  void check_kind_(const Marker& other, const char* message) const;

private:
  Geometry::Envelope_2D m_envelope;
};

class Simple_marker final : public Marker {
public:
  enum Simple_marker_type : int { circle = 0, square = 1 };
  std::unique_ptr<Marker> create_instance() const override;
  void copy_to(Marker& other) const override;
  Marker_type get_marker_type() const override { return marker_simple; }
  Geometry::Envelope_2D get_envelope() const override;
  double get_resize_factor() const override { return 1.0; }
  bool get_border_color(Color_RGBA& out) const override;

  Color_RGBA m_fill_color;
  Color_RGBA m_outline_color;
  double m_outline_width = 0.0;
  int m_type = circle;
};

class Vector_marker final : public Marker {
public:
  std::unique_ptr<Marker> create_instance() const override;
  void copy_to(Marker& other) const override;
  Marker_type get_marker_type() const override { return marker_vector; }
  Geometry::Point_2D anchor_point() const override;
  Geometry::Envelope_2D get_envelope() const override;
  double get_resize_factor() const override;
  bool get_border_color(Color_RGBA& out) const override;

  std::size_t get_graphic_count() const { return m_geom_array.size(); }
  std::shared_ptr<Geometry::Geometry> get_graphic_geometry(std::size_t index) const;
  std::shared_ptr<Symbol> get_graphic_symbol(std::size_t index) const;
  void add_graphic(std::shared_ptr<Geometry::Geometry> geometry, std::shared_ptr<Symbol> symbol);
  void insert_graphic(std::size_t index, std::shared_ptr<Geometry::Geometry> geometry,
                      std::shared_ptr<Symbol> symbol);
  void remove_graphic(std::size_t index);
  void remove_graphics();

  // The marker's own coordinate box, in which the graphics are given.
  Geometry::Envelope_2D m_frame;

private:
  std::vector<std::shared_ptr<Geometry::Geometry>> m_geom_array;
  std::vector<std::shared_ptr<Symbol>> m_symbol_array;
};

class Character_marker final : public Marker {
public:
  std::unique_ptr<Marker> create_instance() const override;
  void copy_to(Marker& other) const override;
  Marker_type get_marker_type() const override { return marker_character; }
  Geometry::Envelope_2D get_envelope() const override;
  double get_resize_factor() const override { return 1.0; }
  bool get_border_color(Color_RGBA&) const override { return false; }

  std::string m_font_family_name;
  std::string m_font_style_name;
  int m_character_index = 33;
  std::shared_ptr<Symbol> m_symbol; // fills the glyph
  double m_scale_x = 1.0;
  double m_depth_3D = 1.0;
  bool m_vertical_orientation_3D = true;
};

class Picture_marker final : public Marker {
public:
  std::unique_ptr<Marker> create_instance() const override;
  void copy_to(Marker& other) const override;
  Marker_type get_marker_type() const override { return marker_picture; }
  Geometry::Envelope_2D get_envelope() const override;
  double get_resize_factor() const override { return 1.0; }
  bool get_border_color(Color_RGBA&) const override { return false; }

  // The image of a data URL, decoded and recoloured on first use and then
  // kept (copies share it). Empty for other URLs and for images larger
  // than max_image_side on a side, which are never decoded. Decoded once
  // when several threads ask together.
  const std::shared_ptr<HAL::Image_ARGB_32>& get_image_data() const;
  // An image decoded elsewhere, taken in place of the URL's (shared).
  void set_image_data(std::shared_ptr<HAL::Image_ARGB_32> image);

  std::string m_url;
  int m_texture_filter = 0;
  double m_scale_x = 1.0;
  bool m_invert_backface_texture = true;
  Color_substitutions m_color_substitutions;
  int m_opacity = 255; // set by the makers of simple picture symbols, kept as given

private:
  // Guards the first-use decoding: a canvas task and a hit test may read
  // one marker at once. Writers stay one thread per symbol.
  mutable std::mutex m_image_mutex;
  mutable std::shared_ptr<HAL::Image_ARGB_32> m_image;
};

// Images of data URLs are refused above this many pixels on a side, so
// that a document cannot make the decoder allocate without bound.
constexpr int max_image_side = 4096;

// Width and height from a PNG's header chunk or a JPEG's start-of-frame
// segment; false when the bytes are neither or are cut short.
bool image_header_size(const std::string& bytes, std::uint32_t& width, std::uint32_t& height);

// The encoded bytes of a PNG, GIF, BMP or JPEG data URL; false for other
// URLs, text that is not base64, or an image whose header says it is
// larger than max_image_side on a side (PNG and JPEG headers are read).
bool decode_data_url(const std::string& url, std::string& bytes);
// Whether the URL is an image data URL whose header says it is too large.
bool is_oversized_data_url_image(const std::string& url);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
