// The WMS layer: one GetCapabilities request, read into the service's
// version, codes, formats and layer tree; then one GetMap request per view
// in the code chosen for the map, with the axis order version 1.3.0 asks.
#include "qt_api/wms_dynamic_map_service_layer.h"

#include <QUrlQuery>

#include "wms_dynamic_map_service_layer_impl.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_error.h"
#include "wms_capabilities_reader.h"
#include "wms_layer_info_impl.h"

namespace Gavlin {

// The new items go after any query items already in the address: one ending in "?map=a" asks for
// "map=a&VERSION=1.3.0&SERVICE=WMS&REQUEST=GetCapabilities". 1.3.0 is only the version asked for;
// the one used later is the one the answer states.
void Wms_dynamic_map_service_layer_impl::internal_init()
{
  QUrl url(url_, QUrl::TolerantMode);
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("VERSION"), QStringLiteral("1.3.0"));
  query.addQueryItem(QStringLiteral("SERVICE"), QStringLiteral("WMS"));
  query.addQueryItem(QStringLiteral("REQUEST"), QStringLiteral("GetCapabilities"));
  url.setQuery(query);
  // The capabilities are XML: no "f" item.
  request_description(url, false);
}

// Turns one layer of the tree into a WmsLayerInfo, then recurses into its sub-layers. The shared
// counter numbers them in document order: a root gets 0, its first sub-layer 1, that one's own
// sub-layer 2, the root's second sub-layer 3. The recursion stays bounded because the reader
// ignores layers nested deeper than max_layer_depth.
WmsLayerInfo* Wms_dynamic_map_service_layer_impl::build_(const Wms_layer_ptr& layer, int& counter)
{
  auto* impl = new Wms_layer_info_impl();
  auto* info = new WmsLayerInfo(impl, this);
  impl->name = layer->name;
  impl->title = layer->title;
  impl->legend_url = layer->legend_url;
  impl->extent = layer->extent;
  impl->spatial_reference = layer->spatial_reference;
  impl->layer_id = counter++;
  // An empty name list means no choice was made, so every layer starts visible. With the list
  // {"roads"}, a layer "rivers" starts hidden.
  info->setVisible(visible_layer_names.isEmpty() || visible_layer_names.contains(layer->name));
  for (const Wms_layer_ptr& sub : layer->sub_layers)
    impl->sub_layers.append(build_(sub, counter));
  return info;
}

// Ends in one of two ways: fail_initialization with a message, or the fields that later requests
// read are filled and the layer becomes initialized.
void Wms_dynamic_map_service_layer_impl::on_receive_connect_response(Connect_message message)
{
  try {
    const QString text = answer_text(message.response);
    // Cleared first, so that an early return leaves nothing from a previous answer.
    capabilities_ = Wms_capabilities();
    // XML cannot begin with a brace or bracket, so such an answer is JSON. If it holds no error it
    // still goes on to the reader, and the is_capabilities test decides.
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
      ServiceError error;
      error.fromJson(text);
      // An error answer ends the initialisation: left initialising, the
      // layer could never be initialised again.
      if (!error.isEmpty()) {
        fail_initialization(error.message());
        return;
      }
    }
    Wms_capabilities_reader reader;
    reader.read_capabilities(text);
    capabilities_ = reader.capabilities();
    // Catches answers whose root element is something else, such as a service exception report.
    if (!capabilities_.is_capabilities) {
      fail_initialization(QStringLiteral("Layer could not obtain service info."));
      return;
    }
    version = capabilities_.version;
    supported_crs_codes = capabilities_.supported_codes();
    supported_image_formats = capabilities_.formats;
    // A reference given by the caller fixes the code, and the extent is then looked up for that
    // code. Without one, the service's own extent decides reference, extent and code together, so
    // that the three agree.
    if (spatial_reference_given) {
      const SpatialReference sr = default_spatial_reference();
      crs_code = crs_code_for(sr, supported_crs_codes);
      const Envelope e = extent_for_code(capabilities_.root_layer, crs_code, sr, version);
      set_full_extent(e);
      set_initial_extent(e);
    } else {
      default_spatial_reference_ = capabilities_spatial_reference(capabilities_);
      const Envelope e = capabilities_extent(capabilities_);
      set_full_extent(e);
      set_initial_extent(e);
      crs_code = capabilities_.extent.code;
    }
    if (check_supported_srs) {
      QList<int> ids;
      for (const QString& code : supported_crs_codes)
        ids.append(parse_crs_code(code));
      // The list is replaced only when the service names at least two codes; with one code it
      // stays as it was.
      if (ids.size() > 1) {
        supported_spatial_references.clear();
        for (int id : ids)
          supported_spatial_references.append(SpatialReference(id));
      }
    }
    // An empty root builds no tree; while layer_infos_ is empty, visible_layers() answers with the
    // names given by the caller.
    if (capabilities_.root_layer && !capabilities_.root_layer->is_empty()) {
      int counter = 0;
      layer_infos_ = {build_(capabilities_.root_layer, counter)};
    }
    // Comes after version, crs_code and the layer tree are set, because on_request_image reads all
    // three.
    initialize_native_layer();
    set_status(LayerStatusInitialized);
    emit layer_create_complete();
  } catch (const std::exception& e) {
    // An exception from the reading or from the steps after it ends the initialisation like an
    // error answer does.
    fail_initialization(QString::fromUtf8(e.what()));
  }
}

