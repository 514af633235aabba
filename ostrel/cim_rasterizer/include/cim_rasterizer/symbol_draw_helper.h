// Base of the symbol drawing back ends: walks a symbol's layers for one
// geometry, turns sizes in points into device pixels and hands fills,
// strokes, clips, markers, texts and images to the virtual operations a
// back end implements. Geometry units become device pixels through
// to_dev_transfo. Rasterised markers and point symbols are cached by
// pointer and drawn again as images.
#pragma once

#include "cim_rasterizer/flat_symbol.h"

#include "geometry/geometry.h"
#include "geometry/transformation_2d.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Symbol_draw_helper {
public:
  // Position in geometry units, scale, angle in radians (counter-clockwise),
  // offsets in points.
  struct Placement {
    double x = 0;
    double y = 0;
    double scale = 1;
    double angle = 0;
    double offset_x = 0;
    double offset_y = 0;
  };

  Symbol_draw_helper() = default;
  virtual ~Symbol_draw_helper();
  Symbol_draw_helper(const Symbol_draw_helper&) = delete;
  Symbol_draw_helper& operator=(const Symbol_draw_helper&) = delete;

  virtual void draw_solid_fill(const Geometry::Multi_path& path, Color_RGBA color) = 0;
  // Width in device pixels.
  virtual void draw_stroke(const Geometry::Multi_path& path, double width, Cap_type cap,
                           Join_type join, Color_RGBA color) = 0;
  virtual void push_clip_path(const Geometry::Multi_path&) {}
  virtual void pop_clip_path() {}
  virtual bool supports_fill_textures() const { return false; }
  virtual bool supports_stroke_textures() const { return false; }
  virtual void draw_textured_fill(const Geometry::Multi_path&, const std::shared_ptr<Flat::Marker>&,
                                  double /*angle*/)
  {
  }
  virtual void draw_textured_stroke(const Geometry::Multi_path&, const std::shared_ptr<Flat::Marker>&) {}
  virtual Geometry::Envelope_2D get_text_box(const std::string&, const Flat::Font_info&,
                                             const Flat::Text_info&)
  {
    return {};
  }
  virtual void draw_text(const std::string& text, const Flat::Font_info& font, const Flat::Text_info& info,
                         const Placement& placement) = 0;
  virtual void draw_image(const std::shared_ptr<Flat::Image>& image, const Placement& placement) = 0;
  // Draws the marker at the point through `transform` (points about the
  // marker's origin to geometry units, before the point's translation).
  virtual void draw_marker(const std::shared_ptr<Flat::Marker>& marker, Geometry::Point_2D at,
                           Geometry::Transformation_2D transform);
  virtual std::shared_ptr<Flat::Image> rasterize_marker(const std::shared_ptr<Flat::Marker>&) { return {}; }
  virtual std::shared_ptr<Flat::Image> rasterize_symbol(const std::shared_ptr<Flat::Symbol>&) { return {}; }

  void draw(const std::shared_ptr<Flat::Symbol>& symbol, const std::shared_ptr<Geometry::Geometry>& g);
  void draw(const std::shared_ptr<Flat::Symbol>& symbol, const std::shared_ptr<Geometry::Geometry>& g,
            const std::shared_ptr<Flat::Overrides>& overrides);
  // One marker at the current transformation.
  void draw_marker(const std::shared_ptr<Flat::Marker>& marker);
  // The cached image of the marker, rasterised on first use.
  std::shared_ptr<Flat::Image> get_marker_image(const std::shared_ptr<Flat::Marker>& marker);

  void set_device_scale(double sx, double sy);
  void set_device_rotation(double degrees);
  void set_device_anchor(double x, double y);
  void set_ref_scale_ratio(double ratio) { ref_scale_ratio_ = ratio; }
  void set_geom_units_per_point(double units) { geom_units_per_point_ = units; }
  void set_world_anchor(const Geometry::Point_2D& anchor) { world_anchor_ = anchor; }

  double device_scale_x() const { return device_scale_x_; }
  double device_scale_y() const { return device_scale_y_; }
  double ref_scale_ratio() const { return ref_scale_ratio_; }
  double geom_units_per_point() const { return geom_units_per_point_; }
  const Geometry::Point_2D& world_anchor() const { return world_anchor_; }

  // Geometry units to device pixels: the top of the transformation stack,
  // then the world anchor and the units per point, then the device scale,
  // rotation and anchor.
  Geometry::Transformation_2D to_dev_transfo() const;

  void push_transformation(const Geometry::Transformation_2D& t) { transforms_.push_back(t); }
  void pop_transformation()
  {
    if (!transforms_.empty())
      transforms_.pop_back();
  }

  bool m_rasterizing = false;
  int m_drawing_level = -1;

private:
  void draw_layer_(const Flat::Symbol_layer& layer, const Geometry::Geometry& g, double angle);
  void draw_point_layer_(const Flat::Symbol_layer& layer, Geometry::Point_2D p, double angle);

  double device_scale_x_ = 1;
  double device_scale_y_ = -1;
  double device_rotation_ = 0;
  double device_anchor_x_ = 0;
  double device_anchor_y_ = 0;
  double geom_units_per_point_ = 1;
  double ref_scale_ratio_ = 1;
  Geometry::Point_2D world_anchor_{0, 0};
  Geometry::Transformation_2D internal_;
  mutable Geometry::Transformation_2D device_;
  mutable bool device_dirty_ = true;
  std::vector<Geometry::Transformation_2D> transforms_;
  std::unordered_map<const Flat::Marker*, std::shared_ptr<Flat::Image>> marker_images_;
  std::unordered_map<const Flat::Symbol*, std::shared_ptr<Flat::Image>> symbol_images_;
  // Cache entries hold their keys alive so a pointer is never reused for
  // another marker while its image is cached.
  std::vector<std::shared_ptr<const void>> cache_owners_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
