// Adding, updating, deleting and sharing items against the local test
// service: the checks raised before the call returns, the paths through
// the owner's folder, the fields each operation sends, and the answers.
#include "qt_api/identity_manager.h"
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_item_operations.h"

#include "local_service.h"
#include "qt_wait_until.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::PortalAddItem;
using Gavlin::PortalDeleteItem;
using Gavlin::PortalItemInfo;
using Gavlin::PortalReadyState;
using Gavlin::PortalShareItem;
using Gavlin::PortalShareItemParameters;
using Gavlin::PortalTask;
using Gavlin::PortalUpdateItem;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

::testing::AssertionResult ends(PortalTask& task)
{
  // Spins the event loop instead of blocking, since the replies arrive as Qt events. An Error
  // state also counts as an end, so a true result does not mean success; the caller checks that
  // separately.
  return gavlin_test::wait_with_events("the request ends", [&task] {
    return task.readyState() == PortalReadyState::Complete || task.readyState() == PortalReadyState::Error;
  });
}

QStringList form_names(const Http_request& request)
{
  // Names come out in the order they stand in the body, repeats included, so the lists compared
  // with this fix the order of the fields as well. It suits url-encoded bodies only, not multipart
  // ones.
  QStringList names;
  for (const auto& item : QUrlQuery(QString::fromUtf8(request.body)).queryItems())
    names.append(item.first);
  return names;
}

PortalItemInfo item_of(const char* json)
{
  PortalItemInfo item;
  item.fromJson(QString::fromUtf8(json));
  return item;
}

class Portal_item_operations : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start());
    // One answer serves every operation. It carries two different ids, new1 under "id" and i1
    // under "itemId", so a test can tell which one a task reports. The pattern also covers deeper
    // paths such as ann/f1/items/i1/delete.
    service.route(QStringLiteral("/sharing/rest/content/users/*"),
                  Http_response::json(R"({"success":true,"id":"new1","itemId":"i1","folder":"f1"})"));
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
    // The token is set without a sign-in, so requests carry a token field while the portal has no
    // user to stand in for a missing owner.
    portal->setToken(QStringLiteral("T0K"));
  }

  // Declared before the portal, so it is destroyed after it and the portal never outlives the
  // server it talks to.
  Local_service service;
  std::unique_ptr<Portal> portal;
};

TEST_F(Portal_item_operations, failed_checks_are_raised_before_the_call_returns)
{
  Portal empty(QString(), nullptr);
  struct Case {
    const char* name;
    std::function<PortalTask*(Portal*)> run;
    // Read only when the name does not contain "without portal".
    bool empty_portal;
    int code;
  };
  const PortalItemInfo owned = item_of(R"({"id":"i1","owner":"ann"})");
  const PortalItemInfo no_owner = item_of(R"({"id":"i1"})");
  const PortalItemInfo no_id = item_of(R"({"owner":"ann"})");
  // Owns the tasks for the whole test. The pointers handed back by the lambdas stay valid when the
  // vector grows, because only the unique_ptrs move. Being declared after the empty portal, the
  // tasks are destroyed before it.
  std::vector<std::unique_ptr<PortalTask>> tasks;
  // Binds an item now and takes the portal later, so the table can list calls that run inside the
  // loop. The inner lambda holds its own copy of the item but only a reference to the task list.
  auto add = [&tasks](const PortalItemInfo& item) {
    return [&tasks, item](Portal* target) {
      auto* task = new PortalAddItem;
      tasks.emplace_back(task);
      task->setPortal(target);
      task->addItem(item);
      return task;
    };
  };
  auto update = [&tasks](const PortalItemInfo& item) {
    return [&tasks, item](Portal* target) {
      auto* task = new PortalUpdateItem;
      tasks.emplace_back(task);
      task->setPortal(target);
      task->updateItem(item);
      return task;
    };
  };
  auto remove = [&tasks](const PortalItemInfo& item) {
    return [&tasks, item](Portal* target) {
      auto* task = new PortalDeleteItem;
      tasks.emplace_back(task);
      task->setPortal(target);
      task->deleteItem(item);
      return task;
    };
  };
  auto share = [&tasks](const PortalItemInfo& item) {
    return [&tasks, item](Portal* target) {
      auto* task = new PortalShareItem;
      tasks.emplace_back(task);
      task->setPortal(target);
      task->shareItem(item, PortalShareItemParameters());
      return task;
    };
  };
  for (const Case& c : {
           // The code depends on the operation as well as on the fault: a missing id gives 3 for
           // update and share but 1 for delete, and a missing owner gives 5 for add, update and
           // share but again 1 for delete.
           Case{"add without portal", add(owned), false, 2},
           Case{"add on an empty portal", add(owned), true, 2},
           Case{"add without owner, signed out", add(no_owner), false, 5},
           Case{"update without portal", update(owned), false, 2},
           Case{"update without id", update(no_id), false, 3},
           Case{"update without owner", update(no_owner), false, 5},
           Case{"update on an empty portal fails in the send", update(owned), true, 2},
           Case{"delete on an empty portal", remove(owned), true, 2},
           Case{"delete without id", remove(no_id), false, 1},
           Case{"delete without owner", remove(no_owner), false, 1},
           Case{"share without id", share(no_id), false, 3},
           Case{"share without owner", share(no_owner), false, 5},
       }) {
    SCOPED_TRACE(c.name);
    // The case name steers the test: "add without portal" yields a null target, though its
    // empty_portal is false. Rewording such a name would change which portal the case runs on.
    const bool without_portal = QString(c.name).contains(QLatin1String("without portal"));
    Portal* target = without_portal ? nullptr : (c.empty_portal ? &empty : portal.get());
    PortalTask* task = c.run(target);
    // No event loop runs between the call and these checks, so the error has to be in place by the
    // time the call returns.
    EXPECT_EQ(task->readyState(), PortalReadyState::Error);
    EXPECT_EQ(task->serviceError().code(), c.code);
    EXPECT_TRUE(task->responseValues().contains(QStringLiteral("error")));
  }
  // Checked once after the loop, so it covers all the cases: none of them may have reached the
  // service.
  EXPECT_TRUE(service.log().isEmpty());
  PortalAddItem add_task;
  ServiceError raised;
  // Connected before the call, because the signal is emitted while addItem is still running and a
  // later connection would miss it.
  QObject::connect(&add_task, &PortalTask::requestError, [&raised](const ServiceError& e) { raised = e; });
  add_task.setPortal(portal.get());
  add_task.addItem(no_owner);
  EXPECT_EQ(raised.message(), QStringLiteral("Invalid Portal User"));
}

