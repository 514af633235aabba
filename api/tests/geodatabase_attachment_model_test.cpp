// The attachment list model of a local feature over a real geodatabase
// file, checked by Qt's model tester throughout: the rows of the info
// query, removals that delete in row order one at a time, an add that
// refuses a second and fills its row's URL once the data is fetched, one
// replacement at a time, and the roles.
#include "gdb_test_fixture.h"
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_attachment.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Models/qml_geodatabase_attachment_model.h>

#include <qt_api/attachment_info.h>
#include <qt_api/geodatabase_attachment.h>
#include <qt_api/geodatabase_edit_error.h>
#include <qt_api/geodatabase_feature_table.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>

#include <memory>

using namespace Quenfel_test;

namespace {

// Exercises the attachment model of feature 3 through its asynchronous work. Attachments go in
// through the table object api_, the model comes from the QML feature wrapper that table_ hands
// out, and outcomes are read from the model's rows and, where storage matters, from a fresh query
// of the table. Requests finish later on the event loop, so tests create a signal spy before the
// call and then wait on it. add_to_feature comes first in a test; model_of_feature then sets up
// the feature, the tester and the count spy that the rest of the test shares.
class Quenfel_attachment_model : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    // Lets go of what the base fixture holds before the same file is opened by path below, so that
    // the tests work through the wrappers made here.
    wells_.reset();
    cache_.reset();
    load_plugin_with_logging(*engine_);
    geodatabase_.setPath(QString::fromStdString(file_));
    table_ = std::make_unique<QmlGeodatabaseFeatureTable>(
        QVariantMap{{"geodatabase", QVariant::fromValue<QObject*>(&geodatabase_)}, {"layerId", 0}}, nullptr);
    api_ = table_->rtGeodatabaseFeatureTable();
    // A fatal failure in SetUp keeps the test body from running, so the tests use api_ without
    // checking it again.
    ASSERT_NE(api_, nullptr);
  }
  void TearDown() override
  {
    // The model asks for infos and data by itself: let what is still on its
    // way reach it, or an answer arriving after it is gone is never freed.
    for (int round = 0; round < 5; ++round) {
      QThreadPool::globalInstance()->waitForDone(10000);
      QCoreApplication::processEvents();
    }
    feature_.reset();
    table_.reset();
    // Objects released with deleteLater go away only when their DeferredDelete events are
    // delivered. processEvents does not do that when no event loop is running, so they are sent
    // here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Adds the attachments to feature 3 through the public table.
  void add_to_feature(const QStringList& names)
  {
    QSignalSpy added(api_, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete);
    for (const QString& name : names) {
      // The name doubles as the content, so tests can derive sizes and bytes from it: "a.txt"
      // holds 5 bytes. The attachment lives on the stack, and waiting for the completion signal
      // inside the same pass keeps it alive for the whole operation.
      Gavlin::GeodatabaseAttachment attachment(name.toUtf8(), name, QStringLiteral("text/plain"));
      api_->addAttachment(3, &attachment);
      ASSERT_TRUE(added.wait(10000));
      // takeFirst empties the spy, so at(0) in the next pass belongs to the next name. Adding one
      // after the other also fixes the order in which the attachments are stored.
      ASSERT_TRUE(added.takeFirst().at(0).value<Gavlin::AttachmentEditResult>().isSuccess());
    }
  }

  // The model of feature 3, once its rows are there.
  QmlGeodatabaseAttachmentModel* model_of_feature(int rows)
  {
    feature_.reset(qobject_cast<QmlGeodatabaseFeature*>(table_->feature(QStringLiteral("3"))));
    EXPECT_NE(feature_, nullptr);
    // ASSERT macros need a function that returns void, so the null case is recorded by EXPECT and
    // then left by hand.
    if (!feature_)
      return nullptr;
    QmlGeodatabaseAttachmentModel* model = feature_->attachmentModel();
    EXPECT_EQ(feature_->attachmentModel(), model) << "made once";
    // Attached before the rows arrive, so that the first filling of the model is checked too. In
    // Fatal mode an inconsistency ends the whole test program instead of being counted as one
    // failure.
    tester_ = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    count_ = std::make_unique<QSignalSpy>(model, &QmlGeodatabaseAttachmentModel::countChanged);
    // Waits through as many count changes as it takes, and gives up once ten seconds pass without
    // one. The model may then still have fewer rows than asked for, so callers check count()
    // themselves.
    while (model->count() < rows && count_->wait(10000)) {
    }
    return model;
  }

  // Row order is kept, and a row without an attachment shows up as an empty string, because an
  // invalid QVariant converts to one.
  QStringList names(const QmlGeodatabaseAttachmentModel* model) const
  {
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
      list << model->data(model->index(row), QmlGeodatabaseAttachmentModel::NameRole).toString();
    return list;
  }

  // Asks the table and not the model, which shows whether a change really reached storage. The
  // result is sorted, so expected lists must be alphabetical whatever the row order: rows x.txt,
  // c.txt compare as c.txt, x.txt.
  QStringList stored_names()
  {
    QSignalSpy infos(api_, &Gavlin::GeodatabaseFeatureTable::queryAttachmentInfosComplete);
    api_->queryAttachmentInfos(3);
    EXPECT_TRUE(infos.wait(10000));
    QStringList list;
    for (const Gavlin::AttachmentInfo& info : infos.at(0).at(0).value<QList<Gavlin::AttachmentInfo>>())
      list << info.name();
    list.sort();
    return list;
  }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  // Members are destroyed in reverse order of declaration, so the geodatabase stands before
  // table_, which was given a pointer to it.
  QmlGeodatabase geodatabase_;
  std::unique_ptr<QmlGeodatabaseFeatureTable> table_;
  // Borrowed from table_, and not to be used once table_ is reset.
  Gavlin::GeodatabaseFeatureTable* api_ = nullptr;
  std::unique_ptr<QmlGeodatabaseFeature> feature_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
  std::unique_ptr<QSignalSpy> count_;
};

