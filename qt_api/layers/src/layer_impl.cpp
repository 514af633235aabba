// The state every layer kind shares and the initialisation protocol:
// values kept until the core layer exists, the status under one lock for
// the whole process, the dispatcher thread made on first need, and the
// background tasks that destruction waits for before it releases anything.
#include "qt_api/internal/layer_impl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrlQuery>
#include <QtGlobal>
#include <atomic>
#include <cmath>

#include "hal/image_argb_32.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "qt_api/dispatcher_thread.h"
#include "qt_api/network_manager.h"
#include "qt_api/user_credentials.h"
#include "qt_api/internal/utf8_text.h"

namespace mr = Wexo_ostrel::Map_renderer;

namespace Gavlin {

namespace {

// Guards every layer's status and nothing else.
QMutex& status_mutex()
{
  // Built on first use, which C++ makes thread-safe. The mutex is not recursive: calling status()
  // or set_status() while holding it would deadlock, so it is held only for the single read or
  // write.
  static QMutex mutex;
  return mutex;
}

int next_layer_id()
{
  // fetch_add returns the value before the increment, so the ids run 0, 1, 2 and two threads
  // cannot draw the same one.
  static std::atomic<int> counter{0};
  return counter.fetch_add(1);
}

int primary_screen_dpi()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return 96;
  // Physical density times the pixel ratio, with the fraction cut off: 110.2 dpi at ratio 2 gives
  // 220.
  return static_cast<int>(static_cast<float>(screen->physicalDotsPerInch()) *
                          static_cast<float>(screen->devicePixelRatio()));
}

// NaN marks a scale nobody has set, which leaves 0.0 usable as a real value. NaN is unequal even
// to itself, so tests for it must use std::isnan.
double not_set() { return std::nan(""); }

} // namespace

// The first credentials object is a Qt child of this one, so the pointer is usable before
// set_credentials replaces it.
Layer_impl::Layer_impl(QObject* parent)
    : Object_impl(parent), credentials_(new UserCredentials(this)), layer_id_(next_layer_id()), min_scale_(not_set()),
      max_scale_(not_set())
{
  qRegisterMetaType<mr::Layer::Spatial_reference_status>("Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status");
  // Kept as it is reported, so that progress() (and the map's average over
  // its layers) answers what the layer last said.
  connect(
      this, &Layer_impl::layer_progress, this, [this](const int& p) { last_progress_ = p; }, Qt::DirectConnection);
}

// By the time this runs the derived part of the object is already gone. A derived class whose
// tasks read its own members has to wait for them in its own destructor.
Layer_impl::~Layer_impl()
{
  // Tasks still running read the core layer and the tables: they finish
  // before any of it goes.
  wait_for_background_tasks();
  // ensure_dispatcher_thread makes the thread without a Qt parent, so it has to be deleted here by
  // hand.
  if (dispatcher_thread_) {
    if (dispatcher_thread_->isRunning())
      dispatcher_thread_->quit();
    delete dispatcher_thread_;
    dispatcher_thread_ = nullptr;
  }
  core_layer_.reset();
}

LayerStatus Layer_impl::status() const
{
  // The caller gets a copy that may be outdated at once if another thread sets the status, so a
  // check followed by a set is not one atomic step.
  QMutexLocker lock(&status_mutex());
  return status_;
}

void Layer_impl::set_status(LayerStatus status)
{
  QMutexLocker lock(&status_mutex());
  status_ = status;
}

void Layer_impl::set_credentials(UserCredentials* credentials)
{
  // Read once into a local, so that both comparisons see the same status.
  const LayerStatus s = status();
  if (s == LayerStatusUninitialized || s == LayerStatusErrored)
    credentials_ = credentials;
}

void Layer_impl::set_map_host(Map* map, Layer_map_host* host)
{
  map_ = map;
  map_host_ = host;
}

