// What the engine calls on the label layer that owns it: the drawn state of
// each placed label, class notifications and the animation frame counts.
// The engine calls it only from the thread that runs update_labels, except
// the animation setters, which come from the thread that changes the
// engine's animation settings.
#pragma once

#include "geometry/point_2d.h"
#include "labeling/grapheme_metrics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Label_class;
template <int D>
class Render_position;

template <int D>
class Label_layer_interface;

template <>
class Label_layer_interface<2> {
public:
  virtual ~Label_layer_interface() = default;

  // A label that becomes visible for the first time; the returned id is
  // passed to every later call for it.
  virtual int add_graphic_label(const std::string& text, const Label_class& cls,
                                const Render_position<2>& position) = 0;
  // Map units.
  virtual void set_graphic_label_position(int id, const Geometry::Point_2D& p) = 0;
  virtual void set_graphic_label_offset(int id, const Geometry::Point_2D& offset) = 0;
  virtual void set_graphic_label_text(int id, const std::string& text) = 0;
  // Degrees.
  virtual void set_graphic_label_angle(int id, double angle) = 0;
  virtual void set_graphic_label_graphemes(int id, const std::vector<Grapheme_position<2>>& g) = 0;
  virtual void set_graphic_label_visibility(int id, bool visible) = 0;
  virtual void set_graphic_label_opacity(int id, double opacity) = 0;
  virtual void set_graphic_label_minscale(int /*id*/, double /*scale*/) {}
  virtual void set_graphic_label_maxscale(int /*id*/, double /*scale*/) {}
  // Never called with -1.
  virtual void remove_graphic_label(int id) = 0;
  virtual void before_add_update_label_class(const std::shared_ptr<Label_class>& /*cls*/) {}
  virtual void after_add_update_label_class(const std::shared_ptr<Label_class>& /*cls*/) {}
  virtual void before_remove_label_class(const std::shared_ptr<Label_class>& /*cls*/) {}
  virtual void after_remove_label_class(const std::shared_ptr<Label_class>& /*cls*/) {}
  // Frame counts of label animation; 0 when animation is off.
  virtual std::uint8_t animation_fade_frames() const { return 0; }
  virtual void set_animation_fade_frames(std::uint8_t /*frames*/) {}
  virtual std::uint8_t animation_move_frames() const { return 0; }
  virtual void set_animation_move_frames(std::uint8_t /*frames*/) {}
  virtual std::uint8_t animation_rotate_frames() const { return 0; }
  virtual void set_animation_rotate_frames(std::uint8_t /*frames*/) {}
};

} // namespace Labeling
} // namespace Wexo_ostrel
