// The public map's implementation: creation of the core map, navigation,
// the frame overlays and extent check. Input handling is in map_input.cpp.
#include "map_impl.h"

#include "map_callbacks.h"
#include "map_grid_host.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "position_display_impl.h"
#include "qt_api/map_view.h"
#include "qt_api/service_error.h"
#include "qt_api/time_info.h"
#include "qt_api/torvik_runtime.h"
#include "resource_download.h"
#include "qt_api/internal/resource_image_loader.h"
#include "qt_api/user_credentials.h"

#include "common/runtime_environment.h"
#include "geometry/envelope_2d.h"
#include "hal/image_argb_32.h"
#include "hal/magnifier.h"
#include "map_renderer/map.h"
#include "map_renderer/map_animator.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <limits>
#include <mutex>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
namespace core = Wexo_ostrel::Geometry;

namespace {

// Carries navigation, overlays, extent reports and the time interval between the public map and
// the core map. bind_view creates the core map; before that, calls that need it do nothing or
// return empty, null or NaN values. Public positions and resolutions are in logical pixels and the
// core's in physical ones, so pixel_ratio_ and its inverse are applied at each crossing. Zooms,
// pans and rotations either go to the animator or move the core map at once, depending on
// animation_mode. paint_overlays later compares the extent with the last one and emits
// extent_changed.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Snapped zooms read the resolution lists under one process-wide mutex.
std::mutex& resolutions_mutex()
{
  static std::mutex mutex;
  return mutex;
}

mr::Map_animator::Properties animation(double seconds, int curve)
{
  return mr::Map_animator::properties(static_cast<float>(seconds), static_cast<mr::Animation::Curve>(curve),
                                      mr::Animation::Add_mode::append);
}

// NaN, infinities, zero and negative values all fail, so callers can refuse them with one test.
bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

bool finite_envelope(const Envelope& e)
{
  return std::isfinite(e.xMin()) && std::isfinite(e.yMin()) && std::isfinite(e.xMax()) && std::isfinite(e.yMax());
}

std::shared_ptr<hal::Image_ARGB_32> to_core_image(const QImage& image)
{
  if (image.isNull())
    return nullptr;
  // Converting first gives the pixels the layout that the bgra tag below promises, whatever format
  // the image was loaded in.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // Format_ARGB32 lies in memory as B, G, R, A on little-endian machines.
  return hal::Image_ARGB_32::create(argb.width(), argb.height(), argb.bytesPerLine(), hal::Image_ARGB_32::bgra,
                                    argb.constBits());
}

} // namespace

Map_impl::Map_impl(QObject* parent)
    : Object_impl(parent), credentials_(new UserCredentials(this)), downloads_(std::make_unique<Resource_downloads>())
{
  pending_click_.setAccepted(false);
}

// The order matters: layers are removed while the core map still exists, then the downloads, which
// were handed the core map, are waited for, and only then is the core map paused or drained.
Map_impl::~Map_impl()
{
  // Layers outliving the map must not keep pointing at it.
  remove_all();
  downloads_->wait_all();
  if (core_map_) {
    const auto device = view_ ? view_->device() : nullptr;
    if (device) {
      core_map_->pause_(device, true);
    } else {
      // The view (or its context) went first and released the map's GPU
      // objects on its render thread: the buffers the layers gave up just
      // now are empty, and no frame will come to free them. A draw without
      // a device lets go of the disposals and draws nothing.
      core_map_->draw(nullptr);
    }
  }
  press_and_hold_timer_.stop();
  double_click_timer_.stop();
}

