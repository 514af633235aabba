// Features of local tables: what their construction keeps, the feature of
// a row, and the iterator over ids.

#include "geodatabase_feature_fixture.h"

#include "geodatabase_feature_impl.h"
#include "geodatabase_feature_table_iterator_impl.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry_engine.h"

#include "geometry/point.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

using namespace Gavlin;

namespace {

TEST_F(Local_features, construction_keeps_only_what_fits_the_table)
{
  const Point inside(12, 22, SpatialReference(4326));
  struct Case {
    const char* name;
    QVariantMap attributes;
    GeodatabaseFeatureTable* table;
    Geometry geometry;
    bool kept;
  };
  const Case cases[] = {
      {"fitting", {{"Name", "x"}, {"Kind", 1}}, table_, inside, true},
      {"no table", {{"Name", "x"}}, nullptr, Geometry(), false},
      {"unknown attribute", {{"Name", "x"}, {"Nope", 1}}, table_, Geometry(), false},
      {"a field's mere suffix", {{"ame", "x"}}, table_, Geometry(), false},
      {"names in any case", {{"NAME", "x"}, {"kind", 1}}, table_, inside, true},
      {"a field's name and more", {{"Names", "x"}}, table_, Geometry(), false},
      {"a name beyond ASCII", {{QString::fromUtf8("N\xc3\xa4me"), "x"}}, table_, Geometry(), false},
      {"an empty name", {{"", "x"}}, table_, Geometry(), false},
      {"another spatial reference", {{"Name", "x"}}, table_, Point(12, 22, SpatialReference(3857)), false},
      {"empty geometry", {{"Name", "x"}}, table_, Geometry(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeodatabaseFeature feature(c.attributes, c.table, c.geometry);
    EXPECT_EQ(feature.attributes().isEmpty(), !c.kept);
    if (!c.kept) {
      EXPECT_TRUE(feature.geometry().isEmpty());
    }
    EXPECT_EQ(feature.table(), c.table);
  }
  GeodatabaseFeature feature({{"Name", "x"}}, table_, inside);
  EXPECT_FALSE(feature.geometry().isEmpty());
  std::unique_ptr<Feature> copy(feature.clone());
  auto* local = qobject_cast<GeodatabaseFeature*>(copy.get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->table(), table_);
  EXPECT_EQ(copy->attributes(), feature.attributes());
}

// The table remembers the names of the last feature that fit: a feature
// whose names differ in any way, or one made after the fields changed, is
// checked afresh.
TEST_F(Local_features, names_that_fit_are_checked_again_when_they_or_the_fields_differ)
{
  struct Step {
    const char* name;
    QVariantMap attributes;
    bool kept;
  };
  const Step steps[] = {
      {"fitting", {{"Name", "x"}, {"Kind", 1}}, true},
      {"the same names", {{"Name", "y"}, {"Kind", 2}}, true},
      {"one name not a field", {{"Name", "x"}, {"Kinds", 1}}, false},
      {"the fitting names again", {{"Name", "x"}, {"Kind", 1}}, true},
      {"fewer names", {{"Name", "x"}}, true},
      {"one name more", {{"Kind", 1}, {"Name", "x"}, {"Zone", 1}}, false},
      {"the names in another case", {{"NAME", "x"}, {"kind", 1}}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(GeodatabaseFeature(step.attributes, table_).attributes().isEmpty(), !step.kept);
  }

  const QVariantMap named{{"Name", "x"}};
  EXPECT_FALSE(GeodatabaseFeature(named, table_).attributes().isEmpty());
  auto* table_impl = static_cast<Geodatabase_feature_table_impl*>(Feature_table_access::impl(*table_));
  ASSERT_NE(table_impl->layer_info, nullptr);
  table_impl->layer_info->fromJson(R"({"fields": [{"name": "Kind", "type": "wexoFieldTypeInteger"}]})", QString());
  EXPECT_TRUE(GeodatabaseFeature(named, table_).attributes().isEmpty());
  EXPECT_FALSE(GeodatabaseFeature({{"Kind", 1}}, table_).attributes().isEmpty());
}

TEST_F(Local_features, a_row_becomes_a_feature_of_the_described_fields)
{
  EXPECT_EQ(table_->feature(-1), nullptr);
  EXPECT_EQ(table_->feature(99), nullptr);
  EXPECT_FALSE(table_->checkFeatureExists(99));
  EXPECT_TRUE(table_->checkFeatureExists(4));
  std::unique_ptr<Feature> feature(table_->feature(1));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->uniqueId(), 1);
  EXPECT_EQ(feature->attributeValue("Name").toString(), "north");
  EXPECT_EQ(feature->attributeValue("GlobalID").toString(), "{11111111-2222-4333-8444-555555555501}");
  // Editor tracking columns are stored but not in the layer's fields.
  EXPECT_FALSE(feature->attributes().contains("Creator"));
  EXPECT_FALSE(feature->attributes().contains("Shape"));
  EXPECT_NEAR(Point(feature->geometry()).x(), 10, 1e-9);
  EXPECT_EQ(qobject_cast<GeodatabaseFeature*>(feature.get())->table(), table_);

  std::unique_ptr<Feature> named(table_->feature(1, {table_->field("Name")}));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->attributeNames(), QStringList{"Name"});
}

TEST_F(Local_features, the_id_iterator_moves_between_features)
{
  FeatureTableIterator* iterator = table_->features({3, 1});
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->iteratorType(), FeatureIteratorType::GeodatabaseFeatureTable);
  ASSERT_EQ(iterator->featureIds(), (QList<qint64>{1, 3}));
  auto id = [](Feature* f) { return f ? f->uniqueId() : -2; };
  EXPECT_EQ(id(iterator->next()), 1);
  EXPECT_EQ(id(iterator->next()), 3);
  EXPECT_FALSE(iterator->hasNext());
  EXPECT_EQ(iterator->next(), nullptr);
  EXPECT_EQ(id(iterator->previous()), 3);
  EXPECT_EQ(id(iterator->peekPrevious()), 1);
  EXPECT_EQ(id(iterator->peekNext()), 3);
  iterator->toFront();
  EXPECT_EQ(iterator->previous(), nullptr);
}

TEST_F(Local_features, a_long_id_list_gives_each_feature_in_its_place_both_ways)
{
  // Rows enough for several blocks of reads.
  QList<Feature*> wells;
  for (int i = 0; i < 1200; ++i)
    wells.append(new GeodatabaseFeature({{"Name", QString("w%1").arg(i)}, {"Kind", 1}}, table_,
                                        Point(40 + i * 0.001, 40, SpatialReference(4326))));
  QList<qint64> ids = table_->addFeatures(wells);
  ASSERT_EQ(ids.size(), 1200);
  ASSERT_FALSE(ids.contains(-1));
  ids << 99 << 3 << 1; // 99 has no row
  const QList<Field> fields{table_->field("Name")};
  GeodatabaseFeatureTableIterator iterator(table_, ids, fields);
  const QList<qint64> walked = iterator.featureIds();
  ASSERT_EQ(walked.size(), 1202);
  // Each feature as the table reads it alone.
  auto check = [&](Feature* got, int index) {
    std::unique_ptr<Feature> feature(got);
    const qint64 id = walked.at(index);
    std::unique_ptr<Feature> one(table_->feature(id, fields));
    ASSERT_NE(one, nullptr) << "at " << index;
    ASSERT_NE(feature, nullptr) << "at " << index;
    EXPECT_EQ(feature->uniqueId(), id) << "at " << index;
    EXPECT_EQ(feature->attributes(), one->attributes()) << "at " << index;
    EXPECT_EQ(Point(feature->geometry()).x(), Point(one->geometry()).x()) << "at " << index;
  };
  for (int i = 0; i < walked.size(); ++i) {
    ASSERT_TRUE(iterator.hasNext()) << "at " << i;
    if (i % 250 == 0)
      check(iterator.peekNext(), i);
    check(iterator.next(), i);
  }
  EXPECT_FALSE(iterator.hasNext());
  for (int i = walked.size() - 1; i >= 400; --i)
    check(iterator.previous(), i);
}

TEST_F(Local_features, an_id_list_keeps_the_ids_that_have_rows_once_each_in_id_order)
{
  // The file holds wells 1 to 8.
  struct Case {
    const char* name;
    QList<qint64> given;
    QList<qint64> kept;
  };
  // More runs than SQLite's expression tree takes as ORs of ranges: a lone
  // id, a run with rows and 1,200 runs without.
  QList<qint64> many_runs{5, 1, 2, 3};
  for (qint64 start = 100; start < 12100; start += 10)
    many_runs << start << start + 1 << start + 2;
  const Case cases[] = {
      {"a run", {4, 5, 6, 7}, {4, 5, 6, 7}},
      {"a run out of order", {3, 1, 2}, {1, 2, 3}},
      {"repeated ids", {2, 1, 2, 1}, {1, 2}},
      {"gaps and missing rows", {8, 2, 99, 5}, {2, 5, 8}},
      {"a run past the last row", {7, 8, 9, 10}, {7, 8}},
      {"no row at all", {-3, 0, 100}, {}},
      // Runs of three or more are read as ranges beside the ids alone.
      {"a run beside lone ids", {8, 5, 1, 2, 3, 7}, {1, 2, 3, 5, 7, 8}},
      {"two runs out of order", {6, 7, 8, 1, 2, 3}, {1, 2, 3, 6, 7, 8}},
      {"lone ids before, between and after runs", {13, 11, 10, 9, 7, 5, 4, 3, 1}, {1, 3, 4, 5, 7}},
      {"a lone id before a run", {1, 5, 6, 7}, {1, 5, 6, 7}},
      {"repeated runs", {3, 2, 1, 1, 2, 3, 6, 7, 8, 8}, {1, 2, 3, 6, 7, 8}},
      {"runs past the last row and a lone missing id", {1, 2, 3, 7, 8, 9, 10, 12}, {1, 2, 3, 7, 8}},
      {"runs of missing rows only", {20, 21, 22, 30, 31, 32, 40}, {}},
      {"1,200 runs", many_runs, {1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeodatabaseFeatureTableIterator iterator(table_, c.given);
    EXPECT_EQ(iterator.featureIds(), c.kept);
    QList<qint64> walked;
    while (iterator.hasNext()) {
      std::unique_ptr<Feature> feature(iterator.next());
      ASSERT_NE(feature, nullptr);
      walked.append(feature->uniqueId());
    }
    EXPECT_EQ(walked, c.kept);
  }
}

TEST_F(Local_features, stored_values_become_attributes_as_written)
{
  // Values written past the API, as other writers leave them: text that
  // is not ASCII or no UTF-8 at all, GUIDs in other spellings, nulls,
  // empty text and zeros. Geometry stays untouched, so no index trigger needs this process.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    const char* sql = "update Wells set Name = 'Brunnen S\xC3\xBC"
                      "d' where OBJECTID = 1;"
                      "update Wells set Name = CAST(x'4FC3' AS TEXT) where OBJECTID = 2;"
                      "update Wells set GlobalID = '{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeee03}' where OBJECTID = 3;"
                      "update Wells set GlobalID = 'AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEE05' where OBJECTID = 5;"
                      "update Wells set Name = '', Kind = 0, Depth = 0 where OBJECTID = 3;"
                      "update Wells set Name = NULL, Kind = NULL where OBJECTID = 4;"
                      // Storage other than the column's kind, which SQLite converts when
                      // read: a fraction and a wide number in integer columns, text in
                      // number columns, a number and bytes in a text column, a date.
                      "update Wells set Kind = 2.7, Status = 4294967297, Depth = 'deep', Name = 42,"
                      " Drilled = 2458850.5, Editor = 'Wexo_Anonymous', Creator = 'wexo_anonymous' where OBJECTID = 6;"
                      "update Wells set Kind = 'many', Name = CAST('AB' AS BLOB) where OBJECTID = 8;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  struct Case {
    qint64 id;
    const char* field;
    QVariant expected;
  };
  const Case cases[] = {
      {1, "Name",
       QString::fromUtf8("Brunnen S\xC3\xBC"
                         "d")},
      {2, "Name", QString("O") + QChar(0xFFFD)},
      {3, "GlobalID", QString("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEE03}")},
      {5, "GlobalID", QString("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEE05}")},
      {7, "GlobalID", QString("{11111111-2222-4333-8444-555555555507}")},
      {1, "Kind", 1},
      {1, "Depth", 120.5},
      {4, "Depth", QVariant()},
      // Empty and zero are values, not NULL; a text after an empty one
      // keeps its own.
      {3, "Name", QString("")},
      {3, "Kind", 0},
      {3, "Depth", 0.0},
      {4, "Name", QVariant()},
      {4, "Kind", QVariant()},
      {6, "Kind", 2},
      {6, "Status", 1},
      {6, "Depth", 0.0},
      {6, "Name", QString("42")},
      {6, "Drilled", QVariant(qlonglong(1577923200000))},
      {8, "Kind", 0},
      {8, "Name", QString("AB")},
  };
  // Read alone and as part of a list: the two roads build features alike.
  GeodatabaseFeatureTableIterator listed(table_, {1, 2, 3, 4, 5, 6, 7, 8});
  QHash<qint64, std::shared_ptr<Feature>> by_list;
  while (listed.hasNext()) {
    std::shared_ptr<Feature> feature(listed.next());
    ASSERT_NE(feature, nullptr);
    by_list.insert(feature->uniqueId(), feature);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.field);
    std::unique_ptr<Feature> alone(table_->feature(c.id));
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(by_list.contains(c.id));
    for (const Feature* feature : {alone.get(), by_list.value(c.id).get()}) {
      ASSERT_TRUE(feature->attributes().contains(c.field));
      const QVariant got = feature->attributeValue(c.field);
      EXPECT_EQ(got.isNull(), c.expected.isNull());
      if (!c.expected.isNull()) {
        EXPECT_EQ(got.type(), c.expected.type());
        EXPECT_EQ(got, c.expected);
      }
    }
  }
  // Every other value too, the editor columns among them.
  for (auto at = by_list.cbegin(); at != by_list.cend(); ++at) {
    SCOPED_TRACE(at.key());
    std::unique_ptr<Feature> alone(table_->feature(at.key()));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(at.value()->attributes(), alone->attributes());
  }
}

// A feature of a block read ahead keeps its row's values until they are
// asked for: every way in answers as the made attributes do.
TEST_F(Local_features, a_read_ahead_feature_answers_alike_before_and_after_its_attributes_are_made)
{
  std::unique_ptr<Feature> reference(table_->feature(2));
  ASSERT_NE(reference, nullptr);
  const QVariantMap expected = reference->attributes();
  ASSERT_GE(expected.size(), 4);
  auto read_ahead = [this] {
    GeodatabaseFeatureTableIterator listed(table_, {1, 2, 3});
    listed.next();
    return std::unique_ptr<Feature>(listed.next());
  };
  // One name at a time, in any letter case, the others staying unmade.
  {
    std::unique_ptr<Feature> feature = read_ahead();
    ASSERT_NE(feature, nullptr);
    for (auto at = expected.cbegin(); at != expected.cend(); ++at) {
      SCOPED_TRACE(at.key().toStdString());
      EXPECT_EQ(feature->attributeValue(at.key()), at.value());
      EXPECT_EQ(feature->attributeValue(at.key().toUpper()).type(), at.value().type());
    }
    EXPECT_FALSE(feature->attributeValue("NoSuchField").isValid());
    EXPECT_EQ(feature->attributes(), expected);
  }
  // Changes, copies and the names list start from all of the row's values.
  std::unique_ptr<Feature> changed = read_ahead();
  changed->setAttributeValue("Name", QString("changed"));
  QVariantMap with_name = expected;
  with_name.insert("Name", QString("changed"));
  EXPECT_EQ(changed->attributes(), with_name);
  std::unique_ptr<Feature> removed = read_ahead();
  removed->removeAttribute("Kind");
  QVariantMap without_kind = expected;
  without_kind.remove("Kind");
  EXPECT_EQ(removed->attributes(), without_kind);
  std::unique_ptr<Feature> copied(read_ahead()->clone());
  EXPECT_EQ(copied->attributes(), expected);
  EXPECT_EQ(read_ahead()->attributeNames(), expected.keys());
  std::unique_ptr<Feature> replaced = read_ahead();
  replaced->setAttributes({{"Name", QString("only")}});
  EXPECT_EQ(replaced->attributes(), (QVariantMap{{"Name", QString("only")}}));
}

// A table's read feature makes its private object only when asked for it.
// Whenever that is, the object holds what the feature held, and from then
// on the feature and the object answer alike, whichever side is changed.
TEST_F(Local_features, a_read_features_private_object_holds_what_the_feature_held_whenever_it_is_made)
{
  const auto edit = [](Feature& feature) {
    feature.setAttributeValue("Name", QString("changed"));
    feature.setGeometry(Point(5, 6, SpatialReference(4326)));
  };
  const QString web_mercator_json =
      R"({"attributes": {"Name": "from json"},
          "geometry": {"x": 7, "y": 8, "spatialReference": {"wkid": 3857}}})";
  struct Case {
    const char* name;
    bool edited;
    // Whatever asks the feature for its private object.
    std::function<void(GeodatabaseFeature&)> ask;
  };
  const Case cases[] = {
      {"its object asked for", false, [](GeodatabaseFeature& feature) { feature.getImpl(); }},
      {"its object asked for after edits", true, [](GeodatabaseFeature& feature) { feature.featureImpl(); }},
      {"written as JSON", false, [](GeodatabaseFeature& feature) { feature.toJson(); }},
      {"cloned after edits", true, [](GeodatabaseFeature& feature) { delete feature.clone(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The twin is never asked: it answers as the feature did.
    std::unique_ptr<Feature> read(table_->feature(1));
    std::unique_ptr<Feature> twin(table_->feature(1));
    auto* feature = qobject_cast<GeodatabaseFeature*>(read.get());
    ASSERT_TRUE(feature && twin);
    if (c.edited) {
      edit(*feature);
      edit(*twin);
    }
    c.ask(*feature);
    Geodatabase_feature_impl* impl = feature->getImpl();
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(feature->getImpl(), impl);
    EXPECT_EQ(&feature->featureState(), static_cast<Feature_state*>(impl));
    EXPECT_EQ(impl->table.data(), table_);
    EXPECT_EQ(impl->parent(), nullptr);
    EXPECT_EQ(impl->thread(), feature->thread());
    EXPECT_EQ(impl->id, 1);
    EXPECT_EQ(feature->uniqueId(), twin->uniqueId());
    EXPECT_EQ(feature->attributes(), twin->attributes());
    EXPECT_EQ(feature->table(), table_);
    EXPECT_EQ(feature->spatialReference(), twin->spatialReference());
    EXPECT_EQ(impl->spatial_reference, twin->spatialReference());
    const Point point(feature->geometry());
    const Point expected(twin->geometry());
    EXPECT_EQ(point.x(), expected.x());
    EXPECT_EQ(point.y(), expected.y());
    EXPECT_EQ(feature->toJson(), twin->toJson());

    // Changed through the object, as the table's edits change it.
    impl->id = 42;
    EXPECT_EQ(feature->uniqueId(), 42);
    feature->fromJson(web_mercator_json);
    EXPECT_EQ(feature->attributeValue("Name").toString(), "from json");
    EXPECT_EQ(feature->spatialReference(), SpatialReference(3857));
    EXPECT_EQ(Point(feature->geometry()).x(), 7);
    EXPECT_EQ(impl->core_graphic, feature->featureState().core_graphic);
  }

  // Its table gone, a feature that has made its object and one that has
  // not both tell it.
  std::unique_ptr<Feature> asked(table_->feature(1));
  std::unique_ptr<Feature> unasked(table_->feature(2));
  ASSERT_TRUE(asked && unasked);
  asked->setParent(nullptr);
  unasked->setParent(nullptr);
  asked->featureImpl();
  geodatabase_.reset();
  table_ = nullptr;
  EXPECT_EQ(qobject_cast<GeodatabaseFeature*>(asked.get())->table(), nullptr);
  EXPECT_EQ(qobject_cast<GeodatabaseFeature*>(unasked.get())->table(), nullptr);
  EXPECT_EQ(qobject_cast<GeodatabaseFeature*>(unasked.get())->getImpl()->table.data(), nullptr);
}

TEST_F(Local_features, the_iterator_projects_into_its_output_spatial_reference)
{
  // cs2cs -f %.6f +init=epsg:4326 +to +init=epsg:3857 <<< "10 20"
  GeodatabaseFeatureTableIterator projected(table_, {1}, {table_->field("Name")});
  projected.set_spatial_reference(SpatialReference(3857));
  std::unique_ptr<Feature> feature(projected.next());
  ASSERT_NE(feature, nullptr);
  const auto& point = Point(feature->geometry());
  EXPECT_NEAR(point.x(), 1113194.907933, 1e-6);
  EXPECT_NEAR(point.y(), 2273030.926988, 1e-6);
  EXPECT_EQ(feature->attributeNames(), QStringList{"Name"});

  GeodatabaseFeatureTableIterator stored(table_, {1});
  std::unique_ptr<Feature> plain(stored.next());
  ASSERT_NE(plain, nullptr);
  EXPECT_NEAR(Point(plain->geometry()).y(), 20, 1e-9);
}

// The result of a features query on the caller's thread.
std::unique_ptr<FeatureResult> features_of(GeodatabaseFeatureTable& table, const Query& query)
{
  QSignalSpy complete(&table, &FeatureTable::queryFeaturesComplete);
  table.queryFeaturesAndWait(query);
  if (complete.count() != 1)
    return nullptr;
  return std::unique_ptr<FeatureResult>(complete.at(0).at(0).value<FeatureResult*>());
}

// A result may outlive its geodatabase: walked after the file closed, by a
// query of every row, of a where clause, of distinct values or over a list
// of ids, it yields no more features, reads nothing of the table that is
// gone and says it has nothing more, so that a walk asking it ends.
TEST_F(Local_features, a_result_walked_after_its_geodatabase_closed_yields_nothing)
{
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  Query some;
  some.setWhere("Kind = 1");
  some.setOutFields({"*"});
  Query distinct;
  distinct.setWhere("1 = 1");
  distinct.setOutFields({"Kind"});
  distinct.setReturnDistinctValues(true);
  std::vector<std::unique_ptr<FeatureResult>> results;
  for (const Query* query : {&every, &some, &distinct}) {
    results.push_back(features_of(*table_, *query));
    ASSERT_NE(results.back(), nullptr);
  }
  auto by_ids = std::make_unique<GeodatabaseFeatureTableIterator>(table_, QList<qint64>{1, 2, 3});
  // One feature walked first, so that a block of rows is held; the
  // features themselves go before the table does.
  for (const auto& result : results) {
    auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
    ASSERT_TRUE(features->hasNext());
    const std::unique_ptr<Feature> first(features->next());
    EXPECT_NE(first, nullptr);
  }
  {
    const std::unique_ptr<Feature> first(by_ids->next());
    EXPECT_NE(first, nullptr);
  }
  table_ = nullptr;
  geodatabase_.reset();
  for (const auto& result : results) {
    auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
    EXPECT_FALSE(features->hasNext());
    EXPECT_FALSE(features->hasPrevious());
    EXPECT_EQ(std::unique_ptr<Feature>(features->next()), nullptr);
  }
  EXPECT_FALSE(by_ids->hasNext());
  EXPECT_FALSE(by_ids->hasPrevious());
  EXPECT_EQ(std::unique_ptr<Feature>(by_ids->next()), nullptr);
  EXPECT_EQ(by_ids->featureTable(), nullptr);
}

// Features of a block share their names, and a thread remembers where it
// found a name among them: asked in turns of features whose rows were read
// with other fields, for more names than it remembers, with names made
// afresh for each call, with one text changed in place between calls and
// with a raw text over a buffer the caller writes over once a call
// returned, each feature answers as the attributes of its row read again
// do. The features asked keep their rows' values unmade throughout.
TEST_F(Local_features, attributes_asked_in_turns_of_features_of_other_fields_answer_as_their_rows)
{
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  // The same rows read with fewer fields, in another list of names.
  Query fewer = every;
  fewer.setOutFields({"Status", "Kind"});
  // Each query's features, and those of the same query again whose
  // attributes tell what to expect.
  std::vector<std::unique_ptr<FeatureResult>> results;
  for (const Query* query : {&every, &fewer, &every, &fewer}) {
    results.push_back(features_of(*table_, *query));
    ASSERT_NE(results.back(), nullptr);
  }
  const auto rows_of = [&](std::size_t at) { return static_cast<FeatureQueryIterator*>(results.at(at)->iterator()); };
  // The value of the first attribute whose name matches without case, as
  // the application would find it in the attributes.
  const auto expected_of = [](const QVariantMap& attributes, const QString& name) {
    for (auto at = attributes.cbegin(); at != attributes.cend(); ++at)
      if (at.key().compare(name, Qt::CaseInsensitive) == 0)
        return at.value();
    return QVariant();
  };
  const QString kind = QStringLiteral("Kind");
  const QStringList names{"OBJECTID", "Name", "Kind", "Depth", "Status", "GlobalID", "nosuchfield"};
  int features = 0;
  while (rows_of(0)->hasNext()) {
    std::unique_ptr<Feature> read[4];
    for (std::size_t at = 0; at < 4; ++at) {
      ASSERT_TRUE(rows_of(at)->hasNext());
      read[at].reset(rows_of(at)->next());
      ASSERT_NE(read[at], nullptr);
    }
    SCOPED_TRACE(read[0]->uniqueId());
    const QVariantMap whole_row = read[2]->attributes();
    const QVariantMap fewer_row = read[3]->attributes();
    ASSERT_TRUE(whole_row.contains("Name"));
    ASSERT_FALSE(fewer_row.contains("Name"));
    ASSERT_TRUE(fewer_row.contains("Kind"));
    const std::pair<const Feature*, const QVariantMap*> turns[] = {
        {read[0].get(), &whole_row}, {read[1].get(), &fewer_row}, {read[0].get(), &whole_row}};
    for (const auto& [feature, row] : turns) {
      EXPECT_EQ(feature->attributeValue(kind), expected_of(*row, kind));
      for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(feature->attributeValue(name), expected_of(*row, name));
        EXPECT_EQ(feature->attributeValue(name.toLower()), expected_of(*row, name));
        EXPECT_EQ(feature->attributeValue(QString(name)), expected_of(*row, name));
      }
      // One text asked for, then written over letter by letter.
      QString changing = QStringLiteral("Name");
      changing.detach();
      EXPECT_EQ(feature->attributeValue(changing), expected_of(*row, "Name"));
      const QString other = QStringLiteral("Kind");
      for (int at = 0; at < other.size(); ++at)
        changing[at] = other.at(at);
      EXPECT_EQ(feature->attributeValue(changing), expected_of(*row, "Kind"));
      // The caller's own buffer, read as a raw text only during each call,
      // in letters no name asked before has.
      char16_t buffer[] = u"NAME";
      const auto raw = [&buffer] { return QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 4); };
      EXPECT_EQ(feature->attributeValue(raw()), expected_of(*row, "Name"));
      std::copy_n(u"KIND", 4, buffer);
      EXPECT_EQ(feature->attributeValue(raw()), expected_of(*row, "Kind"));
    }
    ++features;
  }
  EXPECT_EQ(features, 8);
}

