// Adding, updating and deleting rows of a local table, read back through
// the table and the core.
#include "gdb_test_fixture.h"
#include "geodatabase_feature_table_impl.h"
#include "geodatabase_impl.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/query.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <filesystem>
#include <memory>

using namespace Gavlin;
namespace core = Wexo_ostrel::Geodatabase;

namespace {

// Fixture shared by Local_edits and Replica_edits, so that both sets of tests make their rows the
// same way. They differ in the replica_ flag, which Replica_edits sets before the geodatabase is
// set up.
class Local_edits_base : public gdb_test::Wells_public_geodatabase {
protected:
  // The feature comes back without an owner. Once the table stores it, it is the table's; one that
  // is refused stays with the caller. That is why the tests below keep a feature they expect to be
  // refused in a unique_ptr and pass one they expect to be stored as a plain pointer. The default
  // place is given in 4326, the table's own reference, so nothing has to be projected.
  GeodatabaseFeature* well(const QString& name, double x = 40, double y = 40)
  {
    return new GeodatabaseFeature({{"Name", name}, {"Kind", 1}}, table_, Point(x, y, SpatialReference(4326)));
  }
};

class Local_edits : public Local_edits_base {};

TEST_F(Local_edits, added_rows_get_ids_and_their_features_belong_to_the_table)
{
  QObject owner;
  GeodatabaseFeature* feature = well("new");
  // Given a parent first, so that the null parent checked below shows the adding took the feature
  // away from it. Were it still a child, the end of owner would delete a feature the table holds.
  feature->setParent(&owner);
  // A null entry gets -1 in its own place and does not stop the call: the feature after it is
  // still added. A value that does not fit stops it, as the next test shows.
  const QList<qint64> ids = table_->addFeatures({nullptr, feature});
  ASSERT_EQ(ids.size(), 2);
  EXPECT_EQ(ids.at(0), -1);
  // Eight wells are there before the test, so an id above 8 cannot be one of theirs.
  EXPECT_GT(ids.at(1), 8);
  EXPECT_EQ(feature->uniqueId(), ids.at(1));
  EXPECT_EQ(feature->parent(), nullptr);
  // The feature read back is a separate object that the caller has to delete, not the one handed
  // to addFeatures.
  std::unique_ptr<Feature> stored(table_->feature(ids.at(1)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "new");
  EXPECT_NEAR(Point(stored->geometry()).x(), 40, 1e-9);
  EXPECT_TRUE(table_->addFeatures({}).isEmpty());
}

TEST_F(Local_edits, a_value_the_column_cannot_take_stops_the_adding)
{
  std::unique_ptr<GeodatabaseFeature> bad(well("bad"));
  // Setting the text raises nothing here; the misfit with the column's type comes out only when
  // the feature is added.
  bad->setAttributeValue("Depth", QString("deep"));
  GeodatabaseFeature* first = well("first");
  GeodatabaseFeature* third = well("third");
  // The bad feature stands in the middle to show both sides of the stop: the row before it is
  // kept, and the one after it gets -1 although nothing is wrong with it.
  const QList<qint64> ids = table_->addFeatures({first, bad.get(), third});
  ASSERT_EQ(ids.size(), 3);
  EXPECT_GT(ids.at(0), 0);
  EXPECT_EQ(ids.at(1), -1);
  EXPECT_EQ(ids.at(2), -1);
  // The 8 wells of the fixture and first.
  EXPECT_EQ(table_->numberOfFeatures(), 9);
  // The table says which feature stopped the call, and why.
  EXPECT_EQ(table_->error().message().toStdString(),
            "Feature 1 of the call was not added to Wells: the value of field Depth does not fit its type "
            "wexoFieldTypeDouble");
  // Not stored, so still the test's to delete. The same done to first would delete a feature the
  // table owns.
  delete third;
  std::unique_ptr<GeodatabaseFeature> alone(well("alone"));
  alone->setAttributeValue("Kind", 70000); // beyond a small integer
  // A single add is reported as a call of one feature, so the message counts it as feature 0.
  EXPECT_EQ(table_->addFeature(alone.get()), -1);
  EXPECT_TRUE(table_->error().message().startsWith("Feature 0 of the call was not added to Wells: "))
      << table_->error().message().toStdString();
  std::unique_ptr<GeodatabaseFeature> fine(well("fine"));
  EXPECT_GT(table_->addFeature(fine.get()), 0);
  // An add that succeeds also clears the error the one before it left, so error() speaks of the
  // latest call.
  EXPECT_TRUE(table_->error().isEmpty());
  // Released only once the add is known to have worked: until then the unique_ptr has to own the
  // feature, and afterwards it would delete it a second time.
  static_cast<void>(fine.release()); // the table's now
}

// A table of a name and a shape with no default value: a feature that sets
// neither gives it no row.
TEST(Local_edits_without_defaults, a_feature_with_nothing_to_store_keeps_no_id_and_the_error_says_why)
{
  // Declared before the geodatabase, so it is destroyed after it: the folder is removed only when
  // the file in it has been closed.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("notes.geodatabase"));
  {
    // The inner scope lets go of this connection before Geodatabase opens the same file.
    std::shared_ptr<core::Database> db = core::create_database(file.toStdString());
    core::Table_definition definition;
    definition.set_name("Notes");
    definition.add_field(core::Field_definition("OBJECTID", core::Value_type::OID, 0),
                         core::Create_option::fail_existing);
    // Name may be null and has no default, so a row that leaves it out has nothing to put there.
    definition.add_field(core::Field_definition("Name", core::Value_type::text, core::Field_definition::nullable, 40),
                         core::Create_option::fail_existing);
    definition.add_field(core::Field_definition("SHAPE", Wexo_ostrel::Geometry::Geometry::enum_point, 4326),
                         core::Create_option::fail_existing);
    core::Details::Table_schema::create(db, definition, core::Create_option::fail_existing);
  }
  Geodatabase geodatabase(file);
  GeodatabaseFeatureTable* notes = geodatabase.geodatabaseFeatureTableByLayerName("Notes");
  ASSERT_NE(notes, nullptr);
  // The two ways of holding nothing: no attribute at all, and a Name that is there but null. Both
  // have to be refused alike, so a null does not count as a value.
  for (const QVariantMap& attributes : {QVariantMap{}, QVariantMap{{"Name", QVariant()}}}) {
    std::unique_ptr<GeodatabaseFeature> nothing(new GeodatabaseFeature(attributes, notes, Geometry()));
    auto* named = new GeodatabaseFeature({{"Name", "named"}}, notes, Geometry());
    // An empty feature is refused without ending the call, so named still gets its row. The error
    // about feature 0 outlasts that later success, and a caller who looks only at the last id
    // would miss it.
    const QList<qint64> ids = notes->addFeatures({nothing.get(), named});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.at(0), -1);
    EXPECT_GT(ids.at(1), 0);
    EXPECT_EQ(notes->error().message().toStdString(),
              "Feature 0 of the call was not added to Notes: it holds no value to store");
  }
  // One named row from each of the two rounds; the empty features left none.
  EXPECT_EQ(notes->numberOfFeatures(), 2);
}

TEST_F(Local_edits, rows_of_one_call_keep_their_own_values_whatever_fields_each_sets)
{
  // Fields set, left out and set again from row to row, as many names as
  // the row before but others: nothing of one row may stay in the next.
  // Each row must store what it stores when added by a call of its own.
  const QList<QVariantMap> rows{{{"Name", "a"}, {"Kind", 1}, {"Depth", 5.5}},
                                {{"Name", "b"}},
                                {{"Depth", 3.5}},
                                {{"Kind", 2}, {"Depth", 7.0}},
                                {{"Name", "c"}, {"Status", 2}},
                                {{"Name", "d"}, {"Kind", 3}, {"Depth", 9.5}},
                                {{"Name", "e"}, {"Kind", 3}, {"Depth", 9.5}},
                                {}};
  // Makes a new feature at each call, because every row is added twice, once together and once
  // alone, and a feature the table has taken cannot be used for the second add. The index sets the
  // place: row 3 stands at x = 13 in both adds.
  const auto make = [this](const QVariantMap& attributes, int i) -> Feature* {
    return new GeodatabaseFeature(attributes, table_, Point(10 + i, 20, SpatialReference(4326)));
  };
  QList<Feature*> together;
  for (int i = 0; i < rows.size(); ++i)
    together.append(make(rows.at(i), i));
  const QList<qint64> ids = table_->addFeatures(together);
  ASSERT_EQ(ids.size(), rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(ids.at(i), 0);
    // The single add serves as the expected result, so the test need not know what the table puts
    // into fields left out. Row 2 sets Depth alone: if the Name "b" of row 1 were still bound, it
    // would show up in the stored row and not in this one.
    const qint64 alone = table_->addFeature(make(rows.at(i), i));
    ASSERT_GT(alone, 0);
    std::unique_ptr<Feature> stored(table_->feature(ids.at(i)));
    std::unique_ptr<Feature> expected(table_->feature(alone));
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(expected, nullptr);
    for (const char* field : {"Name", "Kind", "Depth", "Status", "Drilled"}) {
      const QVariant value = stored->attributeValue(field);
      const QVariant wanted = expected->attributeValue(field);
      // Compared apart from the text, since a null and an empty text both read as an empty string.
      EXPECT_EQ(value.isNull(), wanted.isNull()) << field;
      EXPECT_EQ(value.toString(), wanted.toString()) << field;
    }
    EXPECT_NEAR(Point(stored->geometry()).x(), 10 + i, 1e-9);
  }
}

// Records what a source tells its layers.
struct Change_recorder : Wexo_ostrel::Map_renderer::Feature_cache::Data_source::Data_changed_callback {
  // One entry for each time the source calls, with the rows of that call in their order, so the
  // size of the list tells how often the layers were told. The extent is not recorded.
  void on_rows_changed_(const Changes& changes, const Wexo_ostrel::Geometry::Envelope&) override
  {
    notifications.push_back(changes);
  }
  std::vector<Changes> notifications;
};

TEST_F(Local_edits, one_call_is_stored_together_and_told_to_layers_once)
{
  auto recorder = std::make_shared<Change_recorder>();
  // The source whose changes carry the ids of the Wells rows; the expected lists below rely on it
  // being the first one.
  const auto source = geodatabase_->getImpl()->feature_cache->get_feature_sources().at(0);
  source->add_data_changed_callback(recorder);
  std::unique_ptr<GeodatabaseFeature> bad(well("bad"));
  bad->setAttributeValue("Depth", QString("deep"));
  GeodatabaseFeature* first = well("first");
  GeodatabaseFeature* second = well("second");
  std::unique_ptr<GeodatabaseFeature> fourth(well("fourth"));
  // Two rows that fit, one that does not and one that is not reached: the call has to commit and
  // tell of the first two although it ends in a refusal.
  const QList<qint64> ids = table_->addFeatures({first, second, bad.get(), fourth.get()});
  // Taken off before the geodatabase is closed further down, while the source is still in use.
  source->remove_data_changed_callback(recorder);
  ASSERT_EQ(ids.size(), 4);
  EXPECT_GT(ids.at(0), 0);
  EXPECT_GT(ids.at(1), ids.at(0));
  EXPECT_EQ(ids.at(2), -1);
  EXPECT_EQ(ids.at(3), -1);
  ASSERT_EQ(recorder->notifications.size(), 1u) << "the layers hear of the call once";
  using Change_type = Wexo_ostrel::Map_renderer::Feature_cache::Data_source::Change_type;
  // Only stored rows are told of, in the order of the call. The refused one and the one after it
  // have no id to tell.
  const Change_recorder::Changes expected{{ids.at(0), Change_type::inserted}, {ids.at(1), Change_type::inserted}};
  EXPECT_EQ(recorder->notifications.front(), expected);

  // The rows before the refused one reached the file itself.
  geodatabase_.reset();
  // Opened afresh, so what is read now comes from the file and not from anything the first
  // geodatabase held. From here on the test uses the table of this one and no longer table_.
  Geodatabase reopened(QString::fromStdString(file_));
  GeodatabaseFeatureTable* table = reopened.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(table, nullptr);
  // The 8 wells of the fixture, first and second.
  EXPECT_EQ(table->numberOfFeatures(), 10);
  std::unique_ptr<Feature> stored(table->feature(ids.at(1)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "second");
}

// The ids a search of the area around (x, y) finds through the spatial
// index.
QList<qint64> ids_near(GeodatabaseFeatureTable& table, double x, double y)
{
  Query near;
  // A box one degree wide and high with the point at its centre. Around (-101, -41) it runs from
  // -101.5 to -100.5 and from -41.5 to -40.5, so a neighbour a whole degree away at (-100, -40)
  // stays outside.
  near.setGeometry(Envelope(x - 0.5, y - 0.5, x + 0.5, y + 0.5, SpatialReference(4326)));
  // Asks for an overlap of envelopes, the test a spatial index answers.
  near.setSpatialRelationship(SpatialRelationship::EnvelopeIntersects);
  return table.queryIdsAndWait(near);
}

TEST_F(Local_edits, added_rows_are_found_through_the_spatial_index_and_refused_ones_not)
{
  // A line in a point table gets past the feature and is refused by the
  // row's insert, after the rows before it went in.
  GeodatabaseFeature* first = well("first", -100, -40);
  // Each feature of this test stands a degree from the next, so that ids_near around one cannot
  // find another and an exact list can be expected.
  GeodatabaseFeature* second = well("second", -101, -41);
  std::unique_ptr<GeodatabaseFeature> line(well("line"));
  line->setGeometry(Polyline({{QPointF(-102, -42), QPointF(-102.2, -42.2)}}, SpatialReference(4326)));
  std::unique_ptr<GeodatabaseFeature> fourth(well("fourth", -103, -43));
  // The call stops at the line, and the two rows already inserted have to be in the index as well
  // as in the table. A row in the table alone would be counted but not found by a search.
  const QList<qint64> ids = table_->addFeatures({first, second, line.get(), fourth.get()});
  ASSERT_EQ(ids.size(), 4);
  EXPECT_GT(ids.at(0), 0);
  EXPECT_GT(ids.at(1), ids.at(0));
  EXPECT_EQ(ids.at(2), -1);
  EXPECT_EQ(ids.at(3), -1);
  EXPECT_EQ(table_->numberOfFeatures(), 10);
  EXPECT_EQ(ids_near(*table_, -100, -40), QList<qint64>{ids.at(0)});
  EXPECT_EQ(ids_near(*table_, -101, -41), QList<qint64>{ids.at(1)});
  EXPECT_TRUE(ids_near(*table_, -102, -42).isEmpty());
  EXPECT_TRUE(ids_near(*table_, -103, -43).isEmpty());

  // Later single adds reach the index at once, in the file as reopened.
  const qint64 later = table_->addFeature(well("later", -104, -44));
  // The number goes on above the ids of the stopped call.
  ASSERT_GT(later, ids.at(1));
  EXPECT_EQ(ids_near(*table_, -104, -44), QList<qint64>{later});
  geodatabase_.reset();
  Geodatabase reopened(QString::fromStdString(file_));
  GeodatabaseFeatureTable* table = reopened.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(table, nullptr);
  // The same searches in the reopened file: the index entries were written with the rows, both for
  // the call that was stopped and for the single add.
  EXPECT_EQ(ids_near(*table, -101, -41), QList<qint64>{ids.at(1)});
  EXPECT_EQ(ids_near(*table, -104, -44), QList<qint64>{later});
  // Every well already there is still found where it stands.
  std::unique_ptr<Feature> north(table->feature(1));
  ASSERT_NE(north, nullptr);
  const Point at(north->geometry());
  // Asks whether well 1 is among those found, not whether it is the only one, since other wells
  // may stand within half a degree.
  EXPECT_TRUE(ids_near(*table, at.x(), at.y()).contains(1));
}

TEST_F(Local_edits, rows_kept_after_a_refused_one_widen_the_stored_extent)
{
  // A well far outside the wells, then a row the table refuses: the well
  // stays, and so must the file's extent around it.
  ASSERT_LT(table_->extent().xMax(), 170);
  // Comes second in the call, so the extent has to be brought up to date on the way out of a call
  // that stopped too, not just at the end of one that went through.
  std::unique_ptr<GeodatabaseFeature> line(well("line"));
  line->setGeometry(Polyline({{QPointF(-102, -42), QPointF(-102.2, -42.2)}}, SpatialReference(4326)));
  const QList<qint64> ids = table_->addFeatures({well("far", 170, 80), line.get()});
  ASSERT_EQ(ids.size(), 2);
  ASSERT_GT(ids.at(0), 0);
  EXPECT_EQ(ids.at(1), -1);
  // The open table has to show the wider extent at once; the checks after reopening ask the same
  // of the file.
  EXPECT_GE(table_->extent().xMax(), 170);

  geodatabase_.reset();
  Geodatabase reopened(QString::fromStdString(file_));
  GeodatabaseFeatureTable* table = reopened.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->extent().xMax(), 170);
  EXPECT_GE(table->extent().yMax(), 80);
}

// What one call of many features leaves in the file and tells the layers,
// beside the same features added one call each, up to the first refused.
struct Added_rows {
  // One entry for each feature, -1 for those refused or not reached.
  QList<qint64> ids;
  QStringList stored; // each stored row's values and GlobalID's form
  int count = 0;
  QList<qint64> near_first, near_last;
  // In the order xMin, yMin, xMax, yMax.
  double extent[4] = {};
  std::vector<Change_recorder::Changes> notifications;
};

// The refused row is named so (SQLite refuses it as its statement runs) or,
// with line, a line in the point table (refused as it is bound).
Added_rows add_wells(const std::string& file, int count, int refused, bool line, bool one_call)
{
  // Returned as it stands if the table cannot be opened; its empty list of ids then fails the
  // caller's check on their number.
  Added_rows out;
  // Lives only as long as this function, so the file is closed again when the next case copies
  // over it.
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
  if (table == nullptr)
    return out;
  auto recorder = std::make_shared<Change_recorder>();
  const auto source = geodatabase.getImpl()->feature_cache->get_feature_sources().at(0);
  source->add_data_changed_callback(recorder);
  QList<Feature*> features;
  for (int i = 0; i < count; ++i) {
    // With refused at -1 no index matches and every row is an ordinary one. When a line is to be
    // refused the name stays ordinary, so that only the geometry can be the reason.
    const QString name = i == refused && !line ? QStringLiteral("refused") : QStringLiteral("w%1").arg(i);
    // Kind goes round 0, 1, 2 and Depth grows by 1.5. Rows 3, 10, 17 and so on lose their Depth,
    // so that rows with different sets of fields meet within one call.
    QVariantMap attributes{{"Name", name}, {"Kind", i % 3}, {"Depth", i * 1.5}};
    // Rows that leave fields out now and then.
    if (i % 7 == 3)
      attributes.remove("Depth");
    // Each row stands half a degree west and a quarter south of the one before: row 0 at (-60,
    // -30), row 149 at (-134.5, -67.25), which is still a valid place on the globe.
    features.append(
        new GeodatabaseFeature(attributes, table, Point(-60 - i * 0.5, -30 - i * 0.25, SpatialReference(4326))));
    if (i == refused && line)
      features.back()->setGeometry(Polyline({{QPointF(-50, -20), QPointF(-50.5, -20.5)}}, SpatialReference(4326)));
  }
  if (one_call) {
    out.ids = table->addFeatures(features);
  } else {
    // Adds one by one under the rule a single call follows: after the first refusal the rest get
    // -1 without being tried. Without that the rows after the refused one would be stored, and the
    // two ways could not be compared.
    bool stopped = false;
    for (Feature* feature : features) {
      out.ids.append(stopped ? -1 : table->addFeature(feature));
      stopped = stopped || out.ids.back() < 0;
    }
  }
  // What was not stored still belongs to this function; the stored ones are the table's. An id
  // below zero can stand for "not stored" because this file is no replica, where new rows get such
  // ids.
  for (int i = 0; i < count; ++i)
    if (out.ids.value(i, -1) < 0)
      delete features.at(i);
  source->remove_data_changed_callback(recorder);
  out.notifications = recorder->notifications;
  // Two files get different GlobalIDs for the same row, so the values cannot be compared; only
  // their form is: 8, 4, 4, 4 and 12 hex digits in braces, in either case.
  const QRegularExpression braced(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"),
                                  QRegularExpression::CaseInsensitiveOption);
  for (const qint64 id : out.ids) {
    if (id < 0)
      continue;
    std::unique_ptr<Feature> stored(table->feature(id));
    if (!stored) {
      // Kept as an entry of its own, so that a row with an id but nothing behind it shows up in
      // the comparison and the rows after it keep their places.
      out.stored.append(QStringLiteral("missing"));
      continue;
    }
    const Point at(stored->geometry());
    out.stored.append(
        QStringList{stored->attributeValue("Name").toString(), stored->attributeValue("Kind").toString(),
                    stored->attributeValue("Depth").toString(), QString::number(at.x()), QString::number(at.y()),
                    braced.match(stored->attributeValue("GlobalID").toString()).hasMatch() ? "guid" : "no guid"}
            .join(','));
  }
  out.count = static_cast<int>(table->numberOfFeatures());
  out.near_first = ids_near(*table, -60, -30);
  // The place of the last row whether or not it was stored. Where it was refused or not reached,
  // the search may find little or nothing; it only has to find the same in both files.
  out.near_last = ids_near(*table, -60 - (count - 1) * 0.5, -30 - (count - 1) * 0.25);
  // Read after the adding, so it covers the rows just stored.
  const Envelope extent = table->extent();
  out.extent[0] = extent.xMin();
  out.extent[1] = extent.yMin();
  out.extent[2] = extent.xMax();
  out.extent[3] = extent.yMax();
  return out;
}

TEST_F(Local_edits, a_call_of_many_rows_stores_what_one_call_a_row_stores)
{
  // Many rows of a call go in many (64) to a statement; SQLite refuses a
  // row named so only when its statement runs, after the rows before it
  // were bound.
  geodatabase_.reset();
  {
    // A plain SQLite connection, used while the fixture's geodatabase is closed. The trigger
    // becomes part of the file, so each copy made below has it too.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // ABORT undoes what the running statement did. With 64 rows to a statement, refusing row 5
    // also takes back rows 0 to 4, which a call for each row would have kept. The table therefore
    // has to bring those rows in again, and the cases below check that it does.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_named BEFORE INSERT ON Wells WHEN NEW.Name = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // 150 rows make two whole statements of 64 and a last one of 22. Row 63 is thus the last of the
  // first statement, row 64 the first of the second, row 100 lies inside the second, and rows 140
  // and 149 are in the last, partial one.
  const struct {
    const char* what;
    int count;
    int refused;
    bool line;
  } cases[] = {
      {"whole statements and a part", 150, -1, false},
      {"one whole statement", 64, -1, false},
      {"refused in the first statement", 150, 5, false},
      {"refused as its statement fills", 150, 63, false},
      {"refused first in a statement", 150, 64, false},
      {"refused in the last, partial statement", 150, 140, false},
      {"refused last", 150, 149, false},
      {"refused as it is bound", 150, 100, true},
  };
  const std::string many = file_ + ".many", single = file_ + ".single";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from new copies of the same file, so both ways begin with the same 8 wells
    // and give out the same ids, and nothing of the case before is left.
    std::filesystem::copy_file(file_, many, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(file_, single, std::filesystem::copy_options::overwrite_existing);
    const Added_rows got = add_wells(many, c.count, c.refused, c.line, true);
    const Added_rows want = add_wells(single, c.count, c.refused, c.line, false);
    // As rows count from 0, the index of the refused one is also the number stored before it: with
    // row 5 refused, rows 0 to 4 make 5 stored rows.
    const int stored = c.refused < 0 ? c.count : c.refused;
    ASSERT_EQ(got.ids.size(), c.count);
    EXPECT_EQ(got.ids, want.ids);
    // With row 5 of 150 refused, 145 ids are -1; with none refused there are none.
    EXPECT_EQ(got.ids.count(-1), c.count - stored);
    EXPECT_EQ(got.stored, want.stored);
    EXPECT_EQ(got.count, 8 + stored);
    EXPECT_EQ(got.count, want.count);
    // Only compared with the other file: the next row stands right on the edge of the search box,
    // so more than one id can be found.
    EXPECT_EQ(got.near_first, want.near_first);
    EXPECT_EQ(got.near_last, want.near_last);
    // Compared exactly: both extents come from the same coordinates.
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(got.extent[k], want.extent[k]) << k;
    // The layers hear of the call once, of its rows in their order.
    ASSERT_EQ(got.notifications.size(), 1u);
    using Change_type = Wexo_ostrel::Map_renderer::Feature_cache::Data_source::Change_type;
    // Built from the ids of the call itself and not from want, whose rows were added in calls of
    // their own.
    Change_recorder::Changes expected;
    for (int i = 0; i < stored; ++i)
      expected.emplace_back(got.ids.at(i), Change_type::inserted);
    EXPECT_EQ(got.notifications.front(), expected);
  }
}

TEST_F(Local_edits, updates_write_values_but_never_the_rows_identity)
{
  std::unique_ptr<Feature> other(table_->feature(2));
  // Two ids with one feature: lists of different lengths are refused as a whole.
  EXPECT_FALSE(table_->updateFeatures({1, 2}, {other.get()}));

  Feature change;
  // The id fields are spelled in another case than the table's, so their names have to be matched
  // without regard to case. They are passed over, not refused: the call succeeds and writes the
  // Name beside them.
  change.setAttributes({{"Name", "renamed"}, {"objectid", 99}, {"GLOBALID", "{11111111-2222-4333-8444-5555555555FF}"}});
  EXPECT_TRUE(table_->updateFeature(1, &change));
  std::unique_ptr<Feature> stored(table_->feature(1));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "renamed");
  EXPECT_EQ(stored->attributeValue("OBJECTID").toLongLong(), 1);
  EXPECT_EQ(stored->attributeValue("GlobalID").toString(), "{11111111-2222-4333-8444-555555555501}");
  // The stored geometry was given to the feature, not written.
  EXPECT_NEAR(Point(change.geometry()).x(), 10, 1e-9);

  Feature empty;
  // A feature that sets nothing leaves the row as it was, and is itself filled with the row's
  // values and geometry.
  EXPECT_TRUE(table_->updateFeature(3, &empty));
  EXPECT_EQ(empty.attributeValue("Name").toString(), "east");
  EXPECT_FALSE(empty.geometry().isEmpty());
  std::unique_ptr<Feature> unchanged(table_->feature(3));
  EXPECT_EQ(unchanged->attributes(), empty.attributes());

  Feature bad;
  bad.setAttributes({{"Kind", "many"}});
  EXPECT_FALSE(table_->updateFeature(3, &bad));
  // An id without a row is passed over.
  EXPECT_TRUE(table_->updateFeature(99, &change));
}

// A geometry in another reference than the table's is stored projected
// into the table's: stored as given, web mercator metres were read back as
// degrees, a million degrees east. One without a reference is taken to be
// in the table's.
TEST_F(Local_edits, geometries_in_another_reference_are_stored_in_the_tables)
{
  // Longitude 10, latitude 20 in web mercator.
  const Point mercator(1113194.9079327357, 2273030.926987689, SpatialReference(3857));
  // x and y are what must be read back, in degrees. In web mercator a degree of longitude is about
  // 111319.49 metres, so the point's x of 1113194.9 is longitude 10.
  const struct {
    const char* what;
    Geometry geometry;
    double x, y;
  } cases[] = {
      {"web mercator", mercator, 10, 20},
      {"the table's", Point(10, 20, SpatialReference(4326)), 10, 20},
      {"none", Point(30, 40, SpatialReference()), 30, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain feature, and one of the table whose geometry was set after it
    // was made (the table's features refuse another reference when made).
    auto* plain = new Feature(c.geometry, {{"Name", "plain"}});
    GeodatabaseFeature* placed = table_->createNewFeature({{"Name", "placed"}}, Geometry());
    placed->setGeometry(c.geometry);
    // The table takes both features, which also keeps plain alive for the checks at the end of the
    // round.
    const QList<qint64> ids = table_->addFeatures({plain, placed});
    ASSERT_EQ(ids.size(), 2);
    ASSERT_GT(ids.at(0), 0) << table_->error().message().toStdString();
    ASSERT_GT(ids.at(1), 0);
    // Updated to the first well's place, then to the case's again.
    Feature back(Point(40, 40, SpatialReference(4326)), {});
    // Moved away first, so that the next update has something to change. The row was already at
    // the case's place, and an update that wrote nothing would otherwise pass.
    ASSERT_TRUE(table_->updateFeature(ids.at(1), &back));
    Feature moved(c.geometry, {});
    ASSERT_TRUE(table_->updateFeature(ids.at(1), &moved)) << table_->error().message().toStdString();
    for (const qint64 id : ids) {
      std::unique_ptr<Feature> stored(table_->feature(id));
      ASSERT_NE(stored, nullptr);
      const Point point(stored->geometry());
      // A projected coordinate does not come back exactly; 1e-7 degrees is about a centimetre on
      // the ground.
      EXPECT_NEAR(point.x(), c.x, 1e-7) << id;
      EXPECT_NEAR(point.y(), c.y, 1e-7) << id;
    }
    // The caller's features keep their own reference and coordinates.
    EXPECT_EQ(Point(plain->geometry()).x(), Point(c.geometry).x());
    // A feature without a reference still has none: the table's is assumed for storing and not
    // written into the feature.
    EXPECT_EQ(plain->spatialReference(),
              c.geometry.spatialReference().isEmpty() ? SpatialReference() : c.geometry.spatialReference());
  }
}

// A geometry that has no place in the table's reference is refused as a
// value the column cannot take: the adding stops at it, an update writes
// nothing, and the table says why.
TEST_F(Local_edits, a_geometry_that_cannot_be_projected_into_the_tables_reference_is_refused)
{
  // Far beyond the edge of web mercator, which lies about 20 million metres from its centre.
  const Point nowhere(1e300, 1e300, SpatialReference(3857));
  GeodatabaseFeature* first = well("first");
  std::unique_ptr<Feature> refused(new Feature(nowhere, {{"Name", "nowhere"}}));
  std::unique_ptr<GeodatabaseFeature> third(well("third"));
  const QList<qint64> ids = table_->addFeatures({first, refused.get(), third.get()});
  ASSERT_EQ(ids.size(), 3);
  EXPECT_GT(ids.at(0), 0);
  EXPECT_EQ(ids.at(1), -1);
  EXPECT_EQ(ids.at(2), -1);
  EXPECT_EQ(table_->numberOfFeatures(), 9);
  // Adding and updating end in the same words. The start differs: adding names the feature by its
  // place in the call, updating by the id of its row.
  const std::string reason = "its geometry could not be projected from spatial reference 3857 to the table's 4326";
  EXPECT_EQ(table_->error().message().toStdString(), "Feature 1 of the call was not added to Wells: " + reason);

  // Carries a new name as well, to show that a refused geometry holds back the attributes given
  // with it: the row is still called "first" below.
  Feature moved(nowhere, {{"Name", "moved"}});
  EXPECT_FALSE(table_->updateFeature(ids.at(0), &moved));
  EXPECT_EQ(table_->error().message().toStdString(),
            "Feature " + std::to_string(ids.at(0)) + " of Wells not updated: " + reason);
  std::unique_ptr<Feature> stored(table_->feature(ids.at(0)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "first");
  EXPECT_NEAR(Point(stored->geometry()).x(), 40, 1e-9);
}

// A text that starts with a byte order mark holds it as its first
// character: written and read back, added or updated, it keeps every mark,
// where Qt's UTF-8 reading takes a leading one for a header and drops it.
TEST_F(Local_edits, texts_keep_a_leading_byte_order_mark_written_and_read_back)
{
  const QString mark(QChar(0xFEFF));
  // One mark, two, a mark with nothing after it, one inside the text where it is no header to any
  // reader, and one before a letter that takes two bytes in UTF-8.
  const QString names[] = {mark + "well", mark + mark + "well", mark, "we" + mark + "ll",
                           mark + QString::fromUtf8("\u00e9")};
  for (const QString& name : names) {
    // The table takes the features it adds.
    const QList<qint64> ids = table_->addFeatures({well(name)});
    ASSERT_EQ(ids.size(), 1);
    std::unique_ptr<Feature> stored(table_->feature(ids.at(0)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->attributeValue("Name").toString(), name) << name.size();

    Feature change;
    // Doubling the name puts a mark at the start and another in the middle: mark + "well" becomes
    // mark, "well", mark, "well".
    change.setAttributes({{"Name", name + name}});
    EXPECT_TRUE(table_->updateFeature(ids.at(0), &change));
    std::unique_ptr<Feature> updated(table_->feature(ids.at(0)));
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->attributeValue("Name").toString(), name + name) << name.size();
  }
}

// A call that fails on a row writes none of its rows, whichever way the row
// fails; one that succeeds reaches the layers once, as one change.
TEST_F(Local_edits, one_update_call_is_all_or_nothing_and_told_to_layers_once)
{
  // Gives a text of its own for a row that is gone, so a lost row fails the comparison with a
  // clear message instead of reading through a null pointer.
  auto name_of = [this](qint64 id) {
    std::unique_ptr<Feature> stored(table_->feature(id));
    return stored ? stored->attributeValue("Name").toString() : QString("(no row)");
  };
  Feature first;
  first.setAttributes({{"Name", "one"}});
  Feature second;
  second.setAttributes({{"Name", "two"}});
  Feature bad_value;
  bad_value.setAttributes({{"Kind", "many"}});
  // A line in a point table gets past the feature and is refused by the
  // core's write of the row: the row fails there instead.
  Feature bad_geometry;
  bad_geometry.setAttributes({{"Name", "three"}});
  bad_geometry.setGeometry(Polyline({{QPointF(1, 1), QPointF(2, 2)}}, SpatialReference(4326)));
  // The two fail at different points: the value before the row is written, the geometry in the
  // write itself.
  const std::pair<const char*, Feature*> failures[] = {{"a value the column cannot take", &bad_value},
                                                       {"a geometry the layer cannot take", &bad_geometry}};
  for (const auto& [why, bad] : failures) {
    // The bad feature comes last, when the two before it are in order, so rows 1 and 2 show
    // whether their changes were held back or undone.
    EXPECT_FALSE(table_->updateFeatures({1, 2, 3}, {&first, &second, bad})) << why;
    EXPECT_EQ(name_of(1), "north") << why;
    EXPECT_EQ(name_of(2), "south") << why;
    EXPECT_EQ(name_of(3), "east") << why;
  }

  // Added only now, so it hears nothing of the failed calls. The features first and second are
  // used again: an update does not take them from the caller, as it could not with objects on the
  // stack.
  auto recorder = std::make_shared<Change_recorder>();
  const auto source = geodatabase_->getImpl()->feature_cache->get_feature_sources().at(0);
  source->add_data_changed_callback(recorder);
  EXPECT_TRUE(table_->updateFeatures({1, 2}, {&first, &second}));
  source->remove_data_changed_callback(recorder);
  ASSERT_EQ(recorder->notifications.size(), 1u) << "the layers hear of the call once";
  using Change_type = Wexo_ostrel::Map_renderer::Feature_cache::Data_source::Change_type;
  const Change_recorder::Changes expected{{1, Change_type::updated}, {2, Change_type::updated}};
  EXPECT_EQ(recorder->notifications.front(), expected);
  geodatabase_.reset();
  Geodatabase reopened(QString::fromStdString(file_));
  GeodatabaseFeatureTable* table = reopened.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(table, nullptr);
  std::unique_ptr<Feature> stored(table->feature(2));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "two");
}

TEST_F(Local_edits, deleting_removes_rows_and_the_stored_features)
{
  GeodatabaseFeature* feature = well("short lived");
  const qint64 id = table_->addFeature(feature);
  ASSERT_GT(id, 0);
  // A row added here and one of the fixture's in one call. The table may let go of the stored
  // feature now, so the pointer is not used after this.
  EXPECT_TRUE(table_->deleteFeatures({id, 2}));
  EXPECT_EQ(table_->feature(id), nullptr);
  EXPECT_EQ(table_->feature(2), nullptr);
  // 8 wells and the one added, less the two deleted.
  EXPECT_EQ(table_->numberOfFeatures(), 7);
  EXPECT_TRUE(table_->deleteFeature(5));
  // A table with no geodatabase behind it turns edits down with false or -1. The feature it
  // refuses stays with the test.
  GeodatabaseFeatureTable unbound;
  EXPECT_FALSE(unbound.deleteFeature(1));
  std::unique_ptr<GeodatabaseFeature> refused(well("x"));
  EXPECT_EQ(unbound.addFeature(refused.get()), -1);
}

} // namespace

namespace {

// The first four members go into the table and the feature of a case; the last three are the
// rights expected from them.
struct Capability_case {
  const char* capabilities;
  const char* ownership; // JSON of the rules, or "" for none
  const char* user;
  const char* creator;
  bool create, remove, update;
};

TEST(Local_edit_capabilities, from_capability_words_and_ownership_rules)
{
  // Editing alone allows all three edits. Once Create, Delete or Update is named beside it, only
  // those named are allowed, and without Editing none is. Ownership rules then narrow this for
  // anyone but the creator: an empty user counts as another even where the creator is empty too,
  // and so does "ANN" beside "ann", as case matters.
  const Capability_case cases[] = {
      {"Query,Editing", "", "", "", true, true, true},
      {"Query,Editing,Update", "", "", "", false, false, true},
      {"Query,Editing,Create,Delete", "", "", "", true, true, false},
      {"Query,Update", "", "", "", false, false, false},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "ann", "ann", true, true,
       true},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "bob", "ann", true, false,
       true},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "", "", true, false, true},
      {"Query,Editing", R"({"allowOthersToUpdate": false, "allowOthersToDelete": true})", "ANN", "ann", true, true,
       false},
  };
  for (const Capability_case& c : cases) {
    SCOPED_TRACE(std::string(c.capabilities) + " " + c.ownership + " " + c.user);
    // A new table for each case, so no rights or rules are carried over from the one before.
    Geodatabase_feature_table_impl table;
    table.layer_info = new FeatureLayerInfo(&table);
    // The outer brace is left open here and closed only in the call of fromJson, so that the
    // ownership rules can be put in between when a case has them.
    QString json =
        QStringLiteral(R"({"capabilities": "%1", "editFieldsInfo": {"creatorField": "Creator"})").arg(c.capabilities);
    if (*c.ownership)
      json += QStringLiteral(R"(, "ownershipBasedAccessControlForFeatures": %1)").arg(c.ownership);
    table.layer_info->fromJson(json + "}", QString());
    // Read from the layer's information, so it has to come after the JSON was parsed. This and the
    // next two settings are made by hand, as no geodatabase is opened here.
    table.edit_fields_info = table.layer_info->editFieldInfo();
    table.has_ownership_rules = *c.ownership != '\0';
    table.credentials->setUserAccount(c.user, "secret");
    Feature feature(Geometry(), {{"Creator", c.creator}});
    const EditCapabilities may = table.edit_capabilities(&feature);
    EXPECT_EQ(may.canCreate, c.create);
    EXPECT_EQ(may.canDelete, c.remove);
    EXPECT_EQ(may.canUpdate, c.update);
  }
  // Without a layer's information nothing may be edited, and a null feature is accepted as the
  // question.
  Geodatabase_feature_table_impl bare;
  const EditCapabilities none = bare.edit_capabilities(nullptr);
  EXPECT_FALSE(none.canCreate || none.canDelete || none.canUpdate);
}

