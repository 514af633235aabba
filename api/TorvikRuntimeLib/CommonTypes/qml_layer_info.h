// The common part of a sub-layer redefinition: its id, where its features
// come from and which of them are drawn. A wrapper QML makes owns its
// record; one made for a layer's record changes it in place and answers
// neutrally once it is gone. The dynamic-layer and time-option kinds build
// on this one over records of their own class.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/dynamic_layer_info.h>

#include <QPointer>
#include <QQmlListProperty>

class QmlLayerSource;
class QmlTimeOptions;

namespace Gavlin {
class TimeOptions;
}

class QmlLayerInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId WRITE setLayerId NOTIFY layerIdChanged)
  Q_PROPERTY(QmlLayerSource* layerSource READ layerSource WRITE setLayerSource NOTIFY layerSourceChanged)
  Q_PROPERTY(QString definitionExpression READ definitionExpression WRITE setDefinitionExpression NOTIFY
                 definitionExpressionChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLayerInfo(QObject* parent = nullptr);
  QmlLayerInfo(Gavlin::LayerInfo* info, QObject* parent);

  virtual const Gavlin::LayerInfo* rtLayerInfo() const { return info_.data(); }
  virtual Gavlin::LayerInfo* rtLayerInfo() { return info_.data(); }
  const QObject* rtObject() const override { return rtLayerInfo(); }
  QObject* rtObject() override { return rtLayerInfo(); }
  QString toJsonString() const override;
  // Rebuilds the record, then emitAllChanged.
  void setJson(const QVariantMap& json) override;
  virtual void emitAllChanged();

  // Accessors of a list property over a list of records: a new wrapper per
  // element, owned by the QML engine; null outside the list.
  static int listCount(QQmlListProperty<QmlLayerInfo>* list);
  static QmlLayerInfo* listAt(QQmlListProperty<QmlLayerInfo>* list, int index);

  int layerId() const;
  void setLayerId(int id);
  // A new wrapper owned by the QML engine, showing the record's own source.
  QmlLayerSource* layerSource() const;
  // The record refers to the wrapper's source, which it does not own; null:
  // the warning and no source.
  void setLayerSource(QmlLayerSource* source);
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);

protected:
  // The time options the dynamic-layer and time-option kinds both carry: a
  // new wrapper owned by the QML engine, and the record a write passes on
  // (null, after the warning, for a null wrapper).
  static QmlTimeOptions* timeOptionsWrapper(Gavlin::TimeOptions* options);
  Gavlin::TimeOptions* timeOptionsToStore(QmlTimeOptions* options);

signals:
  void layerIdChanged();
  void layerSourceChanged();
  void definitionExpressionChanged();

private:
  QPointer<Gavlin::LayerInfo> info_;
};
