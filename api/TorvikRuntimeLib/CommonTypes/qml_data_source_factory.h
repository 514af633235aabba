// Picks the wrapper class of a data source's kind, for the data source of a
// layer data source.
#pragma once

class QObject;
class QmlDataSource;

namespace Gavlin {
class DataSource;
}

class QmlDataSourceFactory {
public:
  QmlDataSourceFactory() = delete;
  // A new wrapper showing the data source itself; null, with a critical
  // message, for a kind without a wrapper.
  static QmlDataSource* create(Gavlin::DataSource* dataSource, QObject* parent);
};
