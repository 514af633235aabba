// A dynamic map service layer's redefinition of one sub-layer: besides the
// common part, whether it is shown, how it is drawn and its time options.
// Owned or referred to as the common part is.
#pragma once

#include "qml_layer_info.h"

class QmlDrawingInfo;
class QmlTimeOptions;

class QmlDynamicLayerInfo : public QmlLayerInfo {
  Q_OBJECT
  Q_PROPERTY(QmlTimeOptions* timeOptions READ timeOptions WRITE setTimeOptions NOTIFY timeOptionsChanged)
  Q_PROPERTY(QmlDrawingInfo* drawingInfo READ drawingInfo WRITE setDrawingInfo NOTIFY drawingInfoChanged)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
  explicit QmlDynamicLayerInfo(QObject* parent = nullptr);
  QmlDynamicLayerInfo(Gavlin::DynamicLayerInfo* info, QObject* parent);
  // Holds nothing when the record is of another kind.
  QmlDynamicLayerInfo(Gavlin::LayerInfo* info, QObject* parent);

  const Gavlin::LayerInfo* rtLayerInfo() const override { return info_.data(); }
  Gavlin::LayerInfo* rtLayerInfo() override { return info_.data(); }
  Gavlin::DynamicLayerInfo* rtDynamicLayerInfo() const { return info_.data(); }
  // The common part's signals, then time options and drawing info.
  void emitAllChanged() override;

  // New wrappers owned by the QML engine, referring to the record's own.
  QmlTimeOptions* timeOptions() const;
  // Null: the warning and no time options (likewise the drawing info).
  void setTimeOptions(QmlTimeOptions* options);
  QmlDrawingInfo* drawingInfo() const;
  void setDrawingInfo(QmlDrawingInfo* info);
  bool visible() const { return info_ && info_->isVisible(); }
  void setVisible(bool visible);

  // Back to the service's own drawing of the sub-layer.
  Q_INVOKABLE void resetToDefault();

signals:
  void timeOptionsChanged();
  void drawingInfoChanged();
  void visibleChanged();

private:
  QPointer<Gavlin::DynamicLayerInfo> info_;
};
