// The QML geodatabase over a real file: which path writes count as a change,
// the symbology setting carried across files, and the path text of a file
// that did not open.
#include "gdb_test_fixture.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Geodatabase/qml_generate_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_relationship.h>
#include <TorvikRuntimeLib/Geodatabase/qml_sync_geodatabase_parameters.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace Quenfel_test;

namespace {

// Opens a geodatabase file through the QML wrapper and checks its signals, its table and
// relationship wrappers, and who owns the objects it hands out. SetUp lets the base fixture create
// the file and then drops the fixture's own hold on it, so that each test opens the file by path.
// Tests then change the path or a setting and compare signal counts, values and wrapper identity.
// Where a deletion is deferred, the test delivers the posted events itself before it looks at the
// result.
class Quenfel_geodatabase : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // Opened as an application would: no cache of the test holds it.
    wells_.reset();
    // Without this the test's cache would still have the file open, and the wrappers would not be
    // its first user.
    cache_.reset();
    path_ = QString::fromStdString(file_);
  }
  QString path_;
};

TEST_F(Quenfel_geodatabase, the_same_file_under_another_spelling_is_no_change)
{
  QmlGeodatabase geodatabase;
  QStringList order;
  QObject::connect(&geodatabase, &QmlGeodatabase::validChanged, [&] { order << "valid"; });
  QObject::connect(&geodatabase, &QmlGeodatabase::pathChanged, [&] { order << "path"; });
  QObject::connect(&geodatabase, &QmlGeodatabase::objectChanged, [&] { order << "object"; });

  geodatabase.setPath(path_);
  // Validity is announced before the path and the object, each once, so a handler of pathChanged
  // can already read the new isValid.
  EXPECT_EQ(order, (QStringList{"valid", "path", "object"}));
  EXPECT_TRUE(geodatabase.isValid());
  EXPECT_FALSE(geodatabase.isSyncEnabled());
  EXPECT_FALSE(geodatabase.hasLocalEdits());

  const QFileInfo file(path_);
  // For a file /data/x.geodatabase this gives /data/./sub/../x.geodatabase, which leads back to
  // the same file although the text differs.
  const QString detour = file.absolutePath() + QStringLiteral("/./sub/../") + file.fileName();
  // The folder has to exist, because a system that walks the path step by step can only leave
  // "sub" again if it is there.
  ASSERT_TRUE(QDir(file.absolutePath()).mkdir(QStringLiteral("sub")));
  geodatabase.setPath(detour);
  // Still the three entries of the first write, so the comparison is between the files meant and
  // not between the texts.
  EXPECT_EQ(order.size(), 3) << "no signal for the same file";
  EXPECT_TRUE(geodatabase.isValid());
}

TEST_F(Quenfel_geodatabase, a_new_path_keeps_the_symbology_setting)
{
  QmlGeodatabase geodatabase;
  QSignalSpy symbology(&geodatabase, &QmlGeodatabase::useAdvancedSymbologyChanged);
  // Read instead of assumed, so the test holds whichever default the wrapper starts with.
  const bool initial = geodatabase.useAdvancedSymbology();
  geodatabase.setUseAdvancedSymbology(initial);
  EXPECT_EQ(symbology.count(), 0);
  geodatabase.setUseAdvancedSymbology(!initial);
  EXPECT_EQ(symbology.count(), 1);

  geodatabase.setPath(path_);
  // The setting was switched while no file was open, and it still applies to the file that was
  // opened afterwards.
  EXPECT_EQ(geodatabase.useAdvancedSymbology(), !initial);
  EXPECT_TRUE(geodatabase.isValid());

  // Switching it back reopens the same file.
  geodatabase.setUseAdvancedSymbology(initial);
  EXPECT_EQ(symbology.count(), 2);
  EXPECT_TRUE(geodatabase.isValid());
  // Both sides are cleaned, so a different but equivalent spelling after the reopening does not
  // fail the test.
  EXPECT_EQ(QDir::cleanPath(geodatabase.path()), QDir::cleanPath(QFileInfo(path_).absoluteFilePath()));
}

TEST_F(Quenfel_geodatabase, a_file_that_does_not_open_reads_invalid_with_its_resolved_path)
{
  QmlGeodatabase geodatabase;
  // A file that opens comes first, so that the missing one is a real change from valid to invalid
  // and gives exactly one signal.
  geodatabase.setPath(path_);
  QSignalSpy valid(&geodatabase, &QmlGeodatabase::validChanged);
  QSignalSpy errors(&geodatabase, &QmlObject::error);
  const QString missing = QFileInfo(path_).absolutePath() + QStringLiteral("/missing.geodatabase");

  geodatabase.setPath(missing);
  EXPECT_EQ(valid.count(), 1);
  EXPECT_EQ(errors.count(), 0) << "an unopened file is told through valid only";
  EXPECT_FALSE(geodatabase.isValid());
  // The runtime geodatabase has no path when nothing was opened. The wrapper answers with the path
  // it was asked for, so QML can still tell which file failed.
  EXPECT_EQ(geodatabase.rtGeodatabase()->path(), QString());
  EXPECT_EQ(geodatabase.path(), missing);
  EXPECT_EQ(geodatabase.serviceUrl(), QString());
}

