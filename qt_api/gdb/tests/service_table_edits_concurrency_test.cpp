// Local edits of a feature service table sent back to the service: the
// applyEdits form, the bookkeeping of what the service took, and the
// attachment requests, checked in the cache file after each exchange.
#include "service_table_fixture.h"

#include "qt_api/internal/feature_table_impl.h"
#include "geodatabase_feature_service_table_impl.h"

#include "qt_api/feature.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>

using namespace service_table_test;
using Gavlin::GeodatabaseEditError;
using Gavlin::GeodatabaseFeatureServiceTable;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// Each test here puts the service's answer in place first, then makes a local edit or request, and
// then waits on a QSignalSpy for the signal that ends the exchange. Results are checked from three
// sides: the signal's arguments, the request log of service_, and the table's pending counts or
// SQL on its cache file. A route set later for the same path takes the place of the earlier one,
// which lets one test walk a table through several answers.
class Service_edits_concurrency : public Service_table {
protected:
  // A table holding parcels 1 to 3 as the service sent them.
  std::unique_ptr<GeodatabaseFeatureServiceTable> loaded_table()
  {
    // Set before the query below is sent, so the answer is ready when the request arrives. The
    // rows become ordinary cached rows, not pending adds.
    service_.route(layer_path(QStringLiteral("/query")),
                   Http_response::json(page({{1, QStringLiteral("one"), 10, 10},
                                             {2, QStringLiteral("two"), 20, 20},
                                             {3, QStringLiteral("three"), 30, 30}})));
    auto table = make_table();
    // The spy is connected before the call because it records only what is emitted after its
    // construction.
    QSignalSpy done(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
    Gavlin::Query query;
    query.setWhere(QStringLiteral("1=1"));
    table->queryServiceFeatures(query);
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning a table cannot do. That is why the empty spy is checked again before at(0) is
    // used.
    EXPECT_TRUE(wait_for(done));
    // The signal carries a raw FeatureResult pointer, and this helper is the one to delete it, as
    // the caller gets only the table.
    if (!done.isEmpty())
      delete done.at(0).at(0).value<Gavlin::FeatureResult*>();
    return table;
  }
  // The cast is not checked at run time. It holds because the parameter type admits only feature
  // service tables, whose implementation object is of this class.
  Gavlin::Geodatabase_feature_service_table_impl* impl_of(GeodatabaseFeatureServiceTable& table)
  {
    return static_cast<Gavlin::Geodatabase_feature_service_table_impl*>(Gavlin::Feature_table_access::impl(table));
  }
  // Returns the refused edits, the signal's first argument; the second argument, the text of an
  // error that stopped the whole upload, goes to error. The two are separate: an empty list with a
  // text means the upload failed, an empty list without one means nothing was refused. If no
  // signal comes, the wait fails the test, the list is empty and error keeps its former text.
  QList<GeodatabaseEditError> apply(GeodatabaseFeatureServiceTable& table, QString* error = nullptr)
  {
    // Connecting first also catches a signal emitted before applyFeatureEdits returns, as happens
    // when a check refuses the upload at once.
    QSignalSpy applied(&table, &GeodatabaseFeatureServiceTable::applyFeatureEditsComplete);
    table.applyFeatureEdits();
    EXPECT_TRUE(wait_for(applied));
    if (applied.isEmpty())
      return {};
    if (error)
      *error = applied.at(0).at(1).toString();
    return applied.at(0).at(0).value<QList<GeodatabaseEditError>>();
  }
  // Follows the same contract as apply, but for the attachment upload, which is a separate call
  // with its own signal: feature edits are not sent from here.
  QList<GeodatabaseEditError> apply_attachments(GeodatabaseFeatureServiceTable& table, QString* error = nullptr)
  {
    QSignalSpy applied(&table, &GeodatabaseFeatureServiceTable::applyAttachmentEditsComplete);
    table.applyAttachmentEdits();
    EXPECT_TRUE(wait_for(applied));
    if (applied.isEmpty())
      return {};
    if (error)
      *error = applied.at(0).at(1).toString();
    return applied.at(0).at(0).value<QList<GeodatabaseEditError>>();
  }
  // A new local attachment of the feature; the id the cache gave it.
  qint64 attach(GeodatabaseFeatureServiceTable& table, qint64 feature_id, const QByteArray& bytes, const QString& name)
  {
    // The attachment lives on the stack and is passed by pointer, so it has to outlast the wait
    // below, not just the call.
    Gavlin::GeodatabaseAttachment attachment(bytes, name, QStringLiteral("text/plain"));
    QSignalSpy added(&table, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete);
    table.addAttachment(feature_id, &attachment);
    EXPECT_TRUE(wait_for(added));
    // -1 stands for no signal at all; callers that need the id check that it is above 0.
    return added.isEmpty() ? -1 : added.at(0).at(0).value<Gavlin::AttachmentEditResult>().objectId();
  }
  // The tests hand the returned pointer straight to addFeature and do not delete it afterwards.
  // The point lies apart from the three loaded parcels.
  Gavlin::GeodatabaseFeature* new_parcel(GeodatabaseFeatureServiceTable& table, const QString& name)
  {
    return table.createNewFeature({{QStringLiteral("Name"), name}},
                                  Gavlin::Point(40, 40, Gavlin::SpatialReference(4326)));
  }
  // Gives the pending added, updated and deleted attachments, in that order, as one text: "1 0 0"
  // is one add waiting and nothing else. Comparing all three at once also catches an edit that
  // moved to the wrong list.
  QString pending_attachment_edits(GeodatabaseFeatureServiceTable& table)
  {
    auto* impl = impl_of(table);
    return QStringLiteral("%1 %2 %3")
        .arg(impl->added_attachments().size())
        .arg(impl->updated_attachments().size())
        .arg(impl->deleted_attachments().size());
  }
};

// A GUID default of the layer's template, written braced, dashed or as 32
// digits, is one GUID in the cache: new features that leave the field out
// store it; the template's GlobalID is no default, each row has its own.
TEST_F(Service_edits_concurrency, a_guid_default_in_any_form_fills_new_features)
{
  // python3 -c "import uuid; print('{%s}' % str(uuid.UUID('6ba7b8109dad11d180b400c04fd430c8')).upper())"
  const QString stored = QStringLiteral("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
  // The first form is the expected text itself, so it shows that an already normal GUID passes
  // through unchanged; the other two have to be rewritten to reach it.
  for (const QString& form : {stored, QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"),
                              QStringLiteral("6BA7B8109DAD11D180B400C04FD430C8")}) {
    SCOPED_TRACE(form.toStdString());
    // The description is parsed anew for each form, so the OwnerID field is added once per table
    // and does not pile up over the loop.
    QJsonObject layer = QJsonDocument::fromJson(layer_description()).object();
    QJsonArray fields = layer.value(QStringLiteral("fields")).toArray();
    fields.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("OwnerID")},
                              {QStringLiteral("type"), QStringLiteral("wexoFieldTypeGUID")},
                              {QStringLiteral("alias"), QStringLiteral("Owner")},
                              {QStringLiteral("editable"), true},
                              {QStringLiteral("nullable"), true}});
    layer.insert(QStringLiteral("fields"), fields);
    // The GlobalID here is bait: copied into both new rows it would make the distinct count below
    // 1 instead of 2.
    const QJsonObject attributes{
        {QStringLiteral("OwnerID"), form},
        {QStringLiteral("GlobalID"), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")}};
    layer.insert(QStringLiteral("templates"),
                 QJsonArray{QJsonObject{
                     {QStringLiteral("name"), QStringLiteral("Parcel")},
                     {QStringLiteral("prototype"), QJsonObject{{QStringLiteral("attributes"), attributes}}}}});
    // This table does not go through loaded_table, so its cache holds just the two features added
    // below and the SQL needs no condition.
    auto table = make_table(QJsonDocument(layer).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(table->isInitialized());
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
      // A table with a local replica gives new rows ids from -10 down.
      EXPECT_LE(table->addFeature(new_parcel(*table, name)), -10) << name.toStdString();
    }
    // Grouping by OwnerID gives one line only if both rows store the very same text; two spellings
    // would give two lines. The line ends in |2|2 for two rows with two different GlobalIDs. SQL
    // leaves nulls out of a distinct count, so a row without a GlobalID would lower it as well.
    EXPECT_EQ(rows(cache_path(*table),
                   QStringLiteral("select OwnerID, count(*), count(distinct GlobalID) from Parcels group by OwnerID")),
              QStringList{stored + QStringLiteral("|2|2")});
  }
}

// Sends one add and one delete in a single upload. The answer does not mention the local id of the
// add, so the service's 104 can be tied to the new row only by its place in addResults.
TEST_F(Service_edits_concurrency, accepted_edits_leave_the_pending_lists_and_take_the_service_ids)
{
  auto table = loaded_table();
  const QString file = cache_path(*table);
  EXPECT_EQ(rows(file, QStringLiteral("select OBJECTID, Name from Parcels order by OBJECTID")),
            (QStringList{"1|one", "2|two", "3|three"}));
  // Rows that came from the service must not count as local edits, or the next upload would send
  // them back.
  EXPECT_EQ(table->addedFeaturesCount(), 0);
  EXPECT_EQ(table->updatedFeaturesCount(), 0);

  Gavlin::GeodatabaseFeature* fresh = table->createNewFeature({{QStringLiteral("Name"), QStringLiteral("four")}},
                                                              Gavlin::Point(40, 40, Gavlin::SpatialReference(4326)));
  const qint64 local_id = table->addFeature(fresh);
  EXPECT_TRUE(table->deleteFeature(2));
  EXPECT_EQ(table->addedFeaturesCount(), 1);
  EXPECT_EQ(table->deletedFeatures(), (QList<qint64>{2}));

  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"addResults\":[{\"objectId\":104,\"success\":true}],"
                                     "\"updateResults\":[],\"deleteResults\":[{\"objectId\":2,\"success\":true}]}"));
  QSignalSpy applied(table.get(), &GeodatabaseFeatureServiceTable::applyFeatureEditsComplete);
  table->applyFeatureEdits();
  ASSERT_TRUE(wait_for(applied));
  EXPECT_EQ(applied.at(0).at(1).toString(), QString());
  EXPECT_TRUE(applied.at(0).at(0).value<QList<GeodatabaseEditError>>().isEmpty());
  // value(0) gives a default request when the log is empty, so a missing upload shows as failed
  // checks below and not as an index out of range.
  const Http_request sent = service_.log_of(layer_path(QStringLiteral("/applyEdits"))).value(0);
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.form_item(QStringLiteral("f")), QStringLiteral("json"));
  // A question mark starts the query of a URL; in a form body it would become part of the first
  // field's name.
  EXPECT_FALSE(sent.body.startsWith('?')) << sent.body.toStdString();
  EXPECT_EQ(sent.form_item(QStringLiteral("deletes")), QStringLiteral("2"));
  EXPECT_TRUE(sent.form_item(QStringLiteral("adds")).contains(QStringLiteral("\"four\"")));
  // Qt compares a null and an empty QString as equal, so this holds whether the field is left out
  // or sent empty.
  EXPECT_EQ(sent.form_item(QStringLiteral("updates")), QString());

  EXPECT_EQ(table->addedFeaturesCount(), 0);
  EXPECT_EQ(table->deletedFeaturesCount(), 0);
  EXPECT_EQ(table->lookupObjectId(104), 104) << "local id was " << local_id;
  // Parcel 2 is gone and the new row is found under 104, with no second copy left under its local
  // id.
  EXPECT_EQ(rows(file, QStringLiteral("select OBJECTID, Name from Parcels_evw order by OBJECTID")),
            (QStringList{"1|one", "3|three", "104|four"}));
}

