// The portal's resources against the local test service: the checks,
// the listing's query and its paging from each recorded page (or that
// nothing is sent), the upload as a form or as multipart, adding and
// removing again while a request runs, and a resource's bytes.
#include "qt_api/portal.h"
#include "qt_api/portal_resources.h"

#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::PortalAddResource;
using Gavlin::PortalAddResourceParameters;
using Gavlin::PortalDownloadResourceData;
using Gavlin::PortalDownloadResources;
using Gavlin::PortalReadyState;
using Gavlin::PortalRemoveResource;
using Gavlin::PortalResourceInfo;
using Gavlin::PortalTask;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using portal_test::ends;

// A resource's name appended to this path gives the address of its bytes, as the logo.png route
// does.
const QString listing = QStringLiteral("/sharing/rest/portals/self/resources");

// Gives each test its own service and portal, so the request log starts empty. The portal is made
// without credentials (the null second argument), which is why the queries and forms checked below
// carry no token.
class Portal_resources : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test runs
    // against a service that did not start.
    ASSERT_TRUE(service.start());
    // The recorded listing stands for 25 resources in pages that start at 1, 11 and 21. The
    // expected starts in the paging tests are worked out from these numbers.
    service.route(listing, portal_test::paged(portal_test::recorded("paged_answers.json").value("resources").toMap()));
    Http_response logo;
    logo.body = "PNGBYTES";
    logo.with_header("Content-Type", "image/png");
    service.route(listing + "/logo.png", logo);
    service.route(QStringLiteral("/sharing/rest/portals/self/addResource"), Http_response::json(R"({"success":true})"));
    service.route(QStringLiteral("/sharing/rest/portals/self/removeResource"),
                  Http_response::json(R"({"success":true})"));
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
  }

  Local_service service;
  // Declared after the service and so destroyed before it: the service outlives the portal that
  // points at it.
  std::unique_ptr<Portal> portal;
};

// Each case breaks a precondition and expects the error at once: code 1 for a missing key, code 2
// for a portal without an address.
TEST_F(Portal_resources, checks_raise_their_codes_before_anything_is_sent)
{
  // Declared before the tasks so that it is destroyed after them; three of them hold a pointer to
  // it.
  Portal empty(QString(), nullptr);
  struct Case {
    const char* name;
    Portal* target;
    std::function<PortalTask*()> run;
    int code;
  };
  // Owns the tasks until the test ends, since the first one is looked at again after the loop.
  std::vector<std::unique_ptr<PortalTask>> tasks;
  // Takes ownership of the new task and gives it its portal before the caller starts it. It
  // returns the base type, so the caller casts back to the type it has just created.
  auto keep = [&tasks](PortalTask* task, Portal* target) {
    tasks.emplace_back(task);
    task->setPortal(target);
    return task;
  };
  // Every case creates a fresh task, so no state or error can carry over from the case before.
  for (const Case& c : {
           Case{"remove without key", portal.get(),
                [&] {
                  auto* task = static_cast<PortalRemoveResource*>(keep(new PortalRemoveResource, portal.get()));
                  task->removeResource(QString());
                  return task;
                },
                1},
           Case{"remove, empty portal", &empty,
                [&] {
                  // The key is given here, which leaves the empty portal as the one thing wrong.
                  auto* task = static_cast<PortalRemoveResource*>(keep(new PortalRemoveResource, &empty));
                  task->removeResource(QStringLiteral("k"));
                  return task;
                },
                2},
           Case{"data without key", portal.get(),
                [&] {
                  auto* task =
                      static_cast<PortalDownloadResourceData*>(keep(new PortalDownloadResourceData, portal.get()));
                  task->downloadResourceData(QString());
                  return task;
                },
                1},
           Case{"add, empty portal", &empty,
                [&] {
                  // The parameters are empty as well, yet the code expected is the portal's 2.
                  auto* task = static_cast<PortalAddResource*>(keep(new PortalAddResource, &empty));
                  task->addResource(PortalAddResourceParameters());
                  return task;
                },
                2},
           Case{"listing, empty portal", &empty,
                [&] {
                  auto* task = static_cast<PortalDownloadResources*>(keep(new PortalDownloadResources, &empty));
                  task->downloadResources(1, 10);
                  return task;
                },
                2},
       }) {
    SCOPED_TRACE(c.name);
    PortalTask* task = c.run();
    // No event loop runs between the call and this line, so the error must have been set inside
    // the call itself. A check made later, when a reply arrives, would leave another state here.
    EXPECT_EQ(task->readyState(), PortalReadyState::Error);
    EXPECT_EQ(task->serviceError().code(), c.code);
  }
  // Checked once after all five cases: a request from any of them would show up in this log.
  EXPECT_TRUE(service.log().isEmpty());
  // The front task is the first case, the removal without a key.
  EXPECT_FALSE(static_cast<PortalRemoveResource*>(tasks.front().get())->success()) << "a failed request";
}

