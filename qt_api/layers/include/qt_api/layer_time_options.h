// How a time-aware map service applies the request's time to each of its
// sub-layers: one entry per sub-layer, and the collection a layer sends.
// The collection holds guarded pointers: an entry deleted elsewhere reads
// as none.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class LayerTimeOptions : public LayerInfo {
  Q_OBJECT
public:
  explicit LayerTimeOptions(QObject* parent = nullptr) : LayerInfo(parent) {}
  LayerTimeOptions(int layer_id, QObject* parent) : LayerInfo(layer_id, nullptr, parent) {}
  LayerTimeOptions(int layer_id, TimeOptions* options, QObject* parent)
      : LayerInfo(layer_id, nullptr, parent), time_options_(options)
  {
  }

  TimeOptions* timeOptions() const { return time_options_; }
  void setTimeOptions(TimeOptions* options) { time_options_ = options; }

  LayerTimeOptions* clone(QObject* parent) const override;
  // {"<id>": options}, or a null text without options.
  QString toJson() const override;
  // The first member in name order gives the id and the options.
  void fromJson(const QString& json) override;

private:
  QPointer<TimeOptions> time_options_;
};

class LayerTimeOptionsCollection {
public:
  LayerTimeOptionsCollection() = default;
  explicit LayerTimeOptionsCollection(const QList<int>& layer_ids) : layer_ids_(layer_ids) {}

  void setLayerIds(const QList<int>& ids) { layer_ids_ = ids; }
  QList<int> layerIds() const { return layer_ids_; }

  bool add(LayerTimeOptions* options);
  bool addAll(const QList<LayerTimeOptions*>& list);
  bool remove(LayerTimeOptions* options);
  bool removeAll(const QList<LayerTimeOptions*>& list);
  bool retainAll(const QList<LayerTimeOptions*>& list);
  bool contains(LayerTimeOptions* options) const;
  bool containsAll(const QList<LayerTimeOptions*>& list) const;
  LayerTimeOptions* get(const int& layer_id) const;
  LayerTimeOptions* operator[](const int& layer_id);
  int size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  void clear() { entries_.clear(); }
  QList<LayerTimeOptions*> timeOptionsList() const;

private:
  QHash<int, QPointer<LayerTimeOptions>> entries_;
  QList<int> layer_ids_;
};

} // namespace Gavlin
