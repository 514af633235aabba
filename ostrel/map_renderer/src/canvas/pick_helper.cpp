// Hit testing by drawing into a bitmap of the pick region's size: the
// region's map envelope decides which world copies are tried, geometries
// are cut to the region grown by the symbol fringe, markers of dynamic
// graphics are turned and offset as the GPU draws them, and a hit is any
// drawn pixel inside the region's mask.
#include "map_renderer/pick_helper.h"

#include "map_renderer/clip_to_envelope.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"

#include "common/exception.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

Pick_helper::Pick_helper(const SkPath& pick_path, const Envelope_2D& fringe,
                         const std::shared_ptr<Display_properties>& display,
                         double reference_scale_ratio, bool anti_alias, Dynamic_graphics_mode mode)
    : m_display_properties(display)
{
  if (!display)
    throw Common::Null_value_exception("Display properties are null.",
                                       Common::component_map_renderer);
  initialize_(pick_path, fringe, reference_scale_ratio, anti_alias, mode);
}

Pick_helper::~Pick_helper()
{
  if (m_draw_helper)
    m_draw_helper->set_canvas(nullptr);
}

void Pick_helper::initialize_(const SkPath& path, const Envelope_2D& fringe, double ratio,
                              bool anti_alias, Dynamic_graphics_mode mode)
{
  const Display_properties& dp = *m_display_properties;
  // Zero stands for a world that does not wrap: frame_range then yields frame 0 alone and
  // test_frame shifts by nothing.
  m_wrap_around_boundary =
      dp.is_wrap_around() && dp.wrap_around_boundary() > 0 ? dp.wrap_around_boundary() : 0.0;
  m_pixels_per_point = double(pixels_per_inch()) / double(points_conversion_factor());
  // Map units covered by one point of symbol size: with 2 pixels per point, 10 map units per pixel
  // and a ratio of 1.5, that is 30.
  m_map_units_per_point = m_pixels_per_point * dp.units_per_pixel() * ratio;
  // No fringe given: symbols reach nowhere beyond their geometry.
  const Envelope_2D f = fringe.is_empty() ? Envelope_2D(0, 0, 0, 0) : fringe;
  m_symbol_fringe = Envelope_2D(f.xmin * m_map_units_per_point, f.ymin * m_map_units_per_point,
                                f.xmax * m_map_units_per_point, f.ymax * m_map_units_per_point);
  m_dynamic_graphics_mode = mode;

  m_pick_envelope.set_empty();
  // Path y grows downward and display y upward, hence the flip by the height. Curve control points
  // are merged too, so the envelope may be larger than a curved path but not smaller.
  for (int i = 0; i < path.countPoints(); ++i) {
    const SkPoint p = path.getPoint(i);
    m_pick_envelope.merge(dp.display_to_map(Point_2D(p.fX, dp.height() - double(p.fY))));
  }
  // An empty pick path picks nothing: no bitmap, no drawing helper.
  if (path.countPoints() == 0 || m_pick_envelope.is_empty())
    return;
  m_pick_center = m_pick_envelope.get_center();

  // The bitmap is north-up, so the path is turned by the view's rotation until its axes are those
  // of the map. Markers not aligned to north get the same rotation in adjust_marker.
  SkPath rotated = path;
  if (dp.rotation() != 0) {
    SkMatrix m;
    m.setRotate(float(dp.rotation()));
    rotated.transform(m);
  }
  const SkRect b = rotated.getBounds();
  const double w = std::ceil(double(b.fRight) - b.fLeft), h = std::ceil(double(b.fBottom) - b.fTop);
  // Written as a negation so that NaN sizes return here as well. m_draw_helper then stays null,
  // which makes frame_range empty and test false.
  if (!(w >= 1 && h >= 1))
    return; // a pick region without area covers no pixel

  // An axis-parallel rectangle fills its bitmap and needs no mask. In a view turned by 30 degrees
  // the same rectangle comes out slanted and gets one.
  if (!rotated.isRect()) {
    m_mask.setConfig(SkBitmap::kA8_Config, int(std::min(w, 1e9)), int(std::min(h, 1e9)));
    if (!m_mask.allocPixels())
      throw Common::Internal_error_exception("Unable to allocate mask pixels.",
                                             Common::component_map_renderer);
    m_mask.eraseColor(SK_ColorTRANSPARENT);
    SkCanvas mask_canvas(m_mask);
    mask_canvas.translate(-b.fLeft, -b.fTop);
    SkPaint paint;
    paint.setColor(0xFFFFFFFF);
    mask_canvas.drawPath(rotated, paint);
  }
  m_bitmap.setConfig(SkBitmap::kARGB_8888_Config, int(std::min(w, 1e9)), int(std::min(h, 1e9)));
  if (!m_bitmap.allocPixels())
    throw Common::Internal_error_exception("Unable to allocate bitmap pixels.",
                                           Common::component_map_renderer);
  m_bitmap.eraseColor(SK_ColorTRANSPARENT);

  m_draw_helper = std::make_shared<Canvas_draw_helper>(anti_alias);
  m_draw_helper->set_device_scale(m_pixels_per_point, -m_pixels_per_point);
  // The drawing applies the reference scale ratio itself: its units are
  // those of a point at the symbol's nominal size.
  m_draw_helper->set_ref_scale_ratio(ratio);
  m_draw_helper->set_geom_units_per_point(m_pixels_per_point * dp.units_per_pixel());
  // The bitmap's middle is paired with the pick centre, which test_frame sets as the world anchor.
  m_draw_helper->set_device_anchor(w * 0.5, h * 0.5);
  m_draw_helper->m_override_color = {255, 255, 255, 255};
  m_draw_helper->m_round_caps = true;
  m_canvas = std::make_shared<SkCanvas>(m_bitmap);
  m_draw_helper->set_canvas(m_canvas);
}