void Wms_dynamic_map_service_layer_impl::initialize_native_layer()
{
  // Never wrapped, and the core's own request pacing.
  if (!initialize_core_image_layer(false))
    return;
  apply_scale_range(service_info_.minScale(), service_info_.maxScale());
  refresh();
}

// Chooses the code again to suit the layer's current spatial reference, unless the caller fixed
// one.
void Wms_dynamic_map_service_layer_impl::on_spatial_reference_status(
    Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status status)
{
  if (spatial_reference_given || static_cast<int>(status) != 2)
    return;
  const SpatialReference sr = spatial_reference();
  const int latest = sr.latestId();
  for (const QString& code : supported_crs_codes) {
    const int n = parse_crs_code(code);
    // Web Mercator goes by four numbers. If the layer's latest id is 3857 and the service lists
    // only 102100, a plain comparison would find no match. The first listed code that fits wins.
    const bool taken = latest == 3857 ? (n == 3857 || n == 3785 || n == 102100 || n == 102113) : n == latest;
    if (taken) {
      // Kept exactly as the service spells it, since it is sent back in GetMap.
      crs_code = code;
      return;
    }
  }
  // No listed code fits, so the code is made from the spatial reference alone.
  crs_code = crs_code_for(sr, QStringList());
}

// The entries are QPointers, which turn null when an info is deleted, so callers must test each
// element.
QList<WmsLayerInfo*> Wms_dynamic_map_service_layer_impl::layer_infos() const
{
  QList<WmsLayerInfo*> list;
  for (const QPointer<WmsLayerInfo>& info : layer_infos_)
    list.append(info);
  return list;
}

// Each layer counts by its own flag: a hidden group does not hide its sub-layers. With A hidden,
// its sub-layers A1 and A2 visible, and then B visible, the result is A1, A2, B.
QStringList Wms_dynamic_map_service_layer_impl::visible_layers() const
{
  if (layer_infos_.isEmpty())
    return visible_layer_names;
  QStringList names;
  // Depth-first over an explicit stack: the tree may be deep.
  QVector<WmsLayerInfo*> stack;
  const QList<WmsLayerInfo*> top = layer_infos();
  // Pushed in reverse, because takeLast() pops from the end and the first layer must come out
  // first.
  for (auto it = top.crbegin(); it != top.crend(); ++it)
    stack.append(*it);
  while (!stack.isEmpty()) {
    WmsLayerInfo* info = stack.takeLast();
    if (!info)
      continue;
    // A layer without a name is only a heading in WMS and cannot be requested; its sub-layers are
    // still visited below.
    if (info->isVisible() && !info->name().isEmpty())
      names.append(info->name());
    const QList<WmsLayerInfo*> subs = info->subLayers();
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
      stack.append(*it);
  }
  return names;
}

