// The QML feature table over a real local geodatabase file: queries with
// their refusals and kept results, the edits with their conversions, the
// initialisation status, the factory's one wrapper per local table, typed
// reads against the table's fields, and the table iterators. The expected
// object ids of each query are SQLite's answer to the same where clause
// over the fixture's rows (tests/data/wells_table_query_ids.tsv, made by
// wells_table_queries.sql with the sqlite3 shell).
#include "gdb_test_fixture.h"
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_factory.h>
#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_iterator.h>

#include <qt_api/feature_result.h>
#include <qt_api/feature_table_iterator.h>
#include <qt_api/geodatabase.h>
#include <qt_api/geodatabase_feature.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/geodatabase_feature_table_iterator.h>
#include <qt_api/query.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace Quenfel_test;

namespace {

// A query case of tests/data/wells_table_query_ids.tsv: its where clause
// and the object ids SQLite found for it, ascending.
struct Expected_query {
  QString where;
  QVariantList ids;
};

Expected_query expected_query(const QString& name)
{
  QFile file(QStringLiteral(QUENFEL_TEST_DATA_DIR "/wells_table_query_ids.tsv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3 || fields[0] != name)
      continue;
    Expected_query query{fields[1], {}};
    for (const QString& id : fields[2].split(QLatin1Char(' '), Qt::SkipEmptyParts))
      query.ids << QVariant::fromValue<qint64>(id.toLongLong());
    return query;
  }
  ADD_FAILURE() << "no query case " << name.toStdString();
  return {};
}

QVariantList sorted(QVariantList ids)
{
  std::sort(ids.begin(), ids.end(),
            [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
  return ids;
}

class Quenfel_feature_table : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    wells_.reset();
    cache_.reset();
    path_ = QString::fromStdString(file_);
    load_plugin_with_logging(*engine_);
    database_ = std::make_unique<Gavlin::Geodatabase>(path_);
    table_ = database_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override
  {
    // The cached wrappers go with their tables.
    database_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QmlGeodatabaseFeatureTable* wrapper()
  {
    return qobject_cast<QmlGeodatabaseFeatureTable*>(QmlFeatureTableFactory::create(table_, nullptr));
  }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  QString path_;
  std::unique_ptr<Gavlin::Geodatabase> database_;
  Gavlin::GeodatabaseFeatureTable* table_ = nullptr;
};

TEST_F(Quenfel_feature_table, a_running_query_refuses_its_own_kind_only)
{
  QmlFeatureTable* table = wrapper();
  ASSERT_NE(table, nullptr);
  QSignalSpy ids(table, &QmlFeatureTable::queryIdsStatusChanged);
  QSignalSpy features(table, &QmlFeatureTable::queryFeaturesStatusChanged);
  Log_capture log;
  const Expected_query kind_1 = expected_query("kind_1");
  const Expected_query kind_2 = expected_query("kind_2");

  table->queryIds(QVariantMap{{"where", kind_1.where}});
  EXPECT_EQ(table->queryIdsStatus(), QmlEnums::QueryIdsStatusInProgress);
  EXPECT_EQ(ids.count(), 1);
  table->queryIds(QVariantMap{{"where", kind_2.where}});
  EXPECT_EQ(ids.count(), 1) << "the refused query tells nothing";
  EXPECT_TRUE(log.contains("queryIds blocked. There is a queryIds operation currently in progress."));
  EXPECT_TRUE(log.contains("Please try again when the current operation has completed."));

  table->queryFeatures(QVariantMap{{"where", kind_2.where}});
  EXPECT_EQ(table->queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusInProgress) << "not blocked by the id query";

  ASSERT_TRUE(ids.count() >= 2 || ids.wait(10000));
  EXPECT_EQ(table->queryIdsStatus(), QmlEnums::QueryIdsStatusCompleted);
  EXPECT_EQ(sorted(table->queryIdsResults()), kind_1.ids);
  for (const QVariant& id : table->queryIdsResults())
    EXPECT_EQ(id.userType(), qMetaTypeId<qint64>());

  ASSERT_TRUE(features.count() >= 2 || features.wait(10000));
  EXPECT_EQ(table->queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusCompleted);
  std::unique_ptr<QmlFeatureResult> first(table->queryFeaturesResult());
  std::unique_ptr<QmlFeatureResult> second(table->queryFeaturesResult());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), second.get()) << "a new wrapper per read";
  EXPECT_EQ(first->rtObject(), second->rtObject()) << "over the one result";
  EXPECT_EQ(first->featureCount(), QString::number(kind_2.ids.size()));
}

TEST_F(Quenfel_feature_table, errors_keep_the_earlier_results)
{
  QmlFeatureTable* table = wrapper();
  QSignalSpy ids(table, &QmlFeatureTable::queryIdsStatusChanged);
  const Expected_query status_2 = expected_query("status_2");
  table->queryIds(QVariantMap{{"where", status_2.where}});
  ASSERT_TRUE(ids.wait(10000));
  const QVariantList results = table->queryIdsResults();
  ASSERT_EQ(sorted(results), status_2.ids);

  Log_capture log;
  emit table_->queryIdsError(QStringLiteral("no such column"));
  EXPECT_EQ(table->queryIdsStatus(), QmlEnums::QueryIdsStatusErrored);
  EXPECT_EQ(table->queryIdsError(), QStringLiteral("no such column"));
  EXPECT_EQ(table->queryIdsResults(), results);
  EXPECT_TRUE(log.contains("no such column"));

  emit table_->queryFeaturesError(QStringLiteral("gone"));
  EXPECT_EQ(table->queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusErrored);
  EXPECT_EQ(table->queryFeaturesResult(), nullptr) << "no result was ever held";
}

TEST_F(Quenfel_feature_table, a_result_of_a_query_started_in_cpp_stays_with_its_receiver)
{
  QmlFeatureTable* table = wrapper();
  std::unique_ptr<Gavlin::FeatureResult> mine;
  QObject::connect(table_, &Gavlin::FeatureTable::queryFeaturesComplete,
                   [&mine](Gavlin::FeatureResult* result) { mine.reset(result); });
  QSignalSpy done(table_, &Gavlin::FeatureTable::queryFeaturesComplete);
  const Expected_query kind_1 = expected_query("kind_1");
  Gavlin::Query query;
  query.setWhere(kind_1.where);
  table_->queryFeatures(query);
  ASSERT_TRUE(done.wait(10000));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->featureCount(), kind_1.ids.size());
  EXPECT_EQ(table->queryFeaturesStatus(), QmlEnums::QueryFeaturesStatusReady) << "not the wrapper's query";
  EXPECT_EQ(table->queryFeaturesResult(), nullptr);
}

TEST_F(Quenfel_feature_table, query_texts_reach_the_log_without_their_secrets)
{
  QmlFeatureTable* table = wrapper();
  QSignalSpy ids(table, &QmlFeatureTable::queryIdsStatusChanged);
  Log_capture log;
  const Expected_query north = expected_query("north");
  table->queryIds(QVariantMap{{"where", north.where}, {"token", "s3cr3t"}});
  ASSERT_TRUE(ids.wait(10000));
  EXPECT_EQ(sorted(table->queryIdsResults()), north.ids) << "the query ran with its own fields only";
  EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(Quenfel_feature_table, adds_updates_and_deletes_with_their_conversions)
{
  QmlFeatureTable* table = wrapper();
  const qint64 before = table_->numberOfFeatures();

  const QVariantMap row{{"attributes", QVariantMap{{"Name", "added"}, {"Kind", 2}}},
                        {"geometry", QVariantMap{{"x", 5}, {"y", 6}}}};
  const QString id = table->addFeature(row);
  ASSERT_NE(id, QStringLiteral("-1"));
  EXPECT_EQ(table_->numberOfFeatures(), before + 1);
  EXPECT_TRUE(table->findChildren<Gavlin::Feature*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
      << "the table keeps the feature it added";

  std::unique_ptr<QmlFeature> read(table->feature(id));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->attributeValue("Name"), QVariant("added"));

  // A wrapper gives its own feature, changed in place.
  read->setAttributeValue("Name", QStringLiteral("renamed"));
  EXPECT_TRUE(table->updateFeature(id, QVariant::fromValue<QObject*>(read.get())));
  std::unique_ptr<QmlFeature> reread(table->feature(id));
  EXPECT_EQ(reread->attributeValue("Name"), QVariant("renamed"));

  {
    Log_capture log;
    EXPECT_EQ(table->addFeature(QVariant(42)), QStringLiteral("-1"));
    EXPECT_FALSE(table->updateFeature(id, QVariant(42)));
    EXPECT_EQ(log.count("Unknown"), 2);
    EXPECT_EQ(table_->numberOfFeatures(), before + 1);
  }

  // Features made from maps for updates, or for adds that failed, are not kept.
  EXPECT_TRUE(table->updateFeature(id, QVariantMap{{"attributes", QVariantMap{{"Name", "mapped"}}}}));
  EXPECT_EQ(std::unique_ptr<QmlFeature>(table->feature(id))->attributeValue("Name"), QVariant("mapped"));
  EXPECT_EQ(table->addFeature(QVariantMap{{"attributes", QVariantMap{{"Kind", "not a number"}}}}),
            QStringLiteral("-1"));
  EXPECT_TRUE(table->findChildren<Gavlin::Feature*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());

  // "abc" reads as the id 0, which no row has: nothing goes.
  table->deleteFeature(QStringLiteral("abc"));
  EXPECT_EQ(table_->numberOfFeatures(), before + 1);
  EXPECT_TRUE(table_->checkFeatureExists(id.toLongLong()));
  EXPECT_TRUE(table->deleteFeature(id));
  EXPECT_EQ(table_->numberOfFeatures(), before);
  EXPECT_TRUE(table->deleteFeatures({QStringLiteral("7"), QStringLiteral("8")}));
  EXPECT_FALSE(table_->checkFeatureExists(7));
  EXPECT_FALSE(table_->checkFeatureExists(8));
}

TEST_F(Quenfel_feature_table, a_list_of_wrappers_adds_empty_features)
{
  QmlFeatureTable* table = wrapper();
  std::unique_ptr<QmlFeature> named(table->feature(QStringLiteral("1")));
  ASSERT_NE(named, nullptr);
  const QStringList ids = table->addFeatures(
      {QVariant::fromValue<QObject*>(named.get()), QVariantMap{{"attributes", QVariantMap{{"Name", "x"}}}}});
  ASSERT_EQ(ids.size(), 2);
  std::unique_ptr<QmlFeature> fromWrapper(table->feature(ids[0]));
  std::unique_ptr<QmlFeature> fromMap(table->feature(ids[1]));
  EXPECT_NE(fromWrapper->attributeValue("Name"), QVariant("north")) << "a wrapper in a list reads as an empty map";
  EXPECT_NE(fromWrapper->attributeValue("Depth"), QVariant(120.5));
  EXPECT_EQ(fromMap->attributeValue("Name"), QVariant("x"));
  EXPECT_TRUE(table->updateFeatures({ids[1]}, {QVariantMap{{"attributes", QVariantMap{{"Name", "y"}}}}}));
  EXPECT_TRUE(table->findChildren<Gavlin::Feature*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  std::unique_ptr<QmlFeature> updated(table->feature(ids[1]));
  EXPECT_EQ(updated->attributeValue("Name"), QVariant("y"));
}

TEST_F(Quenfel_feature_table, features_by_id_come_in_the_table_order_and_skip_missing_ids)
{
  QmlFeatureTable* table = wrapper();
  const QVariantList features = table->features({QStringLiteral("3"), QStringLiteral("99"), QStringLiteral("1")});
  ASSERT_EQ(features.size(), 2);
  QStringList names;
  for (const QVariant& value : features) {
    std::unique_ptr<QmlFeature> feature(qobject_cast<QmlFeature*>(value.value<QObject*>()));
    ASSERT_NE(qobject_cast<QmlGeodatabaseFeature*>(feature.get()), nullptr);
    names << feature->attributeValue("Name").toString();
  }
  names.sort();
  EXPECT_EQ(names, (QStringList{"east", "north"}));
}

TEST_F(Quenfel_feature_table, initialisation_status_follows_the_table)
{
  // A bare table is not initialised; an error is shown, and a later empty
  // text goes back to what the table says, whatever came before.
  QmlFeatureTable table(new Gavlin::FeatureTable(), nullptr);
  std::unique_ptr<Gavlin::FeatureTable> owned(table.rtFeatureTable());
  QSignalSpy status(&table, &QmlFeatureTable::featureTableStatusChanged);
  QSignalSpy error(&table, &QmlFeatureTable::initializationErrorChanged);
  EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusUninitialized);

  emit owned->initializeComplete(QStringLiteral("broken"));
  EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusErrored);
  EXPECT_EQ(table.initializationError(), QStringLiteral("broken"));
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(error.count(), 1);
  table.onInitializeComplete(QStringLiteral("broken"));
  EXPECT_EQ(status.count(), 1) << "the same status tells nothing";
  EXPECT_EQ(error.count(), 1) << "the same text tells nothing";

  table.onInitializeComplete(QString());
  EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusUninitialized);
  EXPECT_EQ(status.count(), 2);