TEST_F(Quenfel_geodatabase, a_borrowed_geodatabase_stays_with_its_owner)
{
  // Lives on the stack of the test, so a wrapper that deleted what it was given would destroy an
  // object that is not its own to free.
  Gavlin::Geodatabase owned(path_);
  {
    QmlGeodatabase geodatabase;
    geodatabase.setGeodatabase(&owned);
    EXPECT_EQ(geodatabase.rtObject(), &owned);
    EXPECT_TRUE(geodatabase.isValid());
  }
  // Delivers any deletion the wrapper may have posted as it went; without this, a wrongly deferred
  // delete would go unnoticed by the check below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(owned.isValid());
}

TEST_F(Quenfel_geodatabase, a_relationship_reads_json_only_with_its_geodatabase)
{
  const QVariantMap json{{"id", 4},
                         {"name", "Inspections"},
                         {"keyField", "WELL_ID"},
                         {"cardinality", "wexoRelCardinalityOneToMany"},
                         {"role", "wexoRelRoleOrigin"},
                         {"composite", true},
                         {"relatedTableId", 1}};
  QmlRelationship relationship;
  // The error records belong to whoever receives them: here the test.
  std::vector<std::unique_ptr<QmlError>> errors;
  // The handler takes ownership of each record it receives, and the vector frees them at the end
  // of the test.
  QObject::connect(&relationship, &QmlObject::error, [&errors](QmlError* e) { errors.emplace_back(e); });
  Log_capture log;
  relationship.setJson(json);
  // One refused write raises one error, and the count is compared again after the accepted write
  // to show that none was added.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->category(), QmlEnums::CategoryProperty);
  EXPECT_TRUE(log.contains(QStringLiteral(
      "The jsonGeodatabase property must be set before accessing the json WRITE property for this object.")));
  EXPECT_TRUE(relationship.value().isEmpty()) << "a refused write changes nothing";

  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  QSignalSpy changed(&relationship, &QmlRelationship::jsonGeodatabaseChanged);
  relationship.setJsonGeodatabase(&geodatabase);
  relationship.setJsonGeodatabase(&geodatabase);
  // The second call passes the same geodatabase and still signals, unlike the path of a
  // geodatabase, where the same file is no change.
  EXPECT_EQ(changed.count(), 2) << "an object-valued property announces every write";
  relationship.setJson(json);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(relationship.relationshipId(), 4);
  EXPECT_EQ(relationship.name(), QStringLiteral("Inspections"));
  EXPECT_EQ(relationship.keyField(), QStringLiteral("WELL_ID"));
  // The enumerations are read from the strings in the JSON: wexoRelCardinalityOneToMany becomes
  // OneToMany, and wexoRelRoleOrigin becomes Origin.
  EXPECT_EQ(relationship.cardinality(), QmlEnums::RelationshipCardinalityOneToMany);
  EXPECT_EQ(relationship.role(), QmlEnums::RelationshipRoleOrigin);
  EXPECT_TRUE(relationship.isComposite());
  EXPECT_EQ(relationship.value().geodatabase(), geodatabase.rtGeodatabase());
  // The relatedTableId of 1 is looked up as a layer id in the geodatabase set above, which is why
  // that had to come before the JSON.
  EXPECT_EQ(relationship.relatedTable(), geodatabase.geodatabaseFeatureTableByLayerId(1))
      << "the related table's one wrapper";
  EXPECT_EQ(relationship.toText(), QStringLiteral("Relationship [id=4, name=Inspections]"));

  QObject owner;
  // The list holds one value, so index 1 below is the first one past its end. The answer there is
  // a wrapper around an empty relationship, not null.
  QList<Gavlin::Relationship> values{relationship.value()};
  QQmlListProperty<QmlRelationship> list(&owner, &values, &QmlRelationship::listCount, &QmlRelationship::listAt);
  std::unique_ptr<QmlRelationship> past(QmlRelationship::listAt(&list, 1));
  ASSERT_NE(past, nullptr);
  EXPECT_TRUE(past->value().isEmpty());
}

