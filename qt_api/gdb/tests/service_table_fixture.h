// A feature service table over the local test service: the parcels layer
// description, scripted query pages, and a look into the table's
// temporary cache file with plain SQL after each step.
#pragma once

#include "local_service.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_service_table.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace service_table_test {

// The parcels layer; edits allowed unless the capabilities are replaced.
QByteArray layer_description(const QString& capabilities = QString());
// A query answer with one point feature per entry: id, name, x, y, in
// the spatial reference of the wkid.
struct Parcel {
  qint64 id;
  QString name;
  double x;
  double y;
};
QByteArray page(const QList<Parcel>& parcels, int wkid = 4326);

class Service_table : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString layer_url() const { return service_.url(QStringLiteral("/rest/services/Parcels/FeatureServer/3")); }
  QString layer_path(const QString& tail = QString()) const
  {
    return QStringLiteral("/rest/services/Parcels/FeatureServer/3") + tail;
  }
  // A table initialised over the service with the given pages answered
  // for every query (the last one repeated).
  std::unique_ptr<Gavlin::GeodatabaseFeatureServiceTable> make_table(const QByteArray& description = QByteArray());
  // Rows of one SQL statement on the cache file, columns joined by "|".
  QStringList rows(const QString& path, const QString& sql) const;
  // Runs one statement on the cache file as another program would (a
  // connection with a cache of its own), to change it under the table.
  void execute(const QString& path, const QString& sql) const;
  QString cache_path(Gavlin::GeodatabaseFeatureServiceTable& table) const;

  Gavlin_test::Local_service service_{false};
};

// Waits for the spy (up to ten seconds) unless it fired already.
bool wait_for(QSignalSpy& spy, int count = 1);

} // namespace service_table_test