TEST_F(Portal_resources, the_listing_is_a_get_query_and_its_records)
{
  PortalDownloadResources resources;
  resources.setPortal(portal.get());
  resources.downloadResources(1, 10);
  ASSERT_TRUE(ends(resources));
  ASSERT_EQ(service.log().size(), 1);
  const Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("GET"));
  // The exact count matters as much as the three values: a parameter added by mistake, such as an
  // empty token, would make it four.
  EXPECT_EQ(QUrlQuery(sent.query).queryItems().size(), 3);
  EXPECT_EQ(sent.query_item("start"), QStringLiteral("1"));
  EXPECT_EQ(sent.query_item("num"), QStringLiteral("10"));
  EXPECT_EQ(sent.query_item("f"), QStringLiteral("json"));
  ASSERT_EQ(resources.resources().size(), 10);
  // Index 2 is the third record on the page. Its name, size and date all end in 3, so a reader
  // that mixed up records or members would give another number.
  EXPECT_EQ(resources.resources()[2].key(), QStringLiteral("res03.json"));
  EXPECT_EQ(resources.resources()[2].size(), 103);
  EXPECT_EQ(resources.resources()[2].created().toMSecsSinceEpoch(), 1700000000003);
  // The total counts the resources on all pages, not the ten listed in this answer.
  EXPECT_EQ(resources.total(), 25);
  // A record with no members reads its size as 0.
  EXPECT_EQ(PortalResourceInfo().size(), 0);
}