// Creates the core map for a view. If creation fails, the method returns early with core_map_
// null, and the other methods go on treating the map as unbound. The unique timer connections and
// the check before adding the logo keep a second call from doubling them.
void Map_impl::bind_view(MapView* view)
{
  TorvikRuntime::initialize();
  view_ = view;
  static std::once_flag graphics_chosen;
  // Runs once per process, before the first core map is created. The exception is caught inside
  // because one that escaped would leave the flag unset and also abort the binding.
  std::call_once(graphics_chosen, [] {
    try {
      Wexo_ostrel::Common::set_graphics_API(Wexo_ostrel::Common::Graphics_API::OpenGL);
    } catch (...) {
      // Chosen before by the engine itself: it can only be OpenGL here.
    }
  });

  // Stays at 96 when there is no primary screen. Otherwise the screen's dpi is scaled to physical
  // pixels: 160 dpi at a ratio of 2 gives 320, which is above 300 and so doubles the pan
  // tolerance.
  int dpi = 96;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    pixel_ratio_ = static_cast<float>(screen->devicePixelRatio());
    inverse_pixel_ratio_ = 1.0f / pixel_ratio_;
    dpi = static_cast<int>(static_cast<float>(screen->physicalDotsPerInch()) * pixel_ratio_);
    if (dpi > 300)
      pan_tolerance *= 2;
  }

  draw_callback_ = std::make_shared<Draw_request_callback>();
  sr_callback_ = std::make_shared<Callback_spatial_reference_initialized>();
  resource_callback_ = std::make_shared<Resource_download_callback>();
  // Connected before the core map exists, so that a callback raised during its creation is not
  // lost. Qt queues a signal raised on another thread to this object's own thread.
  connect(draw_callback_.get(), &Draw_request_callback::draw_requested, this, &Map_impl::on_draw_requested);
  connect(sr_callback_.get(), &Callback_spatial_reference_initialized::spatial_reference_initialized, this,
          &Map_impl::on_spatial_reference_initialized);
  connect(resource_callback_.get(), &Resource_download_callback::get_resource, this, &Map_impl::on_get_resource);

  core_map_ = mr::Map::create(sr_callback_, draw_callback_, static_cast<float>(dpi), 160.0f, true, false,
                              static_cast<hal::Frame_buffer::Color_byte_order>(0), nullptr,
                              Wexo_ostrel::Cim_rasterizer::Color_RGBA{});
  if (!core_map_)
    return;
  core_map_->initialize_resource_request_manager(resource_callback_);
  // The label layer, and with it the label engine, before any layer binds:
  // a layer that wants labels registers with the engine as it is bound,
  // and one bound while the map had no engine would wait for its next
  // binding.
  core_map_->label_layer();
  // The core map is sized in physical pixels: a view 800 wide at a ratio of 1.5 makes a map 1200
  // wide.
  core_map_->set_size(static_cast<int>(view->getWidth() * pixel_ratio_),
                      static_cast<int>(view->getHeight() * pixel_ratio_));
  core_map_->set_background({0xEE, 0xEE, 0xEE, 0xFF}, {0, 0, 0, 0}, 0.0f, 1.0f, true);
  // An interval the application set before the map item bound the map.
  if (time_interval_)
    apply_time_interval_();
  // Comes after the size, background and time window, so the map starts running with them in
  // place.
  core_map_->un_pause(view->device());
  animator_ = core_map_->map_animator();
  magnifier_ = core_map_->magnifier();

  const QImage mask =
      load_resource_image(QStringLiteral("magnifier_mask"), QStringLiteral("png"), QStringLiteral("magnifier"), false);
  const QImage frame =
      load_resource_image(QStringLiteral("magnifier"), QStringLiteral("png"), QStringLiteral("magnifier"), false);
  // Needs both images; if either fails to load, the magnifier is left uninitialized and the margin
  // unchanged.
  if (magnifier_ && !mask.isNull() && !frame.isNull()) {
    magnifier_->initialize(2.0f, to_core_image(mask), to_core_image(frame));
    magnifier_->set_offset_y(-(frame.height() / 2.0f));
    // The image is measured in physical pixels and the margin is kept in logical ones: a frame 300
    // wide at a ratio of 2 gives 75.
    magnifier_margin_ = (frame.width() / 2.0f) / pixel_ratio_;
  }

  logo_.view = view;
  logo_.image = load_resource_image(QStringLiteral("wexo"), QStringLiteral("png"), QString(), false);
  logo_.anchor = 1;
  // The insets are the logo's own logical size, so with anchor 1 the image ends exactly at the
  // view's right and bottom edges.
  logo_.inset_x = logo_.image.width() / logo_.image.devicePixelRatio();
  logo_.inset_y = logo_.image.height() / logo_.image.devicePixelRatio();
  if (!overlays_.contains(&logo_))
    overlays_.append(&logo_);

  connect(&press_and_hold_timer_, &QTimer::timeout, this, &Map_impl::on_press_and_hold_timer, Qt::UniqueConnection);
  connect(&double_click_timer_, &QTimer::timeout, this, &Map_impl::on_double_click_timer, Qt::UniqueConnection);
}

