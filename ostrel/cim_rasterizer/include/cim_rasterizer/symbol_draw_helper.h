// Base of the symbol drawing back ends: walks a symbol's layers for one
// geometry, turns sizes in points into device pixels and hands fills,
// strokes, clips, markers, texts and images to the virtual operations a
// back end implements. Geometry units become device pixels through
// to_dev_transfo. Rasterised markers and point symbols are cached by
// identity (the cache holds its keys alive, and forgets the least recently
// used entries past a bound) and drawn again as images.
//
// The walk takes layered symbols (effects, fills, strokes, markers, texts,
// groups, alignments and overrides); the per-layer drawing lives in
// symbol_layer_drawing.cpp. Texts and images reach the back ends in the
// back end forms of flat_symbol.h.
#pragma once

#include "cim_rasterizer/flat_symbol.h"
#include "cim_rasterizer/stroke_points.h"
#include "cim_rasterizer/stroke_style.h"
#include "cim_rasterizer/text_layer.h"

#include "geometry/geometry.h"
#include "geometry/polyline.h"
#include "geometry/transformation_2d.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry_cursor;
}
namespace Cim_rasterizer {

class Symbol;
class Symbol_layer;
class Fill_layer;
class Stroke_layer;
class Stroke;
class Marker_layer;
class Group_layer;
class Hatch_pattern;
class Marker;
class Overrides;
class Alignment;
class Boxed_layer;

// Rasterised images by the identity of what they show. Each entry keeps its
// key alive, so an address is never reused by another object while it is
// cached; past `capacity` entries the least recently used one is dropped.
class Image_cache {
public:
  static constexpr std::size_t default_capacity = 1024;
  explicit Image_cache(std::size_t capacity = default_capacity);
  std::shared_ptr<Flat::Image> find(const void* key);
  // Keeps an entry already present for the key.
  void insert(std::shared_ptr<const void> key, std::shared_ptr<Flat::Image> image);
  void erase(const void* key);
  std::size_t size() const { return order_.size(); }

private:
  struct Entry {
    std::shared_ptr<const void> key;
    std::shared_ptr<Flat::Image> image;
  };
  static constexpr std::size_t initial_buckets_ = 10;
  std::size_t capacity_;
  std::list<Entry> order_; // most recently used first
  std::unordered_map<const void*, std::list<Entry>::iterator> index_;
};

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

  // One layered draw in progress: the symbol, the geometry and, once asked
  // for, the symbol's extent about the geometry.
  struct Context {
    std::shared_ptr<Symbol> symbol;
    std::shared_ptr<Geometry::Geometry> geometry;
    Geometry::Envelope_2D envelope;
  };

  // Most primitives one layer may hand to the back end in one draw; past
  // it the layer's work is cut short (numbers from symbol files drive the
  // counts of hatch lines, tiles and vertices).
  static constexpr std::size_t max_primitives_per_layer = 1000000;

  Symbol_draw_helper() = default;
  Symbol_draw_helper(const Symbol_draw_helper&) = delete;
  Symbol_draw_helper& operator=(const Symbol_draw_helper&) = delete;

