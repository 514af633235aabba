// The location display's graphics, symbols and settings, and what it does
// with each position and heading: place or animate the three graphics, ping,
// and keep the map on the position in the auto-pan modes.
#include "map_renderer/location_display.h"

#include <cmath>

#include "common/exception.h"
#include "geometry/point.h"
#include "map_renderer/graphic_animator.h"
#include "map_renderer/location_operators.h"
#include "map_renderer/map.h"
#include "map_renderer/map_animator.h"
#include "map_renderer/spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Curve = Animation::Curve;
using Mode = Animation::Add_mode;
using Geometry::Point_2D;

// Added to comparisons of coordinates and accuracies, so that rounding
// noise is no move.
constexpr double tolerance = 2e-13;
// Metres per degree, for the radius of the accuracy circle on a map in
// degrees.
constexpr double metres_per_degree = 111194.87222222223;

// Lengths of the map and graphic animations, in seconds.
constexpr float move_seconds = 1.0f;
constexpr float turn_seconds = 0.25f;
constexpr float recentre_seconds = 0.5f;
constexpr float compass_seconds = 0.75f;
constexpr float ping_seconds = 2.1f;
// The ping grows from a tenth to three quarters of its symbol's size.
constexpr float ping_start_scale = 0.1f;
constexpr float ping_end_scale = 0.75f;

// The unchecked cast relies on Symbol_2D::create() returning the class that belongs to the
// requested type. The ping ring casts the same object further, to Simple_line_symbol.
std::shared_ptr<Line_symbol> outline(float width_points, Cim_rasterizer::Color_RGBA color)
{
  auto line =
      std::static_pointer_cast<Line_symbol>(Symbol_2D::create(Symbol_2D::Symbol_type::simple_line));
  line->set_width_points(width_points);
  line->set_color(color);
  return line;
}

// An alpha of 51 out of 255 is 20 percent, so the map shows through the accuracy circle and the
// ping.
const Cim_rasterizer::Color_RGBA translucent_white{255, 255, 255, 51};
const Cim_rasterizer::Color_RGBA outline_blue{0, 127, 255, 230};

// A point on the edge is inside. NaN needs its own test because every ordering comparison with it
// is false, which would make such a point look inside.
bool outside(const Geometry::Envelope_2D& e, double x, double y)
{
  // NaN coordinates (no previous position) count as outside.
  if (std::isnan(x) || std::isnan(y))
    return true;
  return x < e.xmin || x > e.xmax || y < e.ymin || y > e.ymax;
}

// Shown by the first accepted position.
std::shared_ptr<Graphic_2D> hidden_graphic(const std::shared_ptr<Symbol>& symbol,
                                           std::shared_ptr<Geometry::Geometry> geometry)
{
  auto graphic = Graphic_2D::create(symbol, std::move(geometry));
  if (graphic)
    graphic->set_visible(false);
  return graphic;
}

// Null without a graphic.
std::shared_ptr<Graphic_animator> animator_of(const std::shared_ptr<Graphic_2D>& graphic,
                                              const std::shared_ptr<Graphics_layer>& layer)
{
  return graphic ? Graphic_animator::create(graphic, layer) : nullptr;
}

} // namespace

// Construction takes two steps because a constructor cannot return a failure: the object is made
// first, then initialize_() decides whether the caller gets it or null.
std::shared_ptr<Location_display> Location_display::create(const std::shared_ptr<Map>& map)
{
  auto display = std::make_shared<Location_display>(Private_key{});
  if (!display->initialize_(map))
    return nullptr;
  return display;
}