TEST_F(Portal_item_operations, items_are_addressed_through_their_owners_folder)
{
  struct Case {
    const char* item;
    QString expected_path;
  };
  // Only a named folder adds a path segment: f1 gives users/ann/f1/items/i1/delete, while the
  // other two items both give users/ann/items/i1/delete.
  for (const Case& c :
       {Case{R"({"id":"i1","owner":"ann","ownerFolder":"f1"})", "/sharing/rest/content/users/ann/f1/items/i1/delete"},
        Case{R"({"id":"i1","owner":"ann","ownerFolder":""})", "/sharing/rest/content/users/ann/items/i1/delete"},
        Case{R"({"id":"i1","owner":"ann"})", "/sharing/rest/content/users/ann/items/i1/delete"}}) {
    // Drops the previous case's request, so the size of 1 and the front entry below belong to this
    // case alone.
    service.clear_log();
    PortalDeleteItem task;
    task.setPortal(portal.get());
    task.deleteItem(item_of(c.item));
    ASSERT_TRUE(ends(task));
    ASSERT_EQ(service.log().size(), 1);
    const Http_request sent = service.log().front();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, c.expected_path);
    // The id and the owner travel in the path only; the form holds nothing of the item.
    EXPECT_EQ(form_names(sent), (QStringList{"f", "token"}));
    EXPECT_TRUE(task.success());
    EXPECT_EQ(task.itemId(), QStringLiteral("i1"));
  }
}