  // The virtual operations, in the order back ends rely on: the four
  // primitives (fill, stroke, text, image), clipping, the textured forms,
  // text measuring, the marker renderer and the rasterisers.
  virtual ~Symbol_draw_helper();
  virtual void draw_solid_fill(const Geometry::Multi_path& path, Color_RGBA color) = 0;
  // Width in device pixels.
  virtual void draw_stroke(const Geometry::Multi_path& path, double width, Cap_type cap,
                           Join_type join, Color_RGBA color) = 0;
  // Whether plain stroke layers whose effects end in a cutting cursor
  // (see stroke_points.h) hand this back end their pieces as points, through
  // draw_stroke_points, instead of one by one as polylines through
  // draw_stroke.
  virtual bool takes_stroke_points() const { return false; }
  // Strokes the contours (in geometry units) as draw_stroke strokes a
  // polyline of them; by default it does exactly that. The walk calls it
  // only inside a stroke batch, with pieces of one layer gathered in order,
  // so that it paints what their draw_stroke calls would.
  virtual void draw_stroke_points(const Stroke_points& pieces, double width, Cap_type cap,
                                  Join_type join, Color_RGBA color);
  virtual void push_clip_path(const Geometry::Multi_path&) {}
  virtual void pop_clip_path() {}
  virtual bool supports_fill_textures() const { return false; }
  virtual bool supports_stroke_textures() const { return false; }
  // Textured fills and strokes default to tiling and placing the marker.
  virtual void draw_textured_fill(const Geometry::Multi_path& polygon,
                                  const std::shared_ptr<Marker>& marker, double angle);
  virtual void draw_textured_stroke(const Geometry::Multi_path& path,
                                    const std::shared_ptr<Marker>& marker);
  // Texts of text layers default to the back end text forms below.
  virtual Geometry::Envelope_2D get_text_box(const std::string& text, const Font_info& font,
                                             const Text_info& info);
  virtual void draw_text(const std::string& text, const Font_info& font, const Text_info& info,
                         const Placement& placement);
  virtual void draw_image(const std::shared_ptr<Flat::Image>& image,
                          const Placement& placement) = 0;
  // The marker renderer draws simple, vector, character and picture markers.
  virtual void draw_marker(const std::shared_ptr<Marker>& marker, const Geometry::Point_2D& at,
                           const Geometry::Transformation_2D& transform);
  virtual std::shared_ptr<Flat::Image> rasterize_marker(const std::shared_ptr<Marker>&)
  {
    return {};
  }
  virtual std::shared_ptr<Flat::Image> rasterize_symbol(const std::shared_ptr<Symbol>&)
  {
    return {};
  }

  // Beyond the table above. The back ends lay text out in the flat forms
  // of flat_symbol.h: layered texts reach them converted, and these are
  // the forms they implement.
  virtual Geometry::Envelope_2D get_text_box(const std::string&, const Flat::Font_info&,
                                             const Flat::Text_info&)
  {
    return {};
  }
  virtual void draw_text(const std::string& text, const Flat::Font_info& font,
                         const Flat::Text_info& info, const Placement& placement) = 0;
  // Whether the walk hands this back end the one-tile forms of layers
  // whose textures it says it supports; a back end that answers false has
  // its layers drawn as they are.
  virtual bool draws_tiled_layers() const { return true; }
  // The walk brackets the strokes made from one plain stroke layer's
  // effect output (a dashed line's dashes, each its own draw_stroke) with
  // these, on every path out of it: a back end may then draw them as one
  // stroke, so that the pieces of one line blend once where they touch,
  // as the line does undashed. Nothing but draw_stroke and
  // draw_stroke_points comes in between.
  virtual void begin_stroke_batch() {}
  virtual void end_stroke_batch() {}

  // Draws nothing for units per point that are 0 or not finite. The stacks
  // are back at their depth when it returns or throws.
  void draw(const std::shared_ptr<Symbol>& symbol, const std::shared_ptr<Geometry::Geometry>& g);
  // Overrides change a private copy of the layers they name, never the
  // symbol; an unnamed override with key 2 turns markers and texts of this
  // draw by its degrees.
  void draw(const std::shared_ptr<Symbol>& symbol, const std::shared_ptr<Geometry::Geometry>& g,
            const std::shared_ptr<Overrides>& overrides);
  void draw_marker(const std::shared_ptr<Marker>& marker);
  std::shared_ptr<Flat::Image> get_marker_image(const std::shared_ptr<Marker>& marker);
  std::shared_ptr<Flat::Image> get_symbol_image(const std::shared_ptr<Symbol>& symbol);
  // Forgets the images made of the symbol and of its layers' markers, for
  // a symbol changed in place.
  void set_dirty(const std::shared_ptr<Symbol>& symbol);
  std::size_t cached_image_count() const { return marker_images_.size() + symbol_images_.size(); }

  // The view. The device scale, rotation and anchor rebuild the device
  // transformation; the others are read each time the chain is built.
  void set_geom_units_per_point(double units) { geom_units_per_point_ = units; }
  void set_world_anchor(const Geometry::Point_2D& anchor) { world_anchor_ = anchor; }
  void set_ref_scale_ratio(double ratio) { ref_scale_ratio_ = ratio; }
  void set_device_scale(double sx, double sy);
  void set_device_rotation(double radians);
  void set_device_anchor(double x, double y);

