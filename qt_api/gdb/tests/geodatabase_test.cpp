// Local geodatabase files opened through the feature cache, their tables,
// and the schema and id queries of those tables.
#include "gdb_test_fixture.h"
#include "geodatabase_impl.h"

#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/query.h"
#include "qt_api/service_error.h"

#include <QFile>
#include <QSignalSpy>

#include <algorithm>

using namespace Gavlin;

namespace {

// Each test starts from a geodatabase file on disk that this fixture no longer holds open, and
// opens it by path_ as an application would. An opened Geodatabase hands out raw table pointers
// that the tests never delete, and table lookups, queries, signals and relationships are all
// checked through those pointers. Tests that need a table assert on the pointer first, since a
// lookup that finds nothing returns null.
class Geodatabase_file : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // The file as an application finds it: no cache of ours holds it open.
    wells_.reset();
    cache_.reset();
    path_ = QString::fromStdString(file_);
  }
  QString path_;
};

// A folder and a missing file leave path() empty, but a file that exists and cannot be read as a
// database keeps its path. So a non-empty path() does not mean the geodatabase is valid; only
// isValid() tells.
TEST_F(Geodatabase_file, paths_that_name_no_geodatabase)
{
  Geodatabase folder(QString::fromStdString(folder_.path().toStdString()));
  EXPECT_FALSE(folder.isValid());
  EXPECT_TRUE(folder.path().isEmpty());
  Geodatabase missing(folder_.path() + "/missing.geodatabase");
  EXPECT_FALSE(missing.isValid());
  EXPECT_TRUE(missing.path().isEmpty());

  const QString corrupt = folder_.path() + "/corrupt.geodatabase";
  {
    // The inner scope closes the QFile, so its bytes are flushed to disk before the Geodatabase
    // opens the same path.
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no database file at all, not even close to one");
  }
  Geodatabase broken(corrupt);
  EXPECT_FALSE(broken.isValid());
  EXPECT_EQ(broken.path(), corrupt);
  // An invalid geodatabase can still be asked anything here: it answers with empty or false
  // values.
  EXPECT_TRUE(broken.geodatabaseFeatureTables().isEmpty());
  EXPECT_FALSE(broken.hasLocalEdits());
  EXPECT_FALSE(broken.isSyncEnabled());
  EXPECT_EQ(broken.serviceUrl(), QString());
  EXPECT_FALSE(Geodatabase().isValid());
}

TEST_F(Geodatabase_file, tables_are_made_once_feature_layers_first)
{
  Geodatabase geodatabase(path_);
  ASSERT_TRUE(geodatabase.isValid());
  EXPECT_EQ(geodatabase.path(), path_);
  const QList<GeodatabaseFeatureTable*> tables = geodatabase.geodatabaseFeatureTables();
  ASSERT_EQ(tables.size(), 2);
  EXPECT_EQ(tables.at(0)->featureServiceLayerName(), "Wells");
  EXPECT_EQ(tables.at(1)->featureServiceLayerName(), "Inspections");
  // The second call must return the same pointers, not new tables for the same layers. The lookups
  // below are held to the same pointers.
  EXPECT_EQ(geodatabase.geodatabaseFeatureTables(), tables);
  // Names match whole and without regard to case: "wELLS" finds Wells, while the prefix "Well"
  // finds nothing.
  EXPECT_EQ(geodatabase.geodatabaseFeatureTableByLayerName("wELLS"), tables.at(0));
  EXPECT_EQ(geodatabase.geodatabaseFeatureTableByLayerId(1), tables.at(1));
  EXPECT_EQ(geodatabase.geodatabaseFeatureTableByLayerId(7), nullptr);
  EXPECT_EQ(geodatabase.geodatabaseFeatureTableByLayerName("Well"), nullptr);
  EXPECT_FALSE(geodatabase.isSyncEnabled());
  EXPECT_FALSE(geodatabase.hasLocalEdits());
  EXPECT_EQ(tables.at(0)->geodatabase(), &geodatabase);
}