void Map_impl::on_draw_requested()
{
  if (view_)
    view_->draw_requested();
}

void Map_impl::on_get_resource(QString url) { downloads_->start(url, credentials_, core_map_); }

void Map_impl::on_spatial_reference_initialized()
{
  // Set before the signal, since extent() returns an empty envelope until ready_ is true and a
  // slot may ask for it.
  ready_ = true;
  emit map_ready();
}

// Draws the overlays, then uses the same call to notice a changed extent and a started or ended
// gesture. Extent and gesture reports therefore depend on the map being painted.
void Map_impl::paint_overlays(QPainter& painter)
{
  const double w = view_ ? view_->getWidth() : 0;
  const double h = view_ ? view_->getHeight() : 0;
  for (const Overlay_image* o : overlays_) {
    if (!o || o->image.isNull())
      continue;
    // Anchors 1 and 3 measure from the right edge, 0 and 1 from the bottom; otherwise the
    // coordinate is 0. In an 800 by 600 view, anchor 1 with insets of 100 and 30 draws at (700,
    // 570).
    const double x = (o->anchor == 1 || o->anchor == 3) ? w - o->inset_x : 0.0;
    const double y = (o->anchor == 0 || o->anchor == 1) ? h - o->inset_y : 0.0;
    painter.drawImage(QPointF(x, y), o->image);
  }
  // Skipped while the core map animates, so a slot hears of the extent the animation ended on and
  // not of each step. The first extent found is just recorded, without a signal.
  if (core_map_ && !core_map_->animating()) {
    const Envelope e = extent();
    if (last_extent_.isEmpty()) {
      last_extent_ = e;
    } else if (last_extent_ != e) {
      // Updated before the signal, so that a slot which leads to another paint does not report the
      // same change again.
      last_extent_ = e;
      emit extent_changed();
    }
  }
  const bool interacting = panning || pinching || rotating;
  if (interacting != interacting_) {
    // The core map is told only when the state flips, not at each paint.
    interacting_ = interacting;
    if (core_map_)
      core_map_->set_interacting(interacting);
  }
}

// Makes the present extent the one to compare with, so the next paint reports a change only if the
// map has moved since.
void Map_impl::record_extent() { last_extent_ = extent(); }

SpatialReference Map_impl::spatial_reference() const
{
  if (!core_map_)
    return SpatialReference();
  return Layer_impl::from_core_reference(core_map_->spatial_reference());
}

void Map_impl::set_spatial_reference(const SpatialReference& sr)
{
  // Refused by exception once there are layers. An empty reference also clears ready_, after which
  // extent() and full_extent() are empty until the core reports a reference again.
  if (core_map_ && core_map_->layer_count() > 0)
    throw Exception(QStringLiteral("Cannot change spatial reference of map containing layers"));
  if (sr.isEmpty())
    ready_ = false;
  if (!core_map_)
    return;
  core_map_->set_spatial_reference(Layer_impl::to_core_reference(sr));
}

void Map_impl::set_hiding_no_data_tiles(bool hide)
{
  // Can be set only until the map is ready; afterwards it throws and the old value stays.
  if (ready_)
    throw Exception(QStringLiteral("Showing or hiding of 'no data' tiles should be configured before "
                                   "the map has a valid spatial reference"));
  hiding_no_data_tiles = hide;
}

void Map_impl::set_animation_duration(double seconds)
{
  if (positive_finite(seconds))
    animation_duration = seconds;
}

void Map_impl::set_wrap_around(bool enabled)
{
  wrap_around = enabled;
  if (!core_map_)
    return;
  if (enabled)
    core_map_->enable_wrap_around();
  else
    core_map_->disable_wrap_around();
}