// Gives up at the first part that cannot be made. The graphics join the map's layer only after all
// three animators exist, so a failed call leaves no graphics behind in it.
bool Location_display::initialize_(const std::shared_ptr<Map>& map)
{
  if (!map)
    return false;
  alpha_ = 255;
  map_ = map;
  default_symbol_ = course_symbol_ = heading_symbol_ = nullptr;

  // The default symbol is still null here, so the graphic starts without one;
  // replace_shown_symbol_() puts the first one in. The point at 0, 0 is a placeholder until a
  // position arrives, which is why the graphic is hidden.
  location_graphic_ = hidden_graphic(default_symbol_, std::make_shared<Geometry::Point>(0.0, 0.0));
  if (!location_graphic_)
    return false;

  graphics_layer_ = map->GPS_layer();
  if (!graphics_layer_)
    return false;
  // Every change to these graphics is applied at once.
  graphics_layer_->set_asynchronous_rebuild(0);
  location_animator_ = animator_of(location_graphic_, graphics_layer_);
  if (!location_animator_)
    return false;

  auto fill =
      std::static_pointer_cast<Fill_symbol>(Symbol_2D::create(Symbol_2D::Symbol_type::simple_fill));
  fill->set_color(translucent_white);
  fill->set_outline(outline(1.0f, outline_blue));
  // Has no geometry until update_accuracy_graphic_() builds a circle from a known accuracy.
  accuracy_graphic_ = hidden_graphic(fill, nullptr);
  accuracy_animator_ = animator_of(accuracy_graphic_, graphics_layer_);
  if (!accuracy_animator_)
    return false;

  auto ring = std::static_pointer_cast<Simple_marker_symbol>(
      Symbol_2D::create(Symbol_2D::Symbol_type::simple_marker));
  ring->set_color(translucent_white);
  ring->set_width(125.0f);
  ring->set_height(125.0f);
  ring->set_outline(std::static_pointer_cast<Simple_line_symbol>(outline(2.0f, outline_blue)));
  ping_graphic_ = hidden_graphic(ring, std::make_shared<Geometry::Point>(0.0, 0.0));
  ping_animator_ = animator_of(ping_graphic_, graphics_layer_);
  if (!ping_animator_)
    return false;

  // The location symbol is drawn on top.
  graphics_layer_->add_graphic(accuracy_graphic_);
  graphics_layer_->add_graphic(ping_graphic_);
  graphics_layer_->add_graphic(location_graphic_);

  // Positions are taken to be in the map's reference as it is now. If that is null,
  // project_location_() lets them through as map coordinates.
  locations_spatial_reference_ = map->spatial_reference();
  return true;
}

void Location_display::pulse()
{
  if (!location_animator_ || !accuracy_animator_ || !ping_animator_)
    return;
  location_animator_->pulse();
  accuracy_animator_->pulse();
  ping_animator_->pulse();
}

void Location_display::stop()
{
  // NaN marks that there is no position. The next accepted one then counts as the first in
  // update_location(), so the graphics are placed there directly instead of gliding over from the
  // old place.
  current_location_.x = std::numeric_limits<double>::quiet_NaN();
  current_location_.y = std::numeric_limits<double>::quiet_NaN();
  graphics_layer_->set_graphic_visibility(location_graphic_->id(), false);
  graphics_layer_->set_graphic_visibility(accuracy_graphic_->id(), false);
  graphics_layer_->set_graphic_visibility(ping_graphic_->id(), false);
}

// Settings.

void Location_display::set_alpha(std::uint8_t alpha)
{
  // The ping graphic is left out because ping_() derives its alpha from alpha_ each time a ping
  // starts.
  alpha_ = alpha;
  graphics_layer_->set_graphic_alpha(location_graphic_->id(), alpha);
  graphics_layer_->set_graphic_alpha(accuracy_graphic_->id(), alpha);
}

void Location_display::set_wander_extent_factor(float factor)
{
  // At 0 the default mode pans the map on each move; at 1 it pans only when the position leaves
  // the visible extent.
  if (factor < 0.0f)
    factor = 0.0f;
  else if (factor > 1.0f)
    factor = 1.0f;
  wander_extent_factor_ = factor;
}

void Location_display::set_navigation_point_height_factor(float factor)
{
  // A factor that is not a number would put the anchor, and with it the
  // whole view transform, at NaN.
  if (!std::isfinite(factor))
    return;
  navigation_point_height_factor_ = factor;
  update_anchor_();
}

void Location_display::set_auto_pan_mode(const Auto_pan_mode& mode)
{
  if (mode == auto_pan_mode_)
    return;
  // Stored before the two updates, since both read the mode. The early return above keeps a
  // repeated call from starting another pan.
  auto_pan_mode_ = mode;
  update_anchor_();
  update_symbol_();
}

void Location_display::set_shows_ping(bool shows)
{
  // Turning pings on shows nothing by itself; ping_() makes the graphic visible when the next ping
  // starts.
  shows_ping_ = shows;
  if (!shows)
    graphics_layer_->set_graphic_visibility(ping_graphic_->id(), false);
}

void Location_display::set_shows_accuracy(bool shows)
{
  shows_accuracy_ = shows;
  graphics_layer_->set_graphic_visibility(accuracy_graphic_->id(), shows);
}

