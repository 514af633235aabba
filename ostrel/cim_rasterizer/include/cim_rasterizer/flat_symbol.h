// The flat symbols the canvas drawing walks today: font and text settings,
// markers that draw themselves, symbol images, and symbols made of flat
// layers (solid fills, strokes, vector markers, marker-pattern fills,
// pictures and texts), each with the drawing level it is stacked at. The
// full layered model (symbol.h and the layer headers) is what services'
// symbol JSON reads into; these stay until the drawing walks that model.
#pragma once

#include "cim_rasterizer/color_rgba.h"
#include "cim_rasterizer/stroke_style.h"

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "geometry/polygon.h"
#include "geometry/point_2d.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Cim_rasterizer {

class Symbol_draw_helper;

namespace Flat {

// The drawing back end's copy of a text layer's font and text settings:
// same members, same numbering and the same start values, so that a text
// drawn from default settings looks the same on every path.
struct Font_info {
  std::string family_name;
  float size = 15.0f; // points
  int style = 16;     // bold 1, italic 2, underline 4, strike-through 8, antialiased 16
};

struct Text_info {
  enum Horizontal_alignment : int { left = 0, center = 1, right = 2, justify = 3 };
  enum Vertical_alignment : int { bottom = 0, middle = 1, top = 2, baseline = 3 };
  Horizontal_alignment horizontal_alignment = center;
  Vertical_alignment vertical_alignment = middle;
  float halo_size = 0.0f; // points
  Color_RGBA text_color{0, 0, 0, 255};
  Color_RGBA halo_color{255, 255, 255, 255};
  int flags = 0;
  bool right_to_left = false;
  float extra_leading = 0.0f;
};

// A raster image of a symbol or marker: `width` and `height` are its size in
// pixels at the scale it was made at, or, for a picture, the size in points
// it is drawn at (`in_points`), whatever its pixels; the anchor is where the
// bitmap's centre lies relative to the symbol's origin, y up.
struct Image {
  std::string name;
  std::shared_ptr<HAL::Image_ARGB_32> image;
  double width = 0;
  double height = 0;
  bool in_points = false;
  float anchor_x = 0;
  float anchor_y = 0;
};

class Marker {
public:
  virtual ~Marker() = default;
  // In points, about the marker's origin.
  virtual Geometry::Envelope_2D get_envelope() const = 0;
  // Draws the marker through the helper's current transformation, whose
  // input is points about the marker's origin.
  virtual void draw(Symbol_draw_helper& helper) const = 0;
  // An independent copy of the same kind; kinds that cannot be copied
  // throw std::logic_error rather than hand back a shared marker.
  virtual std::shared_ptr<Marker> clone() const;
};

// A filled (and optionally outlined) shape given in points.
class Vector_marker final : public Marker {
public:
  Vector_marker(Geometry::Polygon shape, Color_RGBA fill, double outline_width = 0,
                Color_RGBA outline = {});
  Geometry::Envelope_2D get_envelope() const override;
  void draw(Symbol_draw_helper& helper) const override;
  std::shared_ptr<Marker> clone() const override;
  const Geometry::Polygon& shape() const { return shape_; }

private:
  Geometry::Polygon shape_;
  Color_RGBA fill_;
  double outline_width_;
  Color_RGBA outline_;
};

struct Symbol_layer {
  enum class Kind { solid_fill, stroke, marker, pattern_fill, picture, text };
  Kind kind = Kind::solid_fill;
  int drawing_level = -1;
  Color_RGBA color{0, 0, 0, 255};
  double width = 1;          // stroke width, points
  Cap_type cap = Cap_type::Round;
  Join_type join = Join_type::Round;
  std::shared_ptr<Marker> marker; // marker and pattern fill
  double angle = 0;               // pattern angle, degrees
  std::shared_ptr<Image> picture; // picture marker
  std::string text;
  Font_info font;
  Text_info text_info;
  double offset_x = 0; // points
  double offset_y = 0;
};

class Symbol {
public:
  std::string name;
  std::vector<Symbol_layer> layers;
  // Envelope of the symbol drawn at the geometry, in points about it.
  Geometry::Envelope_2D get_graphic_envelope(const std::shared_ptr<Geometry::Geometry>& g) const;
  // Point symbols of markers and pictures only can be drawn as one image.
  bool can_rasterize() const;
  // A deep copy: the layers' markers are copied too.
  std::shared_ptr<Symbol> clone() const;
};

// Per-draw replacements (an angle for markers), as the core symbols pass.
struct Overrides {
  double angle = 0; // degrees
};

} // namespace Flat
} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
