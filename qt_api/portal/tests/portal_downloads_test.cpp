// Downloading descriptions and content against the local test service:
// the checks and their codes before anything is sent, the paths and
// parameters, the records of the answers (a content listing's items know
// their folder), busy and restarted downloads, and content written to a
// file that held longer content before.
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_progress_info.h"

#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::PortalDownloadGroupInfo;
using Gavlin::PortalDownloadInfo;
using Gavlin::PortalDownloadItemData;
using Gavlin::PortalDownloadItemInfo;
using Gavlin::PortalDownloadItemThumbnail;
using Gavlin::PortalDownloadUserContent;
using Gavlin::PortalDownloadUserInfo;
using Gavlin::PortalDownloadUserThumbnail;
using Gavlin::PortalItemInfo;
using Gavlin::PortalReadyState;
using Gavlin::PortalTask;
using Gavlin::PortalUserInfo;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using portal_test::ends;
using portal_test::query_names;

// Builds a description holding exactly the members in the JSON, so a test can leave out an id or a
// thumbnail on purpose.
template <typename Record>
Record record(const char* json)
{
  Record value;
  value.fromJson(QString::fromUtf8(json));
  return value;
}

// Gives each test its own running service and a portal that points at it, signed out and without a
// token. Tests that need a user or a token add them first, and a test that needs another answer
// routes the same path again, which replaces the one set here.
class Portal_downloads : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start());
    answers = portal_test::recorded("other_answers.json");
    // A catch-all, so a path without a route of its own still completes and the test can compare
    // what was asked. The narrower routes below take over from it, as the plain text for i1/data
    // shows.
    service.route(QStringLiteral("/sharing/rest/*"), Http_response::json(R"({"id":"any"})"));
    service.route(QStringLiteral("/sharing/rest/community/groups/*"), portal_test::answer(answers.value("group")));
    service.route(QStringLiteral("/sharing/rest/content/items/*"), portal_test::answer(answers.value("item")));
    service.route(QStringLiteral("/sharing/rest/content/items/i1/data"), Http_response::text("a,b\n1,2\n"));
    service.route(QStringLiteral("/sharing/rest/content/users/ann"),
                  portal_test::answer(answers.value("root_content")));
    service.route(QStringLiteral("/sharing/rest/content/users/ann/f1"),
                  portal_test::answer(answers.value("folder_content")));
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
  }

  QVariantMap answers;
  Local_service service;
  // Declared after the service and therefore destroyed before it, so the portal does not outlive
  // the service it talks to.
  std::unique_ptr<Portal> portal;
};