// From each recorded page (25 resources, 10 a page) and from answers set
// by hand: the start the next or previous page asks for, 0 for nothing.
TEST_F(Portal_resources, pages_follow_the_last_answer)
{
  // One starting position and one step from it. When listed is 0, start and next_start are set by
  // hand, and a 0 in either leaves its setter uncalled.
  struct Case {
    const char* name;
    int listed; // 0: the answer is set by hand
    int start;
    int next_start;
    bool next;
    int asked_start;
  };
  // With 10 a page, going back from 11 asks for 11 - 10 = 1, and from 21 for 11. From 5 the result
  // would be -5, so it is raised to 1. Page 1 has nothing before it, and the last page answers a
  // next start of -1, so neither step sends anything.
  const Case cases[] = {
      {"page 1, next", 1, 0, 0, true, 11},       {"page 1, previous", 1, 0, 0, false, 0},
      {"page 11, next", 11, 0, 0, true, 21},     {"page 11, previous", 11, 0, 0, false, 1},
      {"page 21, next (-1)", 21, 0, 0, true, 0}, {"page 21, previous", 21, 0, 0, false, 11},
      {"start 5, previous", 0, 5, 0, false, 1},  {"no nextStart", 0, 11, 0, true, 0},
      {"nextStart 11 set", 0, 1, 11, true, 11},  {"before any listing", 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalDownloadResources resources;
    resources.setPortal(portal.get());
    // The position comes from a real listing, from the setters, or, when both numbers are 0, from
    // nothing at all.
    if (c.listed != 0) {
      resources.downloadResources(c.listed, 10);
      ASSERT_TRUE(ends(resources));
    } else if (c.start != 0) {
      resources.setStart(c.start);
      resources.setLimit(10);
      if (c.next_start != 0)
        resources.setNextStart(c.next_start);
    }
    // Drops the listing's own request, so that the log holds just what the paging step sends.
    service.clear_log();
    // Made after the listing has ended, or the listing's own state changes would be counted too.
    QSignalSpy states(&resources, &PortalTask::readyStateChanged);
    if (c.next)
      resources.downloadNextResources();
    else
      resources.downloadPreviousResources();
    if (c.asked_start == 0) {
      // Having no page to go to is not an error: the task keeps the state it had. The next test
      // covers the steps that do end in an error.
      EXPECT_EQ(states.count(), 0) << "nothing sent, nothing emitted";
      EXPECT_TRUE(service.log().isEmpty());
      continue;
    }
    ASSERT_TRUE(ends(resources));
    ASSERT_EQ(service.log().size(), 1);
    // The number asked for is the start of the page wanted, while the page size is carried over
    // from the last answer.
    EXPECT_EQ(service.log().front().query_item("start"), QString::number(c.asked_start));
    EXPECT_EQ(service.log().front().query_item("num"), QStringLiteral("10"));
  }
}

// An answer whose page size is below 1, or whose next start is not past its
// own, gives no page to go to: the step is refused, nothing is sent.
TEST_F(Portal_resources, paging_from_an_answer_that_does_not_advance_is_refused)
{
  // Each case would go wrong if it were followed. A page size of -3 would make the step back from
  // 11 land on 14, and a next start of 11 would fetch the same page again and again.
  const struct {
    const char* name;
    int start;
    int limit;
    int next_start;
    bool next;
  } cases[] = {
      {"page size 0, next", 11, 0, 21, true},
      {"negative page size, previous", 11, -3, -1, false},
      {"next start the page's own", 11, 10, 11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PortalDownloadResources resources;
    resources.setPortal(portal.get());
    resources.setStart(c.start);
    resources.setLimit(c.limit);
    resources.setNextStart(c.next_start);
    // Nothing has been requested by this task yet; this clears whatever an earlier case may have
    // sent.
    service.clear_log();
    if (c.next)
      resources.downloadNextResources();
    else
      resources.downloadPreviousResources();
    // A request that went out is answered later: wait for it, or the log
    // would be empty either way.
    if (resources.readyState() == PortalReadyState::Loading) {
      ASSERT_TRUE(ends(resources));
    }
    EXPECT_TRUE(service.log().isEmpty()) << "asked " << service.log().size() << " times";
    EXPECT_EQ(resources.readyState(), PortalReadyState::Error);
    // Code 11 tells this refusal apart from simply standing on the first or last page, which
    // raises nothing.
    EXPECT_EQ(resources.serviceError().code(), 11);
  }
}

TEST_F(Portal_resources, an_upload_is_multipart_only_with_a_file_content)
{
  // The folder and the file in it are removed when this goes out of scope, so it must live until
  // the upload has ended.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("style.json"));
  {
    // The inner scope closes the file, which writes out its buffer. Without it the upload could
    // read an empty or partial file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"colour":"red"})");
  }
  PortalAddResource add;
  add.setPortal(portal.get());
  PortalAddResourceParameters upload;
  upload.setKey(QStringLiteral("style.json"));
  // Sets the name shown to the portal; the path below says where the bytes come from.
  upload.setFile(QStringLiteral("style.json"));
  upload.setFileContentPath(path);
  EXPECT_EQ(upload.fileContentPath(), path);
  add.addResource(upload);
  ASSERT_TRUE(ends(add));
  ASSERT_EQ(service.log().size(), 1);
  // Not const, because the second half of the test stores its own request in it.
  Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_TRUE(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
  // The quoted name and the closing line break are part of the match, so a longer file name would
  // not pass.
  EXPECT_TRUE(sent.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"style.json\"\r\n"));
  EXPECT_TRUE(sent.body.contains(R"({"colour":"red"})"));
  // In a multipart body an empty line separates a part's headers from its value, hence the doubled
  // line break before the key.
  EXPECT_TRUE(sent.body.contains("name=\"key\"\r\n\r\nstyle.json\r\n"));
  EXPECT_TRUE(add.success());

  // The same task is used for a second upload. Clearing the log lets the size check below count
  // that one alone.
  service.clear_log();
  PortalAddResourceParameters text;
  text.setKey(QStringLiteral("note.txt"));
  // The spaces and the ampersand test the form encoding: an unescaped ampersand would cut the text
  // off after "hello ".
  text.setText(QStringLiteral("hello & welcome"));
  add.addResource(text);
  ASSERT_TRUE(ends(add));
  ASSERT_EQ(service.log().size(), 1);
  sent = service.log().front();
  // With no file content set, the same call sends an ordinary form.
  EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  EXPECT_EQ(sent.form_item("text"), QStringLiteral("hello & welcome"));
  EXPECT_EQ(sent.form_item("key"), QStringLiteral("note.txt"));
  EXPECT_EQ(sent.form_item("f"), QStringLiteral("json"));
}

TEST_F(Portal_resources, a_file_given_only_by_its_path_is_sent_under_its_file_name)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("legend.json"));
  {
    // Closed at the end of this block, so the bytes are on disk before the upload reads them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"rows":3})");
  }
  PortalAddResource add;
  add.setPortal(portal.get());
  PortalAddResourceParameters upload;
  upload.setKey(QStringLiteral("legend.json"));
  // No setFile() call here, unlike the test above: the name has to come from the last part of this
  // path.
  upload.setFileContentPath(path);
  add.addResource(upload);
  ASSERT_TRUE(ends(add));
  ASSERT_EQ(service.log().size(), 1);
  const Http_request sent = service.log().front();
  EXPECT_TRUE(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
  // The folder must not appear in the name: just legend.json is sent, not the whole temporary
  // path.
  EXPECT_TRUE(sent.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"legend.json\"\r\n"));
  EXPECT_TRUE(sent.body.contains(R"({"rows":3})"));
  // The derived name goes into the request but is not written back into the object the caller
  // passed.
  EXPECT_TRUE(upload.file().isEmpty()) << "the caller's parameters are left as they were";
}

