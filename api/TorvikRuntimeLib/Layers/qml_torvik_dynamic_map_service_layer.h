// A map service drawn one image per view, declared in QML with its URL: its
// sub-layers, the per-sub-layer drawing overrides and time options (items
// that change the layer's own entries), and the service's time settings.
// The lists are read from the layer at each access, so they follow the
// layer when it initialises or its collections are replaced.
#pragma once

#include "qml_dynamic_layer.h"

#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_info.h>

#include <qt_api/torvik_dynamic_map_service_layer.h>

#include <QPointer>
#include <QQmlListProperty>

class QmlTorvikDynamicMapServiceLayer : public QmlDynamicLayer {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool dynamicLayersSupported READ dynamicLayersSupported)
  Q_PROPERTY(bool isTimeAware READ isTimeAware)
  Q_PROPERTY(QQmlListProperty<QmlMapServiceLayerInfo> layers READ layers)
  Q_PROPERTY(QQmlListProperty<QmlDynamicLayerInfo> dynamicLayerInfos READ dynamicLayerInfos)
  Q_PROPERTY(QQmlListProperty<QmlLayerTimeOptions> layerTimeOptions READ layerTimeOptions)
  Q_PROPERTY(QmlTimeInfo* timeInfo READ timeInfo)
  Q_PROPERTY(QmlTimeExtent* timeExtent READ timeExtent)
  Q_PROPERTY(QmlTimeExtent* timeInterval READ timeInterval WRITE setTimeInterval NOTIFY timeIntervalChanged)

public:
  explicit QmlTorvikDynamicMapServiceLayer(QObject* parent = nullptr);
  QmlTorvikDynamicMapServiceLayer(Gavlin::TorvikDynamicMapServiceLayer* layer, QObject* parent);
  QmlTorvikDynamicMapServiceLayer(Gavlin::Layer* layer, QObject* parent);
  QmlTorvikDynamicMapServiceLayer(const QVariantMap& properties, QObject* parent);

  Gavlin::TorvikDynamicMapServiceLayer* rtTorvikDynamicMapServiceLayer() const
  {
    return static_cast<Gavlin::TorvikDynamicMapServiceLayer*>(layer_);
  }

  void setUrl(const QString& url);
  bool dynamicLayersSupported() const;
  bool isTimeAware() const;
  QQmlListProperty<QmlMapServiceLayerInfo> layers();
  QQmlListProperty<QmlDynamicLayerInfo> dynamicLayerInfos();
  QQmlListProperty<QmlLayerTimeOptions> layerTimeOptions();
  // New wrappers without a parent, owned by the QML engine.
  QmlTimeInfo* timeInfo() const;
  QmlTimeExtent* timeExtent() const;
  QmlTimeExtent* timeInterval() const;
  // The layer gets a copy this wrapper keeps: QML may collect the one it
  // assigned. Null removes the interval.
  void setTimeInterval(QmlTimeExtent* interval);

  Q_INVOKABLE QmlMapServiceLayerInfo* subLayerById(int layerId) const;
  Q_INVOKABLE QmlMapServiceLayerInfo* subLayerByName(const QString& layerName) const;

signals:
  void timeIntervalChanged();

private:
  static int layerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list);
  static QmlMapServiceLayerInfo* layerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list, int index);
  static int dynamicLayerInfoCount_(QQmlListProperty<QmlDynamicLayerInfo>* list);
  static QmlDynamicLayerInfo* dynamicLayerInfoAt_(QQmlListProperty<QmlDynamicLayerInfo>* list, int index);
  static int timeOptionsCount_(QQmlListProperty<QmlLayerTimeOptions>* list);
  static QmlLayerTimeOptions* timeOptionsAt_(QQmlListProperty<QmlLayerTimeOptions>* list, int index);

  QPointer<Gavlin::TimeExtent> interval_;
};
