// The map's view: the settings kept until the spatial reference and the
// window are known, the view built from them, every navigation call, the
// conversions between screen and map, the visible extent, wrap-around and
// fitting a geometry into the window. All under the state mutex.
//
// Zoom factors, scales and units per pixel that are 0, negative or not
// finite would make the transform singular (NaN everywhere after), so they
// are refused; so are limits that are not finite. A change to a live view
// that would leave its window showing no area of the map (see shows_area)
// is refused as well, and the view stays as it was (a resize too); a setting
// made before the view that would do so is dropped when the view is made.
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "geometry/geometry.h"
#include "geometry/multi_vertex_geometry.h"
#include "map_renderer/support.h"
#include "map_renderer/angle_deg.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/map_layer_manager.h"
#include "map_renderer/spatial_reference.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Lock = std::lock_guard<Common::Mutex>;

bool has_area(const Envelope_2D& e)
{
  return e.xmax > e.xmin && e.ymax > e.ymin;
}

bool positive_finite(double v)
{
  return std::isfinite(v) && v > 0.0;
}

// A box whose width or centre overflows a double gives an infinite scale
// or anchor; the zoom-out limits may still clamp it to a proper view.
bool finite_view(const World_transform& t)
{
  return std::isfinite(t.units_per_pixel()) && std::isfinite(t.map_anchor().x) &&
         std::isfinite(t.map_anchor().y);
}

// The map box the window's corners cover. A window of no width or no
// height covers none, however the map is turned: its corners' box alone
// would have area at any angle but a right one.
Envelope_2D visible_box(const Display_properties& dp)
{
  const double w = dp.width(), h = dp.height();
  Envelope_2D box;
  if (!(w > 0) || !(h > 0))
    return box;
  for (const Point_2D& corner : {Point_2D(0, 0), Point_2D(w, 0), Point_2D(w, h), Point_2D(0, h)})
    box.merge(dp.display_to_map(corner));
  return box;
}

// Whether the window shows an area of the map. A resolution or an anchor
// that is finite may still be so small, or so large beside the other, that
// the window's corners round to one line or point of the map: such a view
// has no visible extent, and its first step beyond overflows to NaN. A
// window without a size shows nothing yet and is not asked.
bool shows_area(const Display_properties& dp)
{
  if (!finite_view(dp) || !(dp.units_per_pixel() > 0.0))
    return false;
  if (dp.width() <= 0 || dp.height() <= 0)
    return true;
  const Envelope_2D box = visible_box(dp);
  return has_area(box) && has_finite_bounds(box);
}

// Makes `change` to the view when a copy of the view so changed still
// shows an area of the map; false, with the view as it was, otherwise.
template <typename Change>
bool change_if_shown(Display_properties& dp, const Change& change)
{
  const auto trial = dp.copy();
  change(*trial);
  if (!shows_area(*trial))
    return false;
  change(dp);
  return true;
}

// Inches per metre and per radian.
constexpr double inches_per_metre = 39.37;
constexpr double inches_per_radian = 250826146.76335776;

} // namespace

std::shared_ptr<Spatial_reference> Map::spatial_reference() const
{
  Lock lock(state_mutex_);
  return m_spatial_reference;
}

double Map::calc_units_per_pixel_(const Envelope_2D& e) const
{
  if (width_ <= 0 || height_ <= 0 || !has_area(e))
    return 0.0;
  const double extent_ratio = e.get_width() / e.get_height();
  const double window_ratio = static_cast<double>(width_) / height_;
  return extent_ratio > window_ratio ? e.get_width() / width_ : e.get_height() / height_;
}

double Map::calc_inches_per_unit_() const
{
  const Spatial_reference::Unit unit = m_spatial_reference->get_unit();
  switch (unit.type) {
  case Spatial_reference::Unit_type::linear:
    return inches_per_metre * unit.conversion_factor;
  case Spatial_reference::Unit_type::angular:
    return inches_per_radian * unit.conversion_factor;
  case Spatial_reference::Unit_type::area:
    Platform::log_print(Platform::log_error, "Ostrel", "Area units are not supported!");
    return std::numeric_limits<double>::quiet_NaN();
  default:
    return std::numeric_limits<double>::quiet_NaN();
  }
}