  double device_scale_x() const { return device_scale_x_; }
  double device_scale_y() const { return device_scale_y_; }
  double ref_scale_ratio() const { return ref_scale_ratio_; }
  double geom_units_per_point() const { return geom_units_per_point_; }
  const Geometry::Point_2D& world_anchor() const { return world_anchor_; }
  double device_rotation_radians() const { return device_rotation_; }

  // Current symbol space to device pixels: the top of the transformation
  // stack, the world transformation, then the world anchor and the units
  // per point, then the device scale, rotation and anchor.
  Geometry::Transformation_2D to_dev_transfo() const;
  // The same chain stopped at map units.
  Geometry::Transformation_2D to_world_transfo() const;

  void push_transformation(const Geometry::Transformation_2D& t) { transforms_.push_back(t); }
  void pop_transformation()
  {
    if (!transforms_.empty())
      transforms_.pop_back();
  }

  // Depths of the stacks, for tests that check they balance.
  std::size_t graphic_depth() const { return graphic_stack_.size(); }
  std::size_t units_depth() const { return units_stack_.size(); }
  std::size_t scale_depth() const { return scale_stack_.size(); }
  std::size_t transformation_depth() const { return transforms_.size(); }
  const Geometry::Transformation_2D& world_transformation() const { return world_transfo_; }
  double symbol_angle() const { return symbol_angle_; }

  // Set by back ends that must not be handed rasterised symbol or marker
  // images (a back end drawing an image of its own, for one).
  bool m_images_disabled = false;
  // Identifier of the top-level layer of a layered symbol being drawn.
  int m_current_layer_id = -1;

protected:
  static constexpr double pi_value_ = 3.14159265358979323846;

  // Scale, then rotation, then the move to the device anchor; rebuilt
  // when the view changed.
  const Geometry::Transformation_2D& get_dev_transfo_() const;
  void push_transfo_(const Geometry::Transformation_2D& t);
  void pop_transfo_() { pop_transformation(); }
  void push_internal_transfo_(const Geometry::Transformation_2D& t);
  void pop_internal_transfo_() { internal_stack_.pop_back(); }
  void multiply_with_internal_transfo_(Geometry::Transformation_2D& t) const;
  double units_top_() const
  {
    return units_stack_.empty() ? geom_units_per_point_ : units_stack_.back();
  }
  double scale_top_() const { return scale_stack_.empty() ? 1.0 : scale_stack_.back(); }
  const Geometry::Envelope_2D& query_symbol_env_();
  void resolve_alignments_(Symbol& symbol);
  void resolve_alignment_(const Geometry::Envelope_2D& reference, Geometry::Envelope_2D& box,
                          Alignment& alignment) const;
  static Alignment* get_layer_alignment_(const Symbol_layer& layer);
  bool get_layer_box_(Symbol_layer& layer, Geometry::Envelope_2D& box);
  Geometry::Envelope_2D get_marker_layer_box_(Marker_layer& layer);
  Geometry::Envelope_2D get_text_layer_box_(Text_layer& layer);
  Geometry::Envelope_2D get_group_layer_box_(Group_layer& layer);
  Geometry::Point_2D get_align_offset_(const Alignment* alignment) const;
  static bool can_rasterize_symbol_(const Symbol& symbol);
  std::shared_ptr<Geometry::Geometry>
  adjust_arrow_width_(const Symbol& symbol, const std::shared_ptr<Geometry::Geometry>& g) const;
  // Top-level layers are drawn through their one-tile form
  // (Symbol_layer::get_optimized_layer) when it is a textured stroke or
  // fill that this back end says it draws.
  void draw_layers_(const std::shared_ptr<Symbol>& symbol,
                    const std::shared_ptr<Geometry::Geometry>& g);
  bool draws_as_texture_(const Symbol_layer& tiled) const;
  void draw_layer_(const std::shared_ptr<Symbol_layer>& layer,
                   const std::shared_ptr<Geometry::Geometry>& g);
  void draw_fill_layer_(Fill_layer& layer, const std::shared_ptr<Geometry::Geometry>& g);
  void draw_stroke_layer_(Stroke_layer& layer, const std::shared_ptr<Geometry::Geometry>& g);
  // The effect output of a plain stroke layer drawn from the cursor's
  // points, with the same strokes and primitive count as draw_layer_ on each
  // result; false, with nothing read, where the back end or the cursor does
  // not take that form or the layer draws nothing. The output is kept in
  // stroke_run_, made with the given geometry units.
  bool draw_stroke_points_(Stroke_layer& layer, Geometry::Geometry_cursor* cursor, double units);
  // The output kept in stroke_run_ drawn again, by the layer, as
  // draw_stroke_points_ draws it, with the layer's stroke_points_style_.
  void redraw_stroke_points_(Stroke_layer& layer, double width, Color_RGBA color);
  // The width and colour a plain stroke layer's points are drawn with;
  // false where the back end or the layer does not take that form.
  bool stroke_points_style_(const Stroke_layer& layer, double& width, Color_RGBA& color) const;
  // The colour a plain stroke is drawn in; false for a stroke that draws
  // nothing.
  static bool stroke_color_(const Stroke& stroke, Color_RGBA& color);
  void draw_marker_layer_(Marker_layer& layer, const std::shared_ptr<Geometry::Geometry>& g);
  void draw_text_layer_(Text_layer& layer, const std::shared_ptr<Geometry::Geometry>& g);
  void draw_group_layer_(Group_layer& layer, const std::shared_ptr<Geometry::Geometry>& g);
  // Lines across the polygon's box grown by half a separation, one path
  // each; null for a separation that draws nothing.
  std::shared_ptr<Geometry::Polyline>
  build_hatch_polyline_(const Hatch_pattern& hatch, const Geometry::Multi_path& polygon) const;
  // The simple, vector, character and picture marker renderers.
  void draw_marker_shape_(const Marker& marker, const Geometry::Transformation_2D& transform);
  // One more primitive of the current top-level layer; false once the
  // layer has used its share.
  bool count_primitive_() { return ++layer_primitives_ <= max_primitives_per_layer; }