void Pick_helper::frame_range(int& first, int& last) const
{
  first = 0, last = 0;
  const double w = m_wrap_around_boundary;
  if (!m_draw_helper) {
    last = -1;
    return;
  }
  if (!(w > 0))
    return;
  // Frame n runs from n * w - w/2 to n * w + w/2. With w = 360 and a region from 170 to 200,
  // floor(350 / 360) = 0 and floor(380 / 360) = 1, so two frames are tried. An xmin of -190 falls
  // in frame -1, where truncation would give 0.
  double f = std::floor((m_pick_envelope.xmin + w * 0.5) / w);
  double l = std::floor((w * 0.5 + m_pick_envelope.xmax) / w);
  // Computed in double: a tiny world width gives frame numbers beyond int.
  if (!std::isfinite(f) || !std::isfinite(l) || l < f || std::abs(f) > 1e9 || std::abs(l) > 1e9) {
    last = -1;
    return;
  }
  // More copies than pixels across cannot be told apart: the first ones
  // cover every pixel the rest would.
  l = std::min(l, f + m_bitmap.width() + 1);
  first = int(f), last = int(l);
}

// Although const, a test draws into the shared bitmap, moves the world anchor and refills
// m_listed, so calls on one helper have to follow one another.
bool Pick_helper::test(const std::shared_ptr<Geometry::Geometry>& geometry,
                       const std::shared_ptr<Symbol>& symbol, float angle) const
{
  int first, last;
  frame_range(first, last);
  for (int frame = first; frame <= last; ++frame)
    if (test_frame(geometry, symbol, angle, frame))
      return true;
  return false;
}

// Gives back either the symbol itself, with the angle perhaps changed, or a clone that has turn
// and offset built in, with the angle set to zero. The two results belong together: the old angle
// with the clone would turn it twice.
std::shared_ptr<Symbol> Pick_helper::adjust_marker(const std::shared_ptr<Symbol>& symbol,
                                                   float& angle) const
{
  auto* marker = dynamic_cast<const Marker_symbol*>(symbol.get());
  if (!marker || m_dynamic_graphics_mode == Dynamic_graphics_mode::none)
    return symbol;
  const double ox = marker->offset_x(), oy = marker->offset_y();
  const double own = marker->angle();
  const double r = marker->alignment() == Marker_symbol::Marker_angle_alignment::north
                       ? 0.0
                       : m_display_properties->rotation();
  // The marker's own angle is not added here because the symbol still carries it.
  if (ox == 0 && oy == 0) {
    angle = float(angle + r);
    return symbol;
  }
  if (r == 0 && angle == 0 && own == 0)
    return symbol;
  const double total = angle + own + r;
  double turn;
  // offset_then_rotate swings the offset by the full angle. Otherwise it swings by the map
  // rotation alone, and without one the caller's angle is left to the drawing.
  if (m_dynamic_graphics_mode == Dynamic_graphics_mode::offset_then_rotate)
    turn = total;
  else if (r != 0)
    turn = r;
  else
    return symbol;
  auto clone = std::dynamic_pointer_cast<Marker_symbol>(symbol->clone());
  const double t = turn * M_PI / 180.0;
  clone->set_angle(total);
  // A clockwise turn with y upward: the offset (10, 0) turned by 90 degrees becomes (0, -10).
  clone->set_offset(float(ox * std::cos(t) + oy * std::sin(t)),
                    float(oy * std::cos(t) - ox * std::sin(t)));
  angle = 0;
  return clone;
}

