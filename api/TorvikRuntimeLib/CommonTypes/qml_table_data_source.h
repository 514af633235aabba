// A dynamic layer's table of the service's workspace.
#pragma once

#include "qml_data_source.h"

class QmlTableDataSource : public QmlDataSource {
  Q_OBJECT

public:
  // Owns a new data source.
  explicit QmlTableDataSource(QObject* parent = nullptr)
      : QmlDataSource(parent), source_(new Gavlin::TableDataSource(this))
  {
  }
  QmlTableDataSource(Gavlin::TableDataSource* source, QObject* parent) : QmlDataSource(parent), source_(source) {}
  // Holds nothing when the data source is of another kind.
  QmlTableDataSource(Gavlin::DataSource* source, QObject* parent)
      : QmlDataSource(parent), source_(qobject_cast<Gavlin::TableDataSource*>(source))
  {
  }

  const Gavlin::DataSource* rtDataSource() const override { return source_.get(); }
  Gavlin::DataSource* rtDataSource() override { return source_.get(); }

private:
  Qml_data_source_ref<Gavlin::TableDataSource> source_;
};
