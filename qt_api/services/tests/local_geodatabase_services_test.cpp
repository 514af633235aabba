// The local map and feature services over a geodatabase file, against the
// project's own local-server program: the file is written by the core
// geodatabase's own writer (two feature tables, one of points), the
// services' descriptions list its tables as layers, and a query of a layer
// through the query task answers its rows with their attributes and
// geometries, within the service's record limit. Files that are no
// geodatabase keep the fixed description of no layers.
#include "local_service_request_log.h"

#include "qt_api/feature_layer_info.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/local_feature_service.h"
#include "qt_api/local_map_service.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/query.h"
#include "qt_api/query_task.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace {

using namespace Gavlin;
namespace gdb = Wexo_ostrel::Geodatabase;

// Both tables get the same four fields in the same order and differ only in name and shape type.
// The order matters: the layer description is later compared as OBJECTID, NAME, Depth, so a field
// added or moved here changes that expected list.
gdb::Table_definition feature_class(const std::string& name, Wexo_ostrel::Geometry::Geometry::Geometry_type shape)
{
  gdb::Table_definition definition;
  definition.set_name(name);
  // No insert in SetUp gives an object id, so the ids come from the writer. They count from 1 in
  // insertion order, and the tests rely on South being 2.
  definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0), gdb::Create_option::fail_existing);
  definition.add_field(gdb::Field_definition("NAME", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
                       gdb::Create_option::fail_existing);
  // NAME and Depth are nullable because some rows leave them out: East and the road have no Depth,
  // and the query test needs such a null to read back.
  definition.add_field(gdb::Field_definition("Depth", gdb::Value_type::float64, gdb::Field_definition::nullable, 0),
                       gdb::Create_option::fail_existing);
  definition.add_field(gdb::Field_definition("SHAPE", shape, 4326), gdb::Create_option::fail_existing);
  return definition;
}

// gtest runs SetUp anew for each test, so each one gets a freshly written file and none depends on
// what another did. The server is not started here; each test calls start_server() itself before
// it starts a service.
class Local_geodatabase_services : public gavlin_test::Local_service_request_log {
protected:
  // Wells: three points, the last one without a shape; Roads: one line.
  void SetUp() override
  {
    Local_service_request_log::SetUp();
    file_ = canonical_dir() + QStringLiteral("/field.geodatabase");
    // The database and table handles are locals of SetUp. Only the path is kept in the fixture,
    // and the tests reach the rows through the services alone.
    std::shared_ptr<gdb::Database> db = gdb::create_database(file_.toStdString());
    gdb::Table_definition wells = feature_class("Wells", Wexo_ostrel::Geometry::Geometry::enum_point);
    gdb::Table_definition roads = feature_class("Roads", Wexo_ostrel::Geometry::Geometry::enum_polyline);
    // Wells is created before Roads, and the layer ids follow that order: "/0" is Wells and "/1"
    // is Roads in all the tests below. Swapping the two creations would break those URLs and the
    // expected lists.
    const std::shared_ptr<gdb::Table> well_table =
        gdb::Details::Table_schema::create(db, wells, gdb::Create_option::fail_existing);
    const std::shared_ptr<gdb::Table> road_table =
        gdb::Details::Table_schema::create(db, roads, gdb::Create_option::fail_existing);
    // The lambda returns a pointer to the base geometry type, so the inserted value has the same
    // type as the road's, which is converted explicitly at its own insert.
    const auto point = [](double x, double y) -> std::shared_ptr<Wexo_ostrel::Geometry::Geometry> {
      return std::make_shared<Wexo_ostrel::Geometry::Point>(x, y);
    };
    // The quotes inside the name check that text with JSON's own delimiter survives the way to the
    // client. The numbers used here are exact in binary, so 7.25 can later be compared for
    // equality.
    well_table->insert({{"NAME", std::string("North \"one\"")}, {"Depth", 12.5}, {"SHAPE", point(10.0, 20.0)}});
    well_table->insert({{"NAME", std::string("South")}, {"Depth", 7.25}, {"SHAPE", point(-3.5, 41.25)}});
    // Depth and SHAPE are both left out, which gives the row a null attribute and no geometry.
    well_table->insert({{"NAME", std::string("East")}});
    auto road = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
    // One start and one line_to make a single path of two vertices, the count the query test
    // expects.
    road->start_path(0, 0);
    road->line_to(1, 1);
    road_table->insert(
        {{"NAME", std::string("Main")}, {"SHAPE", std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(road)}});
  }

  QString file_;
};

// Flattens each layer to "id name geometryType", for example "1 Roads wexoGeometryPolyline", and
// keeps the array's order, so one list comparison checks ids, names, types and order together. A
// missing id reads as 0 and a missing string as empty.
QStringList names_of(const QJsonArray& layers)
{
  QStringList names;
  for (const QJsonValue& layer : layers)
    names << QString::number(layer.toObject().value(QStringLiteral("id")).toInt()) + QLatin1Char(' ') +
                 layer.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                 layer.toObject().value(QStringLiteral("geometryType")).toString();
  return names;
}