TEST_F(Local_edits, new_features_from_templates_types_and_edit_information)
{
  const QList<FeatureTemplate> templates = table_->featureTemplates();
  ASSERT_EQ(templates.size(), 3);
  // Making a feature from a template or a type can give null, so callers have to check before
  // using it.
  EXPECT_EQ(table_->createFeatureWithTemplate(templates.at(0), Geometry()), nullptr);
  std::unique_ptr<GeodatabaseFeature> from_template(
      table_->createFeatureWithTemplate(templates.at(1), Point(1, 2, SpatialReference(4326))));
  ASSERT_NE(from_template, nullptr);
  EXPECT_EQ(from_template->attributeValue("Name").toString(), "new well");
  EXPECT_EQ(from_template->table(), table_);
  // The values come from the type: Depth is 40 although the test sets none.
  std::unique_ptr<GeodatabaseFeature> from_type(table_->createFeatureWithType(table_->featureType("1"), Geometry()));
  ASSERT_NE(from_type, nullptr);
  EXPECT_EQ(from_type->attributeValue("Depth").toInt(), 40);
  EXPECT_EQ(table_->createFeatureWithType(table_->featureType("2"), Geometry()), nullptr);
  std::unique_ptr<GeodatabaseFeature> blank(table_->createNewFeature());
  EXPECT_TRUE(blank->attributes().isEmpty());
  EXPECT_EQ(blank->table(), table_);

  QStringList editable;
  for (const Field& field : table_->editableAttributeFields())
    editable.append(field.name());
  // The object id, the GlobalID, and the Creator and Edited fields used below are not in the list:
  // they are not for the user to fill in.
  EXPECT_EQ(editable, (QStringList{"Name", "Kind", "Depth", "Status", "Drilled", "Owner"}));

  GeodatabaseFeature edited({{"Name", "x"}}, table_);
  // The number needs more than 32 bits, hence the qlonglong.
  edited.setAttributeValue("Edited", qlonglong(1700000000000));
  edited.setAttributeValue("Creator", QString("ann"));
  // Each action reads fields of its own. An edit takes its date from Edited and finds no user,
  // though Creator is set; a creation takes its user from Creator and has no date, which reads as
  // 0.
  const EditInfo edit = table_->editInfo(&edited, ActionType::Edit);
  EXPECT_EQ(edit.userId(), QString());
  EXPECT_EQ(edit.dateValue(), 1700000000000);
  EXPECT_EQ(edit.action(), ActionType::Edit);
  const EditInfo creation = table_->editInfo(&edited, ActionType::Creation);
  EXPECT_EQ(creation.userId(), "ann");
  EXPECT_EQ(creation.dateValue(), 0);
  EXPECT_TRUE(table_->editInfo(nullptr, ActionType::Edit).isEmpty());
}

