// The map's layers: the public list mirrors the core map's, a layer is
// bound to the core map once both exist, and the map follows each layer's
// initialisation (its resolutions, its spatial reference, its progress).
#include "map_impl.h"

#include "qt_api/internal/layer_impl.h"
#include "map_renderer/map.h"
#include "qt_api/layer.h"
#include "qt_api/map.h"

#include <stdexcept>

namespace Gavlin {

namespace {

bool is_group(const Layer* layer)
{
  const LayerType type = layer->layerType();
  return type == LayerTypeGroup || type == LayerTypeMessageGroup;
}

} // namespace

// Appends for a negative index. The layer enters layers_ only after the core map has taken it,
// which keeps indices equal in both lists; remove_layer and move_layer use one index for both.
bool Map_impl::bind_layer_(Layer* layer, int index)
{
  Layer_impl* impl = layer->getImpl();
  // The host is set and the signals are connected before initialize, so a layer that asks for its
  // map or completes during that call is served.
  impl->set_map_host(qobject_cast<Map*>(parent()), this);
  connect(impl, &Layer_impl::layer_create_complete, this, &Map_impl::on_layer_initialize_complete,
          Qt::UniqueConnection);
  connect(impl, &Layer_impl::layer_progress, this, &Map_impl::on_layer_stream_progress, Qt::UniqueConnection);
  if (!layer->isReady() && layer->status() != LayerStatusErrored)
    layer->initialize();
  hand_time_interval_(layer);
  const int at = index < 0 ? layers_.size() : index;
  bool inserted = false;
  if (core_map_ && impl->core_layer()) {
    try {
      // The end of the list is passed as -1: with three layers, index 3 or -1 sends -1, while
      // index 1 is sent unchanged.
      inserted = core_map_->insert_layer(impl->core_layer(), at == layers_.size() ? -1 : at);
    } catch (const std::exception&) {
      // A throwing core map counts as a refusal, so the clean-up below runs and the caller just
      // gets false.
      inserted = false;
    }
  }
  if (!inserted) {
    // A refused layer must stay free to be added later (to this map once
    // its item exists, or to another): it keeps no binding or connection.
    unbind_refused_(impl);
    return false;
  }
  layers_.insert(at, layer);
  return true;
}

void Map_impl::unbind_refused_(Layer_impl* impl)
{
  disconnect(impl, &Layer_impl::layer_create_complete, this, &Map_impl::on_layer_initialize_complete);
  disconnect(impl, &Layer_impl::layer_progress, this, &Map_impl::on_layer_stream_progress);
  // The host is cleared only if it is still this map, so a binding to another one is left alone.
  if (impl->map_host() == this)
    impl->set_map_host(nullptr, nullptr);
}

bool Map_impl::insert_layer(Layer* layer, int index)
{
  // A layer that already has a map is refused; it must be removed there first.
  if (!layer || !layer->getImpl() || layer->type() == LayerTypeNoType || layer->getImpl()->map())
    return false;
  // Positions lie within the list: anything else is refused.
  if (index < -1 || index > layers_.size())
    return false;
  return bind_layer_(layer, index);
}

bool Map_impl::set_layers(const QList<Layer*>& layers)
{
  // Removal comes first, so layers already in this map are released before the checks below. The
  // argument must therefore not be a reference to layers_ itself, which is emptied here.
  remove_all();
  bool all = true;
  for (Layer* layer : layers) {
    // A layer of another map would bind one core layer to two core maps.
    if (!layer || !layer->getImpl() || layers_.contains(layer) || layer->getImpl()->map()) {
      // A refused entry, including a repeat within the given list, makes the result false but does
      // not stop the rest from being added.
      all = false;
      continue;
    }
    // bind_layer_ stands on the left so that it runs even when all is already false; the other way
    // round, && would skip it.
    all = bind_layer_(layer, -1) && all;
  }
  return all;
}

bool Map_impl::move_layer(int from, int to)
{
  // The core map decides first, and the list here follows only a move it accepted. Moving 0 to 2
  // turns A, B, C into B, C, A.
  if (!core_map_ || !core_map_->move_layer(from, to))
    return false;
  if (from != to && from >= 0 && from < layers_.size() && to >= 0 && to < layers_.size())
    layers_.move(from, to);
  return true;
}

// Ignores an index outside the list, which lets callers pass the -1 of a failed indexOf. The layer
// object itself is not deleted here.
void Map_impl::remove_layer(int index)
{
  if (index < 0 || index >= layers_.size())
    return;
  Layer* layer = layers_.at(index);
  if (Layer_impl* impl = layer->getImpl()) {
    if (is_group(layer)) {
      // Group layers bring their sub-layers with the group module.
    }
    disconnect(impl, &Layer_impl::layer_create_complete, this, &Map_impl::on_layer_initialize_complete);
    disconnect(impl, &Layer_impl::layer_progress, this, &Map_impl::on_layer_stream_progress);
    impl->reset_map_binding();
  }
  if (core_map_) {
    try {
      core_map_->remove_layer(index);
    } catch (const std::out_of_range&) {
      // An index the core map no longer holds: only the list here is left to follow.
    }
  }
  layers_.removeAt(index);
  // Resolutions are gathered from several layers into one list, so they are dropped here only with
  // the last layer.
  if (layers_.isEmpty())
    resolutions.clear();
}

// Removes every layer with this name, ignoring case. It walks backwards so that a removal does not
// shift the layers still to be checked.
void Map_impl::remove_layer(const QString& name)
{
  for (int i = layers_.size() - 1; i >= 0; --i) {
    if (layers_.at(i)->name().compare(name, Qt::CaseInsensitive) == 0)
      remove_layer(i);
  }
}

void Map_impl::remove_all()
{
  while (!layers_.isEmpty())
    remove_layer(layers_.size() - 1);
}

void Map_impl::host_remove_layer(Layer* layer) { remove_layer(layers_.indexOf(layer)); }

bool Map_impl::host_has_size() const
{
  const Map* map = qobject_cast<const Map*>(parent());
  return map && map->width() > 0 && map->height() > 0;
}

// Needs a Map as parent; without one the returned connection is invalid and the call never runs.
// The receiver is the connection's context, so Qt drops the connection when the receiver is
// destroyed.
QMetaObject::Connection Map_impl::host_on_ready(QObject* receiver, std::function<void()> call)
{
  Map* map = qobject_cast<Map*>(parent());
  return map ? connect(map, &Map::mapReady, receiver, std::move(call)) : QMetaObject::Connection();
}

QMetaObject::Connection Map_impl::host_on_extent_changed(QObject* receiver, std::function<void()> call)
{
  Map* map = qobject_cast<Map*>(parent());
  return map ? connect(map, &Map::extentChanged, receiver, std::move(call)) : QMetaObject::Connection();
}

std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> Map_impl::host_location_display() const
{
  return core_map_ ? core_map_->location_display() : nullptr;
}

void Map_impl::host_zoom_to(const Geometry& geometry)
{
  if (geometry.type() == GeometryType::Point)
    pan_to(geometry);
  else
    zoom_to(geometry);
}

void Map_impl::on_layer_initialize_complete()
{
  // The layer is found through sender(), so this does nothing when called directly instead of by a
  // signal.
  auto* impl = qobject_cast<Layer_impl*>(sender());
  if (!impl)
    return;
  // Disconnected after the first completion, so that a repeated signal does not add the layer's
  // resolutions again.
  disconnect(impl, &Layer_impl::layer_create_complete, this, &Map_impl::on_layer_initialize_complete);
  auto* layer = qobject_cast<Layer*>(impl->parent());
  if (!layer)
    return;
  resolutions.addFromLayer(layer);
  if (layer->layerType() == LayerTypeTorvikTiledMapService) {
    const SpatialReference map_sr = spatial_reference();
    // A mismatch is only reported; the layer stays in the map. While the map has no spatial
    // reference there is nothing to compare with.
    if (!map_sr.isEmpty() && layer->spatialReference() != map_sr)
      emit layer_add_error(layer, QStringLiteral("Tiled layer has different spatial reference from the map."));
  }
}

void Map_impl::on_layer_stream_progress()
{
  // Progress can arrive while the first layer is still being bound and the list is empty;
  // returning avoids a division by zero.
  if (layers_.isEmpty())
    return;
  int sum = 0;
  for (const Layer* layer : layers_)
    sum += layer->progress();
  // The mean over all layers, cut to a whole number: 100, 50 and 50 give 66.
  emit layer_progress(sum / layers_.size());
}

// --- The public map's layer operations ---

bool Map::addLayer(Layer* layer) { return impl_->insert_layer(layer, -1); }
bool Map::insertLayer(Layer* layer, int index) { return impl_->insert_layer(layer, index); }
bool Map::moveLayer(int from, int to) { return impl_->move_layer(from, to); }
bool Map::setLayers(const QList<Layer*>& layers) { return impl_->set_layers(layers); }
int Map::layerCount() const { return impl_->layers().size(); }

// Unnamed layers are left out, so a position in this list need not be the layer's index.
QStringList Map::layerNames() const
{
  QStringList names;
  for (const Layer* layer : impl_->layers()) {
    const QString name = layer->name();
    if (!name.isEmpty())
      names.append(name);
  }
  return names;
}

bool Map::containsLayer(Layer* layer) const { return impl_->layers().contains(layer); }

Layer* Map::layer(int index) const
{
  const QList<Layer*>& layers = impl_->layers();
  return index >= 0 && index < layers.size() ? layers.at(index) : nullptr;
}

// Returns the match with the lowest index, ignoring case, whereas removeLayer with a name removes
// all matches.
Layer* Map::layer(const QString& name) const
{
  for (Layer* layer : impl_->layers()) {
    if (layer->name().compare(name, Qt::CaseInsensitive) == 0)
      return layer;
  }
  return nullptr;
}

QList<Layer*> Map::layers() const { return impl_->layers(); }
// A null layer or one not in this map gives index -1, which remove_layer ignores.
void Map::removeLayer(Layer* layer) { impl_->remove_layer(impl_->layers().indexOf(layer)); }
void Map::removeLayer(int index) { impl_->remove_layer(index); }
void Map::removeLayer(const QString& name) { impl_->remove_layer(name); }
void Map::removeAll() { impl_->remove_all(); }

} // namespace Gavlin