// Each operation's path and parameters, or the code it raises before
// anything is sent.
TEST_F(Portal_downloads, each_download_checks_then_asks_for_its_path)
{
  // The root and folder listings take the user name in their path from this sign-in. The
  // signed-out portal beside it gets code 5 for the same call.
  portal_test::set_signed_in_user(*portal, QStringLiteral("ann"));
  Portal signed_out(service.base_url(), nullptr);
  Portal empty(QString(), nullptr);
  // Making the task and running it are separate steps, because the portal and the error listener
  // have to be attached between them.
  struct Case {
    const char* name;
    Portal* target;
    std::function<void(PortalTask*)> run;
    std::function<PortalTask*()> make;
    int code; // -1: sent
    const char* path;
    // The names of the parameters, compared as a complete list, so one sent without need fails as
    // surely as a missing one.
    QStringList query;
  };
  const auto info = [] { return new PortalDownloadInfo; };
  const auto user = [] { return new PortalDownloadUserInfo; };
  const auto group = [] { return new PortalDownloadGroupInfo; };
  const auto item = [] { return new PortalDownloadItemInfo; };
  const auto data = [] { return new PortalDownloadItemData; };
  const auto thumbnail = [] { return new PortalDownloadItemThumbnail; };
  const auto user_thumbnail = [] { return new PortalDownloadUserThumbnail; };
  const auto content = [] { return new PortalDownloadUserContent; };
  // Three records for the checks: with a thumbnail, with an id only, and a user with a picture.
  // The id alone is enough for item data but not for a thumbnail.
  const PortalItemInfo thumbnailed = record<PortalItemInfo>(R"({"id":"i1","thumbnail":"thumbnail/roads.png"})");
  const PortalItemInfo bare = record<PortalItemInfo>(R"({"id":"i1"})");
  const PortalUserInfo pictured = record<PortalUserInfo>(R"({"username":"ann","thumbnail":"ann.png"})");
  // Wraps a call for the table. The casts inside the rows are unchecked, so the class a row casts
  // to must be the class its factory makes.
  auto as = [](auto call) { return [call](PortalTask* task) { call(task); }; };
  // Code 1 is a missing id or thumbnail, 2 a portal without an address, 5 a listing without a
  // signed-in user. "group, empty portal" breaks two rules at once, with an empty id as well, and
  // expects 2: the portal is checked before the id. Empty arguments for the portal's own
  // description are no error but fall back to self or leave their parameter out. Downloads of
  // content carry no "f" parameter, as their answer is not a description.
  const Case cases[] = {
      {"portal self",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadInfo*>(t)->downloadInfo(); }),
       info,
       -1,
       "/sharing/rest/portals/self",
       {"f"}},
      {"portal by id with culture",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadInfo*>(t)->downloadInfo("p1", "de", ""); }),
       info,
       -1,
       "/sharing/rest/portals/p1",
       {"culture", "f"}},
      {"portal with region",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadInfo*>(t)->downloadInfo("", "de", "CH"); }),
       info,
       -1,
       "/sharing/rest/portals/self",
       {"culture", "f", "region"}},
      {"portal, empty portal",
       &empty,
       as([](PortalTask* t) { static_cast<PortalDownloadInfo*>(t)->downloadInfo(); }),
       info,
       2,
       "",
       {}},
      {"signed-in user",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadUserInfo*>(t)->downloadUserInfo(); }),
       user,
       -1,
       "/sharing/rest/community/self",
       {"f"}},
      {"named user",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadUserInfo*>(t)->downloadUserInfo("bob"); }),
       user,
       -1,
       "/sharing/rest/community/users/bob",
       {"f"}},
      {"group",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadGroupInfo*>(t)->downloadGroupInfo("g1"); }),
       group,
       -1,
       "/sharing/rest/community/groups/g1",
       {"f"}},
      {"group without id",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadGroupInfo*>(t)->downloadGroupInfo(""); }),
       group,
       1,
       "",
       {}},
      {"group, empty portal",
       &empty,
       as([](PortalTask* t) { static_cast<PortalDownloadGroupInfo*>(t)->downloadGroupInfo(""); }),
       group,
       2,
       "",
       {}},
      {"item",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadItemInfo*>(t)->downloadItemInfo("i1"); }),
       item,
       -1,
       "/sharing/rest/content/items/i1",
       {"f"}},
      {"item without id",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadItemInfo*>(t)->downloadItemInfo(""); }),
       item,
       1,
       "",
       {}},
      {"item data",
       portal.get(),
       as([bare](PortalTask* t) { static_cast<PortalDownloadItemData*>(t)->downloadItemData(bare); }),
       data,
       -1,
       "/sharing/rest/content/items/i1/data",
       {}},
      {"item data without id",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadItemData*>(t)->downloadItemData(PortalItemInfo()); }),
       data,
       1,
       "",
       {}},
      {"item thumbnail",
       portal.get(),
       as([thumbnailed](PortalTask* t) {
         // The thumbnail name already holds a folder, "thumbnail/roads.png", and its slash stays a
         // separator in the path expected below.
         static_cast<PortalDownloadItemThumbnail*>(t)->downloadItemThumbnail(thumbnailed);
       }),
       thumbnail,
       -1,
       "/sharing/rest/content/items/i1/info/thumbnail/roads.png",
       {}},
      {"item without thumbnail",
       portal.get(),
       as([bare](PortalTask* t) { static_cast<PortalDownloadItemThumbnail*>(t)->downloadItemThumbnail(bare); }),
       thumbnail,
       1,
       "",
       {}},
      {"user thumbnail",
       portal.get(),
       as([pictured](PortalTask* t) { static_cast<PortalDownloadUserThumbnail*>(t)->downloadUserThumbnail(pictured); }),
       user_thumbnail,
       -1,
       "/sharing/rest/community/users/ann/info/ann.png",
       {}},
      {"user without thumbnail",
       portal.get(),
       as([](PortalTask* t) {
         // The user name is there, so code 1 can only come from the missing thumbnail.
         static_cast<PortalDownloadUserThumbnail*>(t)->downloadUserThumbnail(
             record<PortalUserInfo>(R"({"username":"ann"})"));
       }),
       user_thumbnail,
       1,
       "",
       {}},
      {"root content",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadUserContent*>(t)->downloadUserContent(); }),
       content,
       -1,
       "/sharing/rest/content/users/ann",
       {"f"}},
      {"folder content",
       portal.get(),
       as([](PortalTask* t) { static_cast<PortalDownloadUserContent*>(t)->downloadUserContent("f1"); }),
       content,
       -1,
       "/sharing/rest/content/users/ann/f1",
       {"f"}},
      {"content signed out",
       &signed_out,
       as([](PortalTask* t) { static_cast<PortalDownloadUserContent*>(t)->downloadUserContent(); }),
       content,
       5,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is shared by the cases, so requests of the case before would otherwise be
    // counted in this one.
    service.clear_log();
    std::unique_ptr<PortalTask> task(c.make());
    task->setPortal(c.target);
    QList<int> codes;
    // Connected before the call, because a failed check raises its error while the call is still
    // running and a later connection would miss it.
    QObject::connect(task.get(), &PortalTask::requestError,
                     [&codes](const ServiceError& error) { codes.append(error.code()); });
    c.run(task.get());
    // A row with a code ends here without waiting: the error is already in the list, exactly once,
    // and the log shows that nothing was sent.
    if (c.code != -1) {
      EXPECT_EQ(codes, QList<int>{c.code}) << "raised before the call returns";
      EXPECT_TRUE(service.log().isEmpty());
      continue;
    }
    ASSERT_TRUE(ends(*task));
    EXPECT_EQ(task->readyState(), PortalReadyState::Complete);
    // Must stop the test when it fails, since front() on an empty log is undefined.
    ASSERT_EQ(service.log().size(), 1);
    EXPECT_EQ(service.log().front().method, QByteArray("GET"));
    EXPECT_EQ(service.log().front().path, QLatin1String(c.path));
    EXPECT_EQ(query_names(service.log().front()), c.query);
  }
}