template <typename Get, typename T>
T Map::from_view_or_(Get get, const T& stored) const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  return dp ? static_cast<T>(get(*dp)) : stored;
}

bool Map::convert_initial_extent_()
{
  const bool from_extent = map_anchor_.is_NAN() || std::isnan(units_per_pixel_);
  if (from_extent && !has_finite_bounds(initial_extent_))
    return false;
  if (map_anchor_.is_NAN()) {
    if (!has_area(initial_extent_))
      return false;
    map_anchor_ = initial_extent_.get_center();
  }
  if (std::isnan(units_per_pixel_)) {
    const double u = calc_units_per_pixel_(initial_extent_);
    if (!(u > 0.0))
      return false;
    units_per_pixel_ = u;
  }
  return true;
}

void Map::rebuild_transform_(Display_properties& dp, const Point_2D& map_anchor) const
{
  dp.update_transform(map_anchor, dp.display_anchor(), dp.scale(), dp.rotation(), true);
}

std::shared_ptr<Display_properties> Map::make_first_view_(double i) const
{
  const double ppi = pixels_per_inch_;
  const double scale = scale_ > 0.0 ? scale_ : i * units_per_pixel_ * ppi;
  const double rotation = rotation_ < 0.0 ? rotation_ + 360.0 : rotation_;
  auto dp = Display_properties::create(i, map_anchor_, scale, rotation, width_, height_,
                                       pixels_per_inch_);
  if (!dp)
    return nullptr;
  if (viewport_x_ != 0 || viewport_y_ != 0)
    dp->update_window_size(viewport_x_, viewport_y_, width_, height_);
  if (!std::isnan(display_anchor_x_) && !std::isnan(display_anchor_y_)) {
    const Point_2D d(display_anchor_x_, height_ - static_cast<double>(display_anchor_y_));
    dp->update_transform(dp->display_to_map(d), d, dp->scale(), dp->rotation(), true);
    dp->set_view_changed(true);
  }
  if (time_extent_ != dp->time_extent()) {
    dp->set_time_extent(time_extent_);
    dp->set_time_extent_changed(true);
  }
  if (has_area(maximum_extent_)) {
    dp->set_maximum_units_per_pixel_setting(0.0);
    dp->set_maximum_extent(maximum_extent_);
    rebuild_transform_(*dp, dp->map_anchor());
    dp->update_maximum_units_per_pixel_();
  }
  if (minimum_scale_ > 0.0) {
    const double m = minimum_scale_;
    if (m < dp->scale())
      dp->set_view_changed(true);
    const double v = dp->minimum_scale() > 0.0 && dp->minimum_scale() > m ? dp->minimum_scale() : m;
    dp->set_maximum_scale(v);
    dp->set_maximum_units_per_pixel(v / (i * ppi));
    rebuild_transform_(*dp, dp->map_anchor());
    dp->set_maximum_units_per_pixel_setting(dp->maximum_units_per_pixel());
  } else if (maximum_units_per_pixel_ > 0.0) {
    dp->set_maximum_units_per_pixel_setting(maximum_units_per_pixel_);
    dp->update_maximum_units_per_pixel_();
  }
  if (maximum_scale_ > 0.0) {
    const double m = maximum_scale_;
    if (m > dp->scale())
      dp->set_view_changed(true);
    const double v = dp->maximum_scale() > 0.0 && dp->maximum_scale() < m ? dp->maximum_scale() : m;
    dp->set_minimum_scale(v);
    dp->set_minimum_units_per_pixel(v / (i * ppi));
    rebuild_transform_(*dp, dp->map_anchor());
  } else if (minimum_units_per_pixel_ > 0.0) {
    const double u = minimum_units_per_pixel_;
    const double v = dp->maximum_units_per_pixel() > 0.0 && u > dp->maximum_units_per_pixel()
                         ? dp->maximum_units_per_pixel()
                         : u;
    dp->set_minimum_units_per_pixel(v);
    dp->set_minimum_scale(v * i * ppi);
    rebuild_transform_(*dp, dp->map_anchor());
    dp->set_view_changed(true);
  }
  return dp;
}