TEST_F(Geodatabase_file, a_table_answers_from_its_stored_description)
{
  Geodatabase geodatabase(path_);
  GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
  GeodatabaseFeatureTable* inspections = geodatabase.geodatabaseFeatureTableByLayerId(1);
  ASSERT_NE(wells, nullptr);
  ASSERT_NE(inspections, nullptr);
  EXPECT_TRUE(wells->isInitialized());
  EXPECT_EQ(wells->featureTableType(), FeatureTableType::GeodatabaseFeatureTable);
  EXPECT_EQ(wells->tableName(), "Wells");
  EXPECT_EQ(wells->field("OBJECTID").name(), "OBJECTID");
  EXPECT_EQ(wells->objectIdField(), "OBJECTID");
  EXPECT_EQ(wells->typeIdField(), "Kind");
  EXPECT_EQ(wells->globalIdField(), "GlobalID");
  EXPECT_TRUE(wells->hasGeometry());
  // Inspections is the plain table of the two, which is why it comes after Wells in the list
  // although both are looked up alike.
  EXPECT_FALSE(inspections->hasGeometry());
  EXPECT_TRUE(wells->isEditable());
  EXPECT_TRUE(wells->hasAttachments());
  EXPECT_EQ(wells->geometryType(), GeometryType::Point);
  EXPECT_EQ(wells->editFieldsInfo().creatorField(), "Creator");
  EXPECT_TRUE(wells->isTable());
  EXPECT_FALSE(wells->isTimeAware());
  EXPECT_EQ(wells->numberOfFeatures(), 8);
  EXPECT_EQ(inspections->objectIdField(), "FID");
  EXPECT_EQ(wells->toString(), "GeodatabaseFeatureTable [Name=Wells, ID=0, geodatabase=" + path_ + "]");

  // The wells' one relationship names no related table: id 0, the wells.
  const QList<Relationship> relationships = wells->relationships();
  ASSERT_EQ(relationships.size(), 1);
  EXPECT_EQ(relationships.at(0).name(), "ignored");
  EXPECT_EQ(relationships.at(0).relatedTable(), wells);
  Relationship elsewhere;
  // relatedTableId is resolved against the geodatabase passed in: 1 gives Inspections, 12 matches
  // no layer and gives null, and 1 without a geodatabase gives null too. The object is reused, so
  // the parse with 12 also shows that the table found earlier is not kept.
  elsewhere.fromJson(R"({"id": 1, "relatedTableId": 1})", &geodatabase);
  EXPECT_EQ(elsewhere.relatedTable(), inspections);
  elsewhere.fromJson(R"({"id": 1, "relatedTableId": 12})", &geodatabase);
  EXPECT_EQ(elsewhere.relatedTable(), nullptr);
  elsewhere.fromJson(R"({"id": 1, "relatedTableId": 1})", nullptr);
  EXPECT_EQ(elsewhere.relatedTable(), nullptr);
}

TEST_F(Geodatabase_file, ids_are_queried_on_the_callers_thread)
{
  Geodatabase geodatabase(path_);
  GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(wells, nullptr);
  Query query;
  query.setWhere("Kind = 1 OR Status = 2");
  // The ids narrow the whole where clause. AND binds tighter than OR in SQL, so a clause joined to
  // the id list without parentheses could let rows through on one half of the OR, whatever their
  // id. Of 3 and 4, only 3 meets both conditions.
  query.setObjectIds({3, 4});
  QSignalSpy complete(wells, &FeatureTable::queryIdsComplete);
  EXPECT_EQ(wells->queryIdsAndWait(query), (QList<qint64>{3}));
  // No event loop runs between the call and this check, so the signal must have been emitted
  // before queryIdsAndWait returned.
  EXPECT_EQ(complete.count(), 1);
}

// A where clause naming a column the table lacks is an error, not a query
// that matched nothing: the table's error and the error signals say why.
TEST_F(Geodatabase_file, a_query_that_cannot_run_is_told_from_one_without_matches)
{
  Geodatabase geodatabase(path_);
  GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(wells, nullptr);
  // Collects the error signals in the order they arrive, each prefixed with its own name, so one
  // comparison checks text, order and count.
  QStringList seen;
  QObject::connect(wells, &FeatureTable::queryError, [&](const QString& e) { seen << "queryError " + e; });
  QObject::connect(wells, &FeatureTable::queryIdsError, [&](const QString& e) { seen << "queryIdsError " + e; });
  QObject::connect(wells, &FeatureTable::queryFeaturesError,
                   [&](const QString& e) { seen << "queryFeaturesError " + e; });
  const std::string why_text = "The query could not run: no such column: Pressure";
  const QString why = QString::fromStdString(why_text);
  // The order of the cases matters: the failing query leaves an error on the table, and the one
  // without matches must then clear it.
  const struct {
    const char* query;
    QString where;
    QStringList signals_seen;
  } cases[] = {
      {"ids, missing column", "Pressure > 10", {"queryError " + why, "queryIdsError " + why}},
      {"ids, no match", "Kind = 99", {}},
  };
  for (const auto& c : cases) {
    seen.clear();
    Query query;
    query.setWhere(c.where);
    // Both cases return an empty list, so the return value alone cannot tell a failure from no
    // match.
    EXPECT_TRUE(wells->queryIdsAndWait(query).isEmpty()) << c.query;
    EXPECT_EQ(seen.join('|').toStdString(), c.signals_seen.join('|').toStdString()) << c.query;
    EXPECT_EQ(wells->error().isEmpty(), c.signals_seen.isEmpty()) << c.query;
    if (!c.signals_seen.isEmpty()) {
      EXPECT_EQ(wells->error().message().toStdString(), why_text);
      // The details name the table, while the message carries the reason.
      EXPECT_EQ(wells->error().details().toStdString(), "Wells");
    }
  }

  seen.clear();
  Query missing;
  missing.setWhere("Pressure > 10");
  QSignalSpy complete(wells, &FeatureTable::queryFeaturesComplete);
  wells->queryFeaturesAndWait(missing);
  // The general queryError comes before the signal of the particular query, as it does for ids
  // above.
  EXPECT_EQ(seen.join('|').toStdString(), "queryError " + why_text + "|queryFeaturesError " + why_text);
  EXPECT_EQ(complete.count(), 1) << "the call still completes";
  // The result arrives as a raw pointer in the signal's argument, even after a failure, and the
  // receiver has to delete it.
  for (const QList<QVariant>& arguments : complete)
    delete arguments.at(0).value<FeatureResult*>();
  EXPECT_EQ(wells->error().message().toStdString(), why_text);
}