TEST_F(Portal_downloads, the_portal_description_without_portal_loads_then_fails)
{
  // No portal is set at all, unlike the empty portal in the table, but the code is the same 2.
  PortalDownloadInfo info;
  QList<PortalReadyState> states;
  // Notes the state at the moment of the signal, so the short Loading before the Error is caught;
  // reading it after the call would show the Error alone.
  QObject::connect(&info, &PortalTask::readyStateChanged, [&] { states.append(info.readyState()); });
  QList<int> codes;
  QObject::connect(&info, &PortalTask::requestError,
                   [&codes](const ServiceError& error) { codes.append(error.code()); });
  info.downloadInfo();
  // No events are processed before this check: both changes happen inside the call.
  EXPECT_EQ(states, (QList<PortalReadyState>{PortalReadyState::Loading, PortalReadyState::Error}));
  EXPECT_EQ(codes, QList<int>{2});
}

TEST_F(Portal_downloads, a_content_listing_tells_each_item_its_folder)
{
  portal_test::set_signed_in_user(*portal, QStringLiteral("ann"));
  PortalDownloadUserContent content;
  // The items of a listing get this portal too, which the check for their thumbnailUrl member
  // relies on.
  content.setPortal(portal.get());
  content.downloadUserContent();
  ASSERT_TRUE(ends(content));
  ASSERT_EQ(content.items().size(), 2);
  // In the root folder an item's owner folder is empty, not the user's name or some id for the
  // root.
  for (const PortalItemInfo& item : content.items()) {
    EXPECT_TRUE(item.ownerFolder().isEmpty()) << "the root folder";
    EXPECT_TRUE(item.contains(QStringLiteral("thumbnailUrl"))) << "the portal was set on it";
  }
  ASSERT_EQ(content.folders().size(), 2);
  EXPECT_EQ(content.folders()[1].folderId(), QStringLiteral("f2"));
  EXPECT_EQ(content.username(), QStringLiteral("ann"));

  // Runs on the same task on purpose. The second answer has to replace the first, so the two root
  // folders must be gone at the end.
  content.downloadUserContent(QStringLiteral("f1"));
  ASSERT_TRUE(ends(content));
  EXPECT_EQ(content.currentFolder().folderId(), QStringLiteral("f1"));
  ASSERT_EQ(content.items().size(), 2);
  // The folder named by the listing is written over whatever an item says about itself, so every
  // item of this answer reports f1.
  for (const PortalItemInfo& item : content.items())
    EXPECT_EQ(item.ownerFolder(), QStringLiteral("f1")) << "the folder the portal named, over the item's own";
  EXPECT_TRUE(content.folders().isEmpty());
}