void Location_display::set_shows_location(bool shows)
{
  shows_location_ = shows;
  graphics_layer_->set_graphic_visibility(location_graphic_->id(), shows);
}

// Swaps the symbol only if the graphic is showing the one being replaced, compared by pointer. A
// null shown symbol matches a graphic that has none, and so a first symbol gets onto the graphic.
void Location_display::replace_shown_symbol_(const std::shared_ptr<Marker_symbol>& shown,
                                             const std::shared_ptr<Marker_symbol>& replacement)
{
  if (location_graphic_->symbol() == shown)
    graphics_layer_->set_symbol(location_graphic_->id(), replacement);
}

void Location_display::set_default_symbol(const std::shared_ptr<Marker_symbol>& symbol)
{
  if (symbol)
    symbol->set_alignment(Marker_symbol::Marker_angle_alignment::screen);
  // Must run before the member is overwritten, because the old pointer is what tells whether this
  // symbol is on display.
  replace_shown_symbol_(default_symbol_, symbol);
  default_symbol_ = symbol;
}

void Location_display::set_heading_symbol(const std::shared_ptr<Marker_symbol>& symbol)
{
  if (symbol)
    symbol->set_alignment(Marker_symbol::Marker_angle_alignment::screen);
  replace_shown_symbol_(heading_symbol_, symbol);
  heading_symbol_ = symbol;
}

// Alignment belongs to the symbol object, so two objects are needed: the caller's own, aligned to
// north, and a clone aligned to the screen for navigation mode, where the map itself turns to the
// course. A null symbol clears both.
void Location_display::set_course_symbol(const std::shared_ptr<Marker_symbol>& symbol)
{
  std::shared_ptr<Marker_symbol> copy;
  if (symbol) {
    copy = std::dynamic_pointer_cast<Marker_symbol>(symbol->clone());
    symbol->set_alignment(Marker_symbol::Marker_angle_alignment::north);
    if (copy)
      copy->set_alignment(Marker_symbol::Marker_angle_alignment::screen);
  }
  replace_shown_symbol_(course_symbol_, symbol);
  replace_shown_symbol_(navigation_course_symbol_, copy);
  course_symbol_ = symbol;
  navigation_course_symbol_ = copy;
}

std::shared_ptr<Marker_symbol> Location_display::ping_symbol() const
{
  // Null if the graphic has no symbol or one that is not a marker symbol.
  return std::dynamic_pointer_cast<Marker_symbol>(ping_graphic_->symbol());
}

void Location_display::set_ping_symbol(const std::shared_ptr<Marker_symbol>& symbol)
{
  graphics_layer_->set_symbol(ping_graphic_->id(), symbol);
}

std::shared_ptr<Fill_symbol> Location_display::accuracy_symbol() const
{
  return std::dynamic_pointer_cast<Fill_symbol>(accuracy_graphic_->symbol());
}

void Location_display::set_accuracy_symbol(const std::shared_ptr<Fill_symbol>& symbol)
{
  graphics_layer_->set_symbol(accuracy_graphic_->id(), symbol);
}

// Reads the location graphic's geometry and not current_location_. The result stays NaN when that
// geometry is not a point.
Point_2D Location_display::current_map_location() const
{
  Point_2D p;
  p.set_NAN();
  if (auto* point = dynamic_cast<const Geometry::Point*>(location_graphic_->geometry().get()))
    p = point->get_xy();
  return p;
}

// The location symbol, the accuracy circle and the projection.

void Location_display::update_symbol_()
{
  // Compass mode takes the heading symbol whatever the speed. In the other modes a speed above 0
  // selects a course symbol; a speed of 0 or NaN keeps the default one.
  std::shared_ptr<Marker_symbol> symbol = default_symbol_;
  if (auto_pan_mode_ == Auto_pan_mode::auto_pan_compass)
    symbol = heading_symbol_;
  else if (current_location_.speed > 0.0)
    symbol = auto_pan_mode_ == Auto_pan_mode::auto_pan_navigation ? navigation_course_symbol_
                                                                  : course_symbol_;
  // Recorded ahead of the early return, because update_location() compares it with course_symbol_
  // even when the graphic needed no change.
  current_symbol_ = symbol;
  if (!location_graphic_ || location_graphic_->symbol() == symbol)
    return;
  // Animations begun for the old symbol are ended, so that they do not carry on with the new one.
  location_animator_->stop_rotation_animations();
  location_animator_->stop_scale_animations();
  graphics_layer_->set_symbol(location_graphic_->id(), symbol);
  if (!symbol)
    return;
  // Upright symbols sit on a map turned to the course or heading; the course
  // symbol turns to the course itself. An unknown course leaves the angle.
  if (symbol == navigation_course_symbol_ || symbol == heading_symbol_)
    location_animator_->rotate_to(0.0f, turn_seconds, Curve::ease_out_quad);
  else if (symbol == course_symbol_ && std::isfinite(current_location_.course))
    location_animator_->rotate_to(static_cast<float>(current_location_.course), turn_seconds,
                                  Curve::ease_out_quad);
}