TEST_F(Portal_item_operations, add_update_and_share_send_what_their_item_holds)
{
  // Sets both ownerFolder and folder, which are used differently: the first becomes part of the
  // path, the second is a form field that only the update sends.
  const PortalItemInfo item = item_of(
      R"({"id":"i1","owner":"ann","ownerFolder":"f1","folder":"f1","title":"Roads","type":"CSV","tags":["a","b"]})");
  PortalAddItem add;
  add.setPortal(portal.get());
  add.addItem(item);
  // Each task ends before the next one starts, which fixes the log order used below: 0 is the add,
  // 1 the update, 2 the share.
  ASSERT_TRUE(ends(add));
  PortalUpdateItem update;
  update.setPortal(portal.get());
  update.updateItem(item);
  ASSERT_TRUE(ends(update));
  PortalShareItem share;
  share.setPortal(portal.get());
  PortalShareItemParameters whom;
  whom.setEveryone(true);
  whom.setGroups({QStringLiteral("g1"), QStringLiteral("g2")});
  share.shareItem(item, whom);
  ASSERT_TRUE(ends(share));

  const QList<Http_request> log = service.log();
  ASSERT_EQ(log.size(), 3);
  EXPECT_EQ(log[0].path, QStringLiteral("/sharing/rest/content/users/ann/f1/addItem"));
  EXPECT_EQ(form_names(log[0]), (QStringList{"f", "tags", "title", "token", "type"})) << "no id, owner or folders";
  EXPECT_EQ(log[0].form_item(QStringLiteral("tags")), QStringLiteral("a,b"));
  EXPECT_EQ(log[1].path, QStringLiteral("/sharing/rest/content/users/ann/f1/items/i1/update"));
  EXPECT_EQ(form_names(log[1]), (QStringList{"f", "folder", "tags", "title", "token", "type"}));
  EXPECT_EQ(log[2].path, QStringLiteral("/sharing/rest/content/users/ann/f1/items/i1/share"));
  EXPECT_EQ(form_names(log[2]), (QStringList{"everyone", "f", "groups", "token"}));
  EXPECT_EQ(log[2].form_item(QStringLiteral("groups")), QStringLiteral("g1,g2"));
  EXPECT_EQ(log[2].form_item(QStringLiteral("everyone")), QStringLiteral("true"));

  EXPECT_EQ(add.itemId(), QStringLiteral("new1"));
  EXPECT_EQ(add.folder(), QStringLiteral("f1"));
  // The update was sent for i1 yet reports new1, so its id comes from the "id" of the answer and
  // not from the item passed in.
  EXPECT_EQ(update.itemId(), QStringLiteral("new1"));
  EXPECT_EQ(share.itemId(), QStringLiteral("i1"));
  // Overriding the flag leaves the rest of the stored answer alone, so the item id can still be
  // read.
  add.setSuccess(false);
  EXPECT_FALSE(add.success());
  EXPECT_EQ(add.itemId(), QStringLiteral("new1"));
}

TEST_F(Portal_item_operations, an_added_item_uploads_its_file_and_thumbnail)
{
  PortalItemInfo item = item_of(R"({"owner":"ann","title":"Roads","file":"roads.csv","thumbnail":"t.png"})");
  item.setFileContentBytes(QByteArray("a,b\n1,2\n"));
  // The hex escape stops at P, which is no hex digit, so this is four bytes. The first is not
  // valid text on its own, so the upload has to carry the content as raw bytes.
  item.setThumbnailContentBytes(QByteArray("\x89PNG", 4));
  PortalAddItem add;
  add.setPortal(portal.get());
  add.addItem(item);
  ASSERT_TRUE(ends(add));
  ASSERT_EQ(service.log().size(), 1);
  const Http_request sent = service.log().front();
  // The file and the thumbnail share a single multipart request, where contents are not
  // percent-encoded; that is why the checks can search the body for the original bytes.
  EXPECT_TRUE(sent.header("content-type").startsWith("multipart/form-data"));
  EXPECT_TRUE(sent.body.contains("a,b\n1,2\n"));
  EXPECT_TRUE(sent.body.contains(QByteArray("\x89PNG", 4)));
  EXPECT_TRUE(sent.body.contains("name=\"thumbnail\"; filename=\"t.png\""));
}

TEST_F(Portal_item_operations, success_needs_an_answer_that_did_not_fail)
{
  struct Case {
    const char* name;
    Http_response answer;
    bool expected;
  };
  // A missing success key counts as success; an explicit false, an error object and an HTTP 500
  // with a body that is not JSON each count as failure.
  for (const Case& c : {Case{"no success key", Http_response::json(R"({"id":"x"})"), true},
                        Case{"success false", Http_response::json(R"({"success":false})"), false},
                        Case{"an error answer", Http_response::json(R"({"error":{"code":400,"message":"No"}})"), false},
                        Case{"a server failure", Http_response::text("down", 500), false}}) {
    SCOPED_TRACE(c.name);
    // Takes the place of the answer set up by the fixture, and of the previous case's answer, for
    // the same pattern.
    service.route(QStringLiteral("/sharing/rest/content/users/*"), c.answer);
    PortalUpdateItem update;
    update.setPortal(portal.get());
    update.updateItem(item_of(R"({"id":"i1","owner":"ann"})"));
    ASSERT_TRUE(ends(update));
    EXPECT_EQ(update.success(), c.expected);
  }
}