  // The drawing state, after the two public flags above.
  std::vector<Geometry::Transformation_2D> transforms_; // marker nesting, whole product on top
  double device_scale_x_ = 1;
  double device_scale_y_ = -1;
  double device_rotation_ = 0; // radians
  double device_anchor_x_ = 0;
  double device_anchor_y_ = 0;
  mutable bool device_dirty_ = true;
  mutable Geometry::Transformation_2D device_;
  double geom_units_per_point_ = 1;
  double ref_scale_ratio_ = 1;
  std::vector<double> units_stack_;
  std::vector<double> scale_stack_;
  Geometry::Transformation_2D world_transfo_;
  Geometry::Point_2D world_anchor_{0, 0};
  std::vector<Context> graphic_stack_;
  std::vector<Geometry::Point_2D> align_offset_stack_;
  Geometry::Point_2D origin_{0, 0};
  std::vector<Geometry::Transformation_2D> internal_stack_;
  Image_cache marker_images_;
  Image_cache symbol_images_;
  double symbol_angle_ = 0; // degrees
  int vector_marker_depth_ = 0;
  std::size_t layer_primitives_ = 0;
  // A stroke layer's effect output as draw_stroke_points_ gathered it,
  // every result kept (also those past the primitive cap, which counts per
  // layer), so that the next layer with the same effects on the same
  // geometry, as the layers of a cased dashed line are, draws from it
  // instead of walking the geometry again.
  struct Stroke_points_run {
    struct Result {
      // One past the result's last contour in pieces.ends.
      std::size_t ends = 0;
      // A path passed on whole, drawn as a geometry; it adds no contours.
      std::shared_ptr<Geometry::Geometry> whole;
    };
    Stroke_points pieces;
    std::vector<Result> results;
    double units = 0;
    // Moves on with every gathering, so a layer can tell whether the run
    // it gathered is still the one held.
    std::uint64_t serial = 0;
  };
  Stroke_points_run stroke_run_;
  // The kept pieces, when they are not one stretch of the run's.
  Stroke_points stroke_points_;
  struct Stroke_play;

private:
  struct Depths;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