TEST_F(Quenfel_attachment_model, lists_the_features_attachments_with_their_roles)
{
  add_to_feature({"a.txt", "b.txt", "c.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(3);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->count(), 3);
  EXPECT_GE(count_->count(), 1);
  EXPECT_EQ(names(model), (QStringList{"a.txt", "b.txt", "c.txt"}));

  const QHash<int, QByteArray> roles = model->roleNames();
  // The numbers are written out because QML delegates depend on this mapping of numbers to names.
  // Qt::UserRole is 256, so 257 is the first role after it and 262 the sixth, which agrees with
  // the size of 6.
  EXPECT_EQ(roles.value(257), QByteArray("name"));
  EXPECT_EQ(roles.value(262), QByteArray("attachmentUrl"));
  EXPECT_EQ(roles.size(), 6);

  const QModelIndex first = model->index(0);
  EXPECT_EQ(model->data(first, QmlGeodatabaseAttachmentModel::ContentTypeRole), QVariant("text/plain"));
  EXPECT_EQ(model->data(first, QmlGeodatabaseAttachmentModel::SizeRole).toLongLong(), 5);
  EXPECT_EQ(model->data(first, QmlGeodatabaseAttachmentModel::IsDataLocalRole), QVariant(false)) << "not fetched";
  // A role number outside the table gives an invalid value.
  EXPECT_FALSE(model->data(first, 300).isValid());
  // A row has no wrapper until its data has been fetched, so get() returns null even though the
  // row exists. Row 3 in the next check is one past the last of the rows 0 to 2, and gives an
  // empty map.
  EXPECT_EQ(model->get(0), nullptr);
  EXPECT_TRUE(model->getInfo(3).isEmpty());
  EXPECT_TRUE(model->flags(first) & Qt::ItemIsEditable);
  EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);

  QmlGeodatabaseAttachment replacement;
  // A wrapper offered under DisplayRole is refused, although the row's flags say it is editable.
  EXPECT_FALSE(model->setData(first, QVariant::fromValue<QObject*>(&replacement), Qt::DisplayRole));

  // Fetching the data gives the row its wrapper and tells the two roles.
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  model->fetchData(1);
  ASSERT_TRUE(changed.wait(10000));
  EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), (QVector<int>{260, 262}));
  ASSERT_NE(model->get(1), nullptr);
  EXPECT_EQ(model->get(1)->parent(), model) << "the model owns its row wrappers";
  EXPECT_TRUE(model->isDataLocal(1));
  // The URL names a local file that holds the attachment's bytes, here the five characters of its
  // own name.
  const QUrl url = model->data(model->index(1), QmlGeodatabaseAttachmentModel::AttachmentUrlRole).toUrl();
  QFile copy(url.toLocalFile());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("b.txt"));
}

