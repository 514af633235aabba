// Names and texts that start with a byte order mark (U+FEFF), as a local
// geodatabase and a GeoPackage hold them: the mark is their first character,
// never a header to drop, so a table, its fields, its rows and its
// attachments read with it and a name read is one the file answers to.
#include "wells_file.h"

#include "common/json_parser.h"
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/field.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/query.h"
#include "qt_api/geometry/point.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Gavlin;

namespace {

// Checks that text starting with U+FEFF survives storage, by building small files that hold it and
// reading them back through Geodatabase and its feature table. The fixture writes a layer
// definition and one row through a Feature_cache, lets the cache go, then opens the same file; its
// tests read, query, add, update and attach on that table. The GeoPackage test instead edits a
// copied file with plain SQL and then opens it. Expected strings are built from the constant
// below, while the files' contents spell the character as a JSON escape or as the UTF-8 bytes EF
// BB BF.
const QString mark(QChar(0xFEFF));

// Every name of the layer's fields starts with a mark, its domain's with
// two. The layer's own name stays plain: a layer named with a mark is a case
// of service_table_names_concurrency_test.cpp (the GeoPackage below holds
// such a table).
const char* const marked_layer = R"({
  "id": 0, "name": "Wells", "type": "Feature Layer", "geometryType": "wexoGeometryPoint",
  "capabilities": "Create,Query,Update,Delete,Editing", "hasAttachments": true, "objectIdField": "OBJECTID",
  "extent": {"xmin": 0, "ymin": 0, "xmax": 100, "ymax": 100, "spatialReference": {"wkid": 4326}},
  "fields": [
    {"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID", "editable": false, "nullable": false},
    {"name": "\ufeffName", "type": "wexoFieldTypeString", "alias": "\ufeffWell name", "length": 40,
     "editable": true, "nullable": true},
    {"name": "\ufeffStatus", "type": "wexoFieldTypeInteger", "alias": "\ufeffStatus", "editable": true,
     "nullable": true, "domain": {"type": "codedValue", "name": "\ufeff\ufeffStatus codes",
                                  "codedValues": [{"name": "\ufeffActive", "code": 1}]}},
    {"name": "\ufeffGlobalID", "type": "wexoFieldTypeGlobalID", "alias": "\ufeffGlobalID", "editable": false,
     "nullable": false},
    {"name": "Shape", "type": "wexoFieldTypeGeometry", "alias": "Shape"}]})";

const char* const marked_rows = R"({"objectIdFieldName": "OBJECTID", "features": [
  {"attributes": {"OBJECTID": 1, "\ufeffName": "\ufeffnorth", "\ufeffStatus": 1,
                  "\ufeffGlobalID": "{11111111-2222-4333-8444-555555555501}"}, "geometry": {"x": 10, "y": 20}}]})";

// Googletest makes a new fixture object for each test, so the edits of one test never show in
// another. The folder is declared first and so destroyed last, after the geodatabase whose file
// lies in it.
class Marked_geodatabase : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use table_
    // without checking it again.
    ASSERT_TRUE(folder_.isValid());
    const std::string file = QDir(folder_.path()).filePath(QStringLiteral("marked.geodatabase")).toStdString();
    {
      // The block destroys the cache before the file is opened below, so the tests read what was
      // written to the file.
      auto cache = gdb_test::Feature_cache::create(file, false);
      cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(std::string(marked_layer)), 0,
                                   nullptr);
      // The braces matter: with round brackets this line would declare a function named rows that
      // takes a std::string.
      Wexo_ostrel::Common::JSON_parser rows{std::string(marked_rows)};
      cache->get_feature_sources().at(0)->import_rows(rows, false);
    }
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }

  // Turns an operation answered by a signal into a plain call: it returns the arguments of the
  // first emission, or an empty list after ten seconds without one. Callers take value(0) of it,
  // which on an empty list gives an invalid QVariant where at(0) would be out of range.
  template <typename Signal, typename Start>
  QList<QVariant> answer_(Signal signal, Start start)
  {
    // The spy has to exist before start() runs, or an answer emitted during the call would be
    // missed. In that case the wait is skipped, as wait() looks for a further emission and would
    // time out.
    QSignalSpy spy(table_, signal);
    start();
    if (spy.isEmpty()) {
      EXPECT_TRUE(spy.wait(10000));
    }
    EXPECT_EQ(spy.size(), 1);
    return spy.isEmpty() ? QList<QVariant>() : spy.takeFirst();
  }

  QTemporaryDir folder_;
  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