// Replaces x and y of current_location_ with map coordinates, so it may run only once for each
// position. Both are written at the very end: on false they are unchanged. True also covers the
// cases where there is nothing to convert.
bool Location_display::project_location_()
{
  if (!locations_spatial_reference_)
    return true;
  const auto map = map_.lock();
  if (!map)
    return false;
  const auto map_sr = map->spatial_reference();
  if (!map_sr)
    return false;
  if (locations_spatial_reference_->equals(*map_sr))
    return true;
  Point_2D p(current_location_.x, current_location_.y);
  // A projection that throws is handled like one that returns false, so one bad position does not
  // reach the caller as an exception.
  try {
    if (!Location_operators::current()->project(locations_spatial_reference_, map_sr, p))
      return false;
  } catch (const Common::Exception&) {
    return false;
  }
  // A projection can report success and still give infinity or NaN for a point outside its area of
  // use.
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return false;
  current_location_.x = p.x;
  current_location_.y = p.y;
  return true;
}

void Location_display::update_accuracy_graphic_()
{
  // Written as a negated comparison so that a NaN accuracy removes the circle just as zero or a
  // negative one does.
  if (!(current_location_.accuracy > 0.0)) {
    graphics_layer_->set_geometry(accuracy_graphic_->id(), nullptr);
    return;
  }
  const auto map = map_.lock();
  if (!map)
    return;
  const auto sr = map->spatial_reference();
  if (!sr)
    return;
  // The accuracy is in metres and the radius has to be in map units. With 0.3048 metres to the
  // unit, 10 metres become about 32.8 units; on a map in degrees they become about 0.00009. Any
  // other kind of unit leaves the circle as it was.
  const Spatial_reference::Unit unit = sr->get_unit();
  double radius;
  if (unit.type == Spatial_reference::Unit_type::linear)
    radius = current_location_.accuracy / unit.conversion_factor;
  else if (unit.type == Spatial_reference::Unit_type::angular)
    radius = current_location_.accuracy / metres_per_degree;
  else
    return;
  std::shared_ptr<Geometry::Geometry> circle;
  try {
    // The circle is built around the location graphic's present point, so for a first position the
    // graphic has to be moved there beforehand, as update_location() does.
    circle = Location_operators::current()->buffer(location_graphic_->geometry(), sr, radius);
  } catch (const Common::Exception&) {
    // A null geometry takes the old circle away instead of leaving one with an outdated radius.
    circle = nullptr;
  }
  graphics_layer_->set_geometry(accuracy_graphic_->id(), circle);
}

// Positions, headings and auto-pan.

void Location_display::move_graphics_to_(double x, double y)
{
  // Places all three graphics at once, without animation, and so keeps them on a common point.
  graphics_layer_->move_graphic(accuracy_graphic_->id(), x, y);
  graphics_layer_->move_graphic(location_graphic_->id(), x, y);
  graphics_layer_->move_graphic(ping_graphic_->id(), x, y);
}

void Location_display::animate_graphics_to_(double x, double y)
{
  const Point_2D p(x, y);
  location_animator_->move_to(p, move_seconds, Curve::linear);
  accuracy_animator_->move_to(p, move_seconds, Curve::linear);
  ping_animator_->move_to(p, move_seconds, Curve::linear);
}