// A host is handed out only while a map is set, so callers need to test just this one pointer.
Layer_map_host* Layer_impl::map_host() const { return map_ ? map_host_ : nullptr; }

// Detaches the layer so that it can be initialised afresh. The kept scales, visibility and opacity
// stay, ready for the next core layer.
void Layer_impl::reset_map_binding()
{
  map_ = nullptr;
  map_host_ = nullptr;
  core_layer_.reset();
  set_status(LayerStatusUninitialized);
}

QString Layer_impl::name() const
{
  const mr::Layer* layer = drawing_layer_();
  return layer ? utf8_text(layer->name()) : QString();
}

void Layer_impl::set_name(const QString& name)
{
  if (mr::Layer* layer = drawing_layer_())
    layer->set_name(name.toStdString());
}

bool Layer_impl::visible() const
{
  if (const mr::Layer* layer = drawing_layer_())
    return layer->is_visible();
  // An invalid QVariant means visibility was never set, and the layer then counts as visible.
  return pending_visibility_.isValid() ? pending_visibility_.toBool() : true;
}

void Layer_impl::set_visible(bool visible)
{
  if (mr::Layer* layer = drawing_layer_())
    layer->set_visible(visible);
  else
    pending_visibility_ = visible;
}

double Layer_impl::opacity() const
{
  const mr::Layer* layer = drawing_layer_();
  return layer ? layer->opacity() : opacity_;
}

// The value goes to one place only: the drawing layer if there is one, otherwise the field that
// create_core_layer applies later. The core takes a float, so 0.3 arrives as about 0.30000001.
void Layer_impl::set_opacity(double opacity)
{
  if (mr::Layer* layer = drawing_layer_())
    layer->set_opacity(static_cast<float>(opacity));
  else
    opacity_ = opacity;
}

double Layer_impl::max_scale() const
{
  // A core layer alone is not enough: until the status is initialized the kept value is the one
  // reported, with unset shown as 0.0.
  if (core_layer_ && status() == LayerStatusInitialized)
    return core_layer_->maximum_scale();
  return std::isnan(max_scale_) ? 0.0 : max_scale_;
}

void Layer_impl::set_max_scale(double scale)
{
  // Kept even when the core layer takes it at once, because apply_scale_range lets a kept value
  // win over the service's.
  max_scale_ = scale;
  if (core_layer_ && status() == LayerStatusInitialized)
    core_layer_->set_maximum_scale(scale);
}

double Layer_impl::min_scale() const
{
  if (core_layer_ && status() == LayerStatusInitialized)
    return core_layer_->minimum_scale();
  return std::isnan(min_scale_) ? 0.0 : min_scale_;
}

void Layer_impl::set_min_scale(double scale)
{
  min_scale_ = scale;
  if (core_layer_ && status() == LayerStatusInitialized)
    core_layer_->set_minimum_scale(scale);
}

// Combines the two sources limit by limit, the application's value first. With a minimum of 50000
// set by the application and 100000 and 1000 from the service, the core gets 50000 and 1000. A
// kept 0.0 counts as set; a limit that is NaN in both sources leaves the core's own untouched.
void Layer_impl::apply_scale_range(double service_min, double service_max)
{
  if (!core_layer_)
    return;
  const double min = std::isnan(min_scale_) ? service_min : min_scale_;
  const double max = std::isnan(max_scale_) ? service_max : max_scale_;
  if (!std::isnan(min))
    core_layer_->set_minimum_scale(min);
  if (!std::isnan(max))
    core_layer_->set_maximum_scale(max);
}

double Layer_impl::resolution() const
{
  const Layer_map_host* host = map_host();
  return host ? host->host_resolution() : 0.0;
}

SpatialReference Layer_impl::spatial_reference() const
{
  // The reference of a ready map comes first, then the core layer's own, then an empty one.
  const Layer_map_host* host = map_host();
  if (host && host->host_is_ready())
    return host->host_spatial_reference();
  if (core_layer_)
    return from_core_reference(core_layer_->spatial_reference());
  return SpatialReference();
}