TEST_F(Portal_downloads, description_records_carry_what_the_portal_works_out)
{
  // Has to come before the downloads: a group's thumbnail URL is only made when the portal has a
  // token.
  portal->setToken(QStringLiteral("T0K"));
  PortalDownloadGroupInfo group;
  group.setPortal(portal.get());
  group.downloadGroupInfo(QStringLiteral("g1"));
  ASSERT_TRUE(ends(group));
  EXPECT_EQ(group.groupInfo().title(), QStringLiteral("Roads"));
  // Nobody calls setPortal on the record here; the download does it when the answer arrives, and
  // the URL follows from that.
  EXPECT_EQ(group.groupInfo().thumbnailUrl().path(),
            QStringLiteral("/sharing/rest/community/groups/g1/info/roads.png"));

  PortalDownloadItemInfo item;
  item.setPortal(portal.get());
  item.downloadItemInfo(QStringLiteral("i1"));
  ASSERT_TRUE(ends(item));
  EXPECT_EQ(item.itemInfo().size(), 2048);
  EXPECT_EQ(item.itemInfo().thumbnailUrl().path(),
            QStringLiteral("/sharing/rest/content/items/i1/info/thumbnail/roads.png"));
}

TEST_F(Portal_downloads, a_second_group_download_while_one_runs_is_refused)
{
  Http_response slow = portal_test::answer(answers.value("group"));
  // The delay keeps the first download waiting for its answer while the second call is made.
  slow.delay_ms = 200;
  service.route(QStringLiteral("/sharing/rest/community/groups/*"), slow);
  PortalDownloadGroupInfo group;
  group.setPortal(portal.get());
  QList<int> codes;
  QObject::connect(&group, &PortalTask::requestError,
                   [&codes](const ServiceError& error) { codes.append(error.code()); });
  group.downloadGroupInfo(QStringLiteral("g1"));
  group.downloadGroupInfo(QStringLiteral("g2"));
  // The refusal comes at once as code 10 and leaves the running download alone, which goes on to
  // complete with g1.
  EXPECT_EQ(codes, QList<int>{10});
  ASSERT_TRUE(gavlin_test::wait_with_events("the first download ends",
                                            [&group] { return group.readyState() == PortalReadyState::Complete; }));
  EXPECT_EQ(group.groupInfo().groupId(), QStringLiteral("g1"));
  // A single request in the log means that the refused call did not reach the service.
  EXPECT_EQ(service.log().size(), 1);

  // The portal description ignores a second call without a signal.
  service.route(QStringLiteral("/sharing/rest/portals/self"), slow);
  PortalDownloadInfo info;
  info.setPortal(portal.get());
  info.downloadInfo();
  // Both spies start after the first call, so its change to Loading is not counted and whatever
  // they see comes from the second call or later.
  QSignalSpy states(&info, &PortalTask::readyStateChanged);
  QSignalSpy errors(&info, &PortalTask::requestError);
  info.downloadInfo(QStringLiteral("other"));
  // Checked before events run again, as the first download will change its state when it ends.
  EXPECT_EQ(states.count() + errors.count(), 0);
  ASSERT_TRUE(ends(info));
  EXPECT_EQ(service.log_of(QStringLiteral("/sharing/rest/portals/other")).size(), 0);
}

// The data of a first download arrives (and never ends) while the file
// keeps its longer old content; the download started again over it leaves
// exactly its own body in the file.
TEST_F(Portal_downloads, item_data_started_again_writes_only_the_new_body)
{
  const QByteArray first(64 * 1024, 'A');
  int calls = 0;
  // The first request gets 64 KiB and no end, so its download stays open; later ones get the short
  // text. The counter tells them apart because the path is the same.
  service.route(QStringLiteral("/sharing/rest/content/items/i1/data"), [&calls, first](const Http_request&) {
    if (calls++ > 0)
      return Http_response::text("a,b\n1,2\n");
    Http_response endless = Http_response::text(first);
    endless.fault = Http_response::Fault::unending;
    return endless;
  });
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("data.csv"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than both bodies: 200 KiB against 64 KiB and 8 bytes. Writing over it without cutting
    // it would leave a tail of "x" that the final comparison finds.
    old.write(QByteArray(200 * 1024, 'x'));
  }
  PortalDownloadItemData data;
  data.setPortal(portal.get());
  data.setResponseFilename(path);
  const PortalItemInfo item = record<PortalItemInfo>(R"({"id":"i1"})");
  qint64 received = 0;
  QObject::connect(&data, &PortalTask::requestProgress,
                   [&received](const Gavlin::PortalProgressInfo& p) { received = p.bytesReceived(); });
  data.downloadItemData(item);
  // Waits for the full 65536 bytes, so the first download has received a body that could end up in
  // the file when the second one starts.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first data arrives", [&received] { return received == 64 * 1024; }));
  EXPECT_EQ(QFile(path).size(), 200 * 1024) << "the old file stays until a download completes";
  // Created just before the restart, so an error raised for giving up the first download would be
  // counted.
  QSignalSpy errors(&data, &PortalTask::requestError);
  // Unlike a group download, this one is not refused with code 10 while another runs: the old
  // request is dropped and a new one takes its place.
  data.downloadItemData(item);
  ASSERT_TRUE(ends(data));
  EXPECT_EQ(data.readyState(), PortalReadyState::Complete);
  EXPECT_EQ(errors.count(), 0) << "no busy check";
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Neither an "A" from the abandoned body nor an "x" from the old file may be left.
  EXPECT_EQ(written.readAll(), QByteArray("a,b\n1,2\n"));
  EXPECT_EQ(service.count(QStringLiteral("/sharing/rest/content/items/i1/data")), 2);
  // The folder is listed because the body is kept apart from the target until it is complete; a
  // part left by either download would appear as a second name.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.csv")})
      << "the restarted download's part is gone";
}