// Over several blocks of reads: every row the query selects,
// once, in id order, whether the ids run without gaps or not and whatever
// order the query asks for.
TEST_F(Local_features, a_features_query_walks_each_selected_row_once_in_id_order)
{
  QList<Feature*> wells;
  for (int i = 0; i < 3200; ++i)
    wells.append(new GeodatabaseFeature({{"Name", QString("w%1").arg(i, 4, 10, QChar('0'))}, {"Kind", 1 + i % 3}},
                                        table_, Point(40 + i * 0.001, 40, SpatialReference(4326))));
  const QList<qint64> added = table_->addFeatures(wells);
  ASSERT_FALSE(added.contains(-1));
  struct Case {
    const char* name;
    const char* where;
    bool descending;
  };
  const Case cases[] = {
      {"every row", "1 = 1", false},
      {"every third row", "Kind = 2", false},
      {"every row, asked in descending name order", "1 = 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query query;
    query.setWhere(c.where);
    query.setOutFields({"*"});
    if (c.descending)
      query.setOrderByFields({{"Name", OrderByFields::Descending}});
    QList<qint64> expected = table_->queryIdsAndWait(query);
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.size(), 1000);
    std::unique_ptr<FeatureResult> result = features_of(*table_, query);
    ASSERT_NE(result, nullptr);
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    QList<qint64> walked;
    while (iterator->hasNext()) {
      std::unique_ptr<Feature> feature(iterator->next());
      ASSERT_NE(feature, nullptr) << "after " << walked.size();
      walked.append(feature->uniqueId());
      if (walked.size() % 700 == 1) {
        std::unique_ptr<Feature> alone(table_->feature(feature->uniqueId()));
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(feature->attributes(), alone->attributes());
      }
    }
    EXPECT_EQ(walked, expected);
  }
}

