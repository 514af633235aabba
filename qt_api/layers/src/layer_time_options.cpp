// Per-sub-layer time options read from and written to JSON, and their
// collection.
#include "qt_api/layer_time_options.h"

#include "id_keyed_entries.h"
#include "layer_info_impl.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// The code pairs a sub-layer id with its time options, converts the pair to and from a JSON object
// keyed by the id, and gathers such pairs in a collection. The collection looks entries up by id
// and accepts only ids from its list of layer ids, which therefore has to be set before anything
// is added. It refers to the options without owning them, so copies of a collection share the same
// option objects.
LayerTimeOptions::LayerTimeOptions(QObject* parent) : LayerTimeOptions(new Layer_time_options_impl, parent) {}

LayerTimeOptions::LayerTimeOptions(Layer_time_options_impl* impl, QObject* parent) : LayerInfo(impl, parent) {}

LayerTimeOptions::LayerTimeOptions(int layer_id, QObject* parent) : LayerTimeOptions(parent)
{
  d()->layer_id = layer_id;
}

LayerTimeOptions::LayerTimeOptions(int layer_id, TimeOptions* options, QObject* parent)
    : LayerTimeOptions(layer_id, parent)
{
  // Only the pointer is stored; the options are not given a new parent here.
  d()->time_options = options;
}

Layer_time_options_impl* LayerTimeOptions::castImpl() const { return static_cast<Layer_time_options_impl*>(impl_); }

TimeOptions* LayerTimeOptions::timeOptions() const { return d()->time_options; }
void LayerTimeOptions::setTimeOptions(TimeOptions* options) { d()->time_options = options; }

LayerTimeOptions* LayerTimeOptions::clone(QObject* parent) const
{
  auto* copy = new LayerTimeOptions(parent);
  copy_base_into(copy);
  // The options are cloned under the copy's own record, so the copy does not depend on this
  // object's lifetime.
  copy->d()->time_options = d()->time_options ? d()->time_options->clone(copy->d()) : nullptr;
  return copy;
}

QString LayerTimeOptions::toJson() const
{
  if (!d()->time_options)
    return QString();
  QVariantMap options;
  // Parsed back into a map so that the options nest as an object under the id: sub-layer 7 gives
  // {"7": {...}}.
  json_to_variant_map(options, d()->time_options->toJson());
  QVariantMap map;
  map.insert(QString::number(d()->layer_id), options);
  return variant_map_to_json(map);
}

void LayerTimeOptions::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  if (map.isEmpty())
    return;
  // QVariantMap orders its keys as texts: "12" before "7".
  const auto first = map.constBegin();
  // Only the first entry is read: from {"7": ..., "12": ...} the object takes id 12. A key that is
  // not a number gives id 0.
  bool ok = false;
  const int id = first.key().toInt(&ok);
  d()->layer_id = ok ? id : 0;
  auto* options = new TimeOptions(d());
  options->fromJson(variant_map_to_json(first.value().toMap()));
  d()->time_options = options;
}

// The collection's private record: the entries by sub-layer id (not owned)
// and the service's sub-layer ids.
struct Layer_time_options_collection_impl {
  // When an option object is deleted its pointer turns null but its key stays, so size() still
  // counts it.
  QHash<int, QPointer<LayerTimeOptions>> entries;
  QList<int> layer_ids;
};

