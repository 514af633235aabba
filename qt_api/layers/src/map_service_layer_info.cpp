// Map service sub-layers: the service reader's records and the public
// objects over them, with their child sub-layers.
#include "qt_api/map_service_layer_info.h"

#include "map_service_layer_info_impl.h"
#include "qt_api/geometry_engine.h"

#include <cmath>
#include <limits>

namespace Gavlin {

namespace {

// Sub-layers keep whole scales. A service may give a scale beyond an int
// (or a lenient reader a NaN), whose plain conversion is undefined: those
// saturate, NaN reads as no scale, and every other value truncates as
// before.
int whole_scale(double scale)
{
  // Has to come first: every comparison with NaN is false, so it would pass both range tests and
  // reach the cast.
  if (std::isnan(scale))
    return 0;
  // Both int limits are exact as doubles, so these tests leave only values the cast can hold. A
  // scale of 3e9 gives 2147483647.
  if (scale >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (scale <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  // Cuts towards zero: 5000.9 becomes 5000 and -0.5 becomes 0.
  return static_cast<int>(scale);
}

} // namespace

Map_service_layer_info_impl::Map_service_layer_info_impl(QObject* parent) : Object_impl(parent) {}

// Leaves the URL, the parent layer and the children empty for the caller to fill in. No change
// signal is sent for values set here.
Map_service_layer_info_impl::Map_service_layer_info_impl(const QString& name_, int layer_id_, bool default_visibility,
                                                         double min_scale_, double max_scale_,
                                                         GeometryType geometry_type_, QObject* parent)
    : Object_impl(parent), layer_id(layer_id_), name(name_), max_scale(whole_scale(max_scale_)),
      min_scale(whole_scale(min_scale_)), visible(default_visibility), geometry_type(geometry_type_)
{
}

// The signal goes out after the name is stored, so a listener that reads it back sees the new one.
// It is sent even when the name is unchanged.
void Map_service_layer_info_impl::set_name(const QString& n)
{
  const QString old = name;
  name = n;
  emit property_changed(QStringLiteral("name"), old, n);
}

// Listeners get the stored whole scale, not the argument: 5000.7 is announced as 5000.
void Map_service_layer_info_impl::set_min_scale(double scale)
{
  const double old = min_scale;
  min_scale = whole_scale(scale);
  emit property_changed(QStringLiteral("minScale"), old, min_scale);
}

void Map_service_layer_info_impl::set_max_scale(double scale)
{
  const double old = max_scale;
  max_scale = whole_scale(scale);
  emit property_changed(QStringLiteral("maxScale"), old, max_scale);
}

MapServiceLayerInfo::MapServiceLayerInfo(QObject* parent)
    : MapServiceLayerInfo(new Map_service_layer_info_impl(), parent)
{
}

// Takes over the record, which must not be null and must not serve another object: as a Qt child
// it is deleted with this one, so the destructor has nothing to do.
MapServiceLayerInfo::MapServiceLayerInfo(Map_service_layer_info_impl* impl, QObject* parent)
    : Object(parent), impl_(impl)
{
  impl_->setParent(this);
  initConnections();
}

MapServiceLayerInfo::~MapServiceLayerInfo() = default;

// Only connects, unlike most classes: a second call doubles the relay.
void MapServiceLayerInfo::initConnections()
{
  connect(impl_, &Map_service_layer_info_impl::property_changed, this, &MapServiceLayerInfo::propertyChanged);
}

// Copies the whole tree below this sub-layer by recursion. Each child's copy is owned by the new
// record, and deleted children are left out, so later ones can move to a lower index in the copy.
MapServiceLayerInfo* MapServiceLayerInfo::clone(QObject* parent) const
{
  // The scales pass through double and back without loss, since they are already whole ints.
  auto* copy = new Map_service_layer_info_impl(impl_->name, impl_->layer_id, impl_->visible, impl_->min_scale,
                                               impl_->max_scale, impl_->geometry_type);
  copy->url = impl_->url;
  // The copy sits under the same parent; the parent is not copied.
  copy->parent_layer = impl_->parent_layer;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children) {
    if (child)
      copy->children.emplace_back(child->clone(copy));
  }
  return new MapServiceLayerInfo(copy, parent);
}

QString MapServiceLayerInfo::name() const { return impl_->name; }
int MapServiceLayerInfo::layerId() const { return impl_->layer_id; }
bool MapServiceLayerInfo::isVisible() const { return impl_->visible; }

// Sends the change through the record's signal, which initConnections() relays as propertyChanged.
// It is sent even if the value stays the same; setUrl() below sends nothing.
void MapServiceLayerInfo::setVisible(const bool& visible)
{
  const bool old = impl_->visible;
  impl_->visible = visible;
  emit impl_->property_changed(QStringLiteral("visible"), old, visible);
}

GeometryType MapServiceLayerInfo::geometryType() const { return impl_->geometry_type; }
QString MapServiceLayerInfo::url() const { return impl_->url; }
void MapServiceLayerInfo::setUrl(const QString& url) { impl_->url = url; }
double MapServiceLayerInfo::minScale() const { return impl_->min_scale; }
double MapServiceLayerInfo::maxScale() const { return impl_->max_scale; }

QList<int> MapServiceLayerInfo::subLayerIds() const
{
  QList<int> ids;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children) {
    if (child)
      ids.append(child->layerId());
  }
  return ids;
}

// The record becomes the child's owner and deletes it with itself. Since the child now has a
// parent, a service record that listed it no longer does. The child's parentLayer() is not set,
// and adding the same child twice lists it twice.
void MapServiceLayerInfo::addLayer(MapServiceLayerInfo* child)
{
  if (!child)
    return;
  child->setParent(impl_);
  impl_->children.emplace_back(child);
}

MapServiceLayerInfo* MapServiceLayerInfo::parentLayer() const { return impl_->parent_layer; }

void MapServiceLayerInfo::setParentLayer(MapServiceLayerInfo* parent)
{
  // Only the relation is recorded: the parent keeps its owner, and null
  // clears it.
  impl_->parent_layer = parent;
}

// Null for an index out of range, but also for a valid one whose child was deleted: the slot
// stays, so the other indexes do not shift.
MapServiceLayerInfo* MapServiceLayerInfo::childLayer(const int& index) const
{
  if (index < 0 || index >= static_cast<int>(impl_->children.size()))
    return nullptr;
  return impl_->children[static_cast<std::size_t>(index)];
}

// Matches by id, not by pointer, and returns the first hit. With children 3, 5 and 7, any
// sub-layer object with id 5 gives 1, even one that was not added here.
int MapServiceLayerInfo::childLayerIndex(MapServiceLayerInfo* child) const
{
  if (!child)
    return -1;
  for (std::size_t i = 0; i < impl_->children.size(); ++i) {
    const QPointer<MapServiceLayerInfo>& c = impl_->children[i];
    if (c && c->layerId() == child->layerId())
      return static_cast<int>(i);
  }
  return -1;
}

// A repeated name keeps only the last child. Children the service reader made have no name, so
// they share the one empty key; the hash by id tells them apart.
QHash<QString, MapServiceLayerInfo*> MapServiceLayerInfo::subLayerInfosHashByName() const
{
  QHash<QString, MapServiceLayerInfo*> hash;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children) {
    if (child)
      hash.insert(child->name(), child);
  }
  return hash;
}