bool Map::initialize_layer_manager_()
{
  if (layer_manager_->display_properties())
    return true;
  if (!m_spatial_reference || width_ <= 0 || height_ <= 0)
    return false;
  const Point_2D anchor_before = map_anchor_;
  const double units_per_pixel_before = units_per_pixel_;
  if (!convert_initial_extent_())
    return false;
  const double i = calc_inches_per_unit_();
  // Without inches per unit there is no scale: no usable view.
  if (!positive_finite(i))
    return false;
  auto dp = make_first_view_(i);
  if (!dp)
    return false;
  if (!shows_area(*dp)) {
    // Settings made before the view stay until it exists, so one that
    // leaves the window showing no area would spoil every first view to
    // come. The view is made from the extent instead, and the settings are
    // put back one at a time, each dropped when it would hide the map, as
    // a live view refuses it. The resolution and centre go first, together
    // when they suit each other (a centre and a resolution need no
    // extent), since the limits clamp what they give. When no view shows
    // an area, none is made and nothing is dropped: the next extent is
    // tried with every setting.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nan_f = std::numeric_limits<float>::quiet_NaN();
    const Point_2D nowhere(nan, nan);
    struct Setting {
      std::function<void()> set, unset;
    };
    const double scale = scale_, minimum_scale = minimum_scale_, maximum_scale = maximum_scale_;
    const double maximum_u = maximum_units_per_pixel_, minimum_u = minimum_units_per_pixel_;
    const float display_x = display_anchor_x_, display_y = display_anchor_y_;
    const Envelope_2D maximum_extent = maximum_extent_;
    const Setting settings[] = {
        {[&] {
           map_anchor_ = anchor_before;
           units_per_pixel_ = units_per_pixel_before;
           scale_ = scale;
         },
         [&] {
           map_anchor_ = nowhere;
           units_per_pixel_ = nan;
           scale_ = nan;
         }},
        {[&] {
           map_anchor_ = anchor_before;
           units_per_pixel_ = units_per_pixel_before;
         },
         [&] {
           map_anchor_ = nowhere;
           units_per_pixel_ = nan;
         }},
        {[&] { units_per_pixel_ = units_per_pixel_before; }, [&] { units_per_pixel_ = nan; }},
        {[&] { scale_ = scale; }, [&] { scale_ = nan; }},
        {[&] { map_anchor_ = anchor_before; }, [&] { map_anchor_ = nowhere; }},
        {[&] {
           display_anchor_x_ = display_x;
           display_anchor_y_ = display_y;
         },
         [&] { display_anchor_x_ = display_anchor_y_ = nan_f; }},
        {[&] { maximum_extent_ = maximum_extent; }, [&] { maximum_extent_ = Envelope_2D(); }},
        {[&] { maximum_units_per_pixel_ = maximum_u; }, [&] { maximum_units_per_pixel_ = nan; }},
        {[&] { minimum_scale_ = minimum_scale; }, [&] { minimum_scale_ = nan; }},
        {[&] { minimum_units_per_pixel_ = minimum_u; }, [&] { minimum_units_per_pixel_ = nan; }},
        {[&] { maximum_scale_ = maximum_scale; }, [&] { maximum_scale_ = nan; }},
    };
    // The view the settings now stored give, with the centre and the
    // resolution the extent gives where the caller set none.
    auto view_if_shown = [&]() -> std::shared_ptr<Display_properties> {
      const Point_2D anchor = map_anchor_;
      const double u = units_per_pixel_;
      auto trial = convert_initial_extent_() ? make_first_view_(i) : nullptr;
      if (trial && shows_area(*trial))
        return trial;
      map_anchor_ = anchor;
      units_per_pixel_ = u;
      return nullptr;
    };
    for (const Setting& s : settings)
      s.unset();
    dp = view_if_shown();
    for (const Setting& s : settings) {
      const Point_2D anchor = map_anchor_;
      const double u = units_per_pixel_, sc = scale_;
      s.set();
      if (auto kept = view_if_shown()) {
        dp = kept;
        continue;
      }
      // Dropped: back to the settings of the last view made.
      s.unset();
      map_anchor_ = anchor;
      units_per_pixel_ = u;
      scale_ = sc;
    }
    if (!dp) {
      for (const Setting& s : settings)
        s.set();
      return false;
    }
  }
  layer_manager_->set_display_properties(dp);
  if (sr_initialized_callback_) {
    // Host code: it may call back into the map. The caller holds the state
    // mutex; it gets it back before this returns.
    state_mutex_.unlock();
    try {
      sr_initialized_callback_->notify_spatial_reference_initialized();
    } catch (...) {
      state_mutex_.lock();
      throw;
    }
    state_mutex_.lock();
  }
  return true;
}

