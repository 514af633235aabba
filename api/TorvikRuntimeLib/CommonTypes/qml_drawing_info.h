// How a dynamic layer's sub-layer is drawn: its renderer, symbol scaling,
// labels and opacity. QML's own owns its record; one handed out by a layer
// refers to the layer's and answers neutrally once that is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/dynamic_layer_info.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>

class QmlLabelingInfo;
class QmlRenderer;

class QmlDrawingInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlRenderer* renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
  Q_PROPERTY(bool scaleSymbols READ scaleSymbols WRITE setScaleSymbols NOTIFY scaleSymbolsChanged)
  Q_PROPERTY(bool showLabels READ showLabels WRITE setShowLabels NOTIFY showLabelsChanged)
  Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
  Q_PROPERTY(QQmlListProperty<QmlLabelingInfo> labelingInfo READ labelingInfo NOTIFY labelingInfoChanged)

public:
  explicit QmlDrawingInfo(QObject* parent = nullptr);
  QmlDrawingInfo(Gavlin::DrawingInfo* info, QObject* parent);

  Gavlin::DrawingInfo* rtDrawingInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  QString toJsonString() const override;
  // Emits the five signals once each, in declaration order.
  void setJson(const QVariantMap& json) override;

  // A new wrapper owned by the QML engine, referring to the renderer.
  QmlRenderer* renderer() const;
  // The record refers to the wrapper's renderer, which it does not own;
  // null: the warning and no renderer.
  void setRenderer(QmlRenderer* renderer);
  bool scaleSymbols() const { return info_ && info_->scaleSymbols(); }
  void setScaleSymbols(bool scale);
  bool showLabels() const { return info_ && info_->showLabels(); }
  void setShowLabels(bool show);
  double opacity() const { return info_ ? static_cast<double>(info_->opacity()) : 1.0; }
  // Compared at the record's float precision.
  void setOpacity(double opacity);
  // Item i edits the drawing info's own i-th label class; null outside the
  // list. Read-only: label classes come with the record's JSON.
  QQmlListProperty<QmlLabelingInfo> labelingInfo();

signals:
  void rendererChanged();
  void scaleSymbolsChanged();
  void showLabelsChanged();
  void opacityChanged();
  void labelingInfoChanged();

private:
  // The record's classes, guarded, as the application may delete a class
  // the record refers to; filled again whenever the record lists others.
  const QList<QPointer<Gavlin::LabelingInfo>>& cachedLabelingInfo();
  static int labelingInfoCount_(QQmlListProperty<QmlLabelingInfo>* list);
  static QmlLabelingInfo* labelingInfoAt_(QQmlListProperty<QmlLabelingInfo>* list, int index);

  QPointer<Gavlin::DrawingInfo> info_;
  QList<QPointer<Gavlin::LabelingInfo>> labeling_cache_;
};
