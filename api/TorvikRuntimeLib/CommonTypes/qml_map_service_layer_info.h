// One layer of a map service's layer tree: its place in the tree, scales,
// visibility and URL. It refers to the layer information its service or
// parent holds, and answers neutrally once that is gone. The tree never
// gets a cycle: a layer cannot become its own ancestor.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/map_service_layer_info.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>

class QmlMapServiceLayerInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlMapServiceLayerInfo* parentLayer READ parentLayer WRITE setParentLayer NOTIFY parentLayerChanged)
  Q_PROPERTY(QQmlListProperty<QmlMapServiceLayerInfo> subLayerInfos READ subLayerInfos NOTIFY subLayerInfosChanged)
  Q_PROPERTY(int layerId READ layerId CONSTANT)
  Q_PROPERTY(QList<int> subLayerIds READ subLayerIds CONSTANT)
  Q_PROPERTY(double minScale READ minScale CONSTANT)
  Q_PROPERTY(double maxScale READ maxScale CONSTANT)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType CONSTANT)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString CONSTANT)

public:
  explicit QmlMapServiceLayerInfo(QObject* parent = nullptr);
  QmlMapServiceLayerInfo(Gavlin::MapServiceLayerInfo* info, QObject* parent);

  Gavlin::MapServiceLayerInfo* rtMapServiceLayerInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  QString toText() const override;

  QString name() const { return info_ ? info_->name() : QString(); }
  QString url() const { return info_ ? info_->url() : QString(); }
  void setUrl(const QString& url);
  // New wrappers owned by the QML engine; null when there is none.
  QmlMapServiceLayerInfo* parentLayer() const;
  // Null clears the parent (with the warning); the layer itself or one of
  // its descendants is refused.
  void setParentLayer(QmlMapServiceLayerInfo* parent);
  QQmlListProperty<QmlMapServiceLayerInfo> subLayerInfos();
  int layerId() const { return info_ ? info_->layerId() : -1; }
  QList<int> subLayerIds() const { return info_ ? info_->subLayerIds() : QList<int>(); }
  double minScale() const { return info_ ? info_->minScale() : 0.0; }
  double maxScale() const { return info_ ? info_->maxScale() : 0.0; }
  bool visible() const { return info_ && info_->isVisible(); }
  void setVisible(bool visible);
  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;

  Q_INVOKABLE QmlMapServiceLayerInfo* childLayer(int index) const;
  Q_INVOKABLE int childLayerIndex(QmlMapServiceLayerInfo* child) const;
  // Null, the layer itself and its ancestors are refused.
  Q_INVOKABLE void addLayer(QmlMapServiceLayerInfo* layer);

  // Whether `other` is this layer or lies below it.
  bool isSelfOrDescendant(const Gavlin::MapServiceLayerInfo* other) const;

signals:
  void visibleChanged();
  void urlChanged();
  void parentLayerChanged();
  void subLayerInfosChanged();

private:
  static QmlMapServiceLayerInfo* wrap_(Gavlin::MapServiceLayerInfo* info);
  static int subLayerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list);
  static QmlMapServiceLayerInfo* subLayerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list, int index);
  const QList<Gavlin::MapServiceLayerInfo*>& cachedSubLayers_();

  QPointer<Gavlin::MapServiceLayerInfo> info_;
  QList<Gavlin::MapServiceLayerInfo*> subLayers_;
};
