// The swatch list is read through a cache filled on the first read after it
// was emptied (at construction and by every JSON write).
#include "qml_layer_legend_info.h"

#include "qml_legend_item_info.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Serves a legend entry and its swatches from a held copy. A list read fills the cache, then wraps
// a copy of one swatch and gives it this entry's image provider.
QmlLayerLegendInfo::QmlLayerLegendInfo(const Gavlin::LayerLegendInfo& legend, QObject* parent)
    : QmlObject(parent), QmlImageSource(this), legend_(legend)
{
}

// The body runs before legend_ and cache_ are destroyed, so unregistering happens while the entry
// is still whole.
QmlLayerLegendInfo::~QmlLayerLegendInfo() { unregisterImageSource(); }

QQmlListProperty<QmlLegendItemInfo> QmlLayerLegendInfo::legendItems()
{
  return QQmlListProperty<QmlLegendItemInfo>(this, this, &itemCount_, &itemAt_);
}

void QmlLayerLegendInfo::setJson(const QVariantMap& json)
{
  legend_.fromJson(JsonUtility::toString(json), QString());
  // Emptied before the signal, or a handler would read the old swatches.
  cache_.clear();
  emit legendItemsChanged();
}

const QList<Gavlin::LegendItemInfo>& QmlLayerLegendInfo::cachedItems()
{
  // An entry without swatches is asked again, and logged, on each read.
  if (cache_.isEmpty()) {
    cache_ = legend_.legendItemInfos();
    qCDebug(QML_LAYER) << Q_FUNC_INFO << "count=" << cache_.size();
  }
  return cache_;
}

int QmlLayerLegendInfo::itemCount_(QQmlListProperty<QmlLegendItemInfo>* list)
{
  return static_cast<QmlLayerLegendInfo*>(list->data)->cachedItems().size();
}

QmlLegendItemInfo* QmlLayerLegendInfo::itemAt_(QQmlListProperty<QmlLegendItemInfo>* list, int index)
{
  auto* legend = static_cast<QmlLayerLegendInfo*>(list->data);
  const QList<Gavlin::LegendItemInfo>& items = legend->cachedItems();
  const bool inside = index >= 0 && index < items.size();
  // With 4 swatches, index 3 copies the last and index 4 wraps a default one, so QML gets an
  // object either way.
  auto* item = engineOwned(new QmlLegendItemInfo(inside ? items.at(index) : Gavlin::LegendItemInfo(), nullptr));
  item->setImageProvider(legend->imageProvider());
  return item;
}
