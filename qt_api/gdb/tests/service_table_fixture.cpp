// The local feature service of the service-table tests and the SQL look
// into the cache file.
#include "service_table_fixture.h"
#include "wait_until.h"
#include "test_data_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace service_table_test {

// Scripts a parcels service, puts a table over it, and reads or changes the table's cache file
// through SQLite directly. SetUp starts the service, then make_table routes the layer description
// and initialises a table against it; tests route the answers built by page for their queries. The
// path from cache_path goes to rows and execute, which open and close a connection of their own in
// each call.
QByteArray layer_description(const QString& capabilities)
{
  QFile file(QStringLiteral(GDB_TEST_DATA_DIR "/parcels_service_layer.json"));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  QJsonObject layer = QJsonDocument::fromJson(file.readAll()).object();
  // A null string keeps the capabilities of the data file, while an empty but non-null one
  // replaces them.
  if (!capabilities.isNull())
    layer.insert(QStringLiteral("capabilities"), capabilities);
  return QJsonDocument(layer).toJson(QJsonDocument::Compact);
}

QByteArray page(const QList<Parcel>& parcels, int wkid)
{
  QJsonArray features;
  for (const Parcel& parcel : parcels) {
    // The id fills the last group of the GlobalID, padded to twelve digits: parcel 3 ends in
    // 000000000003.
    QJsonObject attributes{{QStringLiteral("OBJECTID"), parcel.id},
                           {QStringLiteral("Name"), parcel.name},
                           {QStringLiteral("STATUS"), 1},
                           {QStringLiteral("GlobalID"),
                            QStringLiteral("{00000000-0000-4000-8000-%1}").arg(parcel.id, 12, 10, QLatin1Char('0'))}};
    QJsonObject geometry{{QStringLiteral("x"), parcel.x}, {QStringLiteral("y"), parcel.y}};
    features.append(QJsonObject{{QStringLiteral("attributes"), attributes}, {QStringLiteral("geometry"), geometry}});
  }
  QJsonObject answer{{QStringLiteral("objectIdFieldName"), QStringLiteral("OBJECTID")},
                     {QStringLiteral("geometryType"), QStringLiteral("wexoGeometryPoint")},
                     {QStringLiteral("spatialReference"), QJsonObject{{QStringLiteral("wkid"), wkid}}},
                     {QStringLiteral("features"), features}};
  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// A failed start is fatal here, so GoogleTest skips the test body but still runs TearDown.
void Service_table::SetUp() { ASSERT_TRUE(service_.start_on_own_thread()); }

void Service_table::TearDown() { service_.stop(); }

std::unique_ptr<Gavlin::GeodatabaseFeatureServiceTable> Service_table::make_table(const QByteArray& description)
{
  service_.route(layer_path(),
                 Gavlin_test::Http_response::json(description.isEmpty() ? layer_description() : description));
  auto table = std::make_unique<Gavlin::GeodatabaseFeatureServiceTable>(layer_url());
  const QString error = table->initializeAndWait();
  EXPECT_EQ(error, QString());
  return table;
}

void Service_table::execute(const QString& path, const QString& sql) const
{
  sqlite3* db = nullptr;
  // Without the create flag a wrong path is an error instead of a new empty database.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr) !=
      SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path.toStdString();
  } else if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.toStdString();
  }
  sqlite3_close(db);
}

QString Service_table::cache_path(Gavlin::GeodatabaseFeatureServiceTable& table) const
{
  return table.geodatabase() ? table.geodatabase()->path() : QString();
}

QStringList Service_table::rows(const QString& path, const QString& sql) const
{
  QStringList out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << path.toStdString();
    return out;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.toStdString();
    sqlite3_close(db);
    return out;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    QStringList columns;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // Numbers are converted to text too, so id 1 with name one becomes 1|one. An SQL NULL
      // arrives as a null pointer and is written as the word NULL.
      const unsigned char* text = sqlite3_column_text(statement, i);
      columns.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL"));
    }
    out.append(columns.join(QLatin1Char('|')));
  }
  // The statement goes first, since sqlite3_close refuses a connection that still has one open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return out;
}

// Emissions from before the call count too, as long as the spy existed, and more than count also
// passes. Each spy.wait runs the event loop for up to 100 ms, so queued signals can arrive.
bool wait_for(QSignalSpy& spy, int count)
{
  return gavlin_test::wait_until(
      std::to_string(count) + " emissions of " + spy.signal().toStdString(), [&] { return spy.count() >= count; },
      [&] { spy.wait(100); });
}

} // namespace service_table_test
