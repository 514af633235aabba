// The portal operations from QML over the local https portal, answered from
// the portal client tests' recorded answers: paging of searches and of the
// resource listing, the operations that leave the request state alone,
// result lists and single results, multipart uploads checked part by part,
// a publish through its job's status answers, and downloaded files.
#include "portal_wrapper_fixture.h"

#include "test_data_dir.h"

#include <TorvikRuntimeLib/Portal/qml_portal_content_operations.h>
#include <TorvikRuntimeLib/Portal/qml_portal_downloads.h>
#include <TorvikRuntimeLib/Portal/qml_portal_search.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quenfel_test;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// A missing file fails the test through EXPECT_TRUE, since ASSERT can't be used in a function that
// returns a value. The test still runs on: an unopened file reads as no bytes, which parse to an
// empty map, so later lookups give invalid values rather than a crash.
QVariantMap recorded(const char* name)
{
  QFile file(QStringLiteral(PORTAL_TEST_DATA_DIR "/%1").arg(QLatin1String(name)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

// Works for maps and lists. An invalid QVariant, which is what a mistyped key in a recording
// gives, turns into a null document and so into an empty body, and the operation under test then
// fails on its answer.
Http_response answer(const QVariant& value)
{
  return Http_response::json(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

class Quenfel_portal_operations : public Portal_wrapper_test {
protected:
  // The base set-up has to come first, because the service and the sign-in belong to it. The log
  // is cleared last, so that log_of and count in the tests start from nothing, whatever the
  // sign-in sent.
  void SetUp() override
  {
    Portal_wrapper_test::SetUp();
    portal = signed_in_portal();
    service.clear_log();
  }

  // The pages of a listing by their start; a start the recording has no
  // page for gets an empty page that names it.
  void route_pages(const QString& path, const QVariantMap& pages)
  {
    // The handler captures the pages by value because the service calls it long after route_pages
    // has returned.
    service.route(path, [pages](const Http_request& request) {
      // The first page is asked without a start (1 is the default).
      QString start = request.item(QStringLiteral("start"));
      // The recording is keyed by the start as text, so a request without one has to be mapped to
      // "1" before the lookup.
      if (start.isEmpty())
        start = QStringLiteral("1");
      if (pages.contains(start))
        return answer(pages.value(start));
      // The made-up page echoes the start and query asked for, and its nextStart of -1 tells the
      // client that no page follows. The total stays 45, as the search test expects of the
      // recorded listing.
      return answer(QVariantMap{{"start", start.toInt()},
                                {"num", 10},
                                {"total", 45},
                                {"nextStart", -1},
                                {"query", request.item(QStringLiteral("q"))},
                                {"results", QVariantList()}});
    });
  }

  // Declares an object of the named QML type with no properties set and attaches the signed-in
  // portal, so T needs a setPortal. The operation gets a raw pointer while the fixture keeps
  // ownership; operations are locals of the test body and are gone before the fixture is
  // destroyed.
  template <typename T>
  std::unique_ptr<T> bound(const char* type)
  {
    auto operation = declare<T>(QString::fromLatin1(type) + QStringLiteral(" {}"));
    operation->setPortal(portal.get());
    return operation;
  }

  ::testing::AssertionResult ends(QmlPortalTask* task, QmlEnums::PortalRequestStatus expected)
  {
    // Returns at once if the task already has the expected status, so it proves something only
    // when the status has moved away since the last check. Other statuses on the way are passed
    // over, and the 60 seconds apply to each wait for a signal, not to the whole. A task that
    // stops in another status therefore fails after a minute, with that status in the message.
    QSignalSpy status(task, &QmlPortalTask::requestStatusChanged);
    while (task->requestStatus() != expected)
      if (!status.wait(60000))
        return ::testing::AssertionFailure() << "status " << task->requestStatus();
    return ::testing::AssertionSuccess();
  }

  // Held by the fixture because the operations made by bound keep working with it while their
  // requests run.
  std::unique_ptr<QmlPortal> portal;
};

// Walks one search object through its pages: 1 to 11 by the nextStart of the answer, then a fresh
// search at 5, back to 1, and finally a step back from 1 that has nowhere to go. Forward and
// backward paging use different sources, so both are traced through the request log.
TEST_F(Quenfel_portal_operations, searches_page_forward_from_the_answer_and_back_by_its_page_size)
{
  const QString path = QStringLiteral("/sharing/rest/search");
  route_pages(path, recorded("paged_answers.json").value(QStringLiteral("items")).toMap());
  auto search = bound<QmlPortalSearchItems>("PortalSearchItems");
  auto parameters = declare<QmlPortalSearchParameters>(
      QStringLiteral("PortalSearchParameters { query: 'owner:ann'; start: 1; limit: 10; sortField: 'title' }"));
  // The spy is made before the search starts, and its count is read before any event loop runs.
  // The one signal therefore comes from inside searchItems itself and not from the answer.
  QSignalSpy results(search.get(), &QmlPortalSearchItems::resultsChanged);
  search->searchItems(parameters.get());
  EXPECT_EQ(search->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  EXPECT_EQ(results.count(), 1) << "announced at once, over the old answer";
  ASSERT_TRUE(ends(search.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(search->nextStart(), 11);
  EXPECT_EQ(search->totalResults(), 45);
  EXPECT_EQ(eval(search.get(), "results.length").toInt(), 10);

  // No parameters are passed here: the search repeats its earlier query, page size and sort field
  // and changes just the start. The ends call after it relies on the status leaving Completed
  // inside this call, or it would return before the answer.
  search->searchNextItems();
  ASSERT_TRUE(ends(search.get(), QmlEnums::PortalRequestStatusCompleted));
  Http_request next = service.log_of(path).last();
  EXPECT_EQ(next.item(QStringLiteral("start")), QStringLiteral("11"));
  EXPECT_EQ(next.item(QStringLiteral("num")), QStringLiteral("10"));
  EXPECT_EQ(next.item(QStringLiteral("q")), QStringLiteral("owner:ann"));
  EXPECT_EQ(next.item(QStringLiteral("sortField")), QStringLiteral("title"));
  EXPECT_EQ(search->start(), 11);

  // Element reads make new objects, children of the search.
  EXPECT_TRUE(eval(search.get(), "results[0] !== results[0]").toBool());
  // Keeps one wrapper as a C++ pointer. Two reads are different objects, so the item id is
  // compared by value; as a child of the search the wrapper is destroyed along with it.
  QObject* first = qvariant_cast<QObject*>(eval(search.get(), "results[0]"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent(), search.get());
  EXPECT_EQ(first->property("itemId"), eval(search.get(), "results[0].itemId"));

  // A start that isn't on a page boundary shows the lower limit: a step back from 5 by the page
  // size of 10 would give -5, and the request carries 1 instead.
  parameters->setStart(5);
  search->searchItems(parameters.get());
  ASSERT_TRUE(ends(search.get(), QmlEnums::PortalRequestStatusCompleted));
  ASSERT_EQ(search->start(), 5);
  search->searchPreviousItems();
  ASSERT_TRUE(ends(search.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(service.log_of(path).last().item(QStringLiteral("start")), QStringLiteral("1"));

  // Before the first page nothing is sent, and the state stays InProgress.
  const int sent = service.count(path);
  // The start is 1 by now, so there is no earlier page. The status goes to InProgress with no
  // answer to end it, and calling ends here would wait out its full minute and fail.
  search->searchPreviousItems();
  EXPECT_EQ(search->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  // Runs the event loop for a moment, so that a request queued by the call would reach the service
  // and show in the count.
  QTest::qWait(100);
  EXPECT_EQ(service.count(path), sent);
  EXPECT_EQ(search->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
}

// Both searches share one parameters object and are started before either is waited for, so this
// also covers two operations in flight on the same portal. Each must come back with the results of
// its own path.
TEST_F(Quenfel_portal_operations, user_and_group_searches_read_their_own_results)
{
  const QVariantMap answers = recorded("other_answers.json");
  service.route(QStringLiteral("/sharing/rest/community/users"), answer(answers.value(QStringLiteral("users"))));
  service.route(QStringLiteral("/sharing/rest/community/groups"), answer(answers.value(QStringLiteral("groups"))));
  auto parameters = declare<QmlPortalSearchParameters>(QStringLiteral("PortalSearchParameters { query: 'a*' }"));
  auto users = bound<QmlPortalSearchUsers>("PortalSearchUsers");
  auto groups = bound<QmlPortalSearchGroups>("PortalSearchGroups");
  users->searchUsers(parameters.get());
  groups->searchGroups(parameters.get());
  ASSERT_TRUE(ends(users.get(), QmlEnums::PortalRequestStatusCompleted));
  ASSERT_TRUE(ends(groups.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(eval(users.get(), "results[1].fullName").toString(), QStringLiteral("Al B"));
  // The length is compared with the recording itself, so the recording can be replaced without
  // touching this check.
  EXPECT_EQ(eval(groups.get(), "results.length").toInt(),
            answers.value(QStringLiteral("groups")).toMap().value(QStringLiteral("results")).toList().size());
  // With no next page the call still switches the status to InProgress and leaves it there, as a
  // step back before the first page does in the item search.
  users->searchNextUsers();
  EXPECT_EQ(users->requestStatus(), QmlEnums::PortalRequestStatusInProgress) << "nextStart -1: nothing sent";
}

// Called from QML without arguments, so the start of 1 and the page size of 10 in the request are
// the operation's own defaults. Unlike the item search, paging here does not pass through
// InProgress.
TEST_F(Quenfel_portal_operations, resources_list_ten_from_the_first_and_paging_keeps_the_state)
{
  const QString path = QStringLiteral("/sharing/rest/portals/self/resources");
  route_pages(path, recorded("paged_answers.json").value(QStringLiteral("resources")).toMap());
  auto resources = bound<QmlPortalDownloadResources>("PortalDownloadResources");
  eval(resources.get(), "downloadResources()");
  ASSERT_TRUE(ends(resources.get(), QmlEnums::PortalRequestStatusCompleted));
  const Http_request first = service.log_of(path).last();
  EXPECT_EQ(first.item(QStringLiteral("start")), QStringLiteral("1"));
  EXPECT_EQ(first.item(QStringLiteral("num")), QStringLiteral("10"));
  EXPECT_EQ(eval(resources.get(), "resources.length").toInt(), 10);
  // The size is a 64-bit number in the runtime value and reaches scripts as text, since a
  // JavaScript number is exact only up to 2^53.
  EXPECT_EQ(eval(resources.get(), "typeof resources[0].size").toString(), QStringLiteral("string"));

  // The status is Completed before and after the next page, so ends would return at once without
  // waiting for it. The signal is what marks the arrival, and the spy has to exist before the call
  // to catch it.
  QSignalSpy status(resources.get(), &QmlPortalTask::requestStatusChanged);
  resources->downloadNextResources();
  EXPECT_EQ(status.count(), 0) << "no InProgress for the next page";
  ASSERT_TRUE(status.wait(60000));
  EXPECT_EQ(resources->requestStatus(), QmlEnums::PortalRequestStatusCompleted);
  EXPECT_EQ(service.log_of(path).last().item(QStringLiteral("start")), QStringLiteral("11"));
}

// The status right after a call is whatever the previous call left: Ready for the first listing,
// Errored for the second. It changes when the answer arrives, so code that watches for InProgress
// will not see this operation start.
TEST_F(Quenfel_portal_operations, a_content_listing_leaves_the_state_until_it_arrives)
{
  Http_response listing = answer(recorded("other_answers.json").value(QStringLiteral("folder_content")));
  // The delay holds the answer back, so the old status has to last through a real wait and not
  // just until the next turn of the event loop.
  listing.delay_ms = 200;
  service.route(QStringLiteral("/sharing/rest/content/users/ann/f1"), listing);
  service.route(QStringLiteral("/sharing/rest/content/users/ann/broken"), Http_response::text("down", 500));
  auto content = bound<QmlPortalDownloadUserContent>("PortalDownloadUserContent");
  content->downloadUserContent(QStringLiteral("broken"));
  EXPECT_EQ(content->requestStatus(), QmlEnums::PortalRequestStatusReady);
  ASSERT_TRUE(ends(content.get(), QmlEnums::PortalRequestStatusErrored));

  content->downloadUserContent(QStringLiteral("f1"));
  EXPECT_EQ(content->requestStatus(), QmlEnums::PortalRequestStatusErrored);
  // Starts from Errored, left by the broken folder, so reaching Completed can only come from the
  // second listing.
  ASSERT_TRUE(ends(content.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(eval(content.get(), "currentFolder.title").toString(), QStringLiteral("Maps"));
  EXPECT_EQ(eval(content.get(), "items.length").toInt(), 2);
  EXPECT_EQ(eval(content.get(), "items[1].title").toString(), QStringLiteral("Coast"));
  // The test sets no user name; the operation supplies the one that also stands in the request
  // paths.
  EXPECT_EQ(content->username(), QStringLiteral("ann"));
}

// Null and repeated writes are treated differently from class to class: a null user info is
// ignored, a null portal info empties the value and announces it, and success is announced when it
// changes. Keep these differences when touching a setter, as QML bindings depend on them.
TEST_F(Quenfel_portal_operations, single_results_take_writes_by_their_own_rules)
{
  auto users = bound<QmlPortalDownloadUserInfo>("PortalDownloadUserInfo");
  QSignalSpy userChanged(users.get(), &QmlPortalDownloadUserInfo::userInfoChanged);
  users->setUserInfo(nullptr);
  EXPECT_EQ(userChanged.count(), 0);
  auto user = std::unique_ptr<QmlPortalUserInfo>(new QmlPortalUserInfo(Gavlin::PortalUserInfo(), nullptr));
  user->setUsername(QStringLiteral("bob"));
  users->setUserInfo(user.get());
  EXPECT_EQ(userChanged.count(), 0) << "stored without a signal";
  EXPECT_EQ(eval(users.get(), "userInfo.username").toString(), QStringLiteral("bob"));

  auto info = bound<QmlPortalDownloadInfo>("PortalDownloadInfo");
  info->downloadInfo();
  ASSERT_TRUE(ends(info.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(eval(info.get(), "info.name").toString(), QStringLiteral("Local"));
  // The spy is made after the download, so the signals of the arriving answer are not counted with
  // that of the null write.
  QSignalSpy infoChanged(info.get(), &QmlPortalDownloadInfo::infoChanged);
  info->setInfo(nullptr);
  EXPECT_EQ(infoChanged.count(), 1);
  EXPECT_TRUE(eval(info.get(), "info.isEmpty").toBool());

  // The binding on success shows that the new value is already stored when the signal goes out; a
  // setter that signalled first would leave seen at the old result.
  auto update = declare<QmlPortalUpdateItem>(QStringLiteral("PortalUpdateItem { property int seen: success ? 1 : 2 }"));
  QSignalSpy success(update.get(), &QmlPortalUpdateItem::successChanged);
  update->setSuccess(false);
  EXPECT_EQ(success.count(), 1);
  EXPECT_EQ(update->property("seen").toInt(), 2) << "the binding read the new value";
  update->setSuccess(false);
  EXPECT_EQ(success.count(), 1);

  // A null item sends nothing and leaves the state.
  auto data = bound<QmlPortalDownloadItemData>("PortalDownloadItemData");
  // Watches the JSON too, so a call that kept the status but reset the old answer would be
  // noticed.
  QSignalSpy json(data.get(), &QmlPortalTask::jsonChanged);
  data->downloadItemData(nullptr);
  EXPECT_EQ(data->requestStatus(), QmlEnums::PortalRequestStatusReady);
  EXPECT_EQ(json.count(), 0);
}

// Adds an item with two files, then updates the same item, and checks the raw request bodies,
// since the answers would be the same if a part were lost.
TEST_F(Quenfel_portal_operations, uploads_send_the_file_and_thumbnail_as_parts)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray csv = "name,x,y\nOslo,10.7,59.9\n";
  const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
  for (const auto& file :
       {std::make_pair(QStringLiteral("towns.csv"), csv), std::make_pair(QStringLiteral("t.png"), png)}) {
    // The file is local to the loop body, so its destructor flushes and closes it before the
    // upload reads it back from disk.
    QFile out(folder.filePath(file.first));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.second);
  }
  service.route(QStringLiteral("/sharing/rest/content/users/ann/addItem"),
                Http_response::json(R"({"success":true,"id":"new1","folder":""})"));
  service.route(QStringLiteral("/sharing/rest/content/users/ann/items/new1/update"),
                Http_response::json(R"({"success":true,"id":"new1"})"));
  // The parts are named by the item's file and thumbnail names.
  auto item = declare<QmlPortalItemInfo>(QStringLiteral(
      "PortalItemInfo { title: 'Towns'; itemType: Enums.PortalItemTypeCSV; file: 'towns.csv'; thumbnail: 't.png' }"));
  // The content paths say where the bytes are read from, while the file and thumbnail properties
  // give the names sent. They are set separately, because the folder is known only at run time.
  item->setFileContentPath(QUrl::fromLocalFile(folder.filePath(QStringLiteral("towns.csv"))));
  item->setThumbnailContentPath(QUrl::fromLocalFile(folder.filePath(QStringLiteral("t.png"))));
  EXPECT_EQ(item->fileContentPath(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("towns.csv"))));

  auto add = bound<QmlPortalAddItem>("PortalAddItem");
  add->addItem(item.get());
  ASSERT_TRUE(ends(add.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(add->itemId(), QStringLiteral("new1"));
  EXPECT_TRUE(add->success());
  // value(0) gives a default request when the log is empty, so a missing upload shows as failed
  // checks and not as an access out of range.
  const Http_request sent = service.log_of(QStringLiteral("/sharing/rest/content/users/ann/addItem")).value(0);
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_TRUE(sent.header("content-type").startsWith("multipart/form-data; boundary="));
  EXPECT_TRUE(sent.body.contains("name=\"file\"; filename=\"towns.csv\""));
  // The blank line before the bytes ends the part's headers and the line break after them belongs
  // to the next boundary. A match therefore proves that nothing was added to the content or cut
  // from its ends.
  EXPECT_TRUE(sent.body.contains("\r\n\r\n" + csv + "\r\n")) << "the file's bytes as its part";
  EXPECT_TRUE(sent.body.contains("name=\"thumbnail\"; filename=\"t.png\""));
  EXPECT_TRUE(sent.body.contains("\r\n\r\n" + png + "\r\n"));
  // The blank line directly after the name shows that the title goes as a plain form field,
  // without a file name or a content type following it.
  EXPECT_TRUE(sent.body.contains("name=\"title\"\r\n\r\nTowns\r\n"));

  // The update path is built from the owner and the item id, here ann and new1, so both have to be
  // set on the item before updateItem.
  eval(item.get(), "itemId = 'new1'; owner = 'ann'");
  auto update = bound<QmlPortalUpdateItem>("PortalUpdateItem");
  update->updateItem(item.get());
  ASSERT_TRUE(ends(update.get(), QmlEnums::PortalRequestStatusCompleted));
  EXPECT_EQ(update->itemId(), QStringLiteral("new1"));
  EXPECT_TRUE(service.log_of(QStringLiteral("/sharing/rest/content/users/ann/items/new1/update"))
                  .value(0)
                  .body.contains("filename=\"towns.csv\""));
}

// The publish answer starts a job, and the operation asks for its status until that is completed.
// One call thus spans three requests: the publish and two status checks.
TEST_F(Quenfel_portal_operations, a_publish_follows_its_job_to_the_services)
{
  const QVariantMap answers = recorded("other_answers.json");
  service.route(QStringLiteral("/sharing/rest/content/users/ann/publish"),
                answer(answers.value(QStringLiteral("publish"))));
  // The counter is shared because the service holds its own copy of the handler; a plain captured
  // int would not be seen by the check at the end.
  auto statuses = std::make_shared<int>(0);
  service.route(QStringLiteral("/sharing/rest/content/users/ann/items/svc1/status"),
                [answers, statuses](const Http_request&) {
                  // The first request raises the count to 1 and gets the processing answer, the
                  // second raises it to 2 and gets the completed one. Any further request would be
                  // told completed as well, and the final count would then exceed 2.
                  return answer(answers.value(++*statuses < 2 ? QStringLiteral("status_processing")
                                                              : QStringLiteral("status_completed")));
                });
  auto parameters = declare<QmlPortalPublishItemParameters>(
      QStringLiteral("PortalPublishItemParameters { itemId: 'csv1'; fileType: Enums.PortalFileTypeCSV }"));
  auto publish = bound<QmlPortalPublishItem>("PortalPublishItem");
  publish->publishItem(parameters.get());
  EXPECT_EQ(publish->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  ASSERT_TRUE(ends(publish.get(), QmlEnums::PortalRequestStatusCompleted));
  // Exactly two: fewer would mean that the operation finished while the job was still processing,
  // more that it went on asking after the end.
  EXPECT_EQ(*statuses, 2);
  EXPECT_EQ(eval(publish.get(), "services.length").toInt(), 1);
  EXPECT_EQ(eval(publish.get(), "services[0].serviceItemId").toString(), QStringLiteral("svc1"));
  // The file type is set as an enumeration in QML but sent as the portal's text for it.
  EXPECT_EQ(service.log_of(QStringLiteral("/sharing/rest/content/users/ann/publish"))
                .value(0)
                .item(QStringLiteral("filetype")),
            QStringLiteral("csv"));
}

// The body is 188,890 bytes: 88,890 digits for the numbers 0 to 19999 plus five characters for
// each of the 20,000 rows. The running number makes every row different, so a lost, repeated or
// swapped piece cannot go unnoticed.
TEST_F(Quenfel_portal_operations, item_data_goes_whole_into_the_response_file)
{
  QByteArray body;
  for (int i = 0; i < 20000; ++i)
    body += QByteArray::number(i) + ",row\n";
  service.route(QStringLiteral("/sharing/rest/content/items/i1/data"), Http_response::text(body));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString expected = folder.filePath(QStringLiteral("expected.csv"));
  {
    // The inner scope closes the file, so that all its bytes are on disk before cmp reads it.
    QFile out(expected);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(body);
  }
  auto item = declare<QmlPortalItemInfo>(QStringLiteral("PortalItemInfo { itemId: 'i1' }"));
  auto data = bound<QmlPortalDownloadItemData>("PortalDownloadItemData");
  // The target has to be set before the download starts, as it decides where the answer is
  // written.
  data->setResponseFilename(QUrl::fromLocalFile(folder.filePath(QStringLiteral("data.csv"))));
  data->downloadItemData(item.get());
  ASSERT_TRUE(ends(data.get(), QmlEnums::PortalRequestStatusCompleted));
  // cmp exits with 0 for identical files and with 1 or more for different or unreadable ones,
  // while QProcess::execute gives a negative number if it cannot be run. Comparing with 0 covers
  // all of these.
  EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {expected, folder.filePath(QStringLiteral("data.csv"))}), 0);
  EXPECT_TRUE(eval(data.get(), "requestProgress.progressPercentage === 100").toBool());
}

} // namespace