TEST_F(Quenfel_geodatabase, qml_opens_one_from_a_path)
{
  // Declared before the object, so the object created from it is destroyed while the engine is
  // still there.
  auto engine = make_engine();
  QString errors;
  std::unique_ptr<QObject> object(
      create(*engine, QStringLiteral("import Torvik.Runtime 10.26\nGeodatabase { path: \"%1\" }").arg(path_), &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  // Evaluated as a QML expression on the object, so it covers the property names QML sees and not
  // just the C++ getters.
  EXPECT_TRUE(evaluate(*engine, object.get(), QStringLiteral("valid && !isSyncEnabled")).toBool());
}

TEST_F(Quenfel_geodatabase, table_lists_and_look_ups_share_one_wrapper_per_table)
{
  auto engine = make_engine();
  QString errors;
  std::unique_ptr<QObject> object(
      create(*engine, QStringLiteral("import Torvik.Runtime 10.26\nGeodatabase { path: \"%1\" }").arg(path_), &errors));
  ASSERT_NE(object, nullptr) << errors.toStdString();
  auto* geodatabase = qobject_cast<QmlGeodatabase*>(object.get());
  // Joins the count, both names and one identity check into a single string. The === is true only
  // if two reads of the first entry give the very same wrapper.
  EXPECT_EQ(evaluate(*engine, object.get(),
                     QStringLiteral("geodatabaseFeatureTables.length + ':' + geodatabaseFeatureTables[0].tableName + "
                                    "':' + geodatabaseFeatureTables[1].tableName + ':' + "
                                    "(geodatabaseFeatureTables[0] === geodatabaseFeatureTables[0])"))
                .toString(),
            QStringLiteral("2:Wells:Inspections:true"));

  QQmlListProperty<QmlGeodatabaseFeatureTable> list = geodatabase->geodatabaseFeatureTables();
  // This pointer is the yardstick for the look-ups below: by layer id and by name they have to
  // return the same wrapper, not an equal one.
  QmlGeodatabaseFeatureTable* wells = list.at(&list, 0);
  EXPECT_EQ(geodatabase->geodatabaseFeatureTableByLayerId(0), wells);
  EXPECT_EQ(geodatabase->geodatabaseFeatureTable(QStringLiteral("Wells")), wells);
  EXPECT_EQ(geodatabase->geodatabaseFeatureTable(QStringLiteral("wells")), nullptr) << "letter case counts here";
  EXPECT_EQ(geodatabase->geodatabaseFeatureTableByLayerId(9), nullptr);
  // The file has two tables, so index 5 is out of range and gives null, as an unknown name or
  // layer id does.
  EXPECT_EQ(list.at(&list, 5), nullptr);
  EXPECT_EQ(wells->featureTableStatus(), QmlEnums::FeatureTableStatusInitialized);
  EXPECT_FALSE(wells->geodatabaseFeatureTableValid()) << "not bound through the wrapper";

  // Another file: the old wrappers go with their tables, the new list is fresh.
  QPointer<QmlGeodatabaseFeatureTable> old(wells);
  // The missing file gives the wrapper a new geodatabase without tables, which leaves the earlier
  // table wrappers with nothing to stand for.
  geodatabase->setPath(QFileInfo(path_).absolutePath() + QStringLiteral("/missing.geodatabase"));
  // The geodatabase goes first, then the wrappers it leaves.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
  // Asked for again after the path change, because the list fetched earlier was made for the
  // previous file.
  QQmlListProperty<QmlGeodatabaseFeatureTable> empty = geodatabase->geodatabaseFeatureTables();
  EXPECT_EQ(empty.count(&empty), 0);
}

} // namespace

namespace {

TEST_F(Quenfel_geodatabase, replica_requests_are_new_objects_per_read)
{
  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  // Each read creates an object that the caller has to free, hence the unique pointers around all
  // four.
  std::unique_ptr<QmlSyncGeodatabaseParameters> sync(geodatabase.syncGeodatabaseParameters());
  std::unique_ptr<QmlSyncGeodatabaseParameters> syncAgain(geodatabase.syncGeodatabaseParameters());
  std::unique_ptr<QmlGenerateGeodatabaseParameters> registration(geodatabase.registerParameters());
  std::unique_ptr<QmlGenerateGeodatabaseParameters> registrationAgain(geodatabase.registerParameters());
  ASSERT_NE(sync, nullptr);
  ASSERT_NE(registration, nullptr);
  EXPECT_NE(sync.get(), syncAgain.get());
  EXPECT_NE(registration.get(), registrationAgain.get());
  // Without a parent and with JavaScript ownership, the QML engine may collect the object once no
  // script refers to it.
  EXPECT_EQ(sync->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(registration.get()), QQmlEngine::JavaScriptOwnership);
  // A change to one read stays in that object.
  registration->setLayerIds({42});
  // Had both reads shared their layer list, the 42 written to the first would show up here.
  EXPECT_NE(registrationAgain->layerIds(), QList<int>{42});
}

} // namespace