Envelope Layer_impl::extent() const
{
  const Layer_map_host* host = map_host();
  return host ? host->host_extent() : Envelope();
}

Envelope Layer_impl::full_extent() const
{
  // An extent set by the application hides the core layer's for as long as it is not empty.
  if (!full_extent_.isEmpty())
    return full_extent_;
  if (core_layer_) {
    if (const auto* e = core_layer_->full_extent())
      return Envelope(e->xmin, e->ymin, e->xmax, e->ymax, spatial_reference());
  }
  return Envelope();
}

Envelope Layer_impl::initial_extent() const
{
  if (!core_layer_)
    return Envelope();
  const auto initial = core_layer_->initial_extent();
  // Only an extent with positive width and height counts. One of all zeros, or with NaN
  // coordinates, fails the test and the full extent is used instead.
  if (initial.xmax > initial.xmin && initial.ymax > initial.ymin)
    return Envelope(initial.xmin, initial.ymin, initial.xmax, initial.ymax, spatial_reference());
  if (const auto* e = core_layer_->full_extent())
    return Envelope(e->xmin, e->ymin, e->xmax, e->ymax, spatial_reference());
  return Envelope();
}

void Layer_impl::set_initial_extent(const Envelope& extent)
{
  if (!core_layer_ || extent.isEmpty())
    return;
  Wexo_ostrel::Geometry::Envelope_2D e;
  e.set_coords(extent.xMin(), extent.yMin(), extent.xMax(), extent.yMax());
  core_layer_->set_initial_extent(e);
}

int Layer_impl::layer_type()
{
  // 0 means not yet known. A recognised core type is stored and not looked up again; an
  // unrecognised one leaves 0, so the next call asks once more.
  if (layer_type_ == 0 && core_layer_) {
    switch (core_layer_->type()) {
    case mr::Layer::Type::graphics:
    case mr::Layer::Type::canvas:
      layer_type_ = LayerTypeGraphics;
      break;
    case mr::Layer::Type::cache_tile:
      layer_type_ = LayerTypeTorvikLocalTiled;
      break;
    case mr::Layer::Type::service_tile:
      layer_type_ = LayerTypeTorvikTiledMapService;
      break;
    default:
      break;
    }
  }
  return layer_type_;
}

// Registers work that the destructor must wait for. A QFuture copy refers to the same running
// task, so storing it by value is enough.
void Layer_impl::add_background_task(const QFuture<void>& future)
{
  QMutexLocker lock(&tasks_mutex_);
  // Finished tasks need no waiting for; the list stays short.
  for (auto it = background_tasks_.begin(); it != background_tasks_.end();) {
    if (it->isFinished())
      it = background_tasks_.erase(it);
    else
      ++it;
  }
  background_tasks_.append(future);
}

void Layer_impl::wait_for_background_tasks()
{
  // Repeats until a swap finds the list empty, because a task may register another while it is
  // being waited for. A registered task must not call this itself, since it would wait for its own
  // end.
  for (;;) {
    QList<QFuture<void>> tasks;
    {
      // The lock covers only the swap. Holding it during the waits would block a running task that
      // calls add_background_task, and neither side could go on.
      QMutexLocker lock(&tasks_mutex_);
      tasks.swap(background_tasks_);
    }
    if (tasks.isEmpty())
      return;
    for (QFuture<void>& task : tasks)
      task.waitForFinished();
  }
}

SpatialReference Layer_impl::default_spatial_reference() const { return default_spatial_reference_; }

void Layer_impl::initialize() { internal_init(); }

void Layer_impl::init(bool, const QList<int>&, const QString&, double) {}

LayerLegendInfoCollection Layer_impl::legend() { return legend_; }

