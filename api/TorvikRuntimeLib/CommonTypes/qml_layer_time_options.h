// How a time-aware map service applies the request's time to one of its
// sub-layers. Owned or referred to as the common part is.
#pragma once

#include "qml_layer_info.h"

#include <qt_api/layer_time_options.h>

class QmlTimeOptions;

class QmlLayerTimeOptions : public QmlLayerInfo {
  Q_OBJECT
  Q_PROPERTY(QmlTimeOptions* timeOptions READ timeOptions WRITE setTimeOptions NOTIFY timeOptionsChanged)

public:
  explicit QmlLayerTimeOptions(QObject* parent = nullptr);
  QmlLayerTimeOptions(Gavlin::LayerTimeOptions* options, QObject* parent);
  // Holds nothing when the record is of another kind.
  QmlLayerTimeOptions(Gavlin::LayerInfo* info, QObject* parent);

  const Gavlin::LayerInfo* rtLayerInfo() const override { return options_.data(); }
  Gavlin::LayerInfo* rtLayerInfo() override { return options_.data(); }
  Gavlin::LayerTimeOptions* rtLayerTimeOptions() const { return options_.data(); }
  // The common part's signals, then the time options'.
  void emitAllChanged() override;

  // Accessors of a list property over a list of records: a new wrapper per
  // element, owned by the QML engine; null outside the list.
  static int listCount(QQmlListProperty<QmlLayerTimeOptions>* list);
  static QmlLayerTimeOptions* listAt(QQmlListProperty<QmlLayerTimeOptions>* list, int index);

  // A new wrapper owned by the QML engine, referring to the record's own.
  QmlTimeOptions* timeOptions() const;
  // Null: the warning and no time options.
  void setTimeOptions(QmlTimeOptions* options);

signals:
  void timeOptionsChanged();

private:
  QPointer<Gavlin::LayerTimeOptions> options_;
};