// A where clause's rows are read block by block after their ids: a row
// edited in between still comes (with its values now) when the clause no
// longer picks it, and a row it picks only now stays out.
TEST_F(Local_features, rows_edited_after_a_where_query_keep_its_id_set)
{
  ASSERT_TRUE(add_wells("e", 3200));
  Query query;
  query.setWhere("Kind = 2");
  query.setOutFields({"*"});
  QList<qint64> expected = table_->queryIdsAndWait(query);
  ASSERT_GT(expected.size(), 1000);
  std::unique_ptr<FeatureResult> result = features_of(*table_, query);
  ASSERT_NE(result, nullptr);
  // One picked row in the second block leaves the clause, one row between
  // picked ones joins it.
  const qint64 leaving = expected.at(expected.size() - 20);
  const qint64 joining = leaving + 1;
  ASSERT_FALSE(expected.contains(joining));
  for (const auto& [id, kind] : {std::pair<qint64, int>{leaving, 1}, {joining, 2}}) {
    std::unique_ptr<Feature> row(table_->feature(id));
    ASSERT_NE(row, nullptr);
    row->setAttributeValue("Kind", kind);
    ASSERT_TRUE(table_->updateFeature(id, row.get()));
  }
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  QList<qint64> walked;
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_NE(feature, nullptr) << "after " << walked.size();
    walked.append(feature->uniqueId());
    EXPECT_EQ(feature->attributeValue("Kind").toInt(), feature->uniqueId() == leaving ? 1 : 2);
  }
  EXPECT_EQ(walked, expected);
}