void Map::set_viewport(int x, int y, int width, int height)
{
  // No window has a negative size, and the view would show the mirror of
  // what lies beside it. A size of zero is a hidden window's: the view
  // waits in it, unchanged, for the window's next size, and nothing draws.
  if (width < 0 || height < 0)
    return;
  Lock lock(state_mutex_);
  if (x == viewport_x_ && y == viewport_y_ && width == width_ && height == height_)
    return;
  // A window so large at a coarse view that its edges overflow, or so small
  // beside a far anchor that its corners round to one point, would show no
  // area: the resize is refused as any other change to the view would be.
  auto dp = live_view_();
  if (dp && !change_if_shown(*dp, [&](Display_properties& view) {
        view.update_window_size(x, y, width, height);
      }))
    return;
  viewport_x_ = x;
  viewport_y_ = y;
  width_ = width;
  height_ = height;
  visible_extent_cache_.set_empty();
  if (!dp)
    initialize_layer_manager_();
}

int Map::width() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.width(); }, width_);
}

int Map::height() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.height(); }, height_);
}

int Map::viewport_anchor_x() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.window_x(); }, viewport_x_);
}

int Map::viewport_anchor_y() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.window_y(); }, viewport_y_);
}

bool Map::set_zoom_setting_(double value, double& stored,
                            const std::function<void(Display_properties&)>& apply, bool about_point)
{
  if (!positive_finite(value))
    return false;
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (dp && !change_if_shown(*dp, apply))
    return false;
  stored = value;
  visible_extent_cache_.set_empty();
  if (!dp && initialize_layer_manager_() && about_point)
    if (auto created = live_view_())
      apply(*created);
  return true;
}

bool Map::set_scale(double scale)
{
  return set_zoom_setting_(
      scale, scale_, [scale](Display_properties& dp) { dp.set_scale(scale); }, false);
}

bool Map::set_scale(double scale, float x, float y)
{
  return set_zoom_setting_(
      scale, scale_, [=](Display_properties& dp) { dp.set_scale(scale, x, y); }, true);
}

double Map::get_scale() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.scale(); }, scale_);
}

bool Map::set_units_per_pixel(double u)
{
  return set_zoom_setting_(
      u, units_per_pixel_, [u](Display_properties& dp) { dp.set_units_per_pixel(u); }, false);
}

bool Map::set_units_per_pixel(double u, float x, float y)
{
  return set_zoom_setting_(
      u, units_per_pixel_, [=](Display_properties& dp) { dp.set_units_per_pixel(u, x, y); }, true);
}

double Map::units_per_pixel() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.units_per_pixel(); },
                       units_per_pixel_);
}

void Map::set_orientation(double degrees)
{
  if (!std::isfinite(degrees))
    return;
  Lock lock(state_mutex_);
  const double rotation = normalize_angle_deg(degrees);
  if (auto dp = live_view_()) {
    if (!change_if_shown(*dp, [&](Display_properties& view) {
          view.update_transform(view.map_anchor(), view.display_anchor(), view.scale(), rotation,
                                true);
        }))
      return;
    dp->set_view_changed(true);
  }
  rotation_ = rotation;
  visible_extent_cache_.set_empty();
}