class Replica_edits : public Local_edits_base {
protected:
  void SetUp() override
  {
    // Has to come before the base's SetUp, which could not take account of a value set after it.
    replica_ = true;
    Local_edits_base::SetUp();
  }
};

TEST_F(Replica_edits, local_edits_are_listed_counted_and_reverted)
{
  EXPECT_TRUE(geodatabase_->isSyncEnabled());
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  // With no added rows the answer is a null pointer and not an iterator over nothing, while the
  // deleted ids come as an empty list.
  EXPECT_EQ(table_->addedFeatures(), nullptr);
  EXPECT_EQ(table_->addedFeaturesCount(), 0);
  EXPECT_TRUE(table_->deletedFeatures().isEmpty());

  // A replica numbers its new rows below zero until they are uploaded.
  const qint64 added = table_->addFeature(well("new"));
  // Below -1 and not merely below 0, because -1 is the answer for a refused feature. Code that
  // takes any negative id for a failure would be wrong on a replica.
  ASSERT_LT(added, -1);
  Feature change;
  change.setAttributes({{"Name", "renamed"}});
  // One edit of each kind, on different rows, so that each of the three counts below has to be 1
  // and each list has to name its own row.
  ASSERT_TRUE(table_->updateFeature(1, &change));
  ASSERT_TRUE(table_->deleteFeature(2));

  EXPECT_TRUE(geodatabase_->hasLocalEdits());
  EXPECT_EQ(table_->addedFeaturesCount(), 1);
  EXPECT_EQ(table_->updatedFeaturesCount(), 1);
  EXPECT_EQ(table_->deletedFeaturesCount(), 1);
  FeatureTableIterator* inserted = table_->addedFeatures();
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->featureIds(), QList<qint64>{added});
  FeatureTableIterator* updated = table_->updatedFeatures();
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->featureIds(), QList<qint64>{1});
  EXPECT_EQ(table_->deletedFeatures(), QList<qint64>{2});

  // Reverts all three kinds: row 1 gets its old name back, row 2 returns and the added row is
  // gone.
  table_->clearEdits();
  EXPECT_FALSE(geodatabase_->hasLocalEdits());
  EXPECT_EQ(table_->addedFeaturesCount(), 0);
  std::unique_ptr<Feature> first(table_->feature(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->attributeValue("Name").toString(), "north");
  std::unique_ptr<Feature> second(table_->feature(2));
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(table_->feature(added), nullptr);
}