void Location_display::ping_()
{
  // A running ping is left to finish, so positions arriving faster than every 2.1 seconds do not
  // keep restarting it.
  if (ping_animator_->is_scaling() || ping_animator_->is_changing_alpha())
    return;
  const int id = ping_graphic_->id();
  // Scales the display's alpha to a top value of 225: 255 gives 225, and 128 gives 112 after
  // truncation.
  graphics_layer_->set_graphic_alpha(id, static_cast<std::uint8_t>(alpha_ / 255.0f * 225.0f));
  graphics_layer_->scale_graphic(id, ping_start_scale);
  if (!ping_graphic_->visible())
    graphics_layer_->set_graphic_visibility(id, true);
  // The previous run ended at full growth and alpha 0, which is why scale and alpha are set back
  // above before each new one.
  ping_animator_->scale_to(ping_end_scale, ping_seconds, Curve::ease_in_out_quad);
  ping_animator_->alpha_to(0, ping_seconds, Curve::linear);
}

void Location_display::update_location(const Location& location)
{
  // Without a locations reference a NaN position would be taken as map
  // coordinates, send the graphics to NaN and make the next position the
  // first again: refused like one that cannot be projected.
  if (!std::isfinite(location.x) || !std::isfinite(location.y))
    return;
  // Kept for three uses: restoring the state if the projection fails, recognising the first
  // position, and testing whether the move took place out of view.
  const Location old = current_location_;
  current_location_ = location;
  // Comes before anything is drawn, because all that follows takes x and y as map coordinates. A
  // refused position leaves the last accepted one in force.
  if (!project_location_()) {
    current_location_ = old;
    return;
  }
  // Runs after the new speed and course are stored and before the auto-pan switch, which relies on
  // current_symbol_.
  update_symbol_();
  const auto map = map_.lock();
  if (!map)
    return;
  Geometry::Envelope_2D extent;
  map->query_extent(extent);
  const double x = current_location_.x, y = current_location_.y;

  const bool first = std::isnan(old.x) || std::isnan(old.y);
  if (first) {
    // Moved while still hidden, so that the graphics do not appear at their placeholder point
    // first.
    move_graphics_to_(x, y);
    if (shows_location_)
      graphics_layer_->set_graphic_visibility(location_graphic_->id(), true);
    if (shows_accuracy_)
      graphics_layer_->set_graphic_visibility(accuracy_graphic_->id(), true);
    // Has to follow the visibility change, since update_anchor_() returns early while the location
    // graphic is hidden.
    update_anchor_();
  }
  if (shows_location_)
    graphics_layer_->set_graphic_visibility(location_graphic_->id(), true);
  if (shows_accuracy_)
    graphics_layer_->set_graphic_visibility(accuracy_graphic_->id(), true);

  // The circle is rebuilt only for a changed accuracy; otherwise it merely travels with the other
  // graphics.
  if (std::fabs(old.accuracy - current_location_.accuracy) > tolerance)
    update_accuracy_graphic_();

  // One pixel in map units is the smallest shift that counts. It is measured from the last
  // displayed position, not the previous one, so slow drift adds up: steps of half a pixel count
  // as a move at the third step, at 1.5 pixels.
  const double u = map->units_per_pixel() + tolerance;
  const bool moved = first || std::fabs(last_displayed_location_.x - x) > u ||
                     std::fabs(last_displayed_location_.y - y) > u;
  if (moved)
    last_displayed_location_ = current_location_;

  const bool course_known = std::isfinite(current_location_.course);
  const auto course = static_cast<float>(current_location_.course);
  const auto map_animator = map->map_animator();
  switch (auto_pan_mode_) {
  case Auto_pan_mode::auto_pan_off:
  case Auto_pan_mode::auto_pan_default: {
    // The null test matters when no course symbol is set: two null pointers would otherwise
    // compare equal.
    const bool shows_course = current_symbol_ && current_symbol_ == course_symbol_;
    // With both ends out of view there is nothing to watch, so the graphics jump. A first position
    // outside the view qualifies too, because the old coordinates are NaN.
    const bool jump = outside(extent, x, y) && outside(extent, old.x, old.y);
    if (jump) {
      move_graphics_to_(x, y);
      if (shows_course && course_known)
        graphics_layer_->rotate_graphic(location_graphic_->id(), course);
    } else if (shows_ping_) {
      ping_();
    }
    // First positions and jumps have already been placed directly and need no animation.
    if (moved && !first && !jump)
      animate_graphics_to_(x, y);
    if (shows_course && !jump && course_known)
      location_animator_->rotate_to(course, turn_seconds, Curve::ease_out_quad);
    if (auto_pan_mode_ == Auto_pan_mode::auto_pan_default && moved && map_animator) {
      const float f = wander_extent_factor_;
      bool pan = f == 0.0f;
      // Shrinks the visible extent around its centre and pans only when the position leaves that
      // part. For an extent 1000 wide and a factor of 0.5 the middle is 500 wide, so the map pans
      // once the position is more than 250 from the centre. An empty extent always pans.
      if (f > 0.0f) {
        Geometry::Envelope_2D middle = extent;
        if (!middle.is_empty()) {
          const Point_2D c((middle.xmin + middle.xmax) / 2, (middle.ymin + middle.ymax) / 2);
          middle.set_coords(c, middle.get_width() * f, middle.get_height() * f);
        }
        pan = middle.is_empty() || outside(middle, x, y);
      }
      if (pan)
        map_animator->pan_to(Point_2D(x, y), recentre_seconds, Curve::ease_out_quad);
    }
    break;
  }
  case Auto_pan_mode::auto_pan_navigation:
    if (shows_ping_)
      ping_();
    if (moved)
      pan_animated_to_current_location_();
    // The map turns to the course here while update_symbol_() keeps the symbol upright. An unknown
    // course leaves the map's rotation alone.
    if (course_known && map_animator)
      map_animator->rotate_to(course, move_seconds, Curve::linear);
    break;
  // Only follows the position; the map's rotation in this mode comes from update_heading().
  case Auto_pan_mode::auto_pan_compass:
    if (shows_ping_)
      ping_();
    if (moved)
      pan_animated_to_current_location_();
    break;
  }
}