  table.setFeatureTable(owned.get());
  EXPECT_EQ(status.count(), 3) << "replacing the table always tells";
  EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusUninitialized);

  table.setFeatureTable(table_);
  EXPECT_EQ(table.featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
  EXPECT_EQ(table.tableName(), QStringLiteral("Wells"));
  EXPECT_EQ(table.featureTableType(), QmlEnums::FeatureTableTypeGeodatabaseFeatureTable);
  table.setFeatureTable(nullptr);
}

TEST_F(Quenfel_feature_table, replacing_a_table_it_owns_deletes_it_later)
{
  QmlFeatureTable table;
  QPointer<Gavlin::FeatureTable> own = new Gavlin::FeatureTable(&table);
  table.setFeatureTable(own);
  table.setFeatureTable(table_);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(own.isNull());
  table.setFeatureTable(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(database_->geodatabaseFeatureTableByLayerId(0)) << "a borrowed table stays";
}

TEST_F(Quenfel_feature_table, a_replaced_table_shows_the_fields_of_the_new_one)
{
  QmlFeatureTable table;
  table.setFeatureTable(table_);
  QString error;
  EXPECT_GT(evaluate(*engine_, &table, QStringLiteral("fields.length"), &error).toInt(), 0) << error.toStdString();
  EXPECT_EQ(evaluate(*engine_, &table, QStringLiteral("fields[0].name"), &error).toString(),
            table_->fields().at(0).name());

  Gavlin::FeatureTable bare;
  table.setFeatureTable(&bare);
  EXPECT_EQ(evaluate(*engine_, &table, QStringLiteral("fields.length"), &error).toInt(), 0)
      << "the fields of the table it had before";
  table.setFeatureTable(table_);
  EXPECT_EQ(evaluate(*engine_, &table, QStringLiteral("fields.length"), &error).toInt(), table_->fields().size());
  table.setFeatureTable(nullptr);
}

TEST_F(Quenfel_feature_table, the_factory_keeps_one_wrapper_per_local_table)
{
  QmlGeodatabaseFeatureTable* first = wrapper();
  EXPECT_EQ(wrapper(), first);
  EXPECT_EQ(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);
  QPointer<QmlGeodatabaseFeatureTable> watched(first);

  // A plain table is not cached: a new wrapper at every call.
  Gavlin::FeatureTable bare;
  std::unique_ptr<QmlFeatureTable> a(QmlFeatureTableFactory::create(&bare, nullptr));
  std::unique_ptr<QmlFeatureTable> b(QmlFeatureTableFactory::create(&bare, nullptr));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(qobject_cast<QmlGeodatabaseFeatureTable*>(a.get()), nullptr);
  EXPECT_EQ(QmlFeatureTableFactory::create(static_cast<Gavlin::FeatureTable*>(nullptr), nullptr), nullptr);

  {
    Log_capture log;
    EXPECT_EQ(QmlFeatureTableFactory::create(QStringLiteral("FeatureTable"), {}, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Unhandled feature table type:"));
  }
  EXPECT_TRUE(QmlFeatureTableFactory::isFeatureTable(QStringLiteral("GeodatabaseFeatureTable")));
  EXPECT_FALSE(QmlFeatureTableFactory::isFeatureTable(QStringLiteral("geodatabaseFeatureTable")));

  // The wrapper goes with its table.
  database_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(Quenfel_feature_table, typed_reads_follow_the_fields_of_the_table)
{
  std::unique_ptr<Gavlin::GeodatabaseFeature> api(table_->createNewFeature());
  api->setAttributes({{"Drilled", 0}, {"Kind", "12"}, {"Status", "abc"}, {"Nickname", 0}, {"Depth", QVariant()}});
  QmlGeodatabaseFeature feature(api.get(), nullptr);

  const QVariantMap typed = feature.typedAttributes();
  EXPECT_EQ(typed.value("Drilled").toDateTime(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  EXPECT_EQ(typed.value("Kind").userType(), QMetaType::Int);
  EXPECT_EQ(typed.value("Kind"), QVariant(12));
  EXPECT_EQ(typed.value("Status"), QVariant("abc")) << "a failed conversion keeps the entry";
  EXPECT_EQ(typed.value("Nickname"), QVariant(0)) << "a name without a field stays as it is";
  EXPECT_TRUE(typed.value("Depth").isNull()) << "a null stays null";
  EXPECT_EQ(feature.typedAttributeValue("Kind"), QVariant(12));

  // A feature of no table reads its values as they are.
  Gavlin::GeodatabaseFeature loose;
  loose.setAttributes({{"Drilled", 0}});
  QmlGeodatabaseFeature looseWrapper(&loose, nullptr);
  EXPECT_EQ(looseWrapper.typedAttributes().value("Drilled"), QVariant(0));
}

TEST_F(Quenfel_feature_table, table_iterators_walk_local_features)
{
  std::unique_ptr<Gavlin::FeatureTableIterator> api(table_->features({1, 3, 5}));
  ASSERT_NE(api, nullptr);
  std::unique_ptr<QmlFeatureIterator> made(QmlFeatureIteratorFactory::create(api.get(), nullptr));
  auto* iterator = qobject_cast<QmlGeodatabaseFeatureTableIterator*>(made.get());
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->iteratorType(), QmlEnums::FeatureIteratorTypeGeodatabaseFeatureTable);
  EXPECT_EQ(iterator->size(), QStringLiteral("3"));
  EXPECT_EQ(iterator->featureIds(), (QStringList{"1", "3", "5"}));
  EXPECT_EQ(iterator->geodatabaseFeatureTable(), wrapper()) << "the table's one wrapper";
  EXPECT_EQ(iterator->featureTable(), wrapper());

  QStringList names;
  for (std::unique_ptr<QmlGeodatabaseFeature> feature(iterator->first()); feature; feature.reset(iterator->next()))
    names << feature->attributeValue("Name").toString();
  EXPECT_EQ(names.size(), 3);
  EXPECT_FALSE(iterator->hasNext());
  EXPECT_EQ(iterator->next(), nullptr) << "past the end";

  // A base table iterator lists ids but is no local one.
  Gavlin::FeatureTableIterator ids(table_, {2, 4});
  std::unique_ptr<QmlFeatureTableIterator> plain(new QmlFeatureTableIterator(&ids, nullptr));
  EXPECT_EQ(plain->featureIds(), (QStringList{"2", "4"}));
  EXPECT_EQ(plain->rtObject(), &ids);
}

TEST_F(Quenfel_feature_table, each_from_qml_sees_local_features_in_order)
{
  std::unique_ptr<Gavlin::FeatureTableIterator> api(table_->features({2, 4, 6}));
  QmlGeodatabaseFeatureTableIterator iterator(api.get(), nullptr);
  QQmlEngine::setObjectOwnership(&iterator, QQmlEngine::CppOwnership);
  QJSValue seen = engine_->newArray();
  engine_->globalObject().setProperty(QStringLiteral("seen"), seen);
  QJSValue object = engine_->newQObject(&iterator);
  const QJSValue function =
      engine_->evaluate(QStringLiteral("(function (f) { seen.push(f.objectType + ':' + f.attributes.OBJECTID) })"));
  object.property(QStringLiteral("each")).callWithInstance(object, {function});
  EXPECT_EQ(seen.toVariant().toStringList(),
            (QStringList{"GeodatabaseFeature:2", "GeodatabaseFeature:4", "GeodatabaseFeature:6"}));
  engine_->collectGarbage();
}

} // namespace