// A where query on the table's thread reads its first rows along with
// their ids. Once another connection has written to the file, each row
// must still come as the table reads it now: renamed, or gone, in the
// first block or a later one; walking back reads the blocks again.
TEST_F(Local_features, a_where_querys_rows_come_as_the_file_holds_them_when_read)
{
  ASSERT_TRUE(add_wells("q", 3200));
  Query query;
  query.setWhere("Kind = 2");
  query.setOutFields({"*"});
  const QList<qint64> picked = table_->queryIdsAndWait(query);
  ASSERT_GT(picked.size(), 1050);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  struct Case {
    const char* name;
    const char* change;
    int at;
  };
  const Case cases[] = {
      {"nothing written", nullptr, 0},
      {"a row of the first block renamed", "UPDATE Wells SET Name = 'renamed' WHERE OBJECTID = %1", 10},
      {"a row of the second block renamed", "UPDATE Wells SET Name = 'renamed again' WHERE OBJECTID = %1", 1040},
      {"a row of the first block deleted", "DELETE FROM Wells WHERE OBJECTID = %1", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FeatureResult> result = features_of(*table_, query);
    ASSERT_NE(result, nullptr);
    if (c.change) {
      const std::string sql = QString(c.change).arg(picked.at(c.at)).toStdString();
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    // Every case's query runs before its change.
    QList<qint64> ids = picked;
    std::sort(ids.begin(), ids.end());
    // Each feature as the table reads its row alone now; none for a row
    // that has gone.
    auto check = [&](Feature* got, int index) {
      std::unique_ptr<Feature> feature(got);
      std::unique_ptr<Feature> alone(table_->feature(ids.at(index)));
      ASSERT_EQ(feature == nullptr, alone == nullptr) << "at " << index;
      if (!alone)
        return;
      EXPECT_EQ(feature->uniqueId(), ids.at(index)) << "at " << index;
      EXPECT_EQ(feature->attributes(), alone->attributes()) << "at " << index;
      EXPECT_EQ(Point(feature->geometry()).x(), Point(alone->geometry()).x()) << "at " << index;
    };
    for (int i = 0; i < ids.size(); ++i) {
      ASSERT_TRUE(iterator->hasNext()) << "at " << i;
      check(iterator->next(), i);
    }
    EXPECT_FALSE(iterator->hasNext());
    for (int i = ids.size() - 1; i >= 0; --i)
      check(iterator->previous(), i);
  }
}

// A window query on the table's thread reads its rows in the pass that
// picks their ids, the search geometry's: the rows of a window, of one
// whose rows are each tested against its shape, of a window and a where
// clause, and of a window in another reference, each as the table reads
// its row alone when the feature is taken (projected once), after nothing
// was written or another connection renamed or deleted a row of the first
// or the last block, forwards and back.
TEST_F(Local_features, a_windows_rows_come_as_the_file_holds_them_when_read)
{
  ASSERT_TRUE(add_wells("w", 3200));
  const SpatialReference mercator(3857);
  struct Query_case {
    const char* name;
    SpatialRelationship relation;
    const char* where;
    bool projected;
  };
  const Query_case queries[] = {
      {"window", SpatialRelationship::EnvelopeIntersects, "1 = 1", false},
      {"shape tested", SpatialRelationship::Intersects, "1 = 1", false},
      {"window and where", SpatialRelationship::EnvelopeIntersects, "Kind = 2", false},
      {"window in another reference", SpatialRelationship::EnvelopeIntersects, "1 = 1", true},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  struct Change {
    const char* name;
    const char* sql;
    bool last_block;
  };
  const Change changes[] = {
      {"nothing written", nullptr, false},
      {"a row of the first block renamed", "UPDATE Wells SET Name = 'renamed' WHERE OBJECTID = %1", false},
      {"a row of the last block renamed", "UPDATE Wells SET Name = 'renamed again' WHERE OBJECTID = %1", true},
      {"a row of the first block deleted", "DELETE FROM Wells WHERE OBJECTID = %1", false},
  };
  int changed = 0;
  for (const Query_case& q : queries) {
    Query query;
    query.setWhere(q.where);
    query.setOutFields({"*"});
    query.setGeometry(Envelope(40.1005, 39, 43.5, 41, SpatialReference(4326)));
    query.setSpatialRelationship(q.relation);
    if (q.projected)
      query.setOutSpatialReference(mercator);
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(q.name) + ", " + c.name);
      QList<qint64> ids = table_->queryIdsAndWait(query);
      std::sort(ids.begin(), ids.end());
      ASSERT_GT(ids.size(), Geodatabase_feature_table_iterator_impl::batch_size);
      std::unique_ptr<FeatureResult> result = features_of(*table_, query);
      ASSERT_NE(result, nullptr);
      int at = -1;
      if (c.sql) {
        // A row not changed before, so that every case changes a row.
        at = c.last_block ? ids.size() - 5 - changed++ : 10 + changed++;
        const std::string sql = QString(c.sql).arg(ids.at(at)).toStdString();
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      }
      auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
      auto check = [&](Feature* got, int index) {
        std::unique_ptr<Feature> feature(got);
        std::unique_ptr<Feature> alone(table_->feature(ids.at(index)));
        ASSERT_EQ(feature == nullptr, alone == nullptr) << "at " << index;
        if (!alone)
          return;
        EXPECT_EQ(feature->uniqueId(), ids.at(index)) << "at " << index;
        EXPECT_EQ(feature->attributes(), alone->attributes()) << "at " << index;
        const Point expected(q.projected ? GeometryEngine::project(alone->geometry(), mercator) : alone->geometry());
        const Point point(feature->geometry());
        EXPECT_EQ(point.x(), expected.x()) << "at " << index;
        EXPECT_EQ(point.y(), expected.y()) << "at " << index;
      };
      for (int i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(iterator->hasNext()) << "at " << i;
        check(iterator->next(), i);
      }
      EXPECT_FALSE(iterator->hasNext());
      // Back, every block read again; its rows looked at here and there
      // and where the change was.
      for (int i = ids.size() - 1; i >= 0; --i) {
        if (i % 16 == 0 || i == at)
          check(iterator->previous(), i);
        else
          delete iterator->previous();
      }
    }
  }
}

// The rows a where query reads ahead go into storage that blocks of
// earlier queries on the thread let go, some walked to their end, some
// dropped halfway with rows still unmade. Queries of the same and of other
// rows, with other fields, each walked halfway while the next one reads
// ahead: every feature is its own row of its own fields.
TEST_F(Local_features, rows_read_ahead_where_earlier_queries_were_come_as_their_own)
{
  ASSERT_TRUE(add_wells("s", 3200));
  struct Case {
    const char* where;
    QStringList fields;
  };
  const Case cases[] = {
      {"Kind <> 2", {"Name"}}, {"Kind = 2", {"*"}},         {"Kind = 2", {"Name"}},
      {"Kind <> 2", {"*"}},    {"1 = 1", {"Kind"}},         {"Kind = 2", {"Kind", "Name"}},
      {"Kind = 1", {"*"}},     {"1 = 1", {"Kind", "Name"}}, {"1 = 1", {"*"}},
  };
  struct Walk {
    std::unique_ptr<FeatureResult> result;
    QList<qint64> expected;
    QList<qint64> walked;
  };
  // Each feature's attributes as the table reads its row alone.
  const auto check = [this](const Feature& feature) {
    std::unique_ptr<Feature> alone(table_->feature(feature.uniqueId()));
    ASSERT_NE(alone, nullptr) << feature.uniqueId();
    const QVariantMap attributes = feature.attributes();
    EXPECT_FALSE(attributes.isEmpty()) << feature.uniqueId();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
      EXPECT_EQ(it.value(), alone->attributeValue(it.key())) << feature.uniqueId() << " " << it.key().toStdString();
    EXPECT_EQ(Point(feature.geometry()).x(), Point(alone->geometry()).x()) << feature.uniqueId();
  };
  const auto walk = [&check](Walk& walk, int count) {
    auto* iterator = static_cast<FeatureQueryIterator*>(walk.result->iterator());
    for (int i = 0; i < count && iterator->hasNext(); ++i) {
      std::unique_ptr<Feature> feature(iterator->next());
      ASSERT_NE(feature, nullptr) << "after " << walk.walked.size();
      walk.walked.append(feature->uniqueId());
      check(*feature);
    }
  };
  // First a query dropped before any of its features was made, its blocks
  // the only ones let go so far on this thread.
  while (Geodatabase_feature_table_impl::spare_block_bytes() > 0)
    Geodatabase_feature_table_impl::spare_block();
  {
    Query unwalked;
    unwalked.setWhere(cases[0].where);
    unwalked.setOutFields({"*"});
    ASSERT_NE(features_of(*table_, unwalked), nullptr);
  }
  std::vector<Walk> walks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Query query;
    query.setWhere(c.where);
    query.setOutFields(c.fields);
    Walk& next = walks.emplace_back();
    next.expected = table_->queryIdsAndWait(query);
    std::sort(next.expected.begin(), next.expected.end());
    ASSERT_GT(next.expected.size(), 1000);
    next.result = features_of(*table_, query);
    ASSERT_NE(next.result, nullptr);
    walk(next, next.expected.size() / 2);
    if (walks.size() < 2)
      continue;
    // The query before lets its blocks go, walked to its end or not.
    Walk& before = walks.at(walks.size() - 2);
    if (walks.size() % 2 == 0) {
      walk(before, before.expected.size());
      EXPECT_EQ(before.walked, before.expected);
    }
    before.result.reset();
  }
  walk(walks.back(), walks.back().expected.size());
  EXPECT_EQ(walks.back().walked, walks.back().expected);
}