// A revert the file refuses (another program keeps its write lock past the
// wait) leaves the edits and says why; once the lock is gone it goes through.
TEST_F(Replica_edits, a_refused_revert_keeps_the_edits_and_tells_why)
{
  // One local edit, so there is something to revert and to count afterwards.
  ASSERT_LT(table_->addFeature(well("new")), -1);
  // A cache of its own, as another program's connection has.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
            SQLITE_OK);
  // Takes the write lock at once, where a plain BEGIN would wait for the first write. Reading
  // stays possible, which the count further down needs.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  table_->clearEdits();
  // Copied straight after the call, so that later calls on the table cannot change what is
  // checked.
  const ServiceError error = table_->error();
  EXPECT_EQ(error.code(), 1005) << error.message().toStdString();
  EXPECT_TRUE(error.message().startsWith("The local edits were not cleared: ")) << error.message().toStdString();
  EXPECT_TRUE(error.message().contains("locked")) << error.message().toStdString();
  // The edit is still listed: the refused revert did not do half of its work.
  EXPECT_EQ(table_->addedFeaturesCount(), 1);
  // Nothing was written in this transaction, so ending it only gives the lock back.
  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  table_->clearEdits();
  // The same call goes through now and leaves no trace of the earlier error.
  EXPECT_TRUE(table_->error().isEmpty()) << table_->error().message().toStdString();
  EXPECT_EQ(table_->addedFeaturesCount(), 0);
}