void Wms_dynamic_map_service_layer_impl::on_request_image(int width, int height, double minx, double miny, double maxx,
                                                          double maxy)
{
  emit layer_progress(0);
  const Envelope requested(minx, miny, maxx, maxy, spatial_reference());
  const Layer_map_host* host = map_host();
  // Without a host the extent is treated as not wrapping.
  const Envelope adjusted =
      adjust_for_wrap_around(requested, spatial_reference(), host && host->host_wraps_around()).extent;
  // For EPSG:4326 under 1.3.0, x from -10 to 30 and y from 40 to 60 goes out as BBOX 40,-10,60,30.
  // The unswapped extent is kept too, and both are handed to image_message.
  const Envelope sent = needs_axis_swap(version, crs_code) ? swap_axes(adjusted) : adjusted;
  store_request_extent(sent);

  Tile_request_message message = image_message(4, QString(), sent, adjusted);
  QHash<QString, QString>& p = message.parameters;
  if (!version.isEmpty())
    p.insert(QStringLiteral("VERSION"), version);
  p.insert(QStringLiteral("SERVICE"), QStringLiteral("WMS"));
  p.insert(QStringLiteral("REQUEST"), QStringLiteral("GetMap"));
  // Document order: the service draws the listed layers in this order.
  const QStringList layers = visible_layers();
  p.insert(QStringLiteral("LAYERS"), layers.join(QLatin1Char(',')));
  // Version 1.3.0 renamed SRS to CRS. Any other version, an empty one included, gets the older
  // name.
  p.insert(version == QLatin1String("1.3.0") ? QStringLiteral("CRS") : QStringLiteral("SRS"), crs_code);
  p.insert(QStringLiteral("BBOX"), bbox_text(sent.xMin(), sent.yMin(), sent.xMax(), sent.yMax()));
  p.insert(QStringLiteral("WIDTH"), QString::number(width));
  p.insert(QStringLiteral("HEIGHT"), QString::number(height));
  p.insert(QStringLiteral("TRANSPARENT"), transparent ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
  // One empty style per layer asks for the default styles: three layers give ",,". The max keeps
  // the length from going negative when no layer is visible.
  p.insert(QStringLiteral("STYLES"), QString(std::max(0, static_cast<int>(layers.size()) - 1), QLatin1Char(',')));
  p.insert(QStringLiteral("FORMAT"), image_format.isEmpty() ? QStringLiteral("image/png") : image_format);
  const Image_view view = current_view(width, height);
  // The item is left out when the render resolution is unknown or zero; otherwise the lower value
  // is sent, so 192 and 96 give "96".
  if (view.render_ppi > 0.0f)
    p.insert(QStringLiteral("dpi"), QString::number(std::min(view.render_ppi, view.engine_ppi), 'g', 6));
  emit signal_tile_request(message);
}

// Describes the layers as JSON, so that the collection is filled by its own parser. Entries cover
// the top layers and their direct sub-layers.
LayerLegendInfoCollection Wms_dynamic_map_service_layer_impl::legend()
{
  QVariantList entries;
  auto entry = [this](WmsLayerInfo* info) {
    // A layer without a legend address keeps its entry, with an empty legend list.
    QVariantList items;
    if (!info->legendURL().isEmpty())
      items.append(QVariantMap{{QStringLiteral("url"), info->legendURL()},
                               {QStringLiteral("contentType"), QStringLiteral("image/png")}});
    return QVariantMap{{QStringLiteral("layerId"), info->layerId()},
                       {QStringLiteral("layerName"), info->name()},
                       {QStringLiteral("layerType"), QStringLiteral("WMS Layer")},
                       {QStringLiteral("minScale"), min_scale()},
                       {QStringLiteral("maxScale"), max_scale()},
                       {QStringLiteral("legend"), items}};
  };
  for (WmsLayerInfo* top : layer_infos()) {
    if (!top)
      continue;
    entries.append(entry(top));
    for (WmsLayerInfo* sub : top->subLayers())
      if (sub)
        entries.append(entry(sub));
  }
  LayerLegendInfoCollection collection;
  try {
    collection.fromJson(variant_map_to_json(QVariantMap{{QStringLiteral("layers"), entries}}), QString());
  } catch (const std::exception&) {
    // Starts afresh, so that nothing half-read before the exception is returned.
    collection = LayerLegendInfoCollection();
    collection.fromJson(QString(), QString());
  }
  return collection;
}

// --- Public ---

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(QObject* parent)
    : DynamicLayer(new Wms_dynamic_map_service_layer_impl(), parent)
{
  // The other constructors all delegate down to this one, so the connections are made once per
  // object.
  initConnections();
}

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(const QString& url, QObject* parent)
    : WmsDynamicMapServiceLayer(parent)
{
  setUrl(url);
}

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(const QString& url, const bool& checkSupportedSRs, QObject* parent)
    : WmsDynamicMapServiceLayer(url, parent)
{
  wms_impl()->check_supported_srs = checkSupportedSRs;
}

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(const QString& url, const SpatialReference& spatialReference,
                                                     QObject* parent)
    : WmsDynamicMapServiceLayer(url, parent)
{
  impl_->set_default_spatial_reference(spatialReference);
  // An empty reference counts as not given, which leaves the choice to the service's answer.
  wms_impl()->spatial_reference_given = !spatialReference.isEmpty();
}

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(const QString& url, const SpatialReference& spatialReference,
                                                     const bool& checkSupportedSRs, const QStringList& visibleLayers,
                                                     UserCredentials* credentials, QObject* parent)
    : WmsDynamicMapServiceLayer(url, spatialReference, parent)
{
  wms_impl()->check_supported_srs = checkSupportedSRs;
  wms_impl()->visible_layer_names = visibleLayers;
  // Null credentials leave the layer's own setting untouched.
  if (credentials)
    impl_->set_credentials(credentials);
}

WmsDynamicMapServiceLayer::WmsDynamicMapServiceLayer(const QString& url, const QStringList& visibleLayers,
                                                     QObject* parent)
    : WmsDynamicMapServiceLayer(url, parent)
{
  wms_impl()->visible_layer_names = visibleLayers;
}

// The map hears of the removal while this class's slots still exist.
WmsDynamicMapServiceLayer::~WmsDynamicMapServiceLayer() { leave_map_(); }

Wms_dynamic_map_service_layer_impl* WmsDynamicMapServiceLayer::wms_impl() const
{
  // The cast holds because the constructor passes the base class exactly this type.
  return static_cast<Wms_dynamic_map_service_layer_impl*>(impl_);
}

void WmsDynamicMapServiceLayer::setUrl(const QString& url) { wms_impl()->set_url(url); }
QString WmsDynamicMapServiceLayer::version() const { return wms_impl()->version; }
QString WmsDynamicMapServiceLayer::imageFormat() const { return wms_impl()->image_format; }
// Only stored, with no check against the supported formats; the next request uses it, and an empty
// string means image/png there.
void WmsDynamicMapServiceLayer::setImageFormat(const QString& format) { wms_impl()->image_format = format; }
QStringList WmsDynamicMapServiceLayer::supportedImageFormats() const { return wms_impl()->supported_image_formats; }
QList<WmsLayerInfo*> WmsDynamicMapServiceLayer::layers() const { return wms_impl()->layer_infos(); }

// The match is exact and case-sensitive. A top layer is tested before its sub-layers, so it wins
// when both share a name; null means no match.
WmsLayerInfo* WmsDynamicMapServiceLayer::layer(const QString& name) const
{
  for (WmsLayerInfo* top : layers()) {
    if (!top)
      continue;
    if (top->name() == name)
      return top;
    if (WmsLayerInfo* sub = top->subLayer(name))
      return sub;
  }
  return nullptr;
}

QStringList WmsDynamicMapServiceLayer::visibleLayers() const { return wms_impl()->visible_layers(); }
bool WmsDynamicMapServiceLayer::isCheckSupportedSRs() const { return wms_impl()->check_supported_srs; }
QList<SpatialReference> WmsDynamicMapServiceLayer::supportedSpatialReferences() const
{
  // Filled from the service only when the check was asked for at construction.
  return wms_impl()->supported_spatial_references;
}
bool WmsDynamicMapServiceLayer::isTransparent() const { return wms_impl()->transparent; }
void WmsDynamicMapServiceLayer::setTransparent(const bool& transparent) { wms_impl()->transparent = transparent; }
LayerLegendInfoCollection WmsDynamicMapServiceLayer::legend() { return impl_->legend(); }
// Can change after initialisation, when on_spatial_reference_status picks another code.
QString WmsDynamicMapServiceLayer::crsCode() const { return wms_impl()->crs_code; }

} // namespace Gavlin