void Map_impl::set_logo_visible(bool visible)
{
  if (visible) {
    if (!is_logo_visible())
      overlays_.append(&logo_);
  } else {
    for (int i = 0; i < overlays_.size(); ++i) {
      // The logo is recognised by its image and not by its address, here and in is_logo_visible.
      // The loop stops at once because removing an entry shifts the indexes after it.
      if (overlays_[i]->image == logo_.image) {
        overlays_.removeAt(i);
        break;
      }
    }
  }
  if (view_)
    view_->draw_requested();
}

bool Map_impl::is_logo_visible() const
{
  for (const Overlay_image* o : overlays_)
    if (o->image == logo_.image)
      return true;
  return false;
}

// An empty envelope stands for each failure: a map not ready, a refused query, or an xmin of NaN.
Envelope Map_impl::extent() const
{
  if (!ready_ || !core_map_)
    return Envelope();
  core::Envelope_2D e;
  if (!core_map_->query_extent(e) || std::isnan(e.xmin))
    return Envelope();
  return Envelope(e.xmin, e.ymin, e.xmax, e.ymax, spatial_reference());
}

void Map_impl::set_extent(const Geometry& geometry)
{
  if (geometry.isNull() || geometry.isEmpty() || !core_map_)
    return;
  const Envelope env = geometry.queryEnvelope();
  // An infinite or NaN corner would leave the view NaN: refused, as the
  // other setters refuse values that are not finite.
  if (env.isEmpty() || !finite_envelope(env))
    return;
  // Comes before the core map is moved, while extent() still gives the old view.
  store_last_extent_();
  core::Envelope_2D e(env.xMin(), env.yMin(), env.xMax(), env.yMax());
  e.normalize();
  core_map_->set_extent(e);
}

// The stored envelope has no spatial reference of its own; the map's present one is attached at
// each read, without converting the coordinates.
Envelope Map_impl::full_extent() const
{
  if (!ready_ || full_extent_.isEmpty())
    return Envelope();
  return Envelope(full_extent_.xMin(), full_extent_.yMin(), full_extent_.xMax(), full_extent_.yMax(),
                  spatial_reference());
}

void Map_impl::set_full_extent(const Envelope& envelope)
{
  if (!core_map_ || envelope.isEmpty() || !finite_envelope(envelope))
    return;
  // The view is moved first because the resolution it ends up with becomes the zoom-out limit
  // below. If the core then refuses the maximum extent, the view has already moved but
  // full_extent_ and the limit keep their old values.
  set_extent(envelope);
  core::Envelope_2D e(envelope.xMin(), envelope.yMin(), envelope.xMax(), envelope.yMax());
  e.normalize();
  // The core refuses a limit that would leave the window showing no area
  // of the map; the full extent is then not what the map keeps to.
  if (!core_map_->set_maximum_extent(e))
    return;
  full_extent_ = Envelope(e.xmin, e.ymin, e.xmax, e.ymax);
  // The inverse ratio undoes the factor that resolution() applies, giving the core its own units
  // per physical pixel.
  core_map_->set_maximum_units_per_pixel(resolution() * inverse_pixel_ratio_);
}

double Map_impl::scale() const { return core_map_ ? core_map_->get_scale() : nan_value; }

void Map_impl::set_scale(double s)
{
  if (!core_map_ || !positive_finite(s))
    return;
  store_last_extent_();
  core_map_->set_scale(s);
}

void Map_impl::set_scale(double s, float x, float y)
{
  if (!core_map_ || !positive_finite(s) || !std::isfinite(x) || !std::isfinite(y))
    return;
  core_map_->set_scale(s, x * pixel_ratio_, y * pixel_ratio_);
}

// Map units per logical pixel: 5 units per physical pixel at a ratio of 2 make 10.
double Map_impl::resolution() const { return core_map_ ? core_map_->units_per_pixel() * pixel_ratio_ : nan_value; }