LayerTimeOptionsCollection::LayerTimeOptionsCollection() : impl_(std::make_shared<Layer_time_options_collection_impl>())
{
}
LayerTimeOptionsCollection::LayerTimeOptionsCollection(const QList<int>& layer_ids) : LayerTimeOptionsCollection()
{
  impl_->layer_ids = layer_ids;
}
LayerTimeOptionsCollection::LayerTimeOptionsCollection(const LayerTimeOptionsCollection& other)
    : impl_(std::make_shared<Layer_time_options_collection_impl>(*other.impl_))
{
}
LayerTimeOptionsCollection& LayerTimeOptionsCollection::operator=(const LayerTimeOptionsCollection& other)
{
  if (this != &other)
    impl_ = std::make_shared<Layer_time_options_collection_impl>(*other.impl_);
  return *this;
}
// A moved-from collection is left empty, not without a record.
LayerTimeOptionsCollection::LayerTimeOptionsCollection(LayerTimeOptionsCollection&& other) noexcept
    : impl_(std::move(other.impl_))
{
  other.impl_ = std::make_shared<Layer_time_options_collection_impl>();
}
LayerTimeOptionsCollection& LayerTimeOptionsCollection::operator=(LayerTimeOptionsCollection&& other) noexcept
{
  // Without this check a self-move would end with the fresh record below and lose all entries.
  if (this != &other) {
    impl_ = std::move(other.impl_);
    other.impl_ = std::make_shared<Layer_time_options_collection_impl>();
  }
  return *this;
}
LayerTimeOptionsCollection::~LayerTimeOptionsCollection() = default;

bool LayerTimeOptionsCollection::add(LayerTimeOptions* options)
{
  // With layer ids 1 and 2, options for layer 5 are refused.
  if (!options || !d()->layer_ids.contains(options->layerId()))
    return false;
  // Filed under the id the options have now. A second object with the same id replaces the first,
  // and the call still returns true.
  d()->entries.insert(options->layerId(), options);
  return true;
}

bool LayerTimeOptionsCollection::addAll(const QList<LayerTimeOptions*>& list)
{
  bool any = false;
  // add() stands on the left of || so that it runs for every element; the other way round, the
  // loop would stop adding after the first success.
  for (LayerTimeOptions* options : list)
    any = add(options) || any;
  return any;
}

bool LayerTimeOptionsCollection::remove(LayerTimeOptions* options)
{
  // Matches by id, not by object: any options with the same layer id remove the entry.
  return options && d()->entries.remove(options->layerId()) > 0;
}

bool LayerTimeOptionsCollection::removeAll(const QList<LayerTimeOptions*>& list)
{
  bool any = false;
  for (LayerTimeOptions* options : list)
    any = remove(options) || any;
  return any;
}

bool LayerTimeOptionsCollection::retainAll(const QList<LayerTimeOptions*>& list)
{
  return retain_entries_of(d()->entries, list);
}

bool LayerTimeOptionsCollection::contains(LayerTimeOptions* options) const
{
  return options && d()->entries.contains(options->layerId());
}

bool LayerTimeOptionsCollection::containsAll(const QList<LayerTimeOptions*>& list) const
{
  // An empty list gives true; a null element gives false, because contains() rejects null.
  for (LayerTimeOptions* options : list)
    if (!contains(options))
      return false;
  return true;
}

// value() returns a null pointer for an unknown id and does not insert anything.
LayerTimeOptions* LayerTimeOptionsCollection::get(const int& layer_id) const { return d()->entries.value(layer_id); }

LayerTimeOptions* LayerTimeOptionsCollection::operator[](const int& layer_id) { return d()->entries[layer_id]; }

QList<LayerTimeOptions*> LayerTimeOptionsCollection::timeOptionsList() const
{
  QList<LayerTimeOptions*> list;
  // QHash has no defined order, so callers must not rely on the sequence.
  for (const QPointer<LayerTimeOptions>& options : d()->entries)
    list.append(options);
  return list;
}

// --- accessors ---

void LayerTimeOptionsCollection::setLayerIds(const QList<int>& ids) { d()->layer_ids = ids; }

QList<int> LayerTimeOptionsCollection::layerIds() const { return d()->layer_ids; }

int LayerTimeOptionsCollection::size() const { return d()->entries.size(); }

bool LayerTimeOptionsCollection::isEmpty() const { return d()->entries.isEmpty(); }

// Drops the entries only: the option objects live on, and the layer ids stay, so add() keeps
// accepting the same ids.
void LayerTimeOptionsCollection::clear() { d()->entries.clear(); }

} // namespace Gavlin
