// Hit testing by drawing: a candidate geometry is drawn with its symbol,
// exactly as the CPU drawing does, into a small bitmap over the pick region,
// and it is hit when a drawn pixel falls inside the region. Hits follow the
// visible symbol (marker size and offset, stroke width), not the bare
// geometry. One helper serves one hit test on one thread.
#pragma once

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/symbol.h"

#include "platform/sk_bitmap.h"
#include "platform/sk_path.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Pick_helper {
public:
  enum class Dynamic_graphics_mode : int {
    none = 0,
    rotate_then_offset = 1,
    offset_then_rotate = 2
  };

  // The pick path is in screen pixels, y down; the fringe in points: how far
  // symbols reach beyond their geometry. Throws Internal_error_exception
  // when the bitmaps cannot be had.
  Pick_helper(const SkPath& pick_path, const Geometry::Envelope_2D& fringe,
              const std::shared_ptr<Display_properties>& display, double reference_scale_ratio,
              bool anti_alias, Dynamic_graphics_mode mode);
  virtual ~Pick_helper();

  // Hit in any wrap-around copy of the world.
  bool test(const std::shared_ptr<Geometry::Geometry>& geometry,
            const std::shared_ptr<Symbol>& symbol, float angle) const;
  // Hit in one copy, numbered from 0 (the central one).
  bool test_frame(const std::shared_ptr<Geometry::Geometry>& geometry,
                  std::shared_ptr<Symbol> symbol, float angle, int frame) const;

  // The frames test visits: the copies the pick envelope meets, at most one
  // per pixel of the pick region. first > last when there are none.
  void frame_range(int& first, int& last) const;

  // The marker the frame is drawn with and the angle left for drawing,
  // after the dynamic graphics mode's rules.
  std::shared_ptr<Symbol> adjust_marker(const std::shared_ptr<Symbol>& symbol, float& angle) const;

  const Geometry::Envelope_2D& pick_envelope() const { return m_pick_envelope; }
  const SkBitmap& mask() const { return m_mask; }
  const SkBitmap& bitmap() const { return m_bitmap; }

private:
  void initialize_(const SkPath& path, const Geometry::Envelope_2D& fringe, double ratio,
                   bool anti_alias, Dynamic_graphics_mode mode);
  bool any_hit_() const;

  double m_wrap_around_boundary = 0;
  double m_pixels_per_point = 1;
  double m_map_units_per_point = 1;
  Dynamic_graphics_mode m_dynamic_graphics_mode = Dynamic_graphics_mode::none;
  Geometry::Point_2D m_pick_center;
  Geometry::Envelope_2D m_symbol_fringe;
  Geometry::Envelope_2D m_pick_envelope;
  std::shared_ptr<Display_properties> m_display_properties;
  std::shared_ptr<Canvas_draw_helper> m_draw_helper;
  std::shared_ptr<SkCanvas> m_canvas;
  SkBitmap m_bitmap;
  SkBitmap m_mask;
  // The drawing form of the last symbol tried, kept while the next
  // candidates share it: building it anew for each would also miss the
  // drawing helper's images of repeated markers, which are keyed by it.
  mutable std::shared_ptr<Symbol> m_listed_symbol;
  mutable float m_listed_angle = 0;
  mutable Symbol_2D::Cim_list m_listed;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