// Moves a target resolution to the nearer of its two neighbours in the list, and leaves it alone
// when snapping is off, the list is empty or the target is already in it. With steps of 100 and
// 50, a target of 60 becomes 50, being 10 away against 40. A target of 75 also becomes 50, since a
// tie takes the finer step.
double Map_impl::snapped_(double target) const
{
  if (!zoom_snap)
    return target;
  std::lock_guard<std::mutex> lock(resolutions_mutex());
  if (resolutions.isEmpty() || resolutions.contains(target))
    return target;
  double finer = resolutions.higher(target);
  // Past either end of the list there is no neighbour, which shows as NaN, and the step at that
  // end stands in.
  if (std::isnan(finer))
    finer = resolutions.highest();
  double coarser = resolutions.lower(target);
  if (std::isnan(coarser))
    coarser = resolutions.lowest();
  return std::fabs(coarser - target) < std::fabs(finer - target) ? coarser : finer;
}

// Zooms about a point in logical pixels, after holding the target within the core map's limits.
// The limits are scaled to logical pixels first to be comparable, and one that is not positive and
// finite is ignored.
void Map_impl::zoom_to_resolution_about_(double target, double x, double y)
{
  if (!core_map_ || !positive_finite(target))
    return;
  const double lowest = core_map_->minimum_units_per_pixel() * pixel_ratio_;
  const double highest = core_map_->maximum_units_per_pixel() * pixel_ratio_;
  if (positive_finite(lowest) && target < lowest)
    target = lowest;
  if (positive_finite(highest) && target > highest)
    target = highest;
  // The core takes a magnification, the inverse of a change in resolution: going from 20 to 10
  // units per pixel gives a factor of 2.
  const double factor = resolution() / target;
  const float px = static_cast<float>(x * pixel_ratio_);
  const float py = static_cast<float>(y * pixel_ratio_);
  // A duration of zero or NaN fails the comparison, and the zoom is then made at once.
  if (animation_mode == AnimationMode::Animate && animation_duration > 0 && animator_)
    animator_->zoom(static_cast<float>(factor), px, py, animation(animation_duration, 2));
  else
    core_map_->zoom(factor, px, py);
}

void Map_impl::switch_auto_pan_off_(bool for_rotation)
{
  if (!position_display_)
    return;
  // Without a position source there is nothing for the view to follow, so the mode is left as it
  // is.
  Position_display_impl* display = position_display_->impl();
  if (!display || !display->position_source())
    return;
  // Navigating takes the view away from the position; a rotation only
  // conflicts with the modes that turn the map themselves.
  const AutoPanMode mode = display->mode();
  if (mode == AutoPanMode::Navigation || mode == AutoPanMode::Compass ||
      (mode == AutoPanMode::Default && !for_rotation))
    display->set_mode(AutoPanMode::Off);
}

void Map_impl::zoom(double factor, const Point& point)
{
  if (!core_map_ || !positive_finite(factor) || point.isEmpty())
    return;
  switch_auto_pan_off_(false);
  const Point screen = to_screen_point(point);
  // The factor multiplies the resolution, so 0.5 zooms in and 2 zooms out, the reverse of the
  // factor the core's zoom takes.
  zoom_to_resolution_about_(snapped_(resolution() * factor), screen.x(), screen.y());
}

// Goes one step in or out about a logical point: to the next entry of the resolution list when
// snapping has one, otherwise to half or double the resolution.
void Map_impl::step_zoom(bool zoom_in, double x, double y)
{
  if (!core_map_)
    return;
  const double current = resolution();
  double target = zoom_in ? current * 0.5 : current * 2.0;
  if (zoom_snap) {
    // The lock ends with this block, before the zoom starts. The mutex is not recursive, so
    // snapped_, which takes it too, must not be called in here.
    std::lock_guard<std::mutex> lock(resolutions_mutex());
    if (!resolutions.isEmpty()) {
      const double end = zoom_in ? resolutions.highest() : resolutions.lowest();
      // Compared at six digits because the current resolution is a product with the pixel ratio
      // and may differ slightly from the listed value. Already at the end, the step does nothing.
      if (ResolutionList::same_at_six_digits(current, end))
        return;
      target = zoom_in ? resolutions.higher(current) : resolutions.lower(current);
      if (std::isnan(target))
        target = end;
    }
  }
  zoom_to_resolution_about_(target, x, y);
}

