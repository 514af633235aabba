// A dynamic layer's raster of the service's workspace; QML receives it only
// as a layer's data source.
#pragma once

#include "qml_data_source.h"

class QmlRasterDataSource : public QmlDataSource {
  Q_OBJECT

public:
  // Owns a new data source.
  explicit QmlRasterDataSource(QObject* parent = nullptr)
      : QmlDataSource(parent), source_(new Gavlin::RasterDataSource(this))
  {
  }
  QmlRasterDataSource(Gavlin::RasterDataSource* source, QObject* parent) : QmlDataSource(parent), source_(source) {}
  // Holds nothing when the data source is of another kind.
  QmlRasterDataSource(Gavlin::DataSource* source, QObject* parent)
      : QmlDataSource(parent), source_(qobject_cast<Gavlin::RasterDataSource*>(source))
  {
  }

  const Gavlin::DataSource* rtDataSource() const override { return source_.get(); }
  Gavlin::DataSource* rtDataSource() override { return source_.get(); }

private:
  Qml_data_source_ref<Gavlin::RasterDataSource> source_;
};