void Map::set_orientation(double degrees, float x, float y)
{
  if (!std::isfinite(degrees))
    return;
  Lock lock(state_mutex_);
  const double rotation = normalize_angle_deg(degrees);
  if (auto dp = live_view_())
    if (!change_if_shown(*dp, [&](Display_properties& view) {
          view.set_orientation(Angle_deg(rotation), x, y);
        }))
      return;
  rotation_ = rotation;
  visible_extent_cache_.set_empty();
}

double Map::orientation() const
{
  Lock lock(state_mutex_);
  return orientation_();
}

double Map::orientation_() const
{
  auto dp = live_view_();
  return dp ? normalize_angle_deg(dp->rotation()) : rotation_;
}

void Map::set_display_anchor(float x, float y)
{
  Lock lock(state_mutex_);
  if (auto dp = live_view_()) {
    // Before the view a NaN leaves the anchor at the window's centre; a
    // view has no point at NaN to keep.
    if (!std::isfinite(x) || !std::isfinite(y))
      return;
    const Point_2D d(x, dp->height() - static_cast<double>(y));
    if (!change_if_shown(*dp, [&](Display_properties& view) {
          view.update_transform(view.display_to_map(d), d, view.scale(), view.rotation(), true);
        }))
      return;
    dp->set_view_changed(true);
  }
  display_anchor_x_ = x;
  display_anchor_y_ = y;
  visible_extent_cache_.set_empty();
}

void Map::query_display_anchor(float& x, float& y) const
{
  Lock lock(state_mutex_);
  if (auto dp = live_view_()) {
    x = static_cast<float>(dp->display_anchor().x);
    y = static_cast<float>(dp->height() - dp->display_anchor().y);
  } else {
    x = display_anchor_x_;
    y = display_anchor_y_;
  }
}

void Map::set_map_anchor(double x, double y)
{
  Lock lock(state_mutex_);
  set_map_anchor_(x, y);
}

void Map::query_map_anchor(double& x, double& y) const
{
  Lock lock(state_mutex_);
  query_map_anchor_(x, y);
}

void Map::set_map_anchor_(double x, double y)
{
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  const Point_2D anchor(x, y);
  auto dp = live_view_();
  if (dp &&
      !change_if_shown(*dp, [&](Display_properties& view) { rebuild_transform_(view, anchor); }))
    return;
  map_anchor_ = anchor;
  visible_extent_cache_.set_empty();
  if (dp)
    dp->set_view_changed(true);
  else
    initialize_layer_manager_();
}

void Map::query_map_anchor_(double& x, double& y) const
{
  auto dp = live_view_();
  const Point_2D p = dp ? dp->map_anchor() : map_anchor_;
  x = p.x;
  y = p.y;
}

void Map::set_extent(const Envelope_2D& extent)
{
  Lock lock(state_mutex_);
  set_extent_(extent);
}

void Map::set_extent_(const Envelope_2D& e)
{
  initial_extent_ = e;
  visible_extent_cache_.set_empty();
  auto dp = live_view_();
  if (!dp) {
    initialize_layer_manager_();
    return;
  }
  // A side at an infinity or NaN gives no centre or resolution any zoom
  // limit could bring back.
  if (!has_finite_bounds(e))
    return;
  const double u = calc_units_per_pixel_(e);
  if (!has_area(e) || !(u > 0.0))
    return;
  const Point_2D center = e.get_center();
  const double scale = u * dp->inches_per_map_unit() * dp->pixels_per_inch();
  // Too wide for a double: shown at the zoom-out limits when they bring it
  // back to a view of some area, else the view stays as it was.
  if (!change_if_shown(*dp, [&](Display_properties& view) {
        view.update_transform(center, view.display_anchor(), scale, view.rotation(), true);
      }))
    return;
  map_anchor_ = center;
  units_per_pixel_ = u;
  dp->set_view_changed(true);
}

