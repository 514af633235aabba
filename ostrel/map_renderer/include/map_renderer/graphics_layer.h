// The GPU graphics layer and the label layer, as the map keeps them for its
// GPS, sketch and label layers. The graphics layer keeps its graphics and
// their state (visibility, alpha, scale, orientation, place, symbol,
// geometry) and queues or runs their rebuilds; drawing them and placing
// labels belong to those layers: here nothing is drawn, so hit tests find
// nothing (but are completed, so that no requester waits).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "common/mutex.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol;

// The one concrete graphic as the map core's layers need it today: a
// symbol at a geometry, whose setters only store (nothing is drawn here).
class Graphic_2D : public Graphic {
  struct Private_key {};

public:
  // Either may be null.
  static std::shared_ptr<Graphic_2D> create(const std::shared_ptr<Symbol>& symbol,
                                            std::shared_ptr<Geometry::Geometry> geometry);
  Graphic_2D(Private_key, std::shared_ptr<Symbol> symbol,
             std::shared_ptr<Geometry::Geometry> geometry)
  {
    symbol_ = std::move(symbol);
    geometry_ = std::move(geometry);
  }
  Graphic_2D(Private_key, const Graphic_2D& other) : Graphic(other) {}

  void set_symbol(const std::shared_ptr<Symbol>& symbol) override { symbol_ = symbol; }
  void set_alpha(std::uint8_t alpha) override { alpha_ = alpha; }
  void set_visible(bool visible) override { visible_ = visible; }
  void set_text_visible(bool visible) override { text_visible_ = visible; }
  void set_draw_index(std::int32_t index) override { draw_index_ = index; }
  std::string to_JSON() const override;
  std::shared_ptr<Graphic> clone() const override;

  // Absolute rotation (degrees) and size factor.
  void set_orientation_angle(float degrees) { orientation_angle_ = degrees; }
  void set_scale_factor(float factor) { scale_factor_ = factor; }
};

// What transform_graphic applies, each item only with its flag set.
struct Transform_info {
  enum Flags : std::uint32_t { location_flag = 1, angle_flag = 2, scale_flag = 4, alpha_flag = 8 };

  float rotation_angle = 0.0f; // degrees
  float scale_factor = 1.0f;
  // Kept equal to the location by the graphic animator; not read here.
  Geometry::Point_2D point{0.0, 0.0};
  std::uint8_t alpha = 255;
  Geometry::Point_2D location{0.0, 0.0}; // map coordinates
  std::uint32_t flags = 0;
};

class Graphics_layer : public Layer_2D_drawable, public Hit_testable {
public:
  static std::shared_ptr<Graphics_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  explicit Graphics_layer(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Layer_2D_drawable(std::move(callback), Type::graphics)
  {
  }

  // Each may be null.
  void initialize(std::shared_ptr<Spatial_reference> sr,
                  const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                  const Geometry::Envelope_2D* extent);

  using Hit_testable::hit_test;
  // Internal_error_exception "Graphics layer is not bound to a map" when
  // unbound; nothing is queued then.
  std::shared_ptr<Hit_test_request> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             Callback callback, unsigned max_results) override;
  std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                     unsigned max_results) override;
  void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) override;

  // Adds the graphic under a new id from a process-wide counter; −1 for a
  // null graphic. The operations below do nothing for an unknown id.
  virtual int add_graphic(const std::shared_ptr<Graphic>& graphic);
  std::shared_ptr<Graphic> graphic(int id) const;
  virtual void set_graphic_visibility(int id, bool visible);
  virtual void set_graphic_alpha(int id, std::uint8_t alpha);
  virtual void scale_graphic(int id, float factor);
  virtual void rotate_graphic(int id, float degrees);
  // A graphic without geometry gets a point there.
  virtual void move_graphic(int id, double x, double y);
  virtual void set_symbol(int id, const std::shared_ptr<Symbol>& symbol);
  // Null leaves the graphic without geometry: nothing drawn.
  virtual void set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry);
  // Applies the flagged items as absolute values; the location puts the
  // centre of the geometry there. Nothing for a graphic without geometry.
  virtual void transform_graphic(int id, const Transform_info& transform);

  // 1 (as made): a change queues the graphic's rebuild for later; 0: it is
  // rebuilt at once and the layer marked changed.
  int asynchronous_rebuild() const;
  void set_asynchronous_rebuild(int value);
  // Ids whose rebuild is queued, in the order they were first queued.
  std::vector<int> queued_rebuilds() const;
  // Graphics rebuilt at once since the layer was made.
  std::uint64_t rebuild_count() const;

protected:
  void on_unbind_from_map_() override;

private:
  std::shared_ptr<Graphic> find_(int id) const;
  void changed_(int id);
  template <class Change>
  void change_(int id, Change change);

  mutable Common::Mutex graphics_mutex_;
  std::map<int, std::shared_ptr<Graphic>> graphics_;
  int asynchronous_rebuild_ = 1;
  std::vector<int> queued_rebuilds_;
  std::uint64_t rebuild_count_ = 0;
};

class Label_layer : public Graphics_layer {
public:
  static std::shared_ptr<Label_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  explicit Label_layer(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Graphics_layer(std::move(callback))
  {
  }

  // Advances label placement and fading, once per map pulse.
  virtual void pulse() {}
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