TEST_F(Geodatabase_file, an_unbound_table_reports_that_it_is_not_initialised)
{
  GeodatabaseFeatureTable table;
  EXPECT_FALSE(table.isInitialized());
  // Without a geodatabase the text leaves out that part, and the layer id reads -1.
  EXPECT_EQ(table.toString(), "GeodatabaseFeatureTable [Name=, ID=-1]");
  EXPECT_EQ(table.featureServiceLayerId(), -1);
  EXPECT_FALSE(table.isAllowGeometryUpdates());
  QStringList seen;
  QObject::connect(&table, &FeatureTable::queryError, [&](const QString& e) { seen << "queryError " + e; });
  QObject::connect(&table, &FeatureTable::queryIdsError, [&](const QString& e) { seen << "queryIdsError " + e; });
  QObject::connect(&table, &FeatureTable::queryIdsComplete,
                   [&](const QList<qint64>& ids) { seen << "queryIdsComplete " + QString::number(ids.size()); });
  EXPECT_TRUE(table.queryIdsAndWait(Query()).isEmpty());
  // A failed id query still completes, after both error signals and with no ids, so a caller
  // waiting for completion is not left hanging.
  EXPECT_EQ(seen, (QStringList{"queryError The feature table is not initialized",
                               "queryIdsError The feature table is not initialized", "queryIdsComplete 0"}));
}

TEST_F(Geodatabase_file, binding_shares_the_geodatabases_source_once)
{
  Geodatabase geodatabase(path_);
  GeodatabaseFeatureTable table;
  QSignalSpy initialised(&table, &FeatureTable::initializeComplete);
  // An unknown layer id and a null geodatabase both leave the table unbound and silent, so it can
  // still be bound afterwards.
  table.setGeodatabaseWithLayerId(&geodatabase, 42);
  table.setGeodatabaseWithLayerId(nullptr, 0);
  EXPECT_FALSE(table.isInitialized());
  EXPECT_EQ(initialised.count(), 0);

  table.setGeodatabaseWithLayerName(&geodatabase, "inspections");
  ASSERT_TRUE(table.isInitialized());
  ASSERT_EQ(initialised.count(), 1);
  EXPECT_EQ(initialised.at(0).at(0).toString(), QString());
  EXPECT_EQ(table.featureServiceLayerName(), "Inspections");
  EXPECT_EQ(table.geodatabase(), &geodatabase);

  // The first successful binding stays: layer 0 exists, yet the table remains Inspections and no
  // second signal is sent.
  table.setGeodatabaseWithLayerId(&geodatabase, 0);
  EXPECT_EQ(table.featureServiceLayerName(), "Inspections");
  EXPECT_EQ(initialised.count(), 1);
}

TEST_F(Geodatabase_file, an_acknowledgement_the_file_cannot_record_is_a_failure)
{
  // Not a replica: there is no upload to acknowledge, and the sync task
  // must hear so instead of reporting the sync as done.
  Geodatabase geodatabase(path_);
  QString error;
  EXPECT_FALSE(geodatabase.getImpl()->file->acknowledge_upload(&error));
  EXPECT_FALSE(error.isEmpty());
  // A geodatabase with no file behind it has nothing to record and reports success. Only the
  // return value is checked, as error still holds the text from the call before.
  EXPECT_TRUE(Geodatabase().getImpl()->file->acknowledge_upload(&error));
}

TEST(Geodatabase_temp_folder, only_a_writable_folder_is_taken)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Geodatabase::setTempFolder(folder.path());
  EXPECT_EQ(Geodatabase::tempFolder(), folder.path());
  // Caught by hand instead of with EXPECT_THROW because the message is compared too. The path is
  // inserted into it, so an empty one leaves two spaces in a row.
  try {
    Geodatabase::setTempFolder(QString());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The geodatabase temporary folder  is not a directory or is not writable.");
  }
  EXPECT_THROW(Geodatabase::setTempFolder(folder.path() + "/missing"), Exception);
  // The folder is static state shared by all geodatabases, and neither refused call may have
  // replaced the one accepted earlier.
  EXPECT_EQ(Geodatabase::tempFolder(), folder.path());
}

} // namespace
