// The public group layers: forwarders to their private side.
#include "qt_api/group_layer.h"

#include "geometry/envelope_2d.h"
#include "qt_api/internal/group_layer_impl.h"
#include "map_renderer/group_layer_2d.h"

namespace Gavlin {

// These public classes hold almost no state: calls go through the implementation pointer of the
// base class, cast to the group's private type. Adding, removing and lookup work on the private
// child list, while id, opacity and extent are read from or set on the core group, with fallbacks
// when there is none. The message group adds its symbol dictionary settings and a message
// processor on top.
GroupLayerBase::GroupLayerBase(QObject* parent) : GroupLayerBase(new Group_layer_impl(), parent) {}
GroupLayerBase::GroupLayerBase(Group_layer_base_impl* impl, QObject* parent) : Layer(impl, parent) {}

// The cast is unchecked. It holds because every constructor here hands the base class a
// Group_layer_base_impl, and a new constructor must do the same.
Group_layer_base_impl* GroupLayerBase::group_impl() const { return static_cast<Group_layer_base_impl*>(impl_); }

int GroupLayerBase::add(Layer* layer) { return group_impl()->add(layer); }

int GroupLayerBase::addAll(const QList<Layer*>& layers)
{
  // A layer the group already holds gives -1 and is not counted: three layers with one already
  // present return 2.
  int added = 0;
  for (Layer* layer : layers)
    if (group_impl()->add(layer) != -1)
      ++added;
  return added;
}

int GroupLayerBase::addLayerAt(Layer* layer, const int& index) { return group_impl()->add_layer_at(layer, index); }
void GroupLayerBase::remove(const int& index) { group_impl()->remove(index); }
void GroupLayerBase::remove(const QString& name) { group_impl()->remove(name); }

void GroupLayerBase::removeAllLayers()
{
  // Removes at index 0 because the remaining layers move down after each removal. The loop also
  // ends at once when size() is -1, its value without a core group.
  while (size() > 0)
    remove(0);
}

bool GroupLayerBase::contains(Layer* layer) const { return group_impl()->contains(layer); }
int GroupLayerBase::size() const { return group_impl()->size(); }
Layer* GroupLayerBase::get(const int& index) const { return group_impl()->get(index); }

Layer* GroupLayerBase::getLayer(const QString& name) const
{
  // Names need not be unique; the first match in list order is returned.
  for (Layer* layer : group_impl()->layers())
    if (layer->name() == name)
      return layer;
  return nullptr;
}

QList<Layer*> GroupLayerBase::getLayers() const { return group_impl()->layers(); }

int GroupLayerBase::groupLayerId() const
{
  const auto group = group_impl()->core_group();
  return group ? group->id() : -1;
}

void GroupLayerBase::setOpacity(const float& opacity)
{
  if (const auto group = group_impl()->core_group())
    group->set_opacity(opacity);
}

Envelope GroupLayerBase::fullExtent() const
{
  const auto group = group_impl()->core_group();
  const Wexo_ostrel::Geometry::Envelope_2D* e = group ? group->full_extent() : nullptr;
  // A missing and an empty extent both give a default Envelope, so callers need not tell them
  // apart.
  if (!e || e->is_empty())
    return Envelope();
  return Envelope(e->xmin, e->ymin, e->xmax, e->ymax, defaultSpatialReference());
}

SpatialReference GroupLayerBase::defaultSpatialReference() const { return group_impl()->default_spatial_reference(); }
double GroupLayerBase::maxScale() const { return group_impl()->max_scale(); }
double GroupLayerBase::minScale() const { return group_impl()->min_scale(); }
void GroupLayerBase::initialize() { group_impl()->initialize(); }

GroupLayer::GroupLayer(QObject* parent) : GroupLayerBase(new Group_layer_impl(), parent) {}
GroupLayer::GroupLayer(Group_layer_impl* impl, QObject* parent) : GroupLayerBase(impl, parent) {}

// Delegates with type 0, an empty path and a scale factor of 1.0.
MessageGroupLayer::MessageGroupLayer(QObject* parent) : MessageGroupLayer(0, QString(), 1.0, parent) {}

MessageGroupLayer::MessageGroupLayer(int symbolDictionaryType, const QString& path, double scaleFactor, QObject* parent)
    : GroupLayerBase(new Message_group_layer_impl(symbolDictionaryType, path, scaleFactor, nullptr), parent)
{
}

MessageGroupLayer::MessageGroupLayer(Message_group_layer_impl* impl, QObject* parent) : GroupLayerBase(impl, parent) {}

int MessageGroupLayer::symbolDictionaryType() const
{
  // This cast, like those in the next two getters, relies on both full constructors passing a
  // Message_group_layer_impl.
  return static_cast<Message_group_layer_impl*>(impl_)->symbol_dictionary_type();
}
QString MessageGroupLayer::path() const { return static_cast<Message_group_layer_impl*>(impl_)->path(); }
double MessageGroupLayer::scaleFactor() const { return static_cast<Message_group_layer_impl*>(impl_)->scale_factor(); }

MessageProcessor* MessageGroupLayer::messageProcessor()
{
  // The processor is made on the first call and reused later, so only that call's layer pointer
  // matters.
  return static_cast<Message_group_layer_impl*>(impl_)->message_processor(this);
}

} // namespace Gavlin