TEST(Local_feature_symbols, come_from_the_layers_renderer)
{
  // Made on the heap and not deleted here, since it is handed to the table below; the tables of
  // the capability cases stand on the stack because nothing is built on them.
  auto* impl = new Geodatabase_feature_table_impl;
  impl->layer_info = new FeatureLayerInfo(impl);
  // A simple renderer has one symbol for every feature, so the feature's values play no part in
  // the result.
  impl->layer_info->fromJson(R"({"fields": [{"name": "Name", "type": "wexoFieldTypeString"}],
    "drawingInfo": {"renderer": {"type": "simple", "symbol": {"type": "wexoSMS", "style": "wexoSMSCircle",
    "color": [255, 0, 0, 255], "size": 8}}}})",
                             QString());
  GeodatabaseFeatureTable drawn(impl, nullptr);
  // Finds its symbol through the table it was made for. The table is declared first and so
  // outlives it.
  GeodatabaseFeature feature({{"Name", "x"}}, &drawn);
  EXPECT_FALSE(feature.symbol().isNull());
  // Without a table, or with one that has no renderer, a feature answers with a null symbol.
  EXPECT_TRUE(GeodatabaseFeature().symbol().isNull());
  GeodatabaseFeatureTable bare;
  GeodatabaseFeature plain(QVariantMap(), &bare);
  EXPECT_TRUE(plain.symbol().isNull());
}

} // namespace