QHash<int, MapServiceLayerInfo*> MapServiceLayerInfo::subLayerInfosHashById() const
{
  QHash<int, MapServiceLayerInfo*> hash;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children) {
    if (child)
      hash.insert(child->layerId(), child);
  }
  return hash;
}

// Unlike the hashes, this keeps a null entry for a deleted child, so positions agree with
// childLayer().
QList<MapServiceLayerInfo*> MapServiceLayerInfo::subLayerInfosList() const
{
  QList<MapServiceLayerInfo*> list;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children)
    list.append(child);
  return list;
}

QString MapServiceLayerInfo::toString() const
{
  QString ids;
  for (const QPointer<MapServiceLayerInfo>& child : impl_->children) {
    if (child)
      ids += QStringLiteral("{%1}").arg(child->layerId());
  }
  // Built by concatenation: a URL's percent escapes must not read as
  // placeholders.
  return QStringLiteral("MapServiceLayerInfo [layerId=") + QString::number(impl_->layer_id) + QStringLiteral(", url=") +
         impl_->url + QStringLiteral(", layerName=") + impl_->name + QStringLiteral(", isVisible=") +
         (impl_->visible ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", minScale=") +
         QString::number(impl_->min_scale) + QStringLiteral(", maxScale=") + QString::number(impl_->max_scale) +
         QStringLiteral(", geometryType=") + GeometryEngine::toStringfromGeometryType(impl_->geometry_type) +
         QStringLiteral(", subLayerIds=") + ids + QLatin1Char(']');
}

} // namespace Gavlin