void Map_impl::zoom_to(const Geometry& geometry)
{
  if (!core_map_ || geometry.isNull() || geometry.isEmpty())
    return;
  const Envelope env = geometry.type() == GeometryType::Envelope ? Envelope(geometry) : geometry.queryEnvelope();
  const Envelope now = extent();
  // Written as a negation so that a NaN width is refused along with zero; the width is a divisor
  // below. A point has no width and so neither pans nor zooms.
  if (env.isEmpty() || now.isEmpty() || !(env.width() > 0))
    return;
  switch_auto_pan_off_(false);
  pan_to(env);
  const Point screen = to_screen_point(env.center());
  // The ratio of widths sets the zoom: with 1000 units in view and an envelope 250 wide, the
  // resolution is divided by 4, from 20 to 5, and then snapped.
  zoom_to_resolution_about_(snapped_(resolution() / (now.width() / env.width())), screen.x(), screen.y());
}

// Takes the resolution as given, without snapping it to the list, and converts it to units per
// physical pixel for the core.
void Map_impl::zoom_to_resolution(double res, const Point& point)
{
  if (!core_map_ || !positive_finite(res) || point.isEmpty())
    return;
  switch_auto_pan_off_(false);
  store_last_extent_();
  const double upp = res * inverse_pixel_ratio_;
  if (animation_mode == AnimationMode::Animate && animator_) {
    animator_->zoom_to(upp, core::Point_2D(point.x(), point.y()), animation(animation_duration, 2));
  } else {
    core_map_->set_map_anchor(point.x(), point.y());
    core_map_->set_units_per_pixel(upp);
  }
}

void Map_impl::zoom_to_scale(double s, const Point& point)
{
  if (!core_map_ || !positive_finite(s) || point.isEmpty())
    return;
  switch_auto_pan_off_(false);
  store_last_extent_();
  // Unlike a resolution, a scale goes to the core without the pixel ratio.
  if (animation_mode == AnimationMode::Animate && !std::isnan(animation_duration) && animator_)
    animator_->zoom_to_scale(s, core::Point_2D(point.x(), point.y()), animation(animation_duration, 2));
  else
    core_map_->set_scale(s);
}

// Pans to the centre of the geometry's envelope. Besides the animation mode, pan_animation_enabled
// must be set for the move to be animated.
void Map_impl::pan_to(const Geometry& geometry)
{
  if (!core_map_ || geometry.isNull() || geometry.isEmpty())
    return;
  switch_auto_pan_off_(false);
  store_last_extent_();
  const Point c = geometry.queryEnvelope().center();
  if (c.isEmpty())
    return;
  if (animation_mode == AnimationMode::Animate && !std::isnan(animation_duration) && pan_animation_enabled && animator_)
    animator_->pan_to(core::Point_2D(c.x(), c.y()), animation(animation_duration, 2));
  else
    core_map_->set_map_anchor(c.x(), c.y());
}

double Map_impl::rotation() const
{
  if (!core_map_)
    return 0.0;
  const double r = core_map_->orientation();
  // The core may give negative angles; -90 is reported as 270.
  return r < 0 ? r + 360.0 : r;
}

void Map_impl::set_rotation(double degrees) { rotate_(degrees, nullptr); }

void Map_impl::set_rotation(double degrees, float x, float y)
{
  const QPointF about(x * pixel_ratio_, y * pixel_ratio_);
  rotate_(degrees, &about);
}

// Shared by both setters; about is in physical pixels, already converted by the caller, and null
// when no point was given.
void Map_impl::rotate_(double degrees, const QPointF* about)
{
  if (!core_map_ || !std::isfinite(degrees))
    return;
  switch_auto_pan_off_(true);
  store_last_extent_();
  // Stopped before the current angle is read, as new animations are appended and the shorter way
  // is worked out from that angle.
  if (animator_)
    animator_->stop_rotation_animations();
  if (animation_mode == AnimationMode::Animate && !std::isnan(animation_duration) && animator_) {
    const double current = rotation();
    if (degrees == current)
      return;
    // The shorter way round.
    const double d = (degrees - current) * M_PI / 180.0;
    // The sine and cosine fold the difference into half a turn either way. From 350 to 10 the
    // difference of -340 becomes 20, so the target is 370 and the map turns 20 degrees forward.
    // The target may therefore lie outside 0 to 360.
    const auto target = static_cast<float>(current + std::atan2(std::sin(d), std::cos(d)) * 180.0 / M_PI);
    const auto properties = animation(animation_duration, 2);
    if (about)
      animator_->rotate_to(target, static_cast<float>(about->x()), static_cast<float>(about->y()), properties);
    else
      animator_->rotate_to(target, properties);
  } else if (about) {
    core_map_->set_orientation(degrees, static_cast<float>(about->x()), static_cast<float>(about->y()));
  } else {
    core_map_->set_orientation(degrees);
  }
}