TEST_F(Portal_item_operations, only_delete_refuses_to_start_while_loading)
{
  Http_response slow = Http_response::json(R"({"success":true,"itemId":"i1","id":"i1"})");
  // Keeps the first request running long enough for the second call to find the task still
  // loading. The route stays in force for the updates further down.
  slow.delay_ms = 300;
  service.route(QStringLiteral("/sharing/rest/content/users/*"), slow);
  const PortalItemInfo item = item_of(R"({"id":"i1","owner":"ann"})");

  PortalDeleteItem remove;
  remove.setPortal(portal.get());
  QList<int> errors;
  QObject::connect(&remove, &PortalTask::requestError, [&errors](const ServiceError& e) { errors.append(e.code()); });
  remove.deleteItem(item);
  ASSERT_EQ(remove.readyState(), PortalReadyState::Loading);
  remove.deleteItem(item);
  // Exactly one error, raised during the second call itself, as no events were processed in
  // between.
  EXPECT_EQ(errors, QList<int>{10});
  // Waits for Complete alone, because ends() would also accept Error and so let through a refusal
  // that broke the running delete.
  ASSERT_TRUE(gavlin_test::wait_with_events("the first delete ends",
                                            [&remove] { return remove.readyState() == PortalReadyState::Complete; }));
  EXPECT_EQ(service.count(QStringLiteral("/sharing/rest/content/users/ann/items/i1/delete")), 1);
  EXPECT_EQ(remove.itemId(), QStringLiteral("i1")) << "the running request went on";

  service.clear_log();
  PortalUpdateItem update;
  update.setPortal(portal.get());
  bool refused = false;
  QObject::connect(&update, &PortalTask::requestError, [&refused] { refused = true; });
  update.updateItem(item);
  update.updateItem(item);
  EXPECT_FALSE(refused) << "the second update replaces the first";
  ASSERT_TRUE(ends(update));
  EXPECT_EQ(update.readyState(), PortalReadyState::Complete);
  // A lower bound, since the replaced request may or may not have reached the service before the
  // second one took over.
  EXPECT_GE(service.count(QStringLiteral("/sharing/rest/content/users/ann/items/i1/update")), 1);
}

TEST_F(Portal_item_operations, the_signed_in_user_owns_an_item_that_names_none)
{
  // Credentials are held for the whole process, so they are cleared here and again at the end to
  // keep this test and others from affecting each other.
  Gavlin::IdentityManager::removeAllCredentials();
  service.route(QStringLiteral("/sharing/rest"), Http_response::json(R"({"currentVersion":"10.26"})"));
  service.route(
      QStringLiteral("/sharing/rest/info"),
      Http_response::json(QStringLiteral(R"({"authInfo":{"tokenServicesUrl":"%1"},"owningSystemUrl":"%2"})")
                              .arg(service.url(QStringLiteral("/sharing/rest/generateToken")), service.base_url())
                              .toUtf8()));
  service.route(QStringLiteral("/sharing/rest/generateToken"), Http_response::json(R"({"token":"BOB"})"));
  service.route(QStringLiteral("/sharing/rest/portals/self"), Http_response::json(R"({"name":"Local"})"));
  service.route(QStringLiteral("/sharing/rest/community/self"), Http_response::json(R"({"username":"bob"})"));
  Portal signed_in(service.base_url(), nullptr);
  bool done = false;
  QObject::connect(&signed_in, &Portal::signedInChanged, [&done] { done = true; });
  signed_in.signIn(QStringLiteral("bob"), QStringLiteral("pw"));
  ASSERT_TRUE(gavlin_test::wait_with_events("the sign-in ends", [&done] { return done; }));
  // Signing in sends requests of its own; clearing them leaves the add as the only entry.
  service.clear_log();

  PortalAddItem add;
  add.setPortal(&signed_in);
  // On the fixture's portal an item without an owner fails with code 5. Here the user name from
  // community/self fills the gap, giving users/bob/addItem, and the token sent is the one
  // generateToken answered with.
  add.addItem(item_of(R"({"title":"Roads"})"));
  ASSERT_TRUE(ends(add));
  ASSERT_EQ(service.log().size(), 1);
  EXPECT_EQ(service.log().front().path, QStringLiteral("/sharing/rest/content/users/bob/addItem"));
  EXPECT_EQ(service.log().front().form_item(QStringLiteral("token")), QStringLiteral("BOB"));
  Gavlin::IdentityManager::removeAllCredentials();
}

} // namespace
