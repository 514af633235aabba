// A dynamic layer's join of two tables of the service's workspace.
#pragma once

#include "qml_data_source.h"

class QmlJoinTableDataSource : public QmlDataSource {
  Q_OBJECT

public:
  // Owns a new data source.
  explicit QmlJoinTableDataSource(QObject* parent = nullptr)
      : QmlDataSource(parent), source_(new Gavlin::JoinTableDataSource(this))
  {
  }
  QmlJoinTableDataSource(Gavlin::JoinTableDataSource* source, QObject* parent) : QmlDataSource(parent), source_(source)
  {
  }
  // Holds nothing when the data source is of another kind.
  QmlJoinTableDataSource(Gavlin::DataSource* source, QObject* parent)
      : QmlDataSource(parent), source_(qobject_cast<Gavlin::JoinTableDataSource*>(source))
  {
  }

  const Gavlin::DataSource* rtDataSource() const override { return source_.get(); }
  Gavlin::DataSource* rtDataSource() override { return source_.get(); }

private:
  Qml_data_source_ref<Gavlin::JoinTableDataSource> source_;
};