// The names the layer, its fields and its domain have, and the rows' names
// and texts, read, queried, added and updated.
TEST_F(Marked_geodatabase, names_and_texts_read_and_write_with_their_mark)
{
  EXPECT_EQ(table_->globalIdField(), mark + "GlobalID");
  const Field name = table_->field(mark + "Name");
  EXPECT_EQ(name.name(), mark + "Name");
  EXPECT_EQ(name.alias(), mark + "Well name");
  const Field status = table_->field(mark + "Status");
  ASSERT_NE(status.domain(), nullptr);
  // The whole string is compared: two marks and twelve characters, 14 in all. Dropping one mark
  // would leave a name that still starts with a mark, which a looser check would let pass.
  EXPECT_EQ(status.domain()->domainName(), mark + mark + "Status codes");
  const auto* codes = qobject_cast<const CodedValueDomain*>(status.domain());
  ASSERT_NE(codes, nullptr);
  ASSERT_EQ(codes->codedValuesList().size(), 1);
  EXPECT_EQ(codes->codedValuesList().at(0).second, mark + "Active");

  std::unique_ptr<Feature> read(table_->feature(1));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->attributeNames().contains(mark + "Name")) << read->attributeNames().join(',').toStdString();
  EXPECT_EQ(read->attributeValue(mark + "Name").toString(), mark + "north");
  EXPECT_EQ(read->attributeValue(mark + "Status").toInt(), 1);

  Query query;
  // arg() replaces both places of %1, so the column name in double quotes and the text in single
  // quotes each get the mark.
  query.setWhere(QStringLiteral("\"%1Name\" = '%1north'").arg(mark));
  query.setOutFields({"*"});
  EXPECT_EQ(table_->queryIdsAndWait(query), QList<qint64>{1});
  QSignalSpy complete(table_, &FeatureTable::queryFeaturesComplete);
  table_->queryFeaturesAndWait(query);
  // No event loop runs between the call and this check, so the signal has to be emitted before
  // queryFeaturesAndWait returns.
  ASSERT_EQ(complete.count(), 1);
  // The signal hands over a bare pointer, which the test deletes. The queried feature further down
  // is declared later and so goes before the result it came from.
  std::unique_ptr<FeatureResult> result(complete.at(0).at(0).value<FeatureResult*>());
  ASSERT_NE(result, nullptr);
  QStringList field_names;
  for (const Field& field : result->fields())
    field_names.append(field.name());
  EXPECT_TRUE(field_names.contains(mark + "Name")) << field_names.join(',').toStdString();
  auto* rows = static_cast<FeatureQueryIterator*>(result->iterator());
  ASSERT_TRUE(rows->hasNext());
  std::unique_ptr<Feature> queried(rows->next());
  ASSERT_NE(queried, nullptr);
  EXPECT_EQ(queried->attributeValue(mark + "Name").toString(), mark + "north");

  // The table takes the features it adds.
  const QList<qint64> ids = table_->addFeatures({new GeodatabaseFeature(
      {{mark + "Name", mark + mark + "south"}, {mark + "Status", 1}}, table_, Point(30, 40, SpatialReference(4326)))});
  ASSERT_EQ(ids.size(), 1);
  std::unique_ptr<Feature> stored(table_->feature(ids.at(0)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue(mark + "Name").toString(), mark + mark + "south");

  Feature change;
  // The new text is the mark alone, one character long; dropping it would leave an empty text. The
  // other fields are not named in this update.
  change.setAttributes({{mark + "Name", mark}});
  EXPECT_TRUE(table_->updateFeature(1, &change));
  std::unique_ptr<Feature> updated(table_->feature(1));
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->attributeValue(mark + "Name").toString(), mark);
}