TEST_F(Local_geodatabase_services, descriptions_list_the_feature_tables)
{
  start_server();
  LocalFeatureService service(file_);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  // The description owns its layers.
  const FeatureServiceInfo info = service.featureServiceInfo();
  QStringList layers;
  // The pointers are valid only as long as info lives, which is why the description is held in a
  // local and not taken from a temporary in the loop.
  for (FeatureLayerInfo* layer : info.layers())
    layers << layer->name();
  EXPECT_EQ(layers, (QStringList{QStringLiteral("Wells"), QStringLiteral("Roads")}));
  // The feature and the map end point of the one service must give the same list, so both are held
  // against it.
  const QStringList listed{QStringLiteral("0 Wells wexoGeometryPoint"), QStringLiteral("1 Roads wexoGeometryPolyline")};
  EXPECT_EQ(names_of(description_at(service.urlFeatureService()).value(QStringLiteral("layers")).toArray()), listed);
  EXPECT_EQ(names_of(description_at(service.urlMapService()).value(QStringLiteral("layers")).toArray()), listed);

  // A layer's own description has its fields, the shape column left out.
  const QJsonObject wells = description_at(service.urlFeatureService() + QStringLiteral("/0"));
  EXPECT_EQ(wells.value(QStringLiteral("objectIdField")).toString(), QStringLiteral("OBJECTID"));
  QStringList fields;
  for (const auto& field : wells.value(QStringLiteral("fields")).toArray())
    fields << field.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                  field.toObject().value(QStringLiteral("type")).toString();
  // The whole list is compared, so a shape column that slipped in would show up as a fourth entry
  // and fail here.
  EXPECT_EQ(fields,
            (QStringList{QStringLiteral("OBJECTID wexoFieldTypeOID"), QStringLiteral("NAME wexoFieldTypeString"),
                         QStringLiteral("Depth wexoFieldTypeDouble")}));
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);

  // A plain map service over the same file lists the same layers.
  LocalMapService map(file_);
  ASSERT_EQ(map.startAndWait(), LocalServiceStatus::Running) << map.error().what();
  // The list still holds the feature service's two names; without the clear the comparison below
  // would see four.
  layers.clear();
  const MapServiceInfo map_info = map.mapServiceInfo();
  for (MapServiceLayerInfo* layer : map_info.layers())
    layers << layer->name();
  EXPECT_EQ(layers, (QStringList{QStringLiteral("Wells"), QStringLiteral("Roads")}));
  EXPECT_EQ(map.stopAndWait(), LocalServiceStatus::Stopped);
}

TEST_F(Local_geodatabase_services, query_answers_the_rows_as_features)
{
  start_server();
  LocalFeatureService service(file_);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  Query query;
  query.setWhere(QStringLiteral("1=1"));
  query.setOutFields({QStringLiteral("*")});
  query.setReturnGeometry(true);

  QueryTask wells(service.urlFeatureService() + QStringLiteral("/0"));
  // The caller takes ownership of the answer. The graphics are read from it, so it is held until
  // the end of the test.
  std::unique_ptr<FeatureSet> set(wells.executeAndWait(query));
  ASSERT_NE(set, nullptr);
  const QList<Graphic*> graphics = set->graphics();
  // This has to stop the test on failure, since the lines below index rows 0 to 2.
  ASSERT_EQ(graphics.size(), 3);
  EXPECT_EQ(graphics.at(0)->attributeValue(QStringLiteral("NAME")).toString(), QStringLiteral("North \"one\""));
  EXPECT_EQ(graphics.at(1)->attributeValue(QStringLiteral("Depth")).toDouble(), 7.25);
  // List positions count from 0 and object ids from 1, so the row at index 1 has id 2.
  EXPECT_EQ(graphics.at(1)->attributeValue(QStringLiteral("OBJECTID")).toLongLong(), 2);
  EXPECT_TRUE(graphics.at(2)->attributeValue(QStringLiteral("Depth")).isNull());
  // Points come back on the column's grid, well within a micro-degree.
  const Point first(graphics.at(0)->geometry());
  EXPECT_NEAR(first.x(), 10.0, 1e-6);
  EXPECT_NEAR(first.y(), 20.0, 1e-6);
  const Point second(graphics.at(1)->geometry());
  EXPECT_NEAR(second.x(), -3.5, 1e-6);
  EXPECT_NEAR(second.y(), 41.25, 1e-6);
  // A row without a shape is still answered as a feature, with an empty geometry, and is not
  // dropped.
  EXPECT_TRUE(graphics.at(2)->geometry().isEmpty());

  // The line layer's rows come with their attributes and lines.
  QueryTask roads(service.urlFeatureService() + QStringLiteral("/1"));
  std::unique_ptr<FeatureSet> lines(roads.executeAndWait(query));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->graphics().size(), 1);
  EXPECT_EQ(lines->graphics().at(0)->attributeValue(QStringLiteral("NAME")).toString(), QStringLiteral("Main"));
  const Geometry line = lines->graphics().at(0)->geometry();
  // The type is settled before the geometry is converted to a Polyline for the count.
  ASSERT_EQ(line.type(), GeometryType::Polyline);
  EXPECT_EQ(Polyline(line).pointCount(), 2);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