// Blocks the calling thread until the service answers. A legend already held is returned without a
// request; after a failure legend_ stays empty, so the next call tries again.
LayerLegendInfoCollection Layer_impl::fetch_legend(const QString& service_url, const QString& dynamic_layers)
{
  if (legend_.isEmpty()) {
    Network_manager manager;
    if (manager.initialize()) {
      QUrl url(service_url + QStringLiteral("/legend"));
      if (!dynamic_layers.isEmpty()) {
        QUrlQuery query(url);
        // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and servers commonly
        // read that as a space; encoded, it travels as %2B.
        query.addQueryItem(QStringLiteral("dynamicLayers"), QString::fromUtf8(QUrl::toPercentEncoding(dynamic_layers)));
        url.setQuery(query);
      }
      const Connect_message message(layer_id_, url, credentials_, 1, QByteArray(), QString());
      const QByteArray answer = manager.send_connect_message_and_wait(message);
      // The text ends at the first NUL byte or at the end of the buffer, so a 10-byte answer
      // holding "{}" and eight NULs gives just "{}".
      const QString text = QString::fromUtf8(
          answer.constData(), static_cast<int>(qstrnlen(answer.constData(), static_cast<uint>(answer.size()))));
      if (!text.isEmpty())
        legend_.fromJson(text, service_url);
    }
  }
  return legend_;
}