void Map::set_time_extent(const Time_extent& t)
{
  Lock lock(state_mutex_);
  set_time_extent_(t);
}

void Map::set_time_extent_(const Time_extent& t)
{
  time_extent_ = t;
  if (auto dp = live_view_()) {
    if (t != dp->time_extent()) {
      dp->set_time_extent(t);
      dp->set_time_extent_changed(true);
    }
  } else {
    initialize_layer_manager_();
  }
}

Time_extent Map::time_extent() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.time_extent(); }, time_extent_);
}

bool Map::set_maximum_extent(const Envelope_2D& extent)
{
  Lock lock(state_mutex_);
  const Envelope_2D limit = extent.is_empty() ? Envelope_2D(0, 0, 0, 0) : extent;
  if (auto dp = live_view_())
    if (!change_if_shown(*dp, [&](Display_properties& view) {
          view.set_maximum_units_per_pixel_setting(0.0);
          view.set_maximum_extent(limit);
          rebuild_transform_(view, view.map_anchor());
          view.update_maximum_units_per_pixel_();
        }))
      return false;
  maximum_extent_ = limit;
  // The limit may have pulled the view in.
  visible_extent_cache_.set_empty();
  return true;
}

void Map::set_limit_(double value, double& stored,
                     const std::function<void(Display_properties&)>& apply)
{
  if (std::isinf(value))
    return;
  Lock lock(state_mutex_);
  if (auto dp = live_view_())
    if (!change_if_shown(*dp, apply))
      return;
  stored = value;
  // The limit may have clamped the view.
  visible_extent_cache_.set_empty();
}

void Map::set_maximum_scale(double m)
{
  set_limit_(m, maximum_scale_, [&](Display_properties& dp) {
    if (m > dp.scale())
      dp.set_view_changed(true);
    const double v =
        m > 0.0 && dp.maximum_scale() > 0.0 && m > dp.maximum_scale() ? dp.maximum_scale() : m;
    dp.set_minimum_scale(v);
    dp.set_minimum_units_per_pixel(v / (dp.inches_per_map_unit() * dp.pixels_per_inch()));
    rebuild_transform_(dp, dp.map_anchor());
  });
}

double Map::maximum_scale() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.minimum_scale(); },
                       maximum_scale_);
}

void Map::set_minimum_scale(double m)
{
  set_limit_(m, minimum_scale_, [&](Display_properties& dp) {
    if (m < dp.scale())
      dp.set_view_changed(true);
    const double v =
        m > 0.0 && dp.minimum_scale() > 0.0 && m < dp.minimum_scale() ? dp.minimum_scale() : m;
    dp.set_maximum_scale(v);
    dp.set_maximum_units_per_pixel(v / (dp.inches_per_map_unit() * dp.pixels_per_inch()));
    rebuild_transform_(dp, dp.map_anchor());
    dp.set_maximum_units_per_pixel_setting(dp.maximum_units_per_pixel());
  });
}

double Map::minimum_scale() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.maximum_scale(); },
                       minimum_scale_);
}

void Map::set_maximum_units_per_pixel(double u)
{
  set_limit_(u, maximum_units_per_pixel_, [&](Display_properties& dp) {
    dp.set_maximum_units_per_pixel_setting(u);
    dp.update_maximum_units_per_pixel_();
  });
}

double Map::maximum_units_per_pixel() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.maximum_units_per_pixel(); },
                       maximum_units_per_pixel_);
}

void Map::set_minimum_units_per_pixel(double u)
{
  set_limit_(u, minimum_units_per_pixel_, [&](Display_properties& dp) {
    const double v =
        u > 0.0 && u > dp.maximum_units_per_pixel() && dp.maximum_units_per_pixel() > 0.0
            ? dp.maximum_units_per_pixel()
            : u;
    dp.set_minimum_units_per_pixel(v);
    dp.set_minimum_scale(v * dp.inches_per_map_unit() * dp.pixels_per_inch());
    rebuild_transform_(dp, dp.map_anchor());
    dp.set_view_changed(true);
  });
}