TEST_F(Portal_resources, adding_and_removing_start_again_while_a_request_runs)
{
  Http_response slow = Http_response::json(R"({"success":true})");
  // Long enough for the second call to come while the first answer is still outstanding.
  slow.delay_ms = 200;
  // The pattern covers both removeResource and addResource, so both halves of the test get the
  // slow answer.
  service.route(QStringLiteral("/sharing/rest/portals/self/*"), slow);
  PortalRemoveResource remove;
  remove.setPortal(portal.get());
  QSignalSpy errors(&remove, &PortalTask::requestError);
  const QString removal = QStringLiteral("/sharing/rest/portals/self/removeResource");
  remove.removeResource(QStringLiteral("old.json"));
  // Without this wait the second call could replace the first before it was ever sent, and the
  // count of 2 below would not hold.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first request arrives",
                                            [this, &removal] { return service.count(removal) == 1; }));
  remove.removeResource(QStringLiteral("older.json"));
  ASSERT_TRUE(ends(remove));
  EXPECT_EQ(remove.readyState(), PortalReadyState::Complete);
  // Dropping the first request is silent: listeners get no error for it.
  EXPECT_EQ(errors.count(), 0);
  ASSERT_EQ(service.count(removal), 2);
  // The last request carries the second key, so the new call did not send the old one's parameters
  // again.
  EXPECT_EQ(service.log().back().form_item("key"), QStringLiteral("older.json"));
  EXPECT_TRUE(remove.success());

  PortalAddResource add;
  add.setPortal(portal.get());
  PortalAddResourceParameters text;
  text.setKey(QStringLiteral("k"));
  text.setText(QStringLiteral("v"));
  add.addResource(text);
  // Called straight after the first, with no wait in between. The first request may never reach
  // the service, so the count is not checked, only that the task completes.
  add.addResource(text);
  ASSERT_TRUE(ends(add));
  EXPECT_EQ(add.readyState(), PortalReadyState::Complete);
}

// A download differs from adding and removing: a second call while one is running is refused, and
// the running one goes on.
TEST_F(Portal_resources, a_resource_downloads_its_bytes_and_refuses_while_loading)
{
  PortalDownloadResourceData data;
  data.setPortal(portal.get());
  // No events are processed before the second call below, so the task is certain to be loading
  // still when that call comes.
  data.downloadResourceData(QStringLiteral("logo.png"));
  QList<int> codes;
  QObject::connect(&data, &PortalTask::requestError,
                   [&codes](const ServiceError& error) { codes.append(error.code()); });
  data.downloadResourceData(QStringLiteral("logo.png"));
  // The refusal is reported inside the call, before any waiting, with code 10.
  EXPECT_EQ(codes, QList<int>{10});
  // Waits for Complete itself, so a refusal that ended the running download would fail here.
  ASSERT_TRUE(gavlin_test::wait_with_events("the download ends",
                                            [&data] { return data.readyState() == PortalReadyState::Complete; }));
  EXPECT_EQ(data.responseContent(), QByteArray("PNGBYTES"));
  EXPECT_EQ(data.responseContentType(), QStringLiteral("image/png"));
  // The bytes are asked for without even f=json, which the listing does send.
  EXPECT_TRUE(QUrlQuery(service.log().front().query).isEmpty()) << "a content answer: no parameters";
}

} // namespace