// Also fixes the order of the checks: the unbound table has no edits either, yet the missing URL
// is the reason given.
TEST_F(Service_edits_concurrency, checks_come_before_any_request)
{
  GeodatabaseFeatureServiceTable unbound;
  QString error;
  EXPECT_TRUE(apply(unbound, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("Service URL undefined"));
  EXPECT_TRUE(apply_attachments(unbound, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("Service URL undefined"));

  auto table = loaded_table();
  // Emitted before the call returns.
  QSignalSpy applied(table.get(), &GeodatabaseFeatureServiceTable::applyFeatureEditsComplete);
  // No wait follows, on purpose: the count of exactly 1 right after the call is what proves the
  // refusal does not depend on the event loop.
  table->applyFeatureEdits();
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(applied.at(0).at(1).toString(), QStringLiteral("No pending edits available"));
  EXPECT_TRUE(apply_attachments(*table, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("No pending attachment edits available"));
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/applyEdits"))), 0);
}

// Another program renames a table under the open cache: the pending rows
// cannot be read, and the upload says so instead of finding nothing to
// send; no request goes out.
TEST_F(Service_edits_concurrency, edits_that_cannot_be_read_refuse_the_upload_with_the_reason)
{
  // The upload is held as a function so that both kinds run through the same steps; the lambdas
  // capture this because the apply helpers are members of the fixture.
  struct Case {
    const char* what;
    QString table;
    QString refusal;
    std::function<QString(GeodatabaseFeatureServiceTable&)> upload;
  };
  const Case cases[] = {
      {"features", QStringLiteral("Parcels"), QStringLiteral("The pending edits could not be read: "),
       [this](GeodatabaseFeatureServiceTable& table) {
         QString error;
         EXPECT_TRUE(apply(table, &error).isEmpty());
         return error;
       }},
      {"attachments", QStringLiteral("Parcels__ATTACH"), QStringLiteral("The attachment table could not be read: "),
       [this](GeodatabaseFeatureServiceTable& table) {
         QString error;
         EXPECT_TRUE(apply_attachments(table, &error).isEmpty());
         return error;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request counts at the end of the loop body are meant for this case alone.
    service_.clear_log();
    auto table = loaded_table();
    // Both a feature and an attachment are left pending in either case, so each upload has
    // something to send and its refusal cannot be the one for having no edits.
    table->addFeature(new_parcel(*table, QStringLiteral("four")));
    ASSERT_GT(attach(*table, 1, "hello", QStringLiteral("note.txt")), 0);
    // arg replaces both places of %1 with the same name, giving for example: alter table Parcels
    // rename to Parcels_moved.
    execute(cache_path(*table), QStringLiteral("alter table %1 rename to %1_moved").arg(c.table));
    const QString error = c.upload(*table);
    EXPECT_TRUE(error.startsWith(c.refusal)) << error.toStdString();
    // The database's own reason follows.
    EXPECT_GT(error.size(), c.refusal.size()) << error.toStdString();
    EXPECT_EQ(service_.count(layer_path(QStringLiteral("/applyEdits"))), 0);
    EXPECT_EQ(service_.count(layer_path(QStringLiteral("/1/addAttachment"))), 0);
  }
}

// Calls the field builders directly, without a request. Each returns the text of one form field
// and fills sent with the ids that went into it, in the same order; results that are matched by
// position need that order.
TEST_F(Service_edits_concurrency, form_fields_as_the_service_reads_them)
{
  Gavlin::Geodatabase_feature_service_table_impl impl(QString(), nullptr);
  QList<qint64> sent;
  // The negative id is dropped from both the text and the list: {5, -1, 7} gives "5,7" and {5, 7}.
  // Negative ids belong to rows made locally, which the service has not seen.
  EXPECT_EQ(Gavlin::Geodatabase_feature_service_table_impl::deletes_field({5, -1, 7}, sent), QStringLiteral("5,7"));
  EXPECT_EQ(sent, (QList<qint64>{5, 7}));

  const auto description = [](bool geometry_updates) {
    QJsonObject layer = QJsonDocument::fromJson(layer_description()).object();
    layer.insert(QStringLiteral("allowGeometryUpdates"), geometry_updates);
    return QString::fromUtf8(QJsonDocument(layer).toJson(QJsonDocument::Compact));
  };
  Gavlin::Feature moved(Gavlin::Point(1, 2, Gavlin::SpatialReference(4326)),
                        {{QStringLiteral("OBJECTID"), 8}, {QStringLiteral("Name"), QStringLiteral("m")}});
  Gavlin::Feature renamed(Gavlin::Geometry(),
                          {{QStringLiteral("OBJECTID"), 9}, {QStringLiteral("Name"), QStringLiteral("r")}});
  struct Case {
    bool geometry_updates;
    Gavlin::Feature* feature;
    bool geometry_sent;
  };
  // Geometry is sent only when the layer allows geometry updates and the feature has one: the
  // second case lacks the permission, the third the geometry.
  const Case cases[] = {{true, &moved, true}, {false, &moved, false}, {true, &renamed, false}};
  for (const Case& c : cases) {
    // A fresh layer info for each case keeps the flag read in the previous one from lingering.
    impl.layer_info = new Gavlin::FeatureLayerInfo(&impl);
    impl.layer_info->fromJson(description(c.geometry_updates), QString());
    sent.clear();
    // The null entry must be skipped, leaving one entry in the JSON array and one id in sent.
    const QString field = impl.updates_field({c.feature, nullptr}, sent);
    const QJsonArray entries = QJsonDocument::fromJson(field.toUtf8()).array();
    ASSERT_EQ(entries.size(), 1) << field.toStdString();
    EXPECT_TRUE(entries.at(0).toObject().contains(QStringLiteral("attributes")));
    EXPECT_EQ(entries.at(0).toObject().contains(QStringLiteral("geometry")), c.geometry_sent) << field.toStdString();
    EXPECT_EQ(sent.size(), 1);
  }
  sent.clear();
  // The null sits between two features here, so a builder that stopped at it would give one entry
  // instead of two. Unlike an update, an add is listed even when its feature has no geometry.
  const QString adds = impl.adds_field({&moved, nullptr, &renamed}, sent);
  EXPECT_EQ(QJsonDocument::fromJson(adds.toUtf8()).array().size(), 2) << adds.toStdString();
  EXPECT_EQ(sent, (QList<qint64>{8, 9}));
}

// Three edits are sent and the answer covers two of them. An edit with a refusal is reported and
// kept; an edit with no result is kept without being reported, since nothing is known about it.
TEST_F(Service_edits_concurrency, rejected_and_unanswered_edits_stay_pending)
{
  auto table = loaded_table();
  const qint64 first = table->addFeature(new_parcel(*table, QStringLiteral("a")));
  const qint64 second = table->addFeature(new_parcel(*table, QStringLiteral("b")));
  // The feature read from the table is owned by the test, so it is held in a unique_ptr and lent
  // to updateFeature.
  std::unique_ptr<Gavlin::Feature> edited(table->feature(3));
  edited->setAttributeValue(QStringLiteral("Name"), QStringLiteral("renamed"));
  ASSERT_TRUE(table->updateFeature(3, edited.get()));
  ASSERT_EQ(table->addedFeaturesCount(), 2);

  // The first add is refused, the second has no result at all, the update
  // is refused.
  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"addResults\":[{\"objectId\":-1,\"success\":false,"
                                     "\"error\":{\"code\":1000,\"description\":\"bad name\"}}],"
                                     "\"updateResults\":[{\"objectId\":3,\"globalId\":\"{G3}\",\"success\":false,"
                                     "\"error\":{\"code\":1019,\"description\":\"locked\"}}],\"deleteResults\":[]}"));
  QString error;
  const QList<GeodatabaseEditError> rejected = apply(*table, &error);
  EXPECT_EQ(error, QString());
  // Two entries for three sent edits: the refused add and the refused update. The second add shows
  // up only in the pending count below.
  ASSERT_EQ(rejected.size(), 2);
  // The service answered with objectId -1, so the id in the report has to come from the list of
  // sent ids, by position.
  EXPECT_EQ(rejected.at(0).objectId(), first);
  EXPECT_EQ(rejected.at(0).editOperation(), Gavlin::EditOperation::Add);
  EXPECT_EQ(rejected.at(0).error().description(), QStringLiteral("bad name"));
  EXPECT_EQ(rejected.at(1).objectId(), 3);
  EXPECT_EQ(rejected.at(1).editOperation(), Gavlin::EditOperation::Update);
  EXPECT_EQ(rejected.at(1).globalId(), QStringLiteral("{G3}"));
  EXPECT_EQ(table->addedFeaturesCount(), 2) << "second add " << second;
  EXPECT_EQ(table->updatedFeaturesCount(), 1);

  // A service error keeps every sent row pending and names the error.
  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"error\":{\"code\":500,\"message\":\"Edits failed\",\"details\":[]}}"));
  // An error for the whole request gives no list entries, only the text; the rows are not each
  // marked as refused.
  EXPECT_TRUE(apply(*table, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("Edits failed"));
  EXPECT_EQ(table->addedFeaturesCount(), 2);
  EXPECT_EQ(table->updatedFeaturesCount(), 1);
  // The last request in the log is the second upload. Both adds in it show that a row left pending
  // by one upload is sent again by the next.
  const QString adds =
      service_.log_of(layer_path(QStringLiteral("/applyEdits"))).last().form_item(QStringLiteral("adds"));
  EXPECT_EQ(QJsonDocument::fromJson(adds.toUtf8()).array().size(), 2) << adds.toStdString();
}

// The service accepts the add but names id 1, which parcel "one" has in the cache. Taking over
// that id would put two rows under one id, so the acknowledgement fails as a whole.
TEST_F(Service_edits_concurrency, an_acknowledgement_the_cache_refuses_is_reported_and_keeps_the_rows_pending)
{
  auto table = loaded_table();
  table->addFeature(new_parcel(*table, QStringLiteral("a")));
  // The service claims an id the cache already holds for another row.
  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"addResults\":[{\"objectId\":1,\"success\":true}],"
                                     "\"updateResults\":[],\"deleteResults\":[]}"));
  QString error;
  EXPECT_TRUE(apply(*table, &error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("Unable to acknowledge upload"));
  EXPECT_EQ(table->addedFeaturesCount(), 1);
  // The row already stored under id 1 keeps its name; the new row "a" has not replaced it.
  EXPECT_EQ(rows(cache_path(*table), QStringLiteral("select Name from Parcels_evw where OBJECTID = 1")),
            QStringList{QStringLiteral("one")});
}

TEST_F(Service_edits_concurrency, attachment_edits_count_only_when_the_service_reports_success)
{
  auto table = loaded_table();
  struct Case {
    const char* what;
    QByteArray answer;
    bool accepted;
  };
  // The order matters: the same attachment runs through all four answers, and the first three must
  // leave it pending so that the next case has something to send. The success comes last because
  // it empties the list.
  const Case cases[] = {
      {"no result object", "{}", false},
      {"an empty result", "{\"addAttachmentResult\":{}}", false},
      {"a refusal",
       "{\"addAttachmentResult\":{\"objectId\":7,\"success\":false,"
       "\"error\":{\"code\":1000,\"description\":\"too big\"}}}",
       false},
      {"a success", "{\"addAttachmentResult\":{\"objectId\":701,\"success\":true}}", true},
  };
  const qint64 local = attach(*table, 1, "hello", QStringLiteral("note.txt"));
  ASSERT_GT(local, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service_.route(layer_path(QStringLiteral("/1/addAttachment")), Http_response::json(c.answer));
    QString error;
    const QList<GeodatabaseEditError> rejected = apply_attachments(*table, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(rejected.size(), c.accepted ? 0 : 1);
    if (!rejected.isEmpty()) {
      EXPECT_TRUE(rejected.at(0).isAttachment());
      // The id reported is that of the feature, not the attachment's local id or the 7 in the
      // service's answer; isAttachment tells the two kinds of report apart.
      EXPECT_EQ(rejected.at(0).objectId(), 1);
      EXPECT_EQ(rejected.at(0).editOperation(), Gavlin::EditOperation::Add);
      EXPECT_EQ(rejected.at(0).layerId(), 3);
    }
    EXPECT_EQ(pending_attachment_edits(*table), c.accepted ? QStringLiteral("0 0 0") : QStringLiteral("1 0 0"));
  }
  // The last of the four uploads. The 1 in the path is the feature's id; the attachment itself
  // travels in the body.
  const Http_request upload = service_.log_of(layer_path(QStringLiteral("/1/addAttachment"))).last();
  EXPECT_EQ(upload.method, QByteArray("POST"));
  // Only the start is compared because the boundary between the parts follows the media type in
  // this header.
  EXPECT_TRUE(upload.header("content-type").startsWith("multipart/form-data"));
  EXPECT_TRUE(upload.body.contains("name=\"attachment\"; filename=\"note.txt\""));
  EXPECT_TRUE(upload.body.contains("hello"));
}

// Attachments go out one request each, so a service error counts against its own attachment,
// unlike in applyEdits, where it fails the whole upload. It comes back as a rejected edit, with
// the service's message as its description.
TEST_F(Service_edits_concurrency, a_service_error_on_one_attachment_still_sends_the_others)
{
  auto table = loaded_table();
  attach(*table, 1, "one", QStringLiteral("a.txt"));
  attach(*table, 2, "two", QStringLiteral("b.txt"));
  service_.route(layer_path(QStringLiteral("/1/addAttachment")),
                 Http_response::json("{\"error\":{\"code\":403,\"message\":\"Forbidden\",\"details\":[]}}"));
  service_.route(layer_path(QStringLiteral("/2/addAttachment")),
                 Http_response::json("{\"addAttachmentResult\":{\"objectId\":802,\"success\":true}}"));
  const QList<GeodatabaseEditError> rejected = apply_attachments(*table);
  ASSERT_EQ(rejected.size(), 1);
  EXPECT_EQ(rejected.at(0).objectId(), 1);
  EXPECT_EQ(rejected.at(0).error().code(), 403);
  EXPECT_EQ(rejected.at(0).error().description(), QStringLiteral("Forbidden"));
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/2/addAttachment"))), 1);
  // The attachment of parcel 2 was accepted and has left the list; the one of parcel 1 waits for
  // another upload.
  EXPECT_EQ(pending_attachment_edits(*table), QStringLiteral("1 0 0"));
}

TEST_F(Service_edits_concurrency, attachments_are_read_from_the_service_only_when_the_cache_lacks_them)
{
  auto table = loaded_table();
  service_.route(layer_path(QStringLiteral("/1/attachments")),
                 Http_response::json("{\"attachmentInfos\":[{\"id\":11,\"name\":\"photo.jpg\","
                                     "\"contentType\":\"image/jpeg\",\"size\":3}]}"));
  QSignalSpy infos(table.get(), &Gavlin::GeodatabaseFeatureTable::queryAttachmentInfosComplete);
  table->queryAttachmentInfos(1);
  ASSERT_TRUE(wait_for(infos));
  ASSERT_EQ(infos.at(0).at(0).value<QList<Gavlin::AttachmentInfo>>().size(), 1);
  table->queryAttachmentInfos(1);
  // The spy keeps its earlier signal, so 2 is the total to wait for. The count of one request
  // below shows that the second answer came from the cache.
  ASSERT_TRUE(wait_for(infos, 2));
  EXPECT_EQ(service_.count(layer_path(QStringLiteral("/1/attachments"))), 1);

  // Error pages and error objects are no attachment data.
  QSignalSpy retrieved(table.get(), &Gavlin::GeodatabaseFeatureTable::retrieveAttachmentComplete);
  QSignalSpy failed(table.get(), &Gavlin::GeodatabaseFeatureTable::retrieveAttachmentError);
  const QString bytes_path = layer_path(QStringLiteral("/1/attachments/11"));
  service_.route(bytes_path, Http_response::text("<html>not found</html>", 404));
  table->retrieveAttachment(1, 11);
  ASSERT_TRUE(wait_for(failed));
  EXPECT_EQ(failed.at(0).at(0).value<Gavlin::ServiceError>().code(), 404);
  // Here the failure is told by the body alone: the error object must be recognised before the
  // bytes are taken for the attachment.
  service_.route(bytes_path, Http_response::json("{\"error\":{\"code\":498,\"message\":\"Invalid token.\"}}"));
  table->retrieveAttachment(1, 11);
  ASSERT_TRUE(wait_for(failed, 2));
  EXPECT_EQ(failed.at(1).at(0).value<Gavlin::ServiceError>().message(), QStringLiteral("Invalid token."));
  // Neither failure may be stored as data, or the next call would be answered from the cache with
  // an error page.
  EXPECT_EQ(retrieved.count(), 0);

  service_.route(bytes_path, Http_response::text("JPG"));
  table->retrieveAttachment(1, 11);
  ASSERT_TRUE(wait_for(retrieved));
  std::unique_ptr<Gavlin::GeodatabaseAttachment> first(retrieved.at(0).at(0).value<Gavlin::GeodatabaseAttachment*>());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data(), QByteArray("JPG"));
  // Now held: no further request.
  table->retrieveAttachment(1, 11);
  ASSERT_TRUE(wait_for(retrieved, 2));
  // Each signal hands over its own object, so this one is deleted apart from the first, which its
  // unique_ptr still holds.
  delete retrieved.at(1).at(0).value<Gavlin::GeodatabaseAttachment*>();
  // Four calls, three requests: the error page, the error object and the data. The fourth call
  // found the bytes in the cache.
  EXPECT_EQ(service_.count(bytes_path), 3);
}

// The layer's service redirects the download to a second service. The token must go with the first
// request and must not follow the redirect, neither in the query nor through the referer.
TEST_F(Service_edits_concurrency, attachment_downloads_carry_the_token_only_to_the_layers_own_host)
{
  Gavlin_test::Local_service other{false};
  ASSERT_TRUE(other.start_on_own_thread(QHostAddress(QStringLiteral("127.0.0.2"))));
  other.route(QStringLiteral("/blobs/11"), Http_response::text("JPG"));
  // The table is built here by hand, because the credentials go in through its constructor; it
  // reads its own description from the service, so this route has to exist before
  // initializeAndWait.
  service_.route(layer_path(), Http_response::json(layer_description()));
  service_.route(layer_path(QStringLiteral("/1/attachments")),
                 Http_response::json("{\"attachmentInfos\":[{\"id\":11,\"name\":\"photo.jpg\","
                                     "\"contentType\":\"image/jpeg\",\"size\":3}]}"));
  service_.route(layer_path(QStringLiteral("/1/attachments/11")),
                 Http_response::redirect(other.url(QStringLiteral("/blobs/11"))));
  service_.route(layer_path(QStringLiteral("/query")), Http_response::json(page({{1, QStringLiteral("one"), 1, 1}})));
  // Declared before the table, which is given a pointer to it, so it is destroyed after the table.
  Gavlin::UserCredentials credentials;
  credentials.setUserToken(QStringLiteral("SECRET"), QStringLiteral("https://app.example"));
  GeodatabaseFeatureServiceTable table(layer_url(), &credentials);
  ASSERT_EQ(table.initializeAndWait(), QString());
  QSignalSpy queried(&table, &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
  table.queryServiceFeatures(Gavlin::Query());
  ASSERT_TRUE(wait_for(queried));
  delete queried.at(0).at(0).value<Gavlin::FeatureResult*>();
  QSignalSpy infos(&table, &Gavlin::GeodatabaseFeatureTable::queryAttachmentInfosComplete);
  table.queryAttachmentInfos(1);
  ASSERT_TRUE(wait_for(infos));

  QSignalSpy retrieved(&table, &Gavlin::GeodatabaseFeatureTable::retrieveAttachmentComplete);
  table.retrieveAttachment(1, 11);
  ASSERT_TRUE(wait_for(retrieved));
  std::unique_ptr<Gavlin::GeodatabaseAttachment> attachment(
      retrieved.at(0).at(0).value<Gavlin::GeodatabaseAttachment*>());
  ASSERT_TRUE(attachment);
  // Shows that the redirect was really followed. Without it the checks on the second service would
  // also pass on the empty request that value(0) gives for an empty log.
  EXPECT_EQ(attachment->data(), QByteArray("JPG"));
  const Http_request own = service_.log_of(layer_path(QStringLiteral("/1/attachments/11"))).value(0);
  EXPECT_EQ(own.query_item(QStringLiteral("token")), QStringLiteral("SECRET"));
  // The download asks for raw bytes, so it does not carry the JSON format parameter.
  EXPECT_EQ(own.query_item(QStringLiteral("f")), QString());
  const Http_request foreign = other.log_of(QStringLiteral("/blobs/11")).value(0);
  EXPECT_EQ(foreign.query_item(QStringLiteral("token")), QString());
  // Searches the raw query text, so the token is found even under another parameter name.
  EXPECT_FALSE(foreign.query.contains(QStringLiteral("SECRET")));
  // A referer would hold the address of the first request, and with it the token in its query.
  EXPECT_TRUE(foreign.header("referer").isEmpty());
  other.stop();
}

// Takes one attachment through add, update and delete. Each step is acknowledged before the next
// begins, so exactly one edit is pending at a time; an update or delete of an attachment still
// waiting as an add would not test these two requests.
TEST_F(Service_edits_concurrency, attachment_deletes_and_updates_reach_their_own_resources)
{
  auto table = loaded_table();
  const qint64 local = attach(*table, 1, "v1", QStringLiteral("a.txt"));
  service_.route(layer_path(QStringLiteral("/1/addAttachment")),
                 Http_response::json("{\"addAttachmentResult\":{\"objectId\":901,\"success\":true}}"));
  ASSERT_TRUE(apply_attachments(*table).isEmpty());
  ASSERT_EQ(pending_attachment_edits(*table), QStringLiteral("0 0 0"));
  const qint64 stored = table->lookupObjectId(1) == 1 ? 901 : local;

  Gavlin::GeodatabaseAttachment replacement(QByteArray("v2"), QStringLiteral("a.txt"), QStringLiteral("text/plain"));
  QSignalSpy updated(table.get(), &Gavlin::GeodatabaseFeatureTable::updateAttachmentComplete);
  table->updateAttachment(1, stored, &replacement);
  ASSERT_TRUE(wait_for(updated));
  // The attachment is already known to the service, so new contents count as an update and not as
  // a second add.
  ASSERT_EQ(pending_attachment_edits(*table), QStringLiteral("0 1 0"));
  service_.route(layer_path(QStringLiteral("/1/updateAttachment")),
                 Http_response::json("{\"updateAttachmentResult\":{\"objectId\":901,\"success\":true}}"));
  ASSERT_TRUE(apply_attachments(*table).isEmpty());
  EXPECT_EQ(pending_attachment_edits(*table), QStringLiteral("0 0 0"));
  const Http_request replaced = service_.log_of(layer_path(QStringLiteral("/1/updateAttachment"))).value(0);
  // This upload is multipart like the add, so the id is looked for as a named part in the body and
  // not as a form item.
  EXPECT_TRUE(replaced.body.contains("name=\"attachmentId\""));
  EXPECT_TRUE(replaced.body.contains("v2"));

  QSignalSpy deleted(table.get(), &Gavlin::GeodatabaseFeatureTable::deleteAttachmentComplete);
  table->deleteAttachment(1, stored);
  ASSERT_TRUE(wait_for(deleted));
  ASSERT_EQ(pending_attachment_edits(*table), QStringLiteral("0 0 1"));
  // The service lists one result per id sent.
  service_.route(layer_path(QStringLiteral("/1/deleteAttachments")),
                 Http_response::json("{\"deleteAttachmentResults\":[{\"objectId\":901,\"success\":true}]}"));
  ASSERT_TRUE(apply_attachments(*table).isEmpty());
  EXPECT_EQ(pending_attachment_edits(*table), QStringLiteral("0 0 0"));
  const Http_request sent = service_.log_of(layer_path(QStringLiteral("/1/deleteAttachments"))).value(0);
  EXPECT_EQ(sent.method, QByteArray("POST"));
  // The path names only the feature; which attachment to delete is said by the id in the form.
  EXPECT_EQ(sent.form_item(QStringLiteral("attachmentIds")), QString::number(stored));
}

} // namespace