double Map::minimum_units_per_pixel() const
{
  return from_view_or_([](const Display_properties& dp) { return dp.minimum_units_per_pixel(); },
                       minimum_units_per_pixel_);
}

void Map::set_animating(bool animating)
{
  Lock lock(state_mutex_);
  if (auto dp = live_view_())
    dp->change_animating(animating ? 1 : -1);
}

bool Map::animating() const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  return dp && dp->animating() > 0;
}

void Map::set_interacting(bool interacting)
{
  Lock lock(state_mutex_);
  if (auto dp = live_view_())
    dp->set_interacting(interacting);
}

bool Map::interacting() const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  return dp && dp->interacting();
}

std::shared_ptr<Display_properties> Map::copy_display_properties() const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  return dp ? dp->copy() : nullptr;
}

void Map::query_world_origin(Point_2D& origin) const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (dp)
    origin = dp->world_origin();
  else
    origin.set_NAN();
}

bool Map::pan(float dx, float dy)
{
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return false;
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (!dp)
    return false;
  const Point_2D a = dp->display_anchor();
  const Point_2D p = dp->display_to_map(Point_2D(a.x - dx, a.y + dy));
  if (!change_if_shown(*dp, [&](Display_properties& view) {
        view.update_transform(p, a, view.scale(), view.rotation(), true);
      }))
    return false;
  dp->set_view_changed(true);
  visible_extent_cache_.set_empty();
  return true;
}

bool Map::zoom_by_(double factor, const std::function<void(Display_properties&, double)>& apply)
{
  if (!positive_finite(factor))
    return false;
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (!dp)
    return false;
  const double u = dp->units_per_pixel() / factor;
  if (!change_if_shown(*dp, [&](Display_properties& view) { apply(view, u); }))
    return false;
  units_per_pixel_ = u;
  dp->set_view_changed(true);
  visible_extent_cache_.set_empty();
  return true;
}

bool Map::zoom(double factor)
{
  return zoom_by_(factor, [](Display_properties& dp, double u) { dp.set_units_per_pixel(u); });
}

bool Map::zoom(double factor, float x, float y)
{
  return zoom_by_(factor,
                  [x, y](Display_properties& dp, double u) { dp.set_units_per_pixel(u, x, y); });
}

bool Map::zoom_to(double factor, float x, float y)
{
  if (!positive_finite(factor))
    return false;
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (!dp)
    return false;
  const Point_2D p = dp->display_to_map(Point_2D(x, y));
  const double u = dp->units_per_pixel() / factor;
  if (!change_if_shown(*dp, [&](Display_properties& view) {
        view.update_transform(p, view.display_anchor(),
                              u * view.inches_per_map_unit() * view.pixels_per_inch(),
                              view.rotation(), true);
      }))
    return false;
  units_per_pixel_ = u;
  dp->set_view_changed(true);
  visible_extent_cache_.set_empty();
  return true;
}

bool Map::display_to_map(double& x, double& y, float screen_x, float screen_y) const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (!dp)
    return false;
  const Point_2D p =
      dp->display_to_map(Point_2D(screen_x, dp->height() - static_cast<double>(screen_y)));
  x = p.x;
  y = p.y;
  return true;
}

bool Map::map_to_display(float& screen_x, float& screen_y, double x, double y) const
{
  Lock lock(state_mutex_);
  auto dp = live_view_();
  if (!dp)
    return false;
  const Point_2D d = dp->map_to_display(Point_2D(x, y));
  screen_x = static_cast<float>(d.x);
  screen_y = static_cast<float>(dp->height() - d.y);
  return true;
}

bool Map::query_extent(Envelope_2D& extent)
{
  Lock lock(state_mutex_);
  if (has_area(visible_extent_cache_)) {
    extent = visible_extent_cache_;
    return true;
  }
  auto dp = live_view_();
  if (!dp) {
    extent = initial_extent_;
    return has_area(extent);
  }
  Envelope_2D box = visible_box(*dp);
  if (!has_area(box))
    box.set_empty();
  visible_extent_cache_ = box;
  extent = box;
  return has_area(extent);
}

