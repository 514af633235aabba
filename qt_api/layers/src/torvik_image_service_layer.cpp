// The image service layer: its description is read once, then every view
// the core asks for becomes one "/exportImage" request with the options
// that are set.
#include "qt_api/torvik_image_service_layer.h"

#include "torvik_image_service_layer_impl.h"
#include "qt_api/service_error.h"

namespace Gavlin {

// Reads an image service's description and then turns each view into one image request.
// Initialization asks for the description; its answer fills the info, the texts, the extents and
// the scale range, and then marks the layer initialized. A later view request gathers the current
// options and, for a time-aware layer, the time extent into a message that it emits. The public
// class casts its private side and forwards to it. The option setters test for null, since the
// options sit behind a guarded pointer that clears when the object dies.
void Torvik_image_service_layer_impl::internal_init() { request_description(QUrl(url_, QUrl::TolerantMode), true); }

void Torvik_image_service_layer_impl::on_receive_connect_response(Connect_message message)
{
  // Parsing and the calls into the core share one handler, so a std::exception from any step ends
  // in fail_initialization() with its text instead of leaving the slot.
  try {
    const QString text = answer_text(message.response);
    // The earlier description is dropped before the error test, so an error answer leaves a
    // default info and not the values of a previous reading.
    service_info_image_ = ImageServiceInfo();
    ServiceError error;
    error.fromJson(text);
    if (!error.isEmpty()) {
      fail_initialization(error.message());
      return;
    }
    service_info_image_.fromJson(text, url_);
    // The time information comes with the map service reading of the same
    // answer.
    service_info_ = MapServiceInfo();
    service_info_.fromJson(text, url_);
    copyright_text = service_info_image_.copyrightText();
    description = service_info_image_.description();
    service_description = service_info_image_.serviceDescription();
    // A name the core layer already has wins; the service's name fills an empty one.
    if (core_layer_ && core_layer_->name().empty())
      set_name(service_info_image_.name());

    const Envelope extent = service_info_image_.extent();
    Envelope initial = service_info_image_.initialExtent();
    Envelope full = service_info_image_.fullExtent();
    // Initial and full extent fall back to the general extent separately. A service that gives no
    // initial extent but a full one keeps its full extent and starts at the general one.
    if (initial.isEmpty() && !extent.isEmpty())
      initial = extent;
    if (full.isEmpty() && !extent.isEmpty())
      full = extent;
    set_initial_extent(initial);
    set_full_extent(full);
    default_spatial_reference_ = extent.isEmpty() ? SpatialReference() : extent.spatialReference();
    initialize_native_layer();
    apply_scale_range(service_info_image_.minScale(), service_info_image_.maxScale());
    // The status changes before the signal, so a directly connected slot already finds an
    // initialized layer: time_aware() can be true and setBandIds() checks its ids.
    set_status(LayerStatusInitialized);
    emit layer_create_complete();
  } catch (const std::exception& e) {
    fail_initialization(QString::fromUtf8(e.what()));
  }
}

void Torvik_image_service_layer_impl::on_request_image(int width, int height, double minx, double miny, double maxx,
                                                       double maxy)
{
  emit layer_progress(0);
  const Envelope requested(minx, miny, maxx, maxy, spatial_reference());
  const Envelope adjusted = adjust_and_store_request(requested);
  // The time goes with the request as it does for map services: without
  // it a new time would fetch the same image again.
  const QString time = time_aware() && current_time_extent_ ? current_time_extent_->toString() : QString();
  // Both envelopes go into the message, because the adjusted one may differ from the view that was
  // asked for.
  Tile_request_message message = image_message(3, QStringLiteral("/exportImage"), adjusted, requested);
  // The parameters are built anew for each request, so an option changed between two views takes
  // effect with the next one.
  message.parameters = export_image_parameters(current_view(width, height), options_, time);
  emit signal_tile_request(message);
}

// --- Public ---

TorvikImageServiceLayer::TorvikImageServiceLayer(QObject* parent)
    : TorvikImageServiceLayer(QString(), nullptr, nullptr, parent)
{
}

// The other two constructors delegate to this one. With null options the private side makes a set
// of its own as its child; options passed in are pointed to and not reparented here.
TorvikImageServiceLayer::TorvikImageServiceLayer(const QString& url, UserCredentials* credentials,
                                                 ImageServiceParameters* options, QObject* parent)
    : DynamicLayer(new Torvik_image_service_layer_impl(options), parent)
{
  initConnections();
  image_impl()->set_url(url);
  if (credentials)
    impl_->set_credentials(credentials);
}

TorvikImageServiceLayer::TorvikImageServiceLayer(const QString& url, QObject* parent)
    : TorvikImageServiceLayer(url, nullptr, nullptr, parent)
{
}

// The map hears of the removal while this class's slots still exist.
TorvikImageServiceLayer::~TorvikImageServiceLayer() { leave_map_(); }

// The cast is unchecked. It holds because the constructor hands DynamicLayer an implementation of
// exactly this type.
Torvik_image_service_layer_impl* TorvikImageServiceLayer::image_impl() const
{
  return static_cast<Torvik_image_service_layer_impl*>(impl_);
}

void TorvikImageServiceLayer::setUrl(const QString& url) { image_impl()->set_url(url); }
LayerLegendInfoCollection TorvikImageServiceLayer::legend() { return impl_->legend(); }
ImageServiceInfo TorvikImageServiceLayer::serviceInfo() const { return image_impl()->info(); }
ImageServiceParameters* TorvikImageServiceLayer::options() const { return image_impl()->options(); }
int TorvikImageServiceLayer::bandCount() const { return image_impl()->info().bandCount(); }
double TorvikImageServiceLayer::pixelSizeX() const { return image_impl()->info().pixelSizeX(); }
double TorvikImageServiceLayer::pixelSizeY() const { return image_impl()->info().pixelSizeY(); }
PixelType TorvikImageServiceLayer::pixelType() const { return image_impl()->info().pixelType(); }
QList<double> TorvikImageServiceLayer::minValues() const { return image_impl()->info().minValues(); }
QList<double> TorvikImageServiceLayer::maxValues() const { return image_impl()->info().maxValues(); }
QList<double> TorvikImageServiceLayer::meanValues() const { return image_impl()->info().meanValues(); }
QList<double> TorvikImageServiceLayer::stdvValues() const { return image_impl()->info().stdvValues(); }

QList<int> TorvikImageServiceLayer::bandIds() const { return options() ? options()->bandIds() : QList<int>(); }

// Ids count from zero and are checked once the layer is initialized, when the band count is known;
// earlier ones pass unchecked. With 3 bands {2, 1, 0} and {0, 0} are accepted, while {0, 3} throws
// for the id and {0, 1, 2, 2} for the size. Both throws come before the assignment, so a refused
// list leaves the old one in place.
void TorvikImageServiceLayer::setBandIds(const QList<int>& ids)
{
  ImageServiceParameters* o = options();
  if (!o)
    return;
  if (status() == LayerStatusInitialized) {
    const int count = bandCount();
    if (ids.size() > count)
      throw Exception(QStringLiteral("This image server has %1 bands.").arg(count));
    for (int id : ids)
      if (id < 0 || id >= count)
        throw Exception(QStringLiteral("Band id should be 0 or less than %1.").arg(count));
  }
  o->setBandIds(ids);
}

// Without options the answer is -1, which the setter refuses, so it must not be passed back
// unchecked.
int TorvikImageServiceLayer::compressionQuality() const { return options() ? options()->compressionQuality() : -1; }

void TorvikImageServiceLayer::setCompressionQuality(const int& quality)
{
  // The range is tested before the options, so a bad quality throws even when the options object
  // is gone.
  if (quality < 0 || quality > 100)
    throw Exception(QStringLiteral("Compression quality should be between 0 and 100, both inclusive."));
  if (options())
    options()->setCompressionQuality(quality);
}

ImageFormat TorvikImageServiceLayer::imageFormat() const { return options() ? options()->format() : ImageFormat::Bmp; }
void TorvikImageServiceLayer::setImageFormat(const ImageFormat& format)
{
  if (options())
    options()->setFormat(format);
}
RSP TorvikImageServiceLayer::interpolation() const
{
  return options() ? options()->interpolation() : RSP::BilinearInterpolation;
}
void TorvikImageServiceLayer::setInterpolation(const RSP& interpolation)
{
  if (options())
    options()->setInterpolation(interpolation);
}
MosaicRule* TorvikImageServiceLayer::mosaicRule() const { return options() ? options()->mosaicRule() : nullptr; }
void TorvikImageServiceLayer::setMosaicRule(MosaicRule* rule)
{
  if (options())
    options()->setMosaicRule(rule);
}
RasterFunction* TorvikImageServiceLayer::renderingRule() const
{
  return options() ? options()->renderingRule() : nullptr;
}
void TorvikImageServiceLayer::setRenderingRule(RasterFunction* rule)
{
  if (options())
    options()->setRenderingRule(rule);
}

bool TorvikImageServiceLayer::isTimeAware() const { return image_impl()->time_aware(); }
TimeInfo* TorvikImageServiceLayer::timeInfo() const { return image_impl()->time_info(); }
TimeExtent* TorvikImageServiceLayer::currentTimeExtent() const { return image_impl()->current_time_extent(); }
void TorvikImageServiceLayer::setCurrentTimeExtent(TimeExtent* extent)
{
  image_impl()->set_current_time_extent(extent);
}

} // namespace Gavlin
