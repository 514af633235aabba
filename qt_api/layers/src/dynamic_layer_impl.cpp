// Image-per-view layers: one core image layer, one request per view and
// only the newest request's answer placed.
#include "dynamic_layer_impl.h"

#include <QtConcurrent/QtConcurrentRun>

#include "image_adjustments.h"
#include "map_renderer/renderer_settings.h"

namespace mr = Wexo_ostrel::Map_renderer;

namespace Gavlin {

// Runs one core image layer from the description request to the placed image. The newest request's
// extent ties asking and answering together: it is stored under request_mutex_, travels in the
// message as first_envelope, and an answer is placed only while the two are still equal. The
// core's wish for an image arrives through a callback object as a signal, and image bytes go back
// to the core on a pool worker. The destructor therefore has to wait for those workers before it
// releases the core layer they use.
Dynamic_layer_impl::Dynamic_layer_impl(int layer_type, QObject* parent) : Layer_impl(parent)
{
  layer_type_ = layer_type;
  dynamic_kind_ = true;
  register_request_records();
  // During construction this resolves to the create_core_layer() of this class, even if a derived
  // class overrides it.
  create_core_layer();
}

Dynamic_layer_impl::~Dynamic_layer_impl()
{
  // Set before the wait, so that a worker which has not yet reached set_image() returns early
  // instead of prolonging it.
  destroyed_ = true;
  wait_for_background_tasks();
  core_layer_.reset();
  image_request_callback_.reset();
  sr_callback_.reset();
}

// Null without a core layer or when it is of another type, so callers test the result before using
// it.
std::shared_ptr<mr::Service_image_layer> Dynamic_layer_impl::image_layer() const
{
  return std::dynamic_pointer_cast<mr::Service_image_layer>(core_layer_);
}

void Dynamic_layer_impl::create_core_layer()
{
  image_request_callback_ = std::make_shared<Callback_image_request>();
  // The automatic connection queues a signal raised on another thread to the thread this object
  // lives in, so a core task thread does not run on_request_image() itself.
  connect(image_request_callback_.get(), &Callback_image_request::process_request_image, this,
          &Dynamic_layer_impl::on_request_image);
  sr_callback_ = std::make_shared<Layer_spatial_reference_status_callback>();
  connect(sr_callback_.get(), &Layer_spatial_reference_status_callback::spatial_reference_status, this,
          &Dynamic_layer_impl::on_spatial_reference_status);
  core_layer_ = mr::Service_image_layer::create(sr_callback_, image_request_callback_);
  Layer_impl::create_core_layer();
}

// The reference named by the service description wins; the base class answers as long as the
// description is empty or names none.
SpatialReference Dynamic_layer_impl::default_spatial_reference() const
{
  if (!service_info_.isEmpty() && !service_info_.spatialReference().isEmpty())
    return service_info_.spatialReference();
  return Layer_impl::default_spatial_reference();
}

double Dynamic_layer_impl::resolution() const
{
  return status() == LayerStatusInitialized ? Layer_impl::resolution() : 0.0;
}

void Dynamic_layer_impl::set_url(const QString& url)
{
  if (status() == LayerStatusUninitialized)
    url_ = url;
}

void Dynamic_layer_impl::refresh()
{
  if (auto layer = image_layer())
    layer->request_new_image();
}

float Dynamic_layer_impl::brightness() const
{
  return Image_adjustments::get(image_layer().get(), Image_adjustments::brightness);
}
void Dynamic_layer_impl::set_brightness(float value)
{
  Image_adjustments::set(image_layer().get(), Image_adjustments::brightness, value);
}
float Dynamic_layer_impl::contrast() const
{
  return Image_adjustments::get(image_layer().get(), Image_adjustments::contrast);
}
void Dynamic_layer_impl::set_contrast(float value)
{
  Image_adjustments::set(image_layer().get(), Image_adjustments::contrast, value);
}
float Dynamic_layer_impl::gamma() const
{
  return Image_adjustments::get(image_layer().get(), Image_adjustments::gamma);
}
void Dynamic_layer_impl::set_gamma(float value)
{
  Image_adjustments::set(image_layer().get(), Image_adjustments::gamma, value);
}

Envelope Dynamic_layer_impl::request_extent() const
{
  QMutexLocker lock(&request_mutex_);
  return request_extent_;
}

bool Dynamic_layer_impl::initialize_core_image_layer(bool wrap_support)
{
  auto layer = image_layer();
  if (!layer)
    return false;
  const SpatialReference sr = default_spatial_reference();
  const Envelope full = full_extent();
  Wexo_ostrel::Geometry::Envelope_2D extent(full.xMin(), full.yMin(), full.xMax(), full.yMax());
  extent.normalize();
  const auto core_sr = to_core_reference(sr);
  const std::vector<std::shared_ptr<mr::Spatial_reference>> supported{core_sr};
  try {
    layer->initialize(core_sr, extent, &supported,
                      wrap_support ? mr::Service_image_layer::wrap_around : mr::Service_image_layer::no_wrap_around);
  } catch (const std::exception& e) {
    qWarning("Image layer: the core refused the layer: %s", e.what());
  }
  return true;
}

void Dynamic_layer_impl::initialize_native_layer()
{
  const SpatialReference sr = default_spatial_reference();
  // Only WGS 84 and Web Mercator layers are set up to wrap around. The early return also protects
  // the timer lines below, which use the layer without a null test.
  if (!initialize_core_image_layer(sr.isWGS84() || sr.isAnyWebMercator()))
    return;
  auto layer = image_layer();
  // Requests while the map animates at most every 1.1 s, while the user
  // touches it every 2 s.
  layer->m_animation_request_timer.set_duration(1.1);
  layer->m_interaction_request_timer.set_duration(2.0);
  refresh();
}

void Dynamic_layer_impl::request_description(const QUrl& url, bool add_f_json)
{
  if (!core_layer_)
    create_core_layer();
  ensure_dispatcher_thread();
  // A refused start emits the error but leaves the status alone, so a running or initialised layer
  // carries on. A layer that has failed is refused here too.
  if (status() != LayerStatusUninitialized) {
    emit layer_create_error(QStringLiteral("Layer already initialized"));
    return;
  }
  // Changed before the message goes out, so that a second call made while the signal is handled is
  // already refused.
  set_status(LayerStatusInitializing);
  Connect_message message(layer_id(), url, credentials(), 1, QByteArray(), QString());
  message.add_f_json = add_f_json;
  emit signal_connect_message(message);
}

void Dynamic_layer_impl::fail_initialization(const QString& error)
{
  // The status comes first, so a slot reacting to the signal already sees the errored layer.
  set_status(LayerStatusErrored);
  emit layer_create_error(error);
}

QString Dynamic_layer_impl::answer_text(const QByteArray& bytes)
{
  // The search is bounded by the array's size, so bytes without a zero are taken whole. Five bytes
  // holding "{}", a zero and two more give the text "{}".
  return QString::fromUtf8(bytes.constData(),
                           static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
}

void Dynamic_layer_impl::on_request_image(int, int, double, double, double, double)
{
  qWarning("WARNING: Dynamic_layer_impl::on_request_image() called.");
}

Envelope Dynamic_layer_impl::adjust_and_store_request(const Envelope& requested)
{
  const Layer_map_host* host = map_host();
  const Wrapped_extent wrapped =
      adjust_for_wrap_around(requested, spatial_reference(), host && host->host_wraps_around());
  // Extent, flag and meridian change under one lock. Without re-centring the old central_meridian_
  // stays behind, so it means something only while recentred_ is true.
  QMutexLocker lock(&request_mutex_);
  request_extent_ = wrapped.extent;
  recentred_ = wrapped.recentred;
  if (wrapped.recentred)
    central_meridian_ = wrapped.central_meridian;
  return wrapped.extent;
}

void Dynamic_layer_impl::store_request_extent(const Envelope& extent)
{
  QMutexLocker lock(&request_mutex_);
  request_extent_ = extent;
  // With the flag cleared, recentred_text() is empty for this request even in a wrapping map.
  recentred_ = false;
}

QString Dynamic_layer_impl::recentred_text() const
{
  const Layer_map_host* host = map_host();
  if (!host || !host->host_wraps_around() || !recentred_)
    return QString();
  return recentred_spatial_reference_text(spatial_reference(), central_meridian_);
}

// Call it after the request extent has been stored, since both the extent and the re-centred text
// are taken from that newest request.
Image_view Dynamic_layer_impl::current_view(int width, int height) const
{
  Image_view view;
  view.request_extent = request_extent();
  view.sr = spatial_reference();
  view.recentred_sr_text = recentred_text();
  view.width = width;
  view.height = height;
  if (core_layer_)
    view.render_ppi = core_layer_->render_pixels_per_inch();
  view.engine_ppi = Wexo_ostrel::Map_renderer::pixels_per_inch();
  return view;
}

Tile_request_message Dynamic_layer_impl::image_message(qint16 request_type, const QString& suffix,
                                                       const Envelope& adjusted, const Envelope& requested) const
{
  Tile_request_message message;
  message.service_url = url_;
  message.status = 1;
  message.request_type = request_type;
  message.id = layer_id();
  message.level = 0;
  message.row = 0;
  message.column = 0;
  message.credentials = credentials();
  message.path_suffix = suffix;
  // The first envelope identifies the answer in hand_over_(), the second says where the image is
  // placed. They differ when the view was moved into the world.
  message.first_envelope = adjusted;
  message.second_envelope = requested;
  return message;
}

// The lambda holds its own copy of the message but only a bare pointer to this object, which is
// why the task is registered for the destructor's wait.
void Dynamic_layer_impl::on_receive_tile_response(const Tile_request_message& message)
{
  // Decoding happens in the core's set_image: never on this thread.
  add_background_task(QtConcurrent::run([this, message] { hand_over_(message); }));
}

void Dynamic_layer_impl::hand_over_(const Tile_request_message& message)
{
  if (destroyed_ || message.status != 4 || message.bytes.isEmpty() || message.second_envelope.isEmpty())
    return;
  // An answer to an older request: a newer one is on its way.
  if (!(message.first_envelope == request_extent()))
    return;
  const Envelope& at = message.second_envelope;
  if (auto layer = image_layer())
    layer->set_image(at.xMin(), at.yMin(), at.xMax(), at.yMax(), message.bytes.constData(), message.bytes.size(), 0.0);
  // Tested again because destruction may have begun while set_image() was working.
  if (!destroyed_)
    emit layer_progress(100);
}

} // namespace Gavlin