double Map::wrap_around_boundary_()
{
  if (!m_spatial_reference)
    return -1.0;
  if (std::isnan(wrap_around_boundary_value_)) {
    wrap_around_boundary_value_ = -1.0;
    if (m_spatial_reference->is_pannable())
      wrap_around_boundary_value_ = m_spatial_reference->get_pannable_extent().get_width();
  }
  return wrap_around_boundary_value_;
}

double Map::wrap_around_boundary()
{
  Lock lock(state_mutex_);
  return wrap_around_boundary_();
}

std::int32_t Map::wrap_around_state() const
{
  Lock lock(state_mutex_);
  return wrap_around_state_;
}

void Map::enable_wrap_around()
{
  Lock lock(state_mutex_);
  if (wrap_around_state_ != wrap_off)
    return;
  wrap_around_state_ = wrap_pending;
  layer_manager_->clear_drawables();
}

void Map::disable_wrap_around()
{
  Lock lock(state_mutex_);
  if (wrap_around_state_ == wrap_off)
    return;
  wrap_around_state_ = wrap_off;
  double x, y;
  query_map_anchor_(x, y);
  if (!std::isnan(x) && !std::isnan(y))
    set_map_anchor_(to_central_world(x, wrap_around_boundary_()), y);
  layer_manager_->clear_drawables();
}

void Map::normalize_extent(Envelope_2D& e)
{
  Lock lock(state_mutex_);
  const double w = wrap_around_boundary_();
  if (wrap_around_state_ != wrap_in_force || !(w > 0.0) || e.is_empty())
    return;
  const double cx = (e.xmin + e.xmax) / 2.0;
  const double shift = to_central_world(cx, w) - cx;
  e.move(shift, 0.0);
}

bool Map::calculate_resolution_and_center(const std::shared_ptr<Geometry::Geometry>& g,
                                          float margin, double& resolution, double& x, double& y)
{
  if (!g || g->is_empty())
    return false;
  if (g->get_geometry_type() == Geometry::Geometry::enum_point) {
    resolution = units_per_pixel();
    query_map_anchor(x, y);
    return true;
  }
  Lock lock(state_mutex_);
  auto dp = live_view_();
  const double w = dp ? dp->width() : width_;
  const double h = dp ? dp->height() : height_;
  if (!(w > 0.0) || !(h > 0.0))
    return false;
  // A margin as wide as the window would leave nothing to fit into.
  const double m = margin >= w || margin >= h || !(margin > 0.0) ? 0.0 : margin;
  if (rotation_ == 0.0) {
    Envelope_2D e;
    g->query_envelope(e);
    e.reaspect(w, h);
    resolution = e.get_width() / (w - m);
    const Point_2D c = e.get_center();
    x = c.x;
    y = c.y;
    return true;
  }
  if (!dp)
    return false;
  // The screen box of the rotated geometry, from its vertices, or from its
  // envelope's corners for geometries without vertices of their own.
  Envelope_2D box;
  if (const auto* mv = dynamic_cast<const Geometry::Multi_vertex_geometry*>(g.get())) {
    for (int i = 0, n = mv->get_point_count(); i < n; ++i)
      box.merge(dp->map_to_display(mv->get_xy(i)));
  } else {
    Envelope_2D e;
    g->query_envelope(e);
    for (const Point_2D& corner : {Point_2D(e.xmin, e.ymin), Point_2D(e.xmax, e.ymin),
                                   Point_2D(e.xmax, e.ymax), Point_2D(e.xmin, e.ymax)})
      box.merge(dp->map_to_display(corner));
  }
  if (box.is_empty())
    return false;
  const Point_2D c = dp->display_to_map(box.get_center());
  x = c.x;
  y = c.y;
  resolution =
      dp->units_per_pixel() * std::max(box.get_width() / (w - m), box.get_height() / (h - m));
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
