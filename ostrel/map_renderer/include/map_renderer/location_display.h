// The device's position on the map: a location symbol, an accuracy circle
// around it and a ping ring that grows and fades at each update, kept in
// the map's GPS layer and animated by one graphic animator each. The map
// makes one and pulses it right after its animator, so the graphics move
// with the view; in its auto-pan modes it keeps the map on the position.
// It has no lock of its own: settings and positions come from the host's
// thread, the pulse from the map's.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "geometry/point_2d.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_animator;
class Map;
class Spatial_reference;

class Location_display {
  struct Private_key {};

public:
  struct Location {
    // In the locations spatial reference as given; map coordinates once
    // accepted.
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    double accuracy = 0.0; // metres; 0 when unknown
    double course = 0.0;   // degrees
    double speed = 0.0;    // above 0 means moving
  };

  enum class Auto_pan_mode : int {
    auto_pan_off = 0,
    auto_pan_default = 1,
    auto_pan_navigation = 2,
    auto_pan_compass = 3
  };

  // Null when the map is null or a graphic or animator cannot be made.
  static std::shared_ptr<Location_display> create(const std::shared_ptr<Map>& map);
  explicit Location_display(Private_key) {}

  // A position, refused as a whole (nothing changes) when it cannot be
  // projected to the map or its x or y is not a finite number.
  void update_location(const Location& location);
  // Stored always; turns the map only in compass mode.
  void update_heading(double degrees);
  // Steps the location, accuracy and ping animators.
  void pulse();
  // Hides the graphics; the next position counts as the first again.
  void stop();

  std::uint8_t alpha() const { return alpha_; }
  void set_alpha(std::uint8_t alpha);
  float wander_extent_factor() const { return wander_extent_factor_; }
  // Held to [0, 1]; NaN is stored as it is.
  void set_wander_extent_factor(float factor);
  float navigation_point_height_factor() const { return navigation_point_height_factor_; }
  // Stored unclamped, then the anchor is set again; a value that is not a
  // finite number is refused.
  void set_navigation_point_height_factor(float factor);
  Auto_pan_mode auto_pan_mode() const { return auto_pan_mode_; }
  void set_auto_pan_mode(const Auto_pan_mode& mode);
  bool shows_ping() const { return shows_ping_; }
  void set_shows_ping(bool shows);
  bool shows_accuracy() const { return shows_accuracy_; }
  void set_shows_accuracy(bool shows);
  bool shows_location() const { return shows_location_; }
  void set_shows_location(bool shows);

  const std::shared_ptr<Marker_symbol>& default_symbol() const { return default_symbol_; }
  void set_default_symbol(const std::shared_ptr<Marker_symbol>& symbol);
  const std::shared_ptr<Marker_symbol>& heading_symbol() const { return heading_symbol_; }
  void set_heading_symbol(const std::shared_ptr<Marker_symbol>& symbol);
  const std::shared_ptr<Marker_symbol>& course_symbol() const { return course_symbol_; }
  // Keeps the symbol turned with the map (north alignment) and a copy that
  // stays upright on the screen for navigation.
  void set_course_symbol(const std::shared_ptr<Marker_symbol>& symbol);
  const std::shared_ptr<Marker_symbol>& navigation_course_symbol() const
  {
    return navigation_course_symbol_;
  }
  std::shared_ptr<Marker_symbol> ping_symbol() const;
  void set_ping_symbol(const std::shared_ptr<Marker_symbol>& symbol);
  std::shared_ptr<Fill_symbol> accuracy_symbol() const;
  void set_accuracy_symbol(const std::shared_ptr<Fill_symbol>& symbol);
  const std::shared_ptr<Spatial_reference>& locations_spatial_reference() const
  {
    return locations_spatial_reference_;
  }
  void set_locations_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
  {
    locations_spatial_reference_ = sr;
  }

  Location currentLocation() const { return current_location_; }
  // Where the location graphic is now (it follows its animation).
  Geometry::Point_2D current_map_location() const;
  const std::shared_ptr<Graphic_2D>& graphic() const { return location_graphic_; }
  const std::shared_ptr<Graphic_2D>& accuracy_graphic() const { return accuracy_graphic_; }
  const std::shared_ptr<Graphic_2D>& ping_graphic() const { return ping_graphic_; }
  const std::shared_ptr<Graphic_animator>& location_animator() const { return location_animator_; }
  const std::shared_ptr<Graphic_animator>& accuracy_animator() const { return accuracy_animator_; }
  const std::shared_ptr<Graphic_animator>& ping_animator() const { return ping_animator_; }
  double heading() const { return heading_; }

private:
  bool initialize_(const std::shared_ptr<Map>& map);
  void update_symbol_();
  bool project_location_();
  void update_accuracy_graphic_();
  void update_anchor_();
  void pan_animated_to_current_location_();
  void move_graphics_to_(double x, double y);
  void animate_graphics_to_(double x, double y);
  void ping_();
  // Replaces the symbol on the location graphic when it shows `shown`.
  void replace_shown_symbol_(const std::shared_ptr<Marker_symbol>& shown,
                             const std::shared_ptr<Marker_symbol>& replacement);

  float heading_ = 0.0f;
  float wander_extent_factor_ = 0.5f;
  float navigation_point_height_factor_ = 0.125f;
  bool shows_ping_ = true;
  bool shows_accuracy_ = true;
  bool shows_location_ = true;
  std::uint8_t alpha_ = 255;
  Auto_pan_mode auto_pan_mode_ = Auto_pan_mode::auto_pan_off;
  Location current_location_;
  Location last_displayed_location_;
  std::weak_ptr<Map> map_;
  std::shared_ptr<Marker_symbol> current_symbol_;
  std::shared_ptr<Graphic_2D> location_graphic_;
  std::shared_ptr<Graphics_layer> graphics_layer_;
  std::shared_ptr<Graphic_animator> location_animator_;
  std::shared_ptr<Marker_symbol> default_symbol_;
  std::shared_ptr<Marker_symbol> course_symbol_;
  std::shared_ptr<Marker_symbol> heading_symbol_;
  std::shared_ptr<Marker_symbol> navigation_course_symbol_;
  std::shared_ptr<Graphic_2D> accuracy_graphic_;
  std::shared_ptr<Graphic_animator> accuracy_animator_;
  std::shared_ptr<Graphic_2D> ping_graphic_;
  std::shared_ptr<Graphic_animator> ping_animator_;
  std::shared_ptr<Spatial_reference> locations_spatial_reference_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