void Location_display::update_heading(double degrees)
{
  // Stored in every mode, but acted on only in compass mode.
  heading_ = static_cast<float>(degrees);
  if (auto_pan_mode_ != Auto_pan_mode::auto_pan_compass)
    return;
  const auto map = map_.lock();
  if (!map)
    return;
  update_symbol_();
  const auto map_animator = map->map_animator();
  if (!map_animator)
    return;
  // Stored, but a heading that is not a number would turn the view to NaN.
  if (std::isfinite(heading_))
    map_animator->rotate_to(
        heading_,
        Map_animator::properties(compass_seconds, Curve::ease_in_out_sine, Mode::replace_waiting));
  const double u = map->units_per_pixel() + tolerance;
  Geometry::Envelope_2D e;
  map->query_extent(e);
  const double x = current_location_.x, y = current_location_.y;
  // Brings the map back when its centre is more than a pixel off the position. The is_panning()
  // test keeps a stream of headings from restarting a pan under way. After stop() the coordinates
  // are NaN, both comparisons are false and no pan starts.
  if ((std::fabs(x - (e.xmin + e.xmax) / 2) > u || std::fabs(y - (e.ymin + e.ymax) / 2) > u) &&
      !map_animator->is_panning())
    pan_animated_to_current_location_();
}

void Location_display::update_anchor_()
{
  const auto map = map_.lock();
  // Without a visible location graphic there is no position to anchor the map to, so the view is
  // left alone.
  if (!map || !location_graphic_->visible())
    return;
  const float w = static_cast<float>(map->width());
  const float h = static_cast<float>(map->height());
  // The factor is taken off the full height: a map 800 high with a factor of 0.25 gets its anchor
  // at 600. The other modes use the centre.
  if (auto_pan_mode_ == Auto_pan_mode::auto_pan_navigation)
    map->set_display_anchor(w / 2, h - h * navigation_point_height_factor_);
  else
    map->set_display_anchor(w / 2, h / 2);
  // Switching auto-pan off ends the map's pan and rotation animations and leaves the view where it
  // stands; the other modes move to the position right away.
  if (auto_pan_mode_ == Auto_pan_mode::auto_pan_off) {
    if (const auto map_animator = map->map_animator()) {
      map_animator->stop_pan_animations();
      map_animator->stop_rotation_animations();
    }
    return;
  }
  pan_animated_to_current_location_();
}

// The map and the graphics move with the same duration and the same linear curve, so the symbol
// holds its place on the screen while the map slides beneath it. Different timings would make it
// drift during the pan.
void Location_display::pan_animated_to_current_location_()
{
  const auto map = map_.lock();
  if (!map)
    return;
  const double x = current_location_.x, y = current_location_.y;
  if (const auto map_animator = map->map_animator())
    map_animator->pan_to(Point_2D(x, y), move_seconds, Curve::linear);
  // Runs even when the map has no animator, so the graphics still reach the position.
  animate_graphics_to_(x, y);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
