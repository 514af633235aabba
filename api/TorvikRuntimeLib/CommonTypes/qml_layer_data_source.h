// A sub-layer drawn from a data set of the service's workspaces. A wrapper
// QML makes owns its source; one made for an existing source changes that
// source in place and answers neutrally once it is gone.
#pragma once

#include "qml_layer_source.h"

#include <QPointer>

class QmlDataSource;

class QmlLayerDataSource : public QmlLayerSource {
  Q_OBJECT
  Q_PROPERTY(QmlDataSource* dataSource READ dataSource WRITE setDataSource NOTIFY dataSourceChanged)

public:
  explicit QmlLayerDataSource(QObject* parent = nullptr);
  QmlLayerDataSource(Gavlin::LayerDataSource* source, QObject* parent);
  // Holds nothing when the source is of another kind.
  QmlLayerDataSource(Gavlin::LayerSource* source, QObject* parent);

  const Gavlin::LayerSource* rtLayerSource() const override { return source_.data(); }
  Gavlin::LayerSource* rtLayerSource() override { return source_.data(); }

  // A new wrapper owned by the QML engine, showing the data source itself.
  QmlDataSource* dataSource() const;
  // The source refers to the wrapper's data source, which it does not own;
  // null: the warning and no data source.
  void setDataSource(QmlDataSource* dataSource);

signals:
  void dataSourceChanged();

private:
  QPointer<Gavlin::LayerDataSource> source_;
};