QImage Layer_impl::thumbnail() const
{
  if (!core_layer_)
    return QImage();
  const auto core_image = core_layer_->thumbnail();
  if (!core_image || !core_image->has_data())
    return QImage();
  // The conversion below rewrites the pixels in place: the layer's own
  // thumbnail must keep its byte order.
  Wexo_ostrel::HAL::Image_ARGB_32 copy(*core_image); // NOLINT(performance-unnecessary-copy-initialization)
  std::shared_ptr<SkBitmap> bitmap = copy.sk_bitmap();
  Wexo_ostrel::HAL::Image_ARGB_32::convert_to_BGRA(bitmap);
  // Rows of a 32-bit QImage are exactly width times 4 bytes with no padding, so the pixels can be
  // copied in as one block. A null image, from a bad size or a failed allocation, is caught before
  // its bits are used.
  QImage image(copy.width(), copy.height(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull() || !copy.copy_pixel_data(image.bits(), copy.byte_count()))
    return QImage();
  return image;
}

void Layer_impl::set_thumbnail(const QImage& source)
{
  if (!core_layer_ || source.isNull())
    return;
  // Any format becomes 32-bit premultiplied, and rows are packed one by
  // one: the image's lines may be padded.
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Changes only how large Qt draws the image; width() and height() below still count pixels.
  image.setDevicePixelRatio(screen ? screen->devicePixelRatio() : 1.0);
  const int width = image.width();
  const int height = image.height();
  // For 100 by 50 pixels this is 400 bytes a row and 20000 in all. The loop overwrites every byte,
  // which is why the buffer may start uninitialised.
  const int row_bytes = width * 4;
  QByteArray packed(row_bytes * height, Qt::Uninitialized);
  for (int y = 0; y < height; ++y)
    memcpy(packed.data() + y * row_bytes, image.constScanLine(y), static_cast<size_t>(row_bytes));
  auto core_image = Wexo_ostrel::HAL::Image_ARGB_32::create(width, height);
  // On failure the core layer keeps the thumbnail it had, as it is touched only in the last step.
  if (!core_image || !core_image->set_pixel_data(packed.constData(), packed.size()))
    return;
  std::shared_ptr<SkBitmap> bitmap = core_image->sk_bitmap();
  Wexo_ostrel::HAL::Image_ARGB_32::convert_to_BGRA(bitmap);
  core_layer_->set_thumbnail(core_image);
}

int Layer_impl::capped_render_dpi(int screen_dpi, int layer_type, bool dynamic_kind)
{
  // At 220 dpi a tiled layer gets 192, a dynamic one 213 and any other kind the full 220; a 96 dpi
  // screen stays at 96 for all. The tiled test comes first, so it decides even when dynamic_kind
  // is true.
  if (layer_type == LayerTypeTorvikLocalTiled || layer_type == LayerTypeTorvikTiledMapService ||
      layer_type == LayerTypeOpenStreetMap)
    return qMin(screen_dpi, 192);
  if (dynamic_kind)
    return qMin(screen_dpi, 213);
  return screen_dpi;
}

SpatialReference Layer_impl::from_core_reference(const std::shared_ptr<mr::Spatial_reference>& sr)
{
  if (!sr)
    return SpatialReference();
  return SpatialReference::fromCore(sr->geometry_reference());
}

std::shared_ptr<mr::Spatial_reference> Layer_impl::to_core_reference(const SpatialReference& sr)
{
  // An empty reference becomes a null pointer, and from_core_reference turns null back into an
  // empty one.
  if (sr.isEmpty() || !sr.core())
    return nullptr;
  return mr::as_map_spatial_reference(sr.core());
}

void Layer_impl::on_spatial_reference_status(mr::Layer::Spatial_reference_status) {}

void Layer_impl::on_receive_connect_response(Connect_message)
{
  qWarning("Layer_impl::on_receive_connect_response called");
}

void Layer_impl::on_receive_tile_response(const Tile_request_message&)
{
  qWarning("WARNING: Layer_impl::on_receive_tile_response called");
}

// initialize() ends up here. This body only logs: it neither changes the status nor emits a
// signal, so nobody waiting for completion hears from it.
void Layer_impl::internal_init() { qWarning("Layer_impl::internal_init called"); }

void Layer_impl::initialize_native_layer() { qWarning("Layer_impl::initialize_native_layer called"); }

void Layer_impl::create_core_layer()
{
  // The core layer must already be in place; this step only hands it the values kept until now.
  if (!core_layer_)
    return;
  if (pending_visibility_.isValid())
    core_layer_->set_visible(pending_visibility_.toBool());
  if (opacity_ != 1.0)
    core_layer_->set_opacity(static_cast<float>(opacity_));
  // Asking for layer_type() now, with the core layer present, lets the type be read from it, so
  // that tiled layers get their cap.
  core_layer_->set_render_pixels_per_inch(
      static_cast<float>(capped_render_dpi(primary_screen_dpi(), layer_type(), dynamic_kind_)));
}

// Finishes initialisation for a layer that needs no service answer. A second call without a reset
// in between finds the status initialized, emits the error signal and leaves the status alone.
void Layer_impl::complete_without_service()
{
  if (!core_layer_)
    create_core_layer();
  if (status() != LayerStatusUninitialized) {
    emit layer_create_error(QStringLiteral("Layer already initialized"));
    return;
  }
  // Set before the native step and the signal, so that a directly connected handler of
  // layer_create_complete already sees the layer as ready.
  set_status(LayerStatusInitialized);
  initialize_native_layer();
  emit layer_create_complete();
}

void Layer_impl::ensure_dispatcher_thread()
{
  // Returning early also keeps the connections below from being made twice, which would deliver
  // each message twice.
  if (dispatcher_thread_)
    return;
  // Queued connections can carry only argument types known to Qt's meta-type system, so this comes
  // before the connections.
  register_request_records();
  dispatcher_thread_ = new Dispatcher_thread();
  // Requests leave as signals of this object and answers return to its on_receive slots, one pair
  // for connect messages and one for tiles.
  connect(this, &Layer_impl::signal_connect_message, dispatcher_thread_, &Dispatcher_thread::receive_connect_request);
  connect(dispatcher_thread_, &Dispatcher_thread::signal_connect_response, this,
          &Layer_impl::on_receive_connect_response);
  connect(this, &Layer_impl::signal_tile_request, dispatcher_thread_, &Dispatcher_thread::receive_tile_request);
  connect(dispatcher_thread_, &Dispatcher_thread::signal_tile_response, this, &Layer_impl::on_receive_tile_response);
}

} // namespace Gavlin