// A download the service fails leaves the file as it was, instead of its
// error page in place of the old content.
TEST_F(Portal_downloads, a_failed_download_leaves_the_old_file)
{
  // The error answer has a body of its own, which would replace the old content if the status were
  // looked at only after writing.
  service.route(QStringLiteral("/sharing/rest/content/items/gone/data"), Http_response::text("no such data", 500));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("data.csv"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept,content\n");
  }
  PortalDownloadItemData data;
  data.setPortal(portal.get());
  data.setResponseFilename(path);
  data.downloadItemData(record<PortalItemInfo>(R"({"id":"gone"})"));
  ASSERT_TRUE(ends(data));
  EXPECT_EQ(data.readyState(), PortalReadyState::Error);
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The old content has to be there byte for byte, not merely a file of that name.
  EXPECT_EQ(kept.readAll(), QByteArray("kept,content\n"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.csv")}) << "no temporary left";
}

// Item data has no request worth a share of the progress: 1 % for the
// request, the other 99 % in proportion to the body streamed to its file.
TEST_F(Portal_downloads, item_data_progress_is_almost_all_the_body)
{
  // Four MiB, large enough to arrive in more than one piece, which the count of reports at the end
  // asks for.
  const QByteArray body(4 * 1024 * 1024, 'd');
  service.route(QStringLiteral("/sharing/rest/content/items/big/data"), Http_response::text(body));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  PortalDownloadItemData data;
  data.setPortal(portal.get());
  data.setResponseFilename(folder.filePath(QStringLiteral("big.bin")));
  QList<Gavlin::PortalProgressInfo> reports;
  QObject::connect(&data, &PortalTask::requestProgress,
                   [&reports](const Gavlin::PortalProgressInfo& p) { reports.append(p); });
  data.downloadItemData(record<PortalItemInfo>(R"({"id":"big"})"));
  ASSERT_TRUE(ends(data));
  ASSERT_EQ(data.readyState(), PortalReadyState::Complete);
  int received_reports = 0;
  for (const Gavlin::PortalProgressInfo& report : reports) {
    // Reports without received bytes belong to the request and do not follow the formula below.
    if (report.bytesReceived() == 0)
      continue;
    ++received_reports;
    ASSERT_EQ(report.totalBytesToReceive(), body.size());
    // Whole-number division rounds down: 1 MiB of the 4 gives 1 + 24 = 25 (99 / 4 is 24.75), 2 MiB
    // give 1 + 49 = 50, and the complete body gives 1 + 99 = 100.
    const qint64 expected = 1 + qint64{99} * report.bytesReceived() / body.size();
    EXPECT_EQ(report.progressPercentage(), expected) << report.bytesReceived() << " bytes";
  }
  EXPECT_GE(received_reports, 2) << "the body arrives in pieces";
  ASSERT_FALSE(reports.isEmpty());
  // The last report has to reach 100 exactly, so a progress bar does not stop short of its end.
  EXPECT_EQ(reports.back().progressPercentage(), 100);
}

TEST_F(Portal_downloads, content_downloads_keep_the_bytes_unparsed)
{
  PortalDownloadItemData data;
  data.setPortal(portal.get());
  // No response file name is set here, so the body stays in the task and can be read from it, in
  // contrast to the downloads above that go to a file.
  data.downloadItemData(record<PortalItemInfo>(R"({"id":"i1"})"));
  ASSERT_TRUE(ends(data));
  EXPECT_EQ(data.responseText(), QStringLiteral("a,b\n1,2\n"));
  // Stays empty although the download completed: the body is passed on as it came and is not read
  // as JSON, so text that is no JSON is not an error.
  EXPECT_TRUE(data.responseValues().isEmpty());
}

} // namespace
