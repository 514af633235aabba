// Per-sub-layer time options read from and written to JSON, and their
// collection.
#include "qt_api/layer_time_options.h"

#include "id_keyed_entries.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

LayerTimeOptions* LayerTimeOptions::clone(QObject* parent) const
{
  auto* copy = new LayerTimeOptions(parent);
  copy_base_into(copy);
  copy->time_options_ = time_options_ ? time_options_->clone(copy) : nullptr;
  return copy;
}

QString LayerTimeOptions::toJson() const
{
  if (!time_options_)
    return QString();
  QVariantMap options;
  json_to_variant_map(options, time_options_->toJson());
  QVariantMap map;
  map.insert(QString::number(layer_id_), options);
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
  bool ok = false;
  const int id = first.key().toInt(&ok);
  layer_id_ = ok ? id : 0;
  auto* options = new TimeOptions(this);
  options->fromJson(variant_map_to_json(first.value().toMap()));
  time_options_ = options;
}

bool LayerTimeOptionsCollection::add(LayerTimeOptions* options)
{
  if (!options || !layer_ids_.contains(options->layerId()))
    return false;
  entries_.insert(options->layerId(), options);
  return true;
}

bool LayerTimeOptionsCollection::addAll(const QList<LayerTimeOptions*>& list)
{
  bool any = false;
  for (LayerTimeOptions* options : list)
    any = add(options) || any;
  return any;
}

bool LayerTimeOptionsCollection::remove(LayerTimeOptions* options)
{
  return options && entries_.remove(options->layerId()) > 0;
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
  return retain_entries_of(entries_, list);
}

bool LayerTimeOptionsCollection::contains(LayerTimeOptions* options) const
{
  return options && entries_.contains(options->layerId());
}

bool LayerTimeOptionsCollection::containsAll(const QList<LayerTimeOptions*>& list) const
{
  for (LayerTimeOptions* options : list)
    if (!contains(options))
      return false;
  return true;
}

LayerTimeOptions* LayerTimeOptionsCollection::get(const int& layer_id) const
{
  return entries_.value(layer_id);
}

LayerTimeOptions* LayerTimeOptionsCollection::operator[](const int& layer_id)
{
  return entries_[layer_id];
}

QList<LayerTimeOptions*> LayerTimeOptionsCollection::timeOptionsList() const
{
  QList<LayerTimeOptions*> list;
  for (const QPointer<LayerTimeOptions>& options : entries_)
    list.append(options);
  return list;
}

} // namespace Gavlin