bool Pick_helper::any_hit_() const
{
  const bool masked = m_mask.width() == m_bitmap.width() && m_mask.height() == m_bitmap.height() &&
                      !m_mask.isNull();
  for (int y = 0; y < m_bitmap.height(); ++y) {
    const std::uint32_t* row = m_bitmap.getAddr32(0, y);
    const std::uint8_t* mrow = masked ? m_mask.getAddr8(0, y) : nullptr;
    for (int x = 0; x < m_bitmap.width(); ++x)
      if (row[x] != 0 && (!mrow || mrow[x] != 0))
        return true;
  }
  return false;
}

// symbol and angle are taken by value because adjust_marker changes them: the next frame must
// start from the originals, or the map rotation would be added again.
bool Pick_helper::test_frame(const std::shared_ptr<Geometry::Geometry>& geometry,
                             std::shared_ptr<Symbol> symbol, float angle, int frame) const
{
  if (!m_draw_helper || !geometry || !symbol)
    return false;
  double ox = 0, oy = 0;
  symbol = adjust_marker(symbol, angle);
  if (auto* marker = dynamic_cast<const Marker_symbol*>(symbol.get()))
    ox = marker->offset_x(), oy = marker->offset_y();
  auto* drawable = dynamic_cast<const Symbol_2D*>(symbol.get());
  if (!drawable)
    return false;

  Envelope_2D extent = symbol->get_inflate_envelope();
  if (angle != 0 && !extent.is_empty()) {
    // The angle still left turns the box clockwise about the marker's offset point, and the box
    // around the four turned corners encloses the result.
    const double a = -angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    Envelope_2D turned;
    for (Point_2D p : {Point_2D(extent.xmin, extent.ymin), Point_2D(extent.xmin, extent.ymax),
                       Point_2D(extent.xmax, extent.ymax), Point_2D(extent.xmax, extent.ymin)}) {
      const double dx = p.x - ox, dy = p.y - oy;
      turned.merge(ox + dx * c - dy * s, oy + dx * s + dy * c);
    }
    extent = turned;
  }
  if (!extent.is_empty())
    extent = Envelope_2D(extent.xmin * m_map_units_per_point, extent.ymin * m_map_units_per_point,
                         extent.xmax * m_map_units_per_point, extent.ymax * m_map_units_per_point);
  else
    extent = Envelope_2D(0, 0, 0, 0);

  // Instead of moving the geometry by d, the region and the world anchor move by -d: in a world
  // 360 wide, frame 1 looks for a region at 365 around 5.
  const double d = frame * m_wrap_around_boundary;
  Envelope_2D search = m_pick_envelope;
  search.move(-d, 0);
  m_draw_helper->set_world_anchor(Point_2D(m_pick_center.x - d, m_pick_center.y));

  std::vector<std::shared_ptr<Geometry::Geometry>> copies;
  if (!normalize_geometry(copies, geometry, m_wrap_around_boundary, search, extent) ||
      copies.empty())
    return false;
  // The sides swap because a symbol reaching 5 to the right touches the region from 5 to its left.
  // A region from 0 to 100 with a fringe from -2 to 5 grows to -5 to 102.
  const Envelope_2D grown(search.xmin - m_symbol_fringe.xmax, search.ymin - m_symbol_fringe.ymax,
                          search.xmax - m_symbol_fringe.xmin, search.ymax - m_symbol_fringe.ymin);
  for (const auto& copy : copies) {
    std::shared_ptr<Geometry::Geometry> g = copy;
    if (g->get_geometry_type() != Geometry::Geometry::enum_point)
      g = clip_to_envelope(g, grown);
    if (!g || g->is_empty())
      continue;
    // The list is kept across copies, frames and tests while symbol pointer and angle stay the
    // same, and is built only once a geometry is left to draw.
    if (symbol != m_listed_symbol || angle != m_listed_angle) {
      m_listed.clear();
      drawable->push_symbols(m_listed, angle, Symbol_2D::use_hit_test);
      m_listed_symbol = symbol;
      m_listed_angle = angle;
    }
    for (const auto& [cim, overrides] : m_listed)
      m_draw_helper->draw(cim, g, overrides);
    // Clearing is needed only after a hit. A miss leaves pixels outside the mask at most, and the
    // mask hides those from later tests too.
    if (any_hit_()) {
      m_canvas->clear(SK_ColorTRANSPARENT);
      return true;
    }
  }
  return false;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