// A block let go keeps its storage, emptied, for the next read on its
// thread, within the budget; one whose storage moved on, or is all large
// shapes' bytes, is not kept.
TEST(Read_block_spares, storage_is_kept_emptied_within_the_budget_per_thread)
{
  using Impl = Geodatabase_feature_table_impl;
  const auto drain = [] {
    while (Impl::spare_block_bytes() > 0)
      Impl::spare_block();
  };
  // A thread that never reads ahead keeps nothing it lets go.
  std::thread([] {
    Impl::Read_block walked;
    walked.rows.resize(10);
    walked.values.resize(40);
    Impl::keep_spare(walked);
    EXPECT_EQ(Impl::spare_block_bytes(), 0u);
  }).join();
  // This one reads ahead: its first take finds nothing yet.
  drain();
  EXPECT_EQ(Impl::spare_block().rows.capacity(), 0u);
  Impl::Read_block full;
  full.rows.resize(10);
  full.rows[3].shape = std::make_shared<Wexo_ostrel::Geometry::Point>(1, 2);
  full.values.resize(40);
  full.texts = std::string(100, 't');
  full.names = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"a", "b"});
  const std::weak_ptr<const std::vector<std::string>> names = full.names;
  const std::weak_ptr<Wexo_ostrel::Geometry::Geometry> shape = full.rows[3].shape;
  Impl::keep_spare(full);
  EXPECT_TRUE(full.rows.empty());
  EXPECT_TRUE(names.expired());
  EXPECT_TRUE(shape.expired());
  const std::size_t kept = Impl::spare_block_bytes();
  EXPECT_GT(kept, 0u);
  // Taken from, as an iterator leaves the blocks it moved on.
  Impl::keep_spare(full);
  EXPECT_EQ(Impl::spare_block_bytes(), kept);
  // The bytes of large shapes, which the next read lets go, are not kept.
  Impl::Read_block large_shapes;
  large_shapes.shape_bytes.resize(std::size_t(2) << 20);
  Impl::keep_spare(large_shapes);
  EXPECT_EQ(Impl::spare_block_bytes(), kept);
  std::thread([] { EXPECT_EQ(Impl::spare_block_bytes(), 0u); }).join();
  Impl::Read_block spare = Impl::spare_block();
  EXPECT_TRUE(spare.rows.empty());
  EXPECT_TRUE(spare.values.empty());
  EXPECT_TRUE(spare.texts.empty());
  EXPECT_GE(spare.rows.capacity(), 10u);
  EXPECT_GE(spare.values.capacity(), 40u);
  EXPECT_EQ(Impl::spare_block_bytes(), 0u);
  // Blocks of a third of the budget each: three are kept, no more.
  for (int i = 0; i < 5; ++i) {
    Impl::Read_block large;
    large.values.reserve(Impl::spare_block_budget / 3 / sizeof(Read_value));
    Impl::keep_spare(large);
  }
  EXPECT_LE(Impl::spare_block_bytes(), Impl::spare_block_budget);
  EXPECT_GT(Impl::spare_block_bytes(), Impl::spare_block_budget / 3 * 2);
  drain();
}

// The ids of the rows another connection steps for the condition.
QList<qint64> stepped_ids(sqlite3* db, const std::string& where)
{
  QList<qint64> ids;
  const std::string sql = "SELECT OBJECTID FROM Wells" + (where.empty() ? std::string() : " WHERE " + where);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    ids.append(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return ids;
}

// The script that makes Wells again as the fixture wrote it but for its key
// (key in place of the key's declaration, options after the table's): its
// rows copied in (the lowest id stored last where asked), then after run,
// in one transaction. Empty, with a failure, where the table is not as the
// fixture writes it.
std::string wells_made_again(sqlite3* db, const std::string& key, const std::string& options, bool lowest_last,
                             const std::string& after)
{
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Wells'", -1, &statement,
                         nullptr) != SQLITE_OK ||
      sqlite3_step(statement) != SQLITE_ROW) {
    sqlite3_finalize(statement);
    ADD_FAILURE() << "no table Wells";
    return {};
  }
  std::string table = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  const std::string autoincrement = "integer primary key autoincrement";
  const std::size_t at = table.find(autoincrement);
  if (at == std::string::npos) {
    ADD_FAILURE() << table;
    return {};
  }
  table.replace(at, autoincrement.size(), key);
  table += options;
  return "PRAGMA legacy_alter_table = ON; BEGIN; ALTER TABLE Wells RENAME TO Old; " + table +
         "; INSERT INTO Wells SELECT * FROM Old" +
         (lowest_last ? " ORDER BY OBJECTID = (SELECT min(OBJECTID) FROM Old), OBJECTID" : "") + "; DROP TABLE Old; " +
         after + "; COMMIT";
}

QList<qint64> walked_ids(GeodatabaseFeatureTable& table, const Query& query)
{
  QList<qint64> walked;
  std::unique_ptr<FeatureResult> result = features_of(table, query);
  if (!result)
    return {-2};
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    walked.append(feature ? feature->uniqueId() : -2);
  }
  return walked;
}

// A query of every row may take its ids as one run when they have no gap:
// it must still walk the rows there are, in rising order, once a gap
// opens, the first or last row goes or rows come after the last; and the
// id query keeps the order the table hands its ids out in.
TEST_F(Local_features, every_row_walks_the_rows_the_table_holds_after_each_change)
{
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  const char* changes[] = {
      "",
      "DELETE FROM Wells WHERE OBJECTID = 4",
      "INSERT INTO Wells (OBJECTID, GlobalID) VALUES (4, '{01111111-2222-4333-8444-555555555599}')",
      "DELETE FROM Wells WHERE OBJECTID = 1",
      "DELETE FROM Wells WHERE OBJECTID = (SELECT max(OBJECTID) FROM Wells)",
      "INSERT INTO Wells (OBJECTID, GlobalID) VALUES (20, '{11111111-2222-4333-8444-555555555598}')",
      "DELETE FROM Wells",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, change, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    for (const std::string where : {"", "1 = 1", " 1=1 ", "Kind = 1 OR 1 = 1", "Kind = 1"}) {
      SCOPED_TRACE(where);
      const QList<qint64> stepped = stepped_ids(db, where);
      QList<qint64> rising = stepped;
      std::sort(rising.begin(), rising.end());
      Query query;
      query.setWhere(QString::fromStdString(where));
      query.setOutFields({"*"});
      EXPECT_EQ(table_->queryIdsAndWait(query), stepped);
      EXPECT_EQ(walked_ids(*table_, query), rising);
      query.setOrderByFields({{"Name", OrderByFields::Descending}});
      EXPECT_EQ(walked_ids(*table_, query), rising);
    }
    // A limit takes the first rows the table hands out.
    Query limited;
    limited.setWhere("1 = 1");
    limited.setMaxFeatures(2);
    QList<qint64> first_two = stepped_ids(db, "1 = 1").mid(0, 2);
    std::sort(first_two.begin(), first_two.end());
    EXPECT_EQ(walked_ids(*table_, limited), first_two);
  }
}

// A query of every row on the table's thread reads the rows in the same
// pass as their ids: the first blocks are kept from that pass, the ids
// past them are counted (or stepped, where they have a gap) and their
// rows read again by block. Over rows larger than what is kept and than
// the page cache, each feature must come as the table reads its row alone
// when it is walked, whatever another connection wrote before the query,
// after it, or in the walk's first block about a row of a block not yet
// walked (a previous query on the thread dropped halfway each time), and
// the walk must end with the ids there were when the query ran.
TEST_F(Local_features, every_row_of_a_large_table_comes_as_the_file_holds_it_when_walked)
{
  ASSERT_TRUE(add_wells("l", 3200));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  // Names of 24,000 characters: two blocks hold more than the 32 MiB kept.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE Wells SET Name = Name || hex(zeroblob(12000))", nullptr, nullptr, nullptr),
            SQLITE_OK);
  enum class When { before_query, after_query, in_first_block };
  struct Case {
    const char* name;
    const char* change;
    // The place of the row changed among the rising ids.
    int at;
    When when;
  };
  const Case cases[] = {
      {"nothing written", nullptr, 0, When::after_query},
      {"a row of the first block renamed", "UPDATE Wells SET Name = 'renamed' WHERE OBJECTID = %1", 10,
       When::after_query},
      {"a row past the rows kept renamed", "UPDATE Wells SET Name = 'renamed again' WHERE OBJECTID = %1", 2500,
       When::after_query},
      {"a row of the second block deleted in the first", "DELETE FROM Wells WHERE OBJECTID = %1", 1500,
       When::in_first_block},
      {"a row past the rows kept deleted in the first block", "DELETE FROM Wells WHERE OBJECTID = %1", 3000,
       When::in_first_block},
      {"a row renamed between two queries", "UPDATE Wells SET Name = 'between' WHERE OBJECTID = %1", 20,
       When::before_query},
      {"a gap opened past the rows kept between two queries", "DELETE FROM Wells WHERE OBJECTID = %1", 2800,
       When::before_query},
      {"the last row deleted between two queries", "DELETE FROM Wells WHERE OBJECTID = %1", -1, When::before_query},
      {"every row deleted between two queries", "DELETE FROM Wells WHERE %1 > 0", 0, When::before_query},
  };
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  std::unique_ptr<FeatureResult> dropped_halfway;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<qint64> ids = stepped_ids(db, "");
    std::sort(ids.begin(), ids.end());
    const auto change = [&] {
      if (!c.change)
        return;
      const qint64 id = ids.at(c.at >= 0 ? c.at : ids.size() + c.at);
      const std::string sql = QString(c.change).arg(id).toStdString();
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    if (c.when == When::before_query) {
      change();
      ids = stepped_ids(db, "");
      std::sort(ids.begin(), ids.end());
    }
    std::unique_ptr<FeatureResult> result = features_of(*table_, every);
    ASSERT_NE(result, nullptr);
    // The query before is let go only now, halfway through its walk.
    dropped_halfway.reset();
    if (c.when == When::after_query)
      change();
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    for (int i = 0; i < ids.size(); ++i) {
      if (i == 500 && c.when == When::in_first_block)
        change();
      ASSERT_TRUE(iterator->hasNext()) << "at " << i;
      std::unique_ptr<Feature> feature(iterator->next());
      std::unique_ptr<Feature> alone(table_->feature(ids.at(i)));
      ASSERT_EQ(feature == nullptr, alone == nullptr) << "at " << i;
      if (!alone)
        continue;
      EXPECT_EQ(feature->uniqueId(), ids.at(i)) << "at " << i;
      EXPECT_EQ(feature->attributes(), alone->attributes()) << "at " << i;
      EXPECT_EQ(Point(feature->geometry()).x(), Point(alone->geometry()).x()) << "at " << i;
    }
    EXPECT_FALSE(iterator->hasNext());
    // The next query reads ahead while this one's blocks are held, half walked.
    dropped_halfway = features_of(*table_, every);
    ASSERT_NE(dropped_halfway, nullptr);
    auto* half = static_cast<FeatureQueryIterator*>(dropped_halfway->iterator());
    for (int i = 0; i < ids.size() / 2 && half->hasNext(); ++i)
      std::unique_ptr<Feature>(half->next());
  }
}

