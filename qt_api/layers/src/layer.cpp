// The public layer: a thin forwarder to its private object, with the fixed
// answers of a layer made without one.
#include "qt_api/layer.h"

#include "qt_api/internal/layer_impl.h"

namespace Gavlin {

// Passes calls on to a Layer_impl held as a Qt child, and gives a fixed answer or does nothing
// when there is none. Signals run the other way: initConnections relays the private object's
// completion, error and progress signals as the layer's own. Destruction first takes the layer off
// its map's host, while the private object still exists to name that host.
Layer::Layer(QObject* parent) : Object(parent) {}

Layer::Layer(Layer_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  // impl must not be null here. As a Qt child it is deleted by the QObject base destructor, after
  // the body of ~Layer has run, so leave_map_ can still use it.
  impl_->setParent(this);
  initConnections();
}

Layer::~Layer() { leave_map_(); }

void Layer::leave_map_()
{
  if (!impl_)
    return;
  // The host is null when the layer is on no map, and then there is nothing to leave.
  if (Layer_map_host* host = impl_->map_host())
    host->host_remove_layer(this);
}

void Layer::initConnections()
{
  if (!impl_)
    return;
  // Registered under its fully qualified name, so that queued connections and QVariant can carry
  // the type.
  qRegisterMetaType<Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status>(
      "Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status");
  // Disconnected first, so that a second call never doubles a connection.
  disconnect(impl_, &Layer_impl::layer_create_complete, this, &Layer::layerCreateComplete);
  connect(impl_, &Layer_impl::layer_create_complete, this, &Layer::layerCreateComplete);
  disconnect(impl_, &Layer_impl::layer_create_error, this, &Layer::layerCreateError);
  connect(impl_, &Layer_impl::layer_create_error, this, &Layer::layerCreateError);
  disconnect(impl_, &Layer_impl::layer_progress, this, &Layer::layerProgress);
  connect(impl_, &Layer_impl::layer_progress, this, &Layer::layerProgress);
}

// Real ids are counted up from 0, so -1 cannot be mistaken for the first layer.
int Layer::layerId() const { return impl_ ? impl_->layer_id() : -1; }
LayerStatus Layer::status() const { return impl_ ? impl_->status() : LayerStatusUninitialized; }
bool Layer::isReady() const { return impl_ && impl_->status() == LayerStatusInitialized; }
UserCredentials* Layer::credentials() const { return impl_ ? impl_->credentials() : nullptr; }

// Layer_impl accepts new credentials only while the status is uninitialized or errored; at other
// times the call changes nothing.
void Layer::setCredentials(UserCredentials* credentials)
{
  if (impl_)
    impl_->set_credentials(credentials);
}

void Layer::reinitialize(UserCredentials* credentials)
{
  // An initialized layer is left as it is, credentials included.
  if (!impl_ || impl_->status() == LayerStatusInitialized)
    return;
  // The status goes back first because set_credentials ignores its argument in any status but
  // uninitialized or errored, and because complete_without_service reports an error unless it
  // starts from uninitialized.
  impl_->set_status(LayerStatusUninitialized);
  impl_->set_credentials(credentials);
  impl_->initialize();
}

Map* Layer::map() const { return impl_ ? impl_->map() : nullptr; }

void Layer::setMap(Map* map)
{
  if (impl_)
    impl_->set_map(map);
}

QString Layer::name() const { return impl_ ? impl_->name() : QString(); }

void Layer::setName(const QString& name)
{
  if (impl_)
    impl_->set_name(name);
}

// These three texts are plain fields of the private object, read and written directly with no
// effect on the core layer.
QString Layer::description() const { return impl_ ? impl_->description : QString(); }
QString Layer::copyrightText() const { return impl_ ? impl_->copyright_text : QString(); }
QString Layer::serviceDescription() const { return impl_ ? impl_->service_description : QString(); }

void Layer::setDescription(const QString& text)
{
  if (impl_)
    impl_->description = text;
}

void Layer::setCopyrightText(const QString& text)
{
  if (impl_)
    impl_->copyright_text = text;
}

void Layer::setServiceDescription(const QString& text)
{
  if (impl_)
    impl_->service_description = text;
}

bool Layer::visible() const { return impl_ && impl_->visible(); }

void Layer::setVisible(bool visible)
{
  if (impl_)
    impl_->set_visible(visible);
}

// Fully opaque is the answer without a private object, the same value that create_core_layer
// treats as needing no change.
double Layer::opacity() const { return impl_ ? impl_->opacity() : 1.0; }

void Layer::setOpacity(double opacity)
{
  if (impl_)
    impl_->set_opacity(opacity);
}

QList<double> Layer::resolutionList() const { return impl_ ? impl_->resolutions() : QList<double>(); }
SpatialReference Layer::spatialReference() const { return impl_ ? impl_->spatial_reference() : SpatialReference(); }

void Layer::setDefaultSpatialReference(const SpatialReference& sr)
{
  if (impl_)
    impl_->set_default_spatial_reference(sr);
}

Envelope Layer::extent() const { return impl_ ? impl_->extent() : Envelope(); }
Envelope Layer::fullExtent() const { return impl_ ? impl_->full_extent() : Envelope(); }

void Layer::setFullExtent(const Envelope& extent)
{
  if (impl_)
    impl_->set_full_extent(extent);
}

Envelope Layer::initialExtent() const { return impl_ ? impl_->initial_extent() : Envelope(); }

void Layer::setInitialExtent(const Envelope& extent)
{
  if (impl_)
    impl_->set_initial_extent(extent);
}

// The call may settle the type: Layer_impl works it out from the core layer and remembers it, so
// an answer given before the core layer exists can differ from a later one.
LayerType Layer::layerType() const { return impl_ ? static_cast<LayerType>(impl_->layer_type()) : LayerTypeNoType; }
int Layer::progress() const { return impl_ ? impl_->last_progress() : -1; }

SpatialReference Layer::defaultSpatialReference() const
{
  return impl_ ? impl_->default_spatial_reference() : SpatialReference();
}

LayerLegendInfoCollection Layer::legend() { return impl_ ? impl_->legend() : LayerLegendInfoCollection(); }
// 0.0 also stands for a scale that was never set, so callers cannot tell the two cases apart from
// this value.
double Layer::maxScale() const { return impl_ ? impl_->max_scale() : 0.0; }
double Layer::minScale() const { return impl_ ? impl_->min_scale() : 0.0; }

void Layer::setMaxScale(const double& scale)
{
  if (impl_)
    impl_->set_max_scale(scale);
}

void Layer::setMinScale(const double& scale)
{
  if (impl_)
    impl_->set_min_scale(scale);
}

// Without a private object the answer is -1.0, whereas Layer_impl itself gives 0.0 when the layer
// has no map host.
double Layer::resolution() const { return impl_ ? impl_->resolution() : -1.0; }
QString Layer::url() const { return impl_ ? impl_->url() : QString(); }

void Layer::initialize()
{
  if (impl_)
    impl_->initialize();
}

QImage Layer::thumbnail() const { return impl_ ? impl_->thumbnail() : QImage(); }

void Layer::setThumbnail(const QImage& image)
{
  if (impl_)
    impl_->set_thumbnail(image);
}

} // namespace Gavlin
