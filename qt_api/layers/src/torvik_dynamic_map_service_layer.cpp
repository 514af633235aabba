// The map service layer drawn through "/export": its description is read
// once, then every view the core asks for becomes one export request on
// the layer's network thread, and only the newest answer is placed.
#include "qt_api/torvik_dynamic_map_service_layer.h"

#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include "qt_api/gp_job_resource.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/service_error.h"
#include "torvik_dynamic_map_service_impl.h"

namespace Gavlin {

Torvik_dynamic_map_service_impl::Torvik_dynamic_map_service_impl(QObject* parent)
    : Dynamic_layer_impl(LayerTypeTorvikDynamicMapService, parent)
{
}

// The flag is set before the wait so that a refresh task still queued in the thread pool returns
// at its first check instead of starting requests. The wait has to happen in this destructor
// because each task captures this and goes on to call Dynamic_layer_impl::refresh(), which needs
// the object whole.
Torvik_dynamic_map_service_impl::~Torvik_dynamic_map_service_impl()
{
  destroyed_ = true;
  wait_for_background_tasks();
}

void Torvik_dynamic_map_service_impl::init(bool visible, const QList<int>&, const QString& name, double)
{
  set_visible(visible);
  set_name(name);
}

LayerLegendInfoCollection Torvik_dynamic_map_service_impl::legend()
{
  // The service draws the legend of the overrides the exports carry.
  return fetch_legend(url_, dynamic_layers_json_());
}

// Turns the guarded pointers into plain ones. A sub-layer that has been deleted meanwhile stays in
// the list as null, so callers must test each entry: with three sub-layers and the second deleted,
// the list still has three entries and the middle one is null.
QList<MapServiceLayerInfo*> Torvik_dynamic_map_service_impl::sub_layers() const
{
  QList<MapServiceLayerInfo*> list;
  for (const QPointer<MapServiceLayerInfo>& layer : sub_layers_)
    list.append(layer);
  return list;
}

// False until the description has been read, and also false for a job's result parameter, whatever
// the service says. The override methods, the export and refresh() rely on this one test.
bool Torvik_dynamic_map_service_impl::dynamic_layers_supported() const
{
  return status() == LayerStatusInitialized && !gp_parameter_result_ && service_info_.isDynamicLayersSupported();
}

bool Torvik_dynamic_map_service_impl::time_aware() const
{
  return status() == LayerStatusInitialized && !gp_parameter_result_ && service_info_.timeInfo() != nullptr;
}

// Fills the collection on first use with one override per live sub-layer, each starting from that
// sub-layer's present visibility. Before initialization, or without service support, the
// collection is returned as it is. The caller gets the member itself, so edits through the
// reference are kept but start no refresh.
DynamicLayerInfoCollection& Torvik_dynamic_map_service_impl::dynamic_layer_infos()
{
  if (dynamic_layer_infos_.isEmpty() && dynamic_layers_supported()) {
    for (MapServiceLayerInfo* layer : sub_layers())
      if (layer)
        dynamic_layer_infos_.add(new DynamicLayerInfo(layer->layerId(), layer->isVisible(), this));
  }
  return dynamic_layer_infos_;
}

// A call made before the layer is initialized has no effect, since support is not known until
// then. Unlike edits through dynamic_layer_infos(), a replaced collection is shown at once.
void Torvik_dynamic_map_service_impl::set_dynamic_layer_infos(const DynamicLayerInfoCollection& infos)
{
  if (!dynamic_layers_supported())
    return;
  dynamic_layer_infos_ = infos;
  refresh();
}

// Filled on first use like the overrides, but without a support check. Before the description is
// read there are no sub-layers, so the collection stays empty and the next call tries again.
LayerTimeOptionsCollection& Torvik_dynamic_map_service_impl::layer_time_options()
{
  if (layer_time_options_.isEmpty()) {
    for (MapServiceLayerInfo* layer : sub_layers())
      if (layer)
        layer_time_options_.add(new LayerTimeOptions(layer->layerId(), this));
  }
  return layer_time_options_;
}

void Torvik_dynamic_map_service_impl::set_time_interval(TimeExtent* interval)
{
  // Held through a QPointer, so the layer does not own the interval and sees null once it is
  // deleted. Passing null removes the time limit, because export_state() writes a time only when
  // an interval is there.
  time_interval_ = interval;
  refresh();
}

void Torvik_dynamic_map_service_impl::internal_init() { request_description(QUrl(url_, QUrl::TolerantMode), true); }

// Takes the description to one of two ends: fail_initialization() with a message, or the
// initialized status followed by layer_create_complete. The error check comes first because an
// error answer is JSON too and would otherwise be read as a description.
void Torvik_dynamic_map_service_impl::on_receive_connect_response(Connect_message message)
{
  try {
    const QString text = answer_text(message.response);
    ServiceError error;
    error.fromJson(text);
    if (!error.isEmpty()) {
      fail_initialization(error.message());
      return;
    }
    // Starts from an empty object so that values from an earlier answer cannot remain where the
    // new one is silent.
    service_info_ = MapServiceInfo();
    service_info_.fromJson(text, url_);
    // A page that is no JSON object (a sign-in page, a proxy's error) is
    // no description, whatever the reader made of it.
    QVariantMap document;
    if (!json_to_variant_map(document, text) || service_info_.isEmpty()) {
      fail_initialization(QStringLiteral("Layer could not obtain service info."));
      return;
    }
    copyright_text = service_info_.copyrightText();
    description = service_info_.description();
    service_description = service_info_.serviceDescription();
    // A name that was already given wins; the service's map name only fills an empty one.
    if (core_layer_ && core_layer_->name().empty())
      set_name(service_info_.mapName());

    Envelope full;
    SpatialReference sr;
    if (gp_parameter_result_) {
      // A job's result parameter describes its map image, extent and all.
      GPMapImage image;
      // GPMapImage reads JSON text, so the nested object is written back to text first. A job
      // result has a single extent, which serves as both the initial and the full one.
      image.fromJson(variant_map_to_json(document.value(QStringLiteral("mapImage")).toMap()));
      initial_extent_ = image.extent();
      full = image.extent();
      sr = image.spatialReference();
    } else {
      initial_extent_ = service_info_.initialExtent();
      // The layer asks for PNG32 only; the service's list just confirms it.
      const QString formats = service_info_.supportedImageFormatTypes();
      if (formats.isEmpty() || !formats.toLower().contains(image_format_))
        image_format_ = QStringLiteral("png32");
      for (const LOD& lod : service_info_.tileInfo().lods())
        resolutions_.append(lod.resolution());
      sub_layers_.clear();
      QList<int> ids;
      for (MapServiceLayerInfo* layer : service_info_.layers()) {
        // Null entries are kept here but add no id, so this list can be longer than ids.
        sub_layers_.append(layer);
        if (layer)
          ids.append(layer->layerId());
      }
      layer_time_options_.setLayerIds(ids);
      dynamic_layer_infos_.setLayerIds(ids);
      full = service_info_.fullExtent();
      sr = service_info_.spatialReference();
    }
    // Both branches above meet here. The spatial reference is tested first, so an answer that
    // lacks it and the extent reports only the spatial reference.
    if (sr.isEmpty()) {
      fail_initialization(QStringLiteral("Layer does not have a valid spatial reference."));
      return;
    }
    if (full.isEmpty()) {
      fail_initialization(QStringLiteral("Layer does not have a valid full extent."));
      return;
    }
    set_initial_extent(initial_extent_);
    set_full_extent(full);
    default_spatial_reference_ = sr;
    // dynamic_layers_supported() and time_aware() answer false until this status is set, so an
    // export prepared earlier would carry neither overrides nor time. The signal comes last, so
    // its listeners find the native layer made and the scale range applied.
    set_status(LayerStatusInitialized);
    initialize_native_layer();
    apply_scale_range(service_info_.minScale(), service_info_.maxScale());
    emit layer_create_complete();
  } catch (const std::exception& e) {
    fail_initialization(QString::fromUtf8(e.what()));
  }
}

QString Torvik_dynamic_map_service_impl::dynamic_layers_json_() const
{
  if (!dynamic_layers_supported())
    return QString();
  // Reads the member and not dynamic_layer_infos(), which would fill it. As long as nobody has
  // asked for or set overrides, the export carries none.
  const QList<DynamicLayerInfo*> visible = dynamic_layer_infos_.visibleList();
  if (visible.isEmpty())
    return QString();
  QVariantList list;
  for (DynamicLayerInfo* info : visible)
    list.append(info->toVariantMap());
  return variant_list_to_json(list);
}

// Not const, because layer_time_options() may fill the collection. Once the layer is time-aware,
// every live sub-layer therefore gets an entry even if no options were ever set.
QString Torvik_dynamic_map_service_impl::layer_time_options_json_()
{
  if (!time_aware())
    return QString();
  // One level: each sub-layer id names its options directly.
  QVariantMap options;
  for (LayerTimeOptions* entry : layer_time_options().timeOptionsList()) {
    if (!entry)
      continue;
    QVariantMap value;
    // An entry without time options still goes in, as an empty object: sub-layer 3 then appears
    // under the key "3" with nothing inside.
    if (TimeOptions* time_options = entry->timeOptions())
      json_to_variant_map(value, time_options->toJson());
    options.insert(QString::number(entry->layerId()), value);
  }
  return variant_map_to_json(options);
}

// Leaves layer_time_options unset, since building that text can change the collection and this
// method is const; on_request_image() adds it.
Export_request_state Torvik_dynamic_map_service_impl::export_state(int width, int height) const
{
  Export_request_state state;
  // Assigns only the Image_view part of the state; the export fields that follow are filled one by
  // one.
  static_cast<Image_view&>(state) = current_view(width, height);
  state.image_format = image_format_;
  state.dynamic_layers = dynamic_layers_json_();
  if (time_aware() && time_interval_)
    state.time = time_interval_->toString();
  for (MapServiceLayerInfo* layer : sub_layers()) {
    if (layer)
      state.sub_layers.append({layer->layerId(), layer->isVisible(), layer->subLayerIds()});
  }
  return state;
}

// Builds the request and hands it on by signal; no image is fetched here. The message carries both
// the extent asked for and the adjusted one.
void Torvik_dynamic_map_service_impl::on_request_image(int width, int height, double minx, double miny, double maxx,
                                                       double maxy)
{
  emit layer_progress(0);
  const Envelope requested(minx, miny, maxx, maxy, spatial_reference());
  const Envelope adjusted = adjust_and_store_request(requested);
  Export_request_state state = export_state(width, height);
  state.layer_time_options = layer_time_options_json_();
  Tile_request_message message = image_message(3, QStringLiteral("/export"), adjusted, requested);
  message.parameters = export_parameters(state);
  emit signal_tile_request(message);
}

// Works in two steps: the override definitions are gathered on the calling thread, then a pool
// task sends them one at a time, waiting for each answer, and refreshes the layer. Without
// overrides the task goes straight to the refresh.
void Torvik_dynamic_map_service_impl::refresh()
{
  // The worker gets copies made here: the layer's thread may replace the
  // sub-layers and the overrides while it runs.
  QStringList definitions;
  if (dynamic_layers_supported() && !dynamic_layer_infos_.isEmpty()) {
    for (MapServiceLayerInfo* layer : sub_layers()) {
      if (!layer)
        continue;
      DynamicLayerInfo* info = dynamic_layer_infos_.get(layer->layerId());
      definitions.append(info ? variant_map_to_json(info->toVariantMap()) : QString());
    }
  }
  const QString url = url_;
  const int id = layer_id();
  // Only the pointer is captured, unlike the url and the definitions, so the credentials must
  // outlive the task.
  UserCredentials* creds = credentials();
  // Registering the task is what lets the destructor wait for it; a task started without this
  // could run on after the object is gone.
  add_background_task(QtConcurrent::run([this, definitions, url, id, creds] {
    if (destroyed_)
      return;
    if (!definitions.isEmpty()) {
      Network_manager manager;
      // If the manager cannot start, the definitions are skipped but the layer is still refreshed
      // below.
      if (manager.initialize()) {
        for (const QString& definition : definitions) {
          QUrl target;
          if (!definition.isEmpty()) {
            target = QUrl(url + QStringLiteral("/dynamicLayer"));
            QUrlQuery query;
            // The JSON is percent-encoded first so that characters such as & or + inside it are
            // not taken for query syntax: {"id":3} becomes %7B%22id%22%3A3%7D.
            query.addQueryItem(QStringLiteral("layer"), QString::fromUtf8(QUrl::toPercentEncoding(definition)));
            target.setQuery(query);
          }
          Connect_message message;
          message.status = 1;
          message.request_type = 3;
          message.id = id;
          message.url = target;
          message.credentials = creds;
          // Whatever the service answers, the export that follows shows it.
          (void)manager.send_connect_message_and_wait(message);
        }
      }
    }
    // The base class must be named here. A plain refresh() would call this override again and
    // start one task after another without end.
    if (!destroyed_)
      Dynamic_layer_impl::refresh();
  }));
}

// --- Public ---

TorvikDynamicMapServiceLayer::TorvikDynamicMapServiceLayer(QObject* parent)
    : DynamicLayer(new Torvik_dynamic_map_service_impl(), parent)
{
  // The other constructors all delegate to this one, so the connections are made once per layer.
  initConnections();
}

TorvikDynamicMapServiceLayer::TorvikDynamicMapServiceLayer(const QString& url, QObject* parent)
    : TorvikDynamicMapServiceLayer(parent)
{
  setUrl(url);
}

TorvikDynamicMapServiceLayer::TorvikDynamicMapServiceLayer(const QString& url, UserCredentials* credentials,
                                                           QObject* parent)
    : TorvikDynamicMapServiceLayer(url, parent)
{
  if (credentials)
    impl_->set_credentials(credentials);
}

// With index -1 the layer shows the whole job through the map service beside the geoprocessing
// service: "Roads/GPServer/Trace" and job j7 give "Roads/MapServer/jobs/j7", read as an ordinary
// description. Any other index addresses one output parameter, whose answer holds a "mapImage"
// instead, hence the flag set at the end.
TorvikDynamicMapServiceLayer::TorvikDynamicMapServiceLayer(const QString& url, const GPJobResource& jobResource,
                                                           const int& index, QObject* parent)
    : TorvikDynamicMapServiceLayer(parent)
{
  if (index == -1) {
    setUrl(
        QStringLiteral("%1MapServer/jobs/%2").arg(url.split(QStringLiteral("GPServer")).value(0), jobResource.jobId()));
    return;
  }
  // An index without a parameter gives a URL the service refuses, not a
  // read past the list.
  const QList<GPJobParameter> outputs = jobResource.outputParameters();
  const QString param = index >= 0 && index < outputs.size() ? outputs[index].paramURL() : QString();
  // One arg() call with all three values replaces the markers in a single pass, so a "%20" inside
  // the url is not mistaken for a marker, as it could be with chained calls.
  setUrl(QStringLiteral("%1/jobs/%2/%3").arg(url, jobResource.jobId(), param));
  service_impl()->set_gp_parameter_result(true);
}

// The map hears of the removal while this class's slots still exist.
TorvikDynamicMapServiceLayer::~TorvikDynamicMapServiceLayer() { leave_map_(); }

Torvik_dynamic_map_service_impl* TorvikDynamicMapServiceLayer::service_impl() const
{
  // An unchecked cast, valid because the constructor that all others reach creates exactly this
  // type.
  return static_cast<Torvik_dynamic_map_service_impl*>(impl_);
}

LayerLegendInfoCollection TorvikDynamicMapServiceLayer::legend() { return impl_->legend(); }
void TorvikDynamicMapServiceLayer::initialize() { impl_->initialize(); }
void TorvikDynamicMapServiceLayer::refresh() { service_impl()->refresh(); }
void TorvikDynamicMapServiceLayer::setUrl(const QString& url) { service_impl()->set_url(url); }
QList<MapServiceLayerInfo*> TorvikDynamicMapServiceLayer::layers() const { return service_impl()->sub_layers(); }

// Skips sub-layers that have been deleted and returns null when the id is unknown, which includes
// every call made before the description is read.
MapServiceLayerInfo* TorvikDynamicMapServiceLayer::subLayer(const int& id) const
{
  for (MapServiceLayerInfo* layer : layers())
    if (layer && layer->layerId() == id)
      return layer;
  return nullptr;
}

// The name must match exactly, case included. If several sub-layers share a name, the first in
// service order is returned; use the id to tell them apart.
MapServiceLayerInfo* TorvikDynamicMapServiceLayer::subLayer(const QString& name) const
{
  for (MapServiceLayerInfo* layer : layers())
    if (layer && layer->name() == name)
      return layer;
  return nullptr;
}

bool TorvikDynamicMapServiceLayer::isDynamicLayersSupported() const
{
  return service_impl()->dynamic_layers_supported();
}

DynamicLayerInfoCollection& TorvikDynamicMapServiceLayer::dynamicLayerInfos()
{
  return service_impl()->dynamic_layer_infos();
}

void TorvikDynamicMapServiceLayer::setDynamicLayerInfos(const DynamicLayerInfoCollection& infos)
{
  service_impl()->set_dynamic_layer_infos(infos);
}

bool TorvikDynamicMapServiceLayer::isTimeAware() const { return service_impl()->time_aware(); }

TimeInfo* TorvikDynamicMapServiceLayer::timeInfo() const
{
  // The test also hides time information for a job result or a layer not yet initialized.
  return isTimeAware() ? service_impl()->service_info().timeInfo() : nullptr;
}

TimeExtent* TorvikDynamicMapServiceLayer::timeExtent() const
{
  TimeInfo* info = timeInfo();
  return info ? info->timeExtent() : nullptr;
}

TimeExtent* TorvikDynamicMapServiceLayer::timeInterval() const { return service_impl()->time_interval(); }
void TorvikDynamicMapServiceLayer::setTimeInterval(TimeExtent* interval)
{
  service_impl()->set_time_interval(interval);
}

LayerTimeOptionsCollection& TorvikDynamicMapServiceLayer::layerTimeOptionsCollection()
{
  return service_impl()->layer_time_options();
}

// Stores the options without a refresh, so they show from the next export on. An empty collection
// is filled with default entries again when next read.
void TorvikDynamicMapServiceLayer::setLayerTimeOptionsCollection(const LayerTimeOptionsCollection& options)
{
  service_impl()->set_layer_time_options(options);
}

} // namespace Gavlin