// A query of every row walks each of the table's rows once, however the
// table keys them: SQLite hands a table's rows out in its row ids' order,
// which is the ids' order only where the key column is the row id itself.
// A descending key or one of type int is a column of its own, its rows
// stored in another order than the ids' (here the lowest id last); a table
// without row ids is walked by its key. The ids may run up to the largest
// one, and from below zero, with a gap to it. Each case is a copy of a
// table larger than the rows a query keeps, so the ids past them are read
// on their own.
TEST_F(Local_features, every_row_of_a_large_table_comes_once_whatever_its_key)
{
  ASSERT_TRUE(add_wells("k", 3200));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // Names of 12,000 characters: the table outgrows the 32 MiB kept.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE Wells SET Name = Name || hex(zeroblob(6000))", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  geodatabase_.reset();
  const std::string largest = "9223372036854775807";
  const std::string ending_at_the_largest =
      "UPDATE Wells SET OBJECTID = OBJECTID + (" + largest + " - (SELECT max(OBJECTID) FROM Wells))";
  const std::string from_below_zero_to_the_largest =
      "UPDATE Wells SET OBJECTID = OBJECTID - 4000; UPDATE Wells SET OBJECTID = " + largest +
      " WHERE OBJECTID = (SELECT max(OBJECTID) FROM Wells)";
  struct Case {
    const char* name;
    std::string ids;
    // The key column's declaration, and what follows the table's.
    const char* key;
    const char* table_options;
  };
  const Case cases[] = {
      {"ids ending at the largest", ending_at_the_largest, "integer primary key", ""},
      {"ids from below zero to the largest", from_below_zero_to_the_largest, "integer primary key", ""},
      {"a descending key", "", "integer primary key desc", ""},
      {"a descending key from below zero to the largest", from_below_zero_to_the_largest, "integer primary key desc",
       ""},
      {"a key of type int", "", "int primary key", ""},
      {"no row ids", "", "integer primary key not null", " WITHOUT ROWID"},
  };
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  const std::string rebuilt = file_ + ".rebuilt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(QString::fromStdString(rebuilt));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file_), QString::fromStdString(rebuilt)));
    QList<qint64> ids;
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(rebuilt.c_str(), &db), SQLITE_OK);
      std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
      // The lowest id is stored last.
      const std::string again = wells_made_again(db, c.key, c.table_options, true, "");
      ASSERT_FALSE(again.empty());
      const std::string script = c.ids + "; " + again;
      char* message = nullptr;
      ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
      ids = stepped_ids(db, "");
    }
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), 3208);
    Geodatabase geodatabase(QString::fromStdString(rebuilt));
    GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table, nullptr);
    std::unique_ptr<FeatureResult> result = features_of(*table, every);
    ASSERT_NE(result, nullptr);
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    // The first feature that differs from its row tells the case; the next
    // case runs.
    QList<qint64> walked;
    while (walked.size() <= ids.size() && iterator->hasNext()) {
      std::unique_ptr<Feature> feature(iterator->next());
      std::unique_ptr<Feature> alone(feature ? table->feature(feature->uniqueId()) : nullptr);
      if (!alone || feature->attributes() != alone->attributes()) {
        ADD_FAILURE() << "feature " << walked.size() << " differs from its row";
        break;
      }
      walked.append(feature->uniqueId());
    }
    std::sort(walked.begin(), walked.end());
    EXPECT_TRUE(walked == ids) << walked.size() << " features, from " << (walked.isEmpty() ? 0 : walked.front());
  }
}

// The table's key order is asked once and kept, but another connection
// may make the table again while it is open, with a key that is no row id
// and the lowest id stored last: every row still comes once, at the next
// query and the one after.
TEST_F(Local_features, every_row_comes_once_after_another_connection_makes_the_table_again)
{
  ASSERT_TRUE(add_wells("k", 3200));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  // Names of 12,000 characters: the table outgrows the 32 MiB kept.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE Wells SET Name = Name || hex(zeroblob(6000))", nullptr, nullptr, nullptr),
            SQLITE_OK);
  QList<qint64> ids = stepped_ids(db, "");
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), 3208);
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  const auto walk = [&] {
    QList<qint64> walked;
    std::unique_ptr<FeatureResult> result = features_of(*table_, every);
    if (!result)
      return walked;
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    while (walked.size() <= ids.size() && iterator->hasNext()) {
      std::unique_ptr<Feature> feature(iterator->next());
      walked.append(feature ? feature->uniqueId() : -1);
    }
    std::sort(walked.begin(), walked.end());
    return walked;
  };
  EXPECT_TRUE(walk() == ids);
  const std::string script = wells_made_again(db, "integer primary key desc", "", true, "");
  ASSERT_FALSE(script.empty());
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  for (int k = 0; k < 2; ++k) {
    const QList<qint64> walked = walk();
    EXPECT_TRUE(walked == ids) << "query " << k << ": " << walked.size() << " features, from "
                               << (walked.isEmpty() ? 0 : walked.front());
  }
}

// A query of every row is told its ids from the table's row count and its
// first and last id when those make a run without a gap. Whatever the ids
// and the key, its ids and features are those of a condition that picks
// every row the long way: none when the table is empty, the rows below
// zero, and a row whose id is NULL, also where the other ids, with one
// missing, span as many ids as the table has rows.
TEST_F(Local_features, every_row_is_what_a_condition_picking_each_row_walks)
{
  ASSERT_TRUE(add_wells("r", 40));
  geodatabase_.reset();
  struct Case {
    const char* name;
    // The key column's declaration, what follows the table's, and the
    // change made to the ids once the table is rebuilt.
    const char* key;
    const char* table_options;
    const char* ids;
    // How many features the long way hands out; -1: none, a NULL id
    // stops it and the table's error tells so.
    int features;
  };
  const Case cases[] = {
      {"an empty table", "integer primary key", "", "DELETE FROM Wells", 0},
      {"ids from below zero", "integer primary key", "", "UPDATE Wells SET OBJECTID = OBJECTID - 20", 48},
      {"a descending key from below zero", "integer primary key desc", "", "UPDATE Wells SET OBJECTID = OBJECTID - 20",
       48},
      {"a NULL id where the others span the rows", "int primary key", "",
       "UPDATE Wells SET OBJECTID = NULL WHERE OBJECTID = (SELECT min(OBJECTID) + 5 FROM Wells)", -1},
      {"a NULL id and a run of the others", "int primary key", "",
       "UPDATE Wells SET OBJECTID = NULL WHERE OBJECTID = (SELECT max(OBJECTID) FROM Wells)", -1},
      {"every id NULL", "int primary key", "", "UPDATE Wells SET OBJECTID = NULL", -1},
      {"no row ids, from below zero", "integer primary key not null", " WITHOUT ROWID",
       "UPDATE Wells SET OBJECTID = OBJECTID - 20", 48},
  };
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  Query each;
  each.setWhere("OBJECTID IS NULL OR OBJECTID IS NOT NULL");
  each.setOutFields({"*"});
  const std::string rebuilt = file_ + ".rebuilt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(QString::fromStdString(rebuilt));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file_), QString::fromStdString(rebuilt)));
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(rebuilt.c_str(), &db), SQLITE_OK);
      std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
      const std::string script = wells_made_again(db, c.key, c.table_options, false, c.ids);
      ASSERT_FALSE(script.empty());
      char* message = nullptr;
      ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    }
    Geodatabase geodatabase(QString::fromStdString(rebuilt));
    GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table, nullptr);
    // On Qt's thread pool, off the table's thread: there every row's ids
    // are told first, as they are on the table's own thread where the rows
    // do not come in id order.
    const auto walked = [&](const Query& query) {
      QList<QPair<qint64, QVariantMap>> features;
      QSignalSpy complete(table, &FeatureTable::queryFeaturesComplete);
      table->queryFeatures(query);
      while (complete.count() < 1 && complete.wait(5000)) {
      }
      if (complete.count() != 1)
        return features;
      std::unique_ptr<FeatureResult> result(complete.at(0).at(0).value<FeatureResult*>());
      auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
      while (iterator->hasNext()) {
        std::unique_ptr<Feature> feature(iterator->next());
        features.append({feature ? feature->uniqueId() : -1, feature ? feature->attributes() : QVariantMap()});
      }
      return features;
    };
    const QList<QPair<qint64, QVariantMap>> expected = walked(each);
    EXPECT_EQ(expected.size(), std::max(c.features, 0));
    EXPECT_EQ(table->error().message().isEmpty(), c.features >= 0) << qPrintable(table->error().message());
    EXPECT_EQ(walked(every), expected) << expected.size() << " features the long way";
    EXPECT_EQ(table->error().message().isEmpty(), c.features >= 0) << qPrintable(table->error().message());
  }
}

// A block's rows are read to their end before next() returns: between
// calls no statement holds the file, so another connection can change the
// schema and commit, at the start, inside and at the end of a block. The
// features still come with the values their block read.
TEST_F(Local_features, between_features_of_a_query_other_connections_can_write)
{
  ASSERT_TRUE(add_wells("w", 1200));
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  std::unique_ptr<FeatureResult> result = features_of(*table_, every);
  ASSERT_NE(result, nullptr);
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
  int seen = 0;
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_NE(feature, nullptr) << "after " << seen;
    ++seen;
    if (seen == 1 || seen == 250 || seen == 500 || seen == 501 || seen == 1000 || seen == 1001 || seen == 1100) {
      SCOPED_TRACE(seen);
      const std::string sql = "CREATE TABLE probe_" + std::to_string(seen) + " (x); DROP TABLE probe_" +
                              std::to_string(seen) + "; BEGIN IMMEDIATE; UPDATE Wells SET Kind = Kind WHERE 0; COMMIT;";
      char* error = nullptr;
      const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
      const std::string message = error ? error : "";
      sqlite3_free(error);
      EXPECT_EQ(rc, SQLITE_OK) << message;
      std::unique_ptr<Feature> alone(table_->feature(feature->uniqueId()));
      ASSERT_NE(alone, nullptr);
      EXPECT_EQ(feature->attributes(), alone->attributes());
    }
  }
  EXPECT_GE(seen, 1200);
}