// Only "1=1" is answered: any other where clause, an unknown layer and a
// layer path that is not a number get a service error, never SQL.
TEST_F(Local_geodatabase_services, other_queries_get_a_service_error)
{
  start_server();
  LocalFeatureService service(file_);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  // The first clause would match one row if it were run as SQL. The second begins with the
  // accepted "1=1", so a check of the prefix alone would let it through. Layer 7 is a number
  // beyond the two layers, 0 and 1, while "x" is no number; both get the same message.
  const struct {
    const char* layer;
    const char* where;
    const char* message;
  } cases[] = {
      {"/0", "NAME = 'East'", "This local server answers only the where clause 1=1."},
      {"/0", "1=1; DROP TABLE Wells", "This local server answers only the where clause 1=1."},
      {"/7", "1=1", "Layer not found."},
      {"/x", "1=1", "Layer not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QueryTask task(service.urlFeatureService() + QLatin1String(c.layer));
    // The spy is connected before the query runs, because the error signal comes while
    // executeAndWait is still waiting.
    QSignalSpy failed(&task, &QueryTask::queryTaskError);
    Query query;
    query.setWhere(QLatin1String(c.where));
    std::unique_ptr<FeatureSet> set(task.executeAndWait(query));
    EXPECT_EQ(set, nullptr);
    // Exactly one error per query, and first() below needs the list not to be empty.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).value<ServiceError>().message(), QLatin1String(c.message));
  }
  // The file is untouched: the table still answers all its rows.
  Query all;
  all.setWhere(QStringLiteral("1=1"));
  // A new query of the same layer on the still running service: had the DROP TABLE been run, it
  // could not answer three rows.
  QueryTask wells(service.urlFeatureService() + QStringLiteral("/0"));
  std::unique_ptr<FeatureSet> set(wells.executeAndWait(all));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->graphics().size(), 3);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

TEST_F(Local_geodatabase_services, query_answers_at_most_the_record_limit)
{
  start_server();
  LocalFeatureService service(file_);
  // The limit is set before the start, and lies one below the three rows of Wells so that it takes
  // effect.
  service.setMaximumRecords(2);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  Query query;
  query.setWhere(QStringLiteral("1=1"));
  QueryTask wells(service.urlFeatureService() + QStringLiteral("/0"));
  std::unique_ptr<FeatureSet> set(wells.executeAndWait(query));
  ASSERT_NE(set, nullptr);
  // Going over the limit is no error: the answer is cut to two rows, and East, with id 3, is left
  // out.
  ASSERT_EQ(set->graphics().size(), 2);
  // The first rows by object id.
  EXPECT_EQ(set->graphics().at(1)->attributeValue(QStringLiteral("NAME")).toString(), QStringLiteral("South"));
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

// An empty file, a text file and an SQLite file without a geodatabase's
// catalog are served with no layers, and a layer request gets an error.
TEST_F(Local_geodatabase_services, other_files_keep_the_fixed_description)
{
  start_server();
  const QString empty = make_file(QStringLiteral("empty.geodatabase"));
  const QString text = canonical_dir() + QStringLiteral("/text.geodatabase");
  {
    // The inner block ends the QFile's life, which flushes and closes the file before a service is
    // started on it.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database\n");
  }
  const QString plain = canonical_dir() + QStringLiteral("/plain.geodatabase");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &db), SQLITE_OK);
  // The table has the name of a real layer of the fixture's file, to show that a matching table
  // name alone does not make a layer.
  EXPECT_EQ(
      sqlite3_exec(db, "CREATE TABLE Wells(NAME TEXT); INSERT INTO Wells VALUES ('x');", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  // All three services must reach Running: unreadable contents show up as an empty layer list and
  // a failed query, not as a failed start.
  for (const QString& path : {empty, text, plain}) {
    SCOPED_TRACE(path.toStdString());
    LocalFeatureService service(path);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_TRUE(service.featureServiceInfo().layers().isEmpty());
    EXPECT_TRUE(description_at(service.urlMapService()).value(QStringLiteral("layers")).toArray().isEmpty());
    QueryTask task(service.urlFeatureService() + QStringLiteral("/0"));
    QSignalSpy failed(&task, &QueryTask::queryTaskError);
    Query query;
    query.setWhere(QStringLiteral("1=1"));
    std::unique_ptr<FeatureSet> set(task.executeAndWait(query));
    EXPECT_EQ(set, nullptr);
    ASSERT_EQ(failed.count(), 1);
    // The message differs from the "Layer not found." of a real geodatabase: here the refusal
    // concerns the service's data as a whole, not the layer number.
    EXPECT_EQ(failed.first().at(0).value<ServiceError>().message(),
              QStringLiteral("This local server does not read this service's data."));
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

} // namespace