void Map_impl::key_pan_(double dx, double dy)
{
  // pan_logical leaves auto pan alone, so it is switched off here first; otherwise the position
  // display could take the view back.
  switch_auto_pan_off_(false);
  pan_logical(dx, dy);
}

void Map_impl::pan_logical(double dx, double dy)
{
  if (!core_map_)
    return;
  store_last_extent_();
  core_map_->pan(static_cast<float>(dx * pixel_ratio_), static_cast<float>(dy * pixel_ratio_));
}

// Returns an empty point when there is no core map or the core cannot place the display position
// on the map.
Point Map_impl::to_map_point(double x, double y) const
{
  double mx = nan_value, my = nan_value;
  if (!core_map_ ||
      !core_map_->display_to_map(mx, my, static_cast<float>(x * pixel_ratio_), static_cast<float>(y * pixel_ratio_)))
    return Point();
  return Point(mx, my, spatial_reference());
}

Point Map_impl::to_screen_point(const Point& point) const
{
  float sx = 0, sy = 0;
  if (!core_map_ || point.isEmpty() || !core_map_->map_to_display(sx, sy, point.x(), point.y()))
    return Point();
  // Back in logical pixels, and without a spatial reference, since this is a place in the view and
  // not on the map.
  return Point(sx * inverse_pixel_ratio_, sy * inverse_pixel_ratio_);
}

PositionDisplay* Map_impl::position_display()
{
  if (!core_map_)
    return position_display_;
  // A display that has lost its map is replaced by a new one. The old one is deleted here only if
  // it has no parent, because a parent owns and deletes its children.
  if (position_display_ && position_display_->impl()->map())
    return position_display_;
  if (position_display_ && !position_display_->parent())
    delete position_display_.data();
  position_display_ = new PositionDisplay(this);
  position_display_->impl()->set_map(this);
  return position_display_;
}

Grid* Map_impl::grid()
{
  // Made on first use once there is a core map, and owned by this object; null before that. The
  // host keeps a weak reference, so the grid does not hold the core map alive.
  if (!grid_ && core_map_)
    grid_ = new Grid(new Grid_impl(std::make_shared<Map_grid_host>(core_map_)), this);
  return grid_;
}

void Map_impl::set_time_interval(TimeExtent* interval)
{
  // The former interval's connection goes first, or its destruction later would clear the interval
  // set here.
  disconnect(time_interval_destroyed_);
  time_interval_ = interval;
  if (interval)
    time_interval_destroyed_ = connect(interval, &QObject::destroyed, this, [this] {
      // The guard may not have cleared yet while the extent is dying.
      time_interval_ = nullptr;
      apply_time_interval_();
    });
  apply_time_interval_();
  // Layers are handed the interval object itself, while the core map gets its start and end as
  // values.
  for (Layer* layer : layers_)
    hand_time_interval_(layer);
}

// Sends the interval's start and end as they stand at the call. With no interval a default window
// is sent, replacing the one set before. Without a core map nothing is lost, as bind_view calls
// this again.
void Map_impl::apply_time_interval_()
{
  if (!core_map_)
    return;
  Wexo_ostrel::Map_renderer::Time_extent window;
  if (time_interval_) {
    window.start = time_interval_->startMSecs();
    window.end = time_interval_->endMSecs();
  }
  core_map_->set_time_extent(window);
}

void Map_impl::hand_time_interval_(Layer* layer)
{
  if (layer && layer->getImpl())
    layer->getImpl()->set_time_interval(time_interval_);
}

} // namespace Gavlin