TEST_F(Quenfel_attachment_model, removing_rows_deletes_them_in_row_order_one_at_a_time)
{
  add_to_feature({"a.txt", "b.txt", "c.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(3);
  ASSERT_EQ(model->count(), 3);
  // The ids are read while the rows still exist, since they are the only way to tell later which
  // deletion completed first.
  const qint64 a = model->getInfo(0).value("attachmentId").toLongLong();
  const qint64 b = model->getInfo(1).value("attachmentId").toLongLong();

  // Five rows from row 1 would need six in all, and there are three. The whole request is refused;
  // it is not cut down to rows 1 and 2.
  model->remove(1, 5);
  EXPECT_EQ(model->count(), 3) << "past the end: nothing";

  QSignalSpy deleted(api_, &Gavlin::GeodatabaseFeatureTable::deleteAttachmentComplete);
  model->remove(0, 2);
  // The rows leave the model at once, before either deletion has completed. Completion is then
  // followed on the table's own signal.
  EXPECT_EQ(names(model), (QStringList{"c.txt"}));
  // Each wait ends at the first new signal, so the loop goes on until both deletions have been
  // reported.
  while (deleted.count() < 2 && deleted.wait(10000)) {
  }
  ASSERT_EQ(deleted.count(), 2);
  EXPECT_EQ(deleted.at(0).at(0).value<Gavlin::AttachmentEditResult>().attachmentObjectId(), a) << "A goes first";
  EXPECT_EQ(deleted.at(1).at(0).value<Gavlin::AttachmentEditResult>().attachmentObjectId(), b);
  EXPECT_EQ(stored_names(), (QStringList{"c.txt"}));
}

TEST_F(Quenfel_attachment_model, an_add_refuses_a_second_and_its_row_gets_a_url)
{
  add_to_feature({"a.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(1);
  ASSERT_EQ(model->count(), 1);

  QmlGeodatabaseAttachment first;
  first.rtAttachment()->setName(QStringLiteral("new.txt"));
  first.rtAttachment()->setContentType(QStringLiteral("text/plain"));
  first.rtAttachment()->setData(QByteArray("fresh"));
  QmlGeodatabaseAttachment second;
  Log_capture log;
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // Both calls run without a return to the event loop in between, so the first add is certainly
  // unfinished when the second arrives. The refused one is dropped and not queued: the final names
  // hold just one new row.
  model->append(&first);
  model->append(&second);
  EXPECT_TRUE(log.contains("Adding attachment operation currently in progress."));
  // The row appears when the add completes, not when append is called, which is why the test waits
  // for a count change here.
  ASSERT_TRUE(count_->wait(10000)) << log.messages().join("\n").toStdString();
  EXPECT_EQ(names(model), (QStringList{"a.txt", "new.txt"}));
  // A positive id shows that the row describes the stored attachment.
  EXPECT_GT(model->getInfo(1).value("attachmentId").toLongLong(), 0);
  // The URL comes in a second step after the row itself, so a separate dataChanged is awaited, and
  // it must name the new row, 1.
  ASSERT_TRUE(changed.wait(10000));
  EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
  EXPECT_FALSE(model->data(model->index(1), QmlGeodatabaseAttachmentModel::AttachmentUrlRole).toUrl().isEmpty());
  EXPECT_EQ(stored_names(), (QStringList{"a.txt", "new.txt"}));

  // The same attachment again is in the model already.
  model->append(model->get(1));
  EXPECT_TRUE(log.contains("attachment already in model, id: "));
}

TEST_F(Quenfel_attachment_model, one_replacement_at_a_time)
{
  add_to_feature({"a.txt", "b.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(2);
  ASSERT_EQ(model->count(), 2);

  QmlGeodatabaseAttachment x;
  x.rtAttachment()->setName(QStringLiteral("x.txt"));
  x.rtAttachment()->setData(QByteArray("xx"));
  QmlGeodatabaseAttachment y;
  y.rtAttachment()->setName(QStringLiteral("y.txt"));
  y.rtAttachment()->setData(QByteArray("yy"));

  QSignalSpy updated(api_, &Gavlin::GeodatabaseFeatureTable::updateAttachmentComplete);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // Two replacements in a row, with no event processing between them. The second is ignored and
  // not kept for later, so row 1 still reads b.txt after the first has finished.
  model->set(0, &x);
  model->set(1, &y);
  ASSERT_TRUE(updated.wait(10000));
  EXPECT_EQ(updated.count(), 1) << "the second set came before the first was done";
  // wait() sees only signals that come after it is called. The model may already have reported its
  // change while updated was being awaited, so the count is looked at first.
  ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
  EXPECT_EQ(names(model), (QStringList{"x.txt", "b.txt"}));

  // The same request is accepted now that the earlier replacement has completed.
  model->set(1, &y);
  ASSERT_TRUE(updated.wait(10000));
  EXPECT_EQ(names(model), (QStringList{"x.txt", "y.txt"}));
  EXPECT_EQ(stored_names(), (QStringList{"x.txt", "y.txt"}));
}

TEST_F(Quenfel_attachment_model, a_replacement_lands_on_its_row_when_rows_before_it_go_first)
{
  add_to_feature({"a.txt", "b.txt", "c.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(3);
  ASSERT_EQ(model->count(), 3);

  QmlGeodatabaseAttachment x;
  x.rtAttachment()->setName(QStringLiteral("x.txt"));
  x.rtAttachment()->setData(QByteArray("xx"));
  QSignalSpy updated(api_, &Gavlin::GeodatabaseFeatureTable::updateAttachmentComplete);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // B is being replaced when the row before it goes: B moves up to row 0,
  // and the replacement must follow it there, not land on C.
  model->set(1, &x);
  model->remove(0);
  ASSERT_TRUE(updated.wait(10000));
  ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
  // The replacement was asked for on row 1, and removing row 0 moved its target up by one, so the
  // change must be reported for row 0.
  EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
  EXPECT_EQ(names(model), (QStringList{"x.txt", "c.txt"}));
  EXPECT_EQ(stored_names(), (QStringList{"c.txt", "x.txt"}));

  // A replacement whose row is removed before it completes changes no row.
  model->set(0, &x);
  model->remove(0);
  ASSERT_TRUE(updated.wait(10000));
  EXPECT_EQ(names(model), (QStringList{"c.txt"}));

  // Rows put in before it move it down.
  QmlGeodatabaseAttachment y;
  y.rtAttachment()->setName(QStringLiteral("y.txt"));
  y.rtAttachment()->setData(QByteArray("yy"));
  // The checks below read the first recorded change, so changes from the earlier steps must be
  // gone.
  changed.clear();
  model->set(0, &y);
  // The empty row goes in above the one being replaced, which moves from 0 to 1. The names then
  // start with an empty string for the new row.
  ASSERT_TRUE(model->insertRows(0, 1));
  ASSERT_TRUE(updated.wait(10000));
  ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
  EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
  EXPECT_EQ(names(model), (QStringList{"", "y.txt"}));
}

TEST_F(Quenfel_attachment_model, data_the_model_no_longer_wants_is_freed_when_it_arrives)
{
  add_to_feature({"a.txt", "b.txt"});
  // Watches each attachment a retrieval delivers, before the model sees it.
  QList<QPointer<Gavlin::GeodatabaseAttachment>> delivered;
  // Qt calls slots in the order they were connected. This must stay ahead of model_of_feature, so
  // that the pointer is taken while the attachment is still alive.
  QObject::connect(api_, &Gavlin::GeodatabaseFeatureTable::retrieveAttachmentComplete,
                   [&delivered](Gavlin::GeodatabaseAttachment* attachment, const qint64&) {
                     delivered << QPointer<Gavlin::GeodatabaseAttachment>(attachment);
                   });
  QmlGeodatabaseAttachmentModel* model = model_of_feature(2);
  ASSERT_EQ(model->count(), 2);

  model->fetchData(0);
  // Refreshing straight after the fetch withdraws the model's interest in the data while the
  // request is still on its way.
  model->refresh();
  while (delivered.isEmpty() && count_->wait(10000)) {
  }
  ASSERT_EQ(model->count(), 2) << "refreshed";
  // The refresh and the retrieval may finish in either order. If the rows came back first, the
  // events are pumped until the attachment has been delivered as well.
  for (int round = 0; round < 5 && delivered.isEmpty(); ++round) {
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_TRUE(delivered.at(0).isNull()) << "asked for by the model and wanted by nobody";
  EXPECT_EQ(model->get(0), nullptr);

  // What the model still wants after the refresh reaches its row.
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  model->fetchData(1);
  ASSERT_TRUE(changed.wait(10000));
  ASSERT_NE(model->get(1), nullptr);
  EXPECT_TRUE(model->isDataLocal(1));
  if (!delivered.isEmpty() && !delivered.at(0).isNull())
    delete delivered.at(0).data();

  // So is data that arrives once the feature it was fetched for is gone.
  delivered.clear();
  model->fetchData(0);
  // The wrapper in feature_ stays, while the feature object beneath it is destroyed with the fetch
  // still out. No row change can be awaited for this case, so the loop below pumps events until
  // the delivery is seen.
  delete feature_->rtGeodatabaseFeature();
  for (int round = 0; round < 5 && delivered.isEmpty(); ++round) {
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_TRUE(delivered.at(0).isNull());
  if (!delivered.at(0).isNull())
    delete delivered.at(0).data();
}

TEST_F(Quenfel_attachment_model, rows_made_while_a_refresh_runs_keep_their_places)
{
  add_to_feature({"a.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(1);
  ASSERT_EQ(model->count(), 1);

  // Rows put in while the refresh's query is out (as an add completing
  // first does): the attachments listed then come after them, and every
  // row answers for its own attachment.
  model->refresh();
  ASSERT_TRUE(model->insertRows(0, 2));
  // insertRows has changed the count already. What is awaited next is the change made by the
  // refresh's own answer, which brings the rows to 2 + 1 = 3.
  count_->clear();
  ASSERT_TRUE(count_->wait(10000));
  ASSERT_EQ(model->count(), 3);
  EXPECT_EQ(names(model), (QStringList{"", "", "a.txt"}));
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // a.txt is the first attachment in the query's answer but stands in row 2. Fetching by row must
  // go by the place in the model, or the data would end up at an empty row.
  model->fetchData(2);
  ASSERT_TRUE(changed.wait(10000));
  EXPECT_TRUE(model->isDataLocal(2));
  EXPECT_EQ(model->data(model->index(2), QmlGeodatabaseAttachmentModel::IsDataLocalRole), QVariant(true));
  EXPECT_FALSE(model->data(model->index(2), QmlGeodatabaseAttachmentModel::AttachmentUrlRole).toUrl().isEmpty());
}

// The texts of a list view's delegates, sorted (the view's item order is its own).
QStringList delegate_texts(QQuickItem* list)
{
  QStringList texts;
  // The delegates are children of the view's content item, which is read as a property because the
  // list view's C++ class is not public. Other children are told apart by the object name, and a
  // missing content item gives an empty list.
  auto* content = list->property("contentItem").value<QQuickItem*>();
  for (QQuickItem* item : content ? content->childItems() : QList<QQuickItem*>())
    if (item->objectName() == QLatin1String("row"))
      texts << item->property("text").toString();
  texts.sort();
  return texts;
}

TEST_F(Quenfel_attachment_model, a_list_view_shows_a_delegate_per_attachment)
{
  add_to_feature({"a.txt", "bb.txt", "ccc.txt"});
  QmlGeodatabaseAttachmentModel* model = model_of_feature(3);
  ASSERT_EQ(model->count(), 3);
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
  // The unique_ptr owns the feature. Marking it as owned by C++ keeps the QML engine from deleting
  // it as well.
  QQmlEngine::setObjectOwnership(feature_.get(), QQmlEngine::CppOwnership);
  // The context property has to be set before the source is loaded, because the document reads
  // "feature" while it is being created.
  view.rootContext()->setContextProperty(QStringLiteral("feature"), feature_.get());
  // The document is passed inside a data URL, so its line breaks, quotes and braces are
  // percent-encoded.
  view.setSource(QUrl(QStringLiteral("data:text/plain,") +
                      QString::fromUtf8(QUrl::toPercentEncoding(
                          QStringLiteral("import QtQuick 2.15\n"
                                         "ListView { width: 200; height: 300; model: feature.attachmentModel\n"
                                         "  delegate: Text { objectName: \"row\"\n"
                                         "    text: name + \"|\" + size + \"|\" + isDataLocal } }")))));
  ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QQuickItem* list = view.rootObject();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->property("count").toInt(), 3);
  QStringList texts = delegate_texts(list);
  EXPECT_EQ(texts, (QStringList{"a.txt|5|false", "bb.txt|6|false", "ccc.txt|7|false"}));

  // A fetched row tells its delegate.
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  model->fetchData(0);
  ASSERT_TRUE(changed.wait(10000));
  // The texts are read again from the delegates. Only isDataLocal differs after the fetch, so the
  // first row goes from a.txt\|5\|false to a.txt\|5\|true.
  texts = delegate_texts(list);
  EXPECT_TRUE(texts.contains(QStringLiteral("a.txt|5|true"))) << texts.join(',').toStdString();
}

TEST(Quenfel_attachment_model_without_table, answers_empty_and_sends_nothing)
{
  // Made without a feature, so there is no table to send anything to. Append, remove and refresh
  // must simply return and leave the count at 0.
  QmlGeodatabaseAttachmentModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QmlGeodatabaseAttachment attachment;
  model.append(&attachment);
  model.remove(0);
  model.refresh();
  EXPECT_EQ(model.count(), 0);
  // Inserting and removing rows works on the model alone and needs no table.
  EXPECT_TRUE(model.insertRows(0, 2));
  EXPECT_EQ(model.count(), 2);
  EXPECT_FALSE(model.data(model.index(0), QmlGeodatabaseAttachmentModel::NameRole).isValid()) << "an empty row";
  // With two rows, 2 is the last position where rows may go in, so 3 is refused. Removing two rows
  // from row 1 would reach past the end, and is refused as a whole.
  EXPECT_FALSE(model.insertRows(3, 1));
  EXPECT_FALSE(model.removeRows(1, 2));
  EXPECT_TRUE(model.removeRows(0, 2));
  EXPECT_EQ(model.count(), 0);
}

} // namespace
