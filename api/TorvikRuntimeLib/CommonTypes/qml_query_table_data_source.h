// A dynamic layer's table made by a query against the service's workspace.
#pragma once

#include "qml_data_source.h"

class QmlQueryTableDataSource : public QmlDataSource {
  Q_OBJECT

public:
  // Owns a new data source.
  explicit QmlQueryTableDataSource(QObject* parent = nullptr)
      : QmlDataSource(parent), source_(new Gavlin::QueryTableDataSource(this))
  {
  }
  QmlQueryTableDataSource(Gavlin::QueryTableDataSource* source, QObject* parent)
      : QmlDataSource(parent), source_(source)
  {
  }
  // Holds nothing when the data source is of another kind.
  QmlQueryTableDataSource(Gavlin::DataSource* source, QObject* parent)
      : QmlDataSource(parent), source_(qobject_cast<Gavlin::QueryTableDataSource*>(source))
  {
  }

  const Gavlin::DataSource* rtDataSource() const override { return source_.get(); }
  Gavlin::DataSource* rtDataSource() override { return source_.get(); }

private:
  Qml_data_source_ref<Gavlin::QueryTableDataSource> source_;
};