TEST_F(Local_features, feature_queries_carry_the_asked_fields)
{
  struct Case {
    const char* name;
    QStringList out_fields;
    bool only_name;
  };
  const Case cases[] = {{"star", {"*"}, false}, {"none", {}, false}, {"one", {"Name"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query query;
    query.setWhere("Kind = 2");
    query.setOutFields(c.out_fields);
    std::unique_ptr<FeatureResult> result = features_of(*table_, query);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->featureResultType(), FeatureResultType::GeodatabaseFeatureTableQuery);
    EXPECT_EQ(result->featureCount(), 3);
    EXPECT_EQ(result->objectIdFieldName(), "OBJECTID");
    auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
    std::unique_ptr<Feature> first(iterator->next());
    ASSERT_NE(first, nullptr);
    if (c.only_name) {
      EXPECT_EQ(first->attributeNames(), QStringList{"Name"});
      EXPECT_EQ(result->fields().size(), 1);
    } else {
      EXPECT_TRUE(first->attributes().contains("Kind"));
      EXPECT_EQ(result->fields().size(), table_->fields().size());
    }
  }
}

TEST_F(Local_features, statistics_come_as_rows_of_values)
{
  Query statistics;
  statistics.setGroupByFieldsForStatistics({"Kind"});
  statistics.setOutStatistics({OutStatistics(StatisticsType::Sum, "Depth", "TOTAL")});
  std::unique_ptr<FeatureResult> rows = features_of(*table_, statistics);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->featureCount(), 3);

  GeodatabaseFeatureTable unbound;
  QStringList seen;
  QObject::connect(&unbound, &FeatureTable::queryError, [&](const QString& e) { seen << "error " + e; });
  QObject::connect(&unbound, &FeatureTable::queryFeaturesError, [&](const QString& e) { seen << "features " + e; });
  QObject::connect(&unbound, &FeatureTable::queryFeaturesComplete,
                   [&](FeatureResult* r) { seen << (r ? "result" : "null"); });
  unbound.queryFeaturesAndWait(Query());
  EXPECT_EQ(seen, (QStringList{"error The feature table is not initialized",
                               "features The feature table is not initialized", "null"}));
}

TEST_F(Local_features, distinct_values_are_walked_row_by_row)
{
  Query query;
  query.setWhere("Kind = 2");
  query.setOutFields({"Name"});
  query.setReturnGeometry(false);
  query.setReturnDistinctValues(true);
  query.setOrderByFields({{"Name", OrderByFields::Ascending}});
  std::unique_ptr<FeatureResult> result = features_of(*table_, query);
  ASSERT_NE(result, nullptr);
  // Kind 2: south, west, north.
  ASSERT_EQ(result->featureCount(), 3);
  auto* rows = static_cast<FeatureQueryIterator*>(result->iterator());
  EXPECT_EQ(rows->iteratorType(), FeatureIteratorType::GeodatabaseFeatureTable);
  auto name = [](Feature* feature) {
    std::unique_ptr<Feature> owned(feature);
    return owned ? owned->attributeValue("Name").toString() : QStringLiteral("(none)");
  };
  EXPECT_EQ(name(rows->next()), "north");
  EXPECT_EQ(name(rows->peekNext()), "south");
  EXPECT_EQ(name(rows->next()), "south");
  EXPECT_EQ(name(rows->next()), "west");
  EXPECT_FALSE(rows->hasNext());
  EXPECT_EQ(name(rows->next()), "(none)");
  EXPECT_EQ(name(rows->previous()), "south");
  EXPECT_EQ(name(rows->peekPrevious()), "north");
  rows->toBack();
  EXPECT_EQ(name(rows->previous()), "west");
  rows->toFront();
  EXPECT_FALSE(rows->hasPrevious());
  EXPECT_EQ(name(rows->next()), "north");
}

// Records the child events an object is sent, in order.
class Child_events : public QObject {
public:
  QList<QPair<QEvent::Type, QObject*>> seen;

protected:
  void childEvent(QChildEvent* event) override { seen.append({event->type(), event->child()}); }
};

// A feature a query hands out is a child of the table's private object, on
// its thread, until it is moved or deleted; the table's going takes those it
// still holds. One read on another thread has no parent there.
TEST_F(Local_features, a_handed_out_feature_is_the_tables_until_it_is_moved)
{
  Query every;
  every.setWhere("1 = 1");
  std::unique_ptr<FeatureResult> result = features_of(*table_, every);
  ASSERT_NE(result, nullptr);
  auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
  QPointer<Feature> kept(features->next());
  QPointer<Feature> moved(features->next());
  ASSERT_TRUE(kept && moved);
  QObject* owner = Feature_table_access::impl(*table_);
  for (Feature* feature : {kept.data(), moved.data()}) {
    EXPECT_EQ(feature->parent(), owner);
    EXPECT_EQ(feature->thread(), owner->thread());
    EXPECT_EQ(owner->children().count(feature), 1);
  }
  Child_events elsewhere;
  moved->setParent(&elsewhere);
  EXPECT_EQ(owner->children().count(moved.data()), 0);

  QObject* parent_there = owner;
  bool own_thread = false;
  std::thread([&] {
    std::unique_ptr<Feature> there(features->next());
    if (!there)
      return;
    parent_there = there->parent();
    own_thread = there->thread() == QThread::currentThread();
  }).join();
  EXPECT_EQ(parent_there, nullptr);
  EXPECT_TRUE(own_thread);

  result.reset();
  geodatabase_.reset();
  EXPECT_TRUE(kept.isNull());
  ASSERT_FALSE(moved.isNull());
  EXPECT_EQ(moved->parent(), &elsewhere);
}

// A read feature answers its table while the table lives, wherever the
// feature went, its private object made or not; the table gone, a feature
// that outlived it answers none, and one still in its keeping went with it.
TEST_F(Local_features, a_read_feature_answers_its_table_until_the_table_goes)
{
  QObject* owner = Feature_table_access::impl(*table_);
  QObject elsewhere;
  struct Case {
    const char* name;
    std::function<void(Feature&)> move;
    // Outlives the table.
    bool outlives;
  };
  const Case cases[] = {
      {"kept", [](Feature&) {}, false},
      {"let go", [](Feature& feature) { feature.setParent(nullptr); }, true},
      {"moved to another object", [&](Feature& feature) { feature.setParent(&elsewhere); }, true},
      {"made, then let go",
       [](Feature& feature) {
         feature.featureImpl();
         feature.setParent(nullptr);
       },
       true},
      {"let go, then made",
       [](Feature& feature) {
         feature.setParent(nullptr);
         feature.featureImpl();
       },
       true},
      {"moved out and back",
       [&](Feature& feature) {
         feature.setParent(&elsewhere);
         feature.setParent(owner);
       },
       false},
  };
  std::vector<QPointer<Feature>> moved;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feature* feature = table_->feature(1);
    ASSERT_NE(feature, nullptr);
    ASSERT_EQ(feature->parent(), owner);
    c.move(*feature);
    EXPECT_EQ(static_cast<GeodatabaseFeature*>(feature)->table(), table_);
    moved.emplace_back(feature);
  }
  geodatabase_.reset();
  table_ = nullptr;
  for (std::size_t at = 0; at < moved.size(); ++at) {
    SCOPED_TRACE(cases[at].name);
    ASSERT_EQ(moved[at].isNull(), !cases[at].outlives);
    if (moved[at].isNull())
      continue;
    auto* feature = static_cast<GeodatabaseFeature*>(moved[at].data());
    EXPECT_EQ(feature->table(), nullptr);
    std::unique_ptr<Feature> copy(feature->clone());
    EXPECT_EQ(static_cast<GeodatabaseFeature*>(copy.get())->table(), nullptr);
    if (feature->parent() != &elsewhere)
      delete feature;
  }
}

// A read feature a slot takes from the table's keeping as the table ends,
// when a feature before it goes, outlives the table and answers none.
TEST_F(Local_features, a_read_feature_taken_as_the_table_ends_answers_no_table)
{
  Feature* first = table_->feature(1);
  Feature* taken = table_->feature(2);
  ASSERT_TRUE(first && taken);
  QObject elsewhere;
  QObject::connect(first, &QObject::destroyed, &elsewhere, [&] { taken->setParent(&elsewhere); });
  geodatabase_.reset();
  table_ = nullptr;
  ASSERT_EQ(taken->parent(), &elsewhere);
  EXPECT_EQ(static_cast<GeodatabaseFeature*>(taken)->table(), nullptr);
}