// An attachment's name and content type, as made, stored, listed and
// retrieved.
TEST_F(Marked_geodatabase, attachment_names_and_types_keep_their_mark)
{
  struct Case {
    QString name;
    QString content_type;
  };
  // One mark in front, two in front, a text that is nothing but the mark, and a mark in the
  // middle.
  const Case cases[] = {{mark + "photo.png", mark + "image/png"},
                        {mark + mark + "photo.png", "image/png"},
                        {mark, mark},
                        {"photo" + mark + ".png", "image/png"}};
  for (const Case& c : cases) {
    // The mark is invisible in printed output, so the trace gives the length of the name: 10, 11,
    // 1 and 10 characters.
    SCOPED_TRACE(c.name.size());
    GeodatabaseAttachment made(QByteArray("bytes"), c.name, c.content_type);
    // Checked before anything is stored, so a mark lost in the constructor is told apart from one
    // lost in the file.
    EXPECT_EQ(made.name(), c.name);
    EXPECT_EQ(made.contentType(), c.content_type);
    const AttachmentEditResult added =
        answer_(&GeodatabaseFeatureTable::addAttachmentComplete, [&] { table_->addAttachment(1, &made); })
            .value(0)
            .value<AttachmentEditResult>();
    ASSERT_TRUE(added.isSuccess()) << added.error().description().toStdString();

    const QList<AttachmentInfo> infos =
        answer_(&GeodatabaseFeatureTable::queryAttachmentInfosComplete, [&] { table_->queryAttachmentInfos(1); })
            .value(0)
            .value<QList<AttachmentInfo>>();
    // The attachments of earlier rounds stay on feature 1, so the fourth round lists four. The new
    // one is found by its id, not by its position.
    const auto info = std::find_if(infos.cbegin(), infos.cend(), [&](const AttachmentInfo& i) {
      return i.attachmentId() == added.attachmentObjectId();
    });
    ASSERT_NE(info, infos.cend());
    EXPECT_EQ(info->name(), c.name);
    EXPECT_EQ(info->contentType(), c.content_type);

    const QList<QVariant> retrieved = answer_(&GeodatabaseFeatureTable::retrieveAttachmentComplete,
                                              [&] { table_->retrieveAttachment(1, added.attachmentObjectId()); });
    // The test owns the retrieved attachment. If no answer came, value(0) is invalid and converts
    // to a null pointer, which the next line catches.
    std::unique_ptr<GeodatabaseAttachment> stored(retrieved.value(0).value<GeodatabaseAttachment*>());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name(), c.name);
    EXPECT_EQ(stored->contentType(), c.content_type);
  }
}

// A GeoPackage describes itself from its own tables: a table and a column
// renamed to start with a mark read with it.
TEST(Marked_geopackage, table_and_column_names_keep_their_mark)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("marked.gpkg"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(GDB_TEST_DATA_DIR "/web_mercator.gpkg"), file));
  // QFile::copy carries the permissions over, so a copy of read-only test data could not be
  // changed without this.
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // A failed ASSERT returns from the test at once, and the closer still closes the connection.
    // On the normal path it closes at the end of the block, before Geodatabase opens the file.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // The layer's triggers call spatial functions this connection lacks.
    std::string script = "BEGIN;";
    sqlite3_stmt* triggers = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'points'",
                                 -1, &triggers, nullptr),
              SQLITE_OK);
    while (sqlite3_step(triggers) == SQLITE_ROW)
      script +=
          std::string(" DROP TRIGGER \"") + reinterpret_cast<const char*>(sqlite3_column_text(triggers, 0)) + "\";";
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(triggers);
    // The column is renamed and filled while the table is still called points; the table's own
    // name changes after that. A hex escape runs on as long as hex digits follow: the n and p
    // after \xBF end it, but a name starting with a letter from a to f would be taken into the
    // escape.
    script += " ALTER TABLE points RENAME COLUMN name TO \"\xEF\xBB\xBFname\";"
              " UPDATE points SET \"\xEF\xBB\xBFname\" = '\xEF\xBB\xBF\xEF\xBB\xBFp';"
              " ALTER TABLE points RENAME TO \"\xEF\xBB\xBFpoints\";"
              " ALTER TABLE rtree_points_geom RENAME TO \"rtree_\xEF\xBB\xBFpoints_geom\";";
    // ALTER TABLE does not touch the names these tables hold as row values, so without the updates
    // they would still refer to points.
    for (const char* table : {"gpkg_contents", "gpkg_geometry_columns", "gpkg_extensions", "gpkg_ogr_contents"})
      script += std::string(" UPDATE ") + table + " SET table_name = '\xEF\xBB\xBFpoints' WHERE table_name = 'points';";
    // The identifier is a column of its own, apart from table_name. sqlite3_exec stops at the
    // first error, so a failing statement leaves the transaction without its COMMIT and closing
    // the connection undoes it.
    script += " UPDATE gpkg_contents SET identifier = '\xEF\xBB\xBFpoints' WHERE identifier = 'points'; COMMIT;";
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  }
  Geodatabase geodatabase(file);
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* points = geodatabase.geodatabaseFeatureTableByLayerName(mark + "points");
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->tableName(), mark + "points");
  const Field name = points->field(mark + "name");
  EXPECT_EQ(name.name(), mark + "name");
  EXPECT_EQ(name.alias(), mark + "name");
  std::unique_ptr<Feature> point(points->feature(1));
  ASSERT_NE(point, nullptr);
  // The script stored two marks and a p, so three characters have to come back.
  EXPECT_EQ(point->attributeValue(mark + "name").toString(), mark + mark + "p");
}

} // namespace