// However a read feature ends, and whatever it made or handed out before,
// its record lasts until the last of the feature and its geometry goes, and
// the geometry reads as the row does until then.
TEST_F(Local_features, a_read_features_record_ends_with_the_last_of_it_and_its_geometry)
{
  const auto deleted = [](Feature* feature) { delete feature; };
  const auto deleted_later = [](Feature* feature) {
    feature->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const auto deleted_on_another_thread = [](Feature* feature) {
    feature->setParent(nullptr);
    std::thread([feature] { delete feature; }).join();
  };
  const auto deleted_with_a_parent = [](Feature* feature) {
    auto* parent = new QObject;
    feature->setParent(parent);
    delete parent;
  };
  struct Case {
    const char* name;
    std::function<void(Feature*)> end;
    bool geometry_kept;
    // Asks the feature before it ends.
    std::function<void(Feature&)> ask;
  };
  const auto none = [](Feature&) {};
  const auto made = [](Feature& feature) { feature.featureImpl(); };
  const auto cloned = [](Feature& feature) { delete feature.clone(); };
  const auto attributes = [](Feature& feature) { feature.attributes(); };
  const Case cases[] = {
      {"deleted", deleted, false, none},
      {"deleted, its geometry kept", deleted, true, none},
      {"deleted, its private object made", deleted, false, made},
      {"deleted, its private object made, its geometry kept", deleted, true, made},
      {"deleted, its attributes made, its geometry kept", deleted, true, attributes},
      {"deleted after a clone", deleted, false, cloned},
      {"deleted later", deleted_later, false, none},
      {"deleted later, its geometry kept", deleted_later, true, made},
      {"deleted on another thread", deleted_on_another_thread, false, none},
      {"deleted on another thread, its geometry kept", deleted_on_another_thread, true, made},
      {"deleted with its parent", deleted_with_a_parent, false, made},
      {"deleted with its parent, its geometry kept", deleted_with_a_parent, true, none},
  };
  // Outlives the table.
  std::unique_ptr<Feature> row(table_->feature(2));
  ASSERT_NE(row, nullptr);
  row->setParent(nullptr);
  const Point expected(row->geometry());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feature* feature = table_->feature(2);
    ASSERT_NE(feature, nullptr);
    const std::weak_ptr<Container_graphic> record = feature->featureState().core_graphic;
    ASSERT_FALSE(record.expired());
    Geometry geometry;
    if (c.geometry_kept)
      geometry = feature->geometry();
    c.ask(*feature);
    EXPECT_EQ(feature->attributes(), row->attributes());
    const QPointer<Feature> watched(feature);
    c.end(feature);
    ASSERT_TRUE(watched.isNull());
    EXPECT_EQ(record.expired(), !c.geometry_kept);
    if (!c.geometry_kept)
      continue;
    {
      const Point point(geometry);
      EXPECT_EQ(point.x(), expected.x());
      EXPECT_EQ(point.y(), expected.y());
    }
    geometry = Geometry();
    EXPECT_TRUE(record.expired());
  }

  // Still in the table's keeping, the feature goes with the table; its
  // geometry stays, and so does a feature read on another thread, which is
  // its own and holds its row as any read feature does.
  Feature* kept = table_->feature(2);
  ASSERT_NE(kept, nullptr);
  const std::weak_ptr<Container_graphic> kept_record = kept->featureState().core_graphic;
  Geometry kept_geometry = kept->geometry();
  Query every;
  every.setWhere("1 = 1");
  std::unique_ptr<FeatureResult> result = features_of(*table_, every);
  ASSERT_NE(result, nullptr);
  auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
  delete features->next();
  std::unique_ptr<Feature> there;
  std::thread([&] { there.reset(features->next()); }).join();
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->parent(), nullptr);
  std::unique_ptr<Feature> second(table_->feature(there->uniqueId()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(there->attributes(), second->attributes());
  EXPECT_EQ(there->spatialReference(), second->spatialReference());
  EXPECT_EQ(Point(there->geometry()).x(), Point(second->geometry()).x());
  const double there_y = Point(second->geometry()).y();
  second.reset();
  const std::weak_ptr<Container_graphic> there_record = there->featureState().core_graphic;
  result.reset();
  geodatabase_.reset();
  table_ = nullptr;
  EXPECT_FALSE(kept_record.expired());
  EXPECT_EQ(Point(kept_geometry).x(), expected.x());
  kept_geometry = Geometry();
  EXPECT_TRUE(kept_record.expired());
  EXPECT_EQ(Point(there->geometry()).y(), there_y);
  there.reset();
  EXPECT_TRUE(there_record.expired());
}

// A read feature's envelope, asked of its geometry, keeps its box and
// spatial reference past the feature, the table and the geodatabase, and
// its copies may be let go on other threads.
TEST_F(Local_features, a_read_features_envelope_outlives_its_feature_table_and_geodatabase)
{
  Query every;
  every.setWhere("1 = 1");
  std::unique_ptr<FeatureResult> result = features_of(*table_, every);
  ASSERT_NE(result, nullptr);
  auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
  std::vector<Envelope> envelopes;
  std::vector<Point> points;
  SpatialReference reference;
  while (features->hasNext()) {
    std::unique_ptr<Feature> feature(features->next());
    ASSERT_NE(feature, nullptr);
    reference = feature->spatialReference();
    const Geometry geometry = feature->geometry();
    points.emplace_back(Point(geometry).x(), Point(geometry).y(), geometry.spatialReference());
    envelopes.push_back(geometry.queryEnvelope());
  }
  ASSERT_FALSE(envelopes.empty());
  result.reset();
  geodatabase_.reset();
  table_ = nullptr;
  std::vector<Envelope> copies = envelopes;
  std::atomic<int> wrong{0};
  std::vector<std::thread> enders;
  for (std::size_t i = 0; i < envelopes.size(); ++i)
    enders.emplace_back([&wrong, envelope = std::move(copies[i]), point = points[i], reference]() mutable {
      if (envelope != Envelope(point.x(), point.y(), point.x(), point.y(), reference) ||
          envelope.spatialReference() != reference)
        wrong.fetch_add(1);
      envelope = Envelope();
    });
  for (std::thread& e : enders)
    e.join();
  EXPECT_EQ(wrong.load(), 0);
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    EXPECT_EQ(envelopes[i].xMin(), points[i].x());
    EXPECT_EQ(envelopes[i].yMax(), points[i].y());
    EXPECT_EQ(envelopes[i].spatialReference(), reference);
    EXPECT_EQ(envelopes[i].geometryType(), GeometryType::Envelope);
  }
}

// An object of the application that holds a local feature, whichever way
// the feature came to it, is told when the feature arrives and leaves.
TEST_F(Local_features, an_applications_object_is_told_of_the_features_it_holds)
{
  Query every;
  every.setWhere("1 = 1");
  std::unique_ptr<FeatureResult> result = features_of(*table_, every);
  ASSERT_NE(result, nullptr);
  auto* features = static_cast<FeatureQueryIterator*>(result->iterator());
  struct Case {
    const char* name;
    std::function<Feature*(QObject* parent)> make;
  };
  const Case cases[] = {
      {"a queried feature moved there",
       [&](QObject* parent) {
         Feature* feature = features->next();
         if (feature)
           feature->setParent(parent);
         return feature;
       }},
      {"a feature made there",
       [&](QObject* parent) {
         return new GeodatabaseFeature({{"Kind", 1}}, table_, parent);
       }},
      {"a queried feature cloned there",
       [&](QObject* parent) {
         std::unique_ptr<Feature> queried(features->next());
         return queried ? static_cast<GeodatabaseFeature*>(queried.get())->clone(parent) : nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Child_events holder;
    Feature* feature = c.make(&holder);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->parent(), &holder);
    delete feature;
    const QList<QPair<QEvent::Type, QObject*>> expected{{QEvent::ChildAdded, feature}, {QEvent::ChildRemoved, feature}};
    EXPECT_EQ(holder.seen, expected);
  }
  // Moved out again, before its deletion.
  Child_events holder;
  Feature* feature = features->next();
  ASSERT_NE(feature, nullptr);
  feature->setParent(&holder);
  feature->setParent(nullptr);
  delete feature;
  EXPECT_EQ(holder.seen.size(), 2);
  EXPECT_EQ(holder.seen.value(1).first, QEvent::ChildRemoved);
}

// Queries in turns on one thread, each result let go before the next, of
// more rows than the one before and of fewer: each walk hands out the ids
// of its own rows, rising, and none of a list an earlier query let go. A
// result still held while the next query runs keeps its own ids.
TEST_F(Local_features, queries_in_turns_hand_out_the_ids_of_their_own_rows)
{
  ASSERT_TRUE(add_wells("Well ", 2500));
  struct Walked {
    QList<qint64> ids;
    QList<qint64> kinds;
  };
  const auto walk = [](FeatureResult& result) {
    Walked walked;
    auto* features = static_cast<FeatureQueryIterator*>(result.iterator());
    while (features->hasNext()) {
      const std::unique_ptr<Feature> feature(features->next());
      walked.ids.append(feature ? feature->attributeValue("OBJECTID").toLongLong() : -1);
      walked.kinds.append(feature ? feature->attributeValue("Kind").toLongLong() : -1);
    }
    return walked;
  };
  const auto query_of = [](const QString& where) {
    Query query;
    query.setWhere(where);
    query.setOutFields({"*"});
    return query;
  };
  const auto walk_of = [&](const QString& where) {
    std::unique_ptr<FeatureResult> result = features_of(*table_, query_of(where));
    return result ? walk(*result) : Walked();
  };
  const Walked every = walk_of("1 = 1");
  ASSERT_EQ(every.ids.size(), table_->numberOfFeatures());
  ASSERT_TRUE(std::is_sorted(every.ids.cbegin(), every.ids.cend()));
  ASSERT_EQ(std::adjacent_find(every.ids.cbegin(), every.ids.cend()), every.ids.cend());
  // The ids a condition picks among those of every row.
  const auto expected_of = [&](const std::function<bool(qint64 id, qint64 kind)>& picks) {
    QList<qint64> ids;
    for (int at = 0; at < every.ids.size(); ++at)
      if (picks(every.ids.at(at), every.kinds.at(at)))
        ids.append(every.ids.at(at));
    return ids;
  };
  const qint64 last = every.ids.back();
  struct Case {
    const char* name;
    QString where;
    std::function<bool(qint64, qint64)> picks;
  };
  const Case cases[] = {
      {"the last ten", QStringLiteral("OBJECTID > %1").arg(last - 10),
       [last](qint64 id, qint64) { return id > last - 10; }},
      {"every row again", QStringLiteral("1 = 1"), [](qint64, qint64) { return true; }},
      {"one kind", QStringLiteral("Kind = 2"), [](qint64, qint64 kind) { return kind == 2; }},
      {"none", QStringLiteral("OBJECTID < 0"), [](qint64, qint64) { return false; }},
      {"the first one", QStringLiteral("OBJECTID = %1").arg(every.ids.front()),
       [&every](qint64 id, qint64) { return id == every.ids.front(); }},
      {"every row once more", QStringLiteral("1 = 1"), [](qint64, qint64) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk_of(c.where).ids, expected_of(c.picks));
  }

  // Held, the first result's list is not the second's to fill.
  std::unique_ptr<FeatureResult> held = features_of(*table_, query_of("1 = 1"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(walk_of("Kind = 3").ids, expected_of([](qint64, qint64 kind) { return kind == 3; }));
  EXPECT_EQ(walk(*held).ids, every.ids);
}

} // namespace
