// Names from outside in request paths: an id, key, user or folder name
// with "/", "?", "#", "%" or spaces reaches the local test service as one
// encoded segment of the path the operation asks for, and a name that is
// only dots is refused before anything is sent.
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_item_operations.h"
#include "qt_api/portal_resources.h"

#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::PortalDeleteItem;
using Gavlin::PortalDownloadGroupInfo;
using Gavlin::PortalDownloadInfo;
using Gavlin::PortalDownloadItemData;
using Gavlin::PortalDownloadItemInfo;
using Gavlin::PortalDownloadItemThumbnail;
using Gavlin::PortalDownloadResourceData;
using Gavlin::PortalDownloadUserContent;
using Gavlin::PortalDownloadUserInfo;
using Gavlin::PortalDownloadUserThumbnail;
using Gavlin::PortalItemInfo;
using Gavlin::PortalReadyState;
using Gavlin::PortalTask;
using Gavlin::PortalUserInfo;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using portal_test::ends;

// The name a case puts into its operation, and the operation run with it.
struct Operation {
  // Label for the failure trace. The name under test is not stored here; the loops pass it to run.
  const char* name;
  // Starts one request with the given name and returns its task, which the fixture goes on owning.
  // The request may still be under way when this returns, or may already have failed.
  std::function<PortalTask*(const QString& name)> run;
  const char* path_before; // the path up to the name
  const char* path_after;  // the path after it
  // The item thumbnail case sets this to false: in "thumbnail/a/b" the slash is a separator, so no
  // single encoded segment can be expected and the first test skips such names.
  bool one_segment = true; // false: a relative name whose "/" separate segments
};

// Owner and folder default to null strings. With an owner but no folder, the delete path goes
// straight from the owner to "/items/i1/delete", which the owner case below relies on.
PortalItemInfo item_with(const QString& id, const QString& owner = QString(), const QString& folder = QString())
{
  PortalItemInfo item;
  item.setItemId(id);
  item.setOwner(owner);
  item.setOwnerFolder(folder);
  return item;
}

class Portal_path_names : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests may use portal without a
  // null check.
  void SetUp() override
  {
    ASSERT_TRUE(service.start());
    // The wildcard answers success for whatever path arrives, so a wrongly built path still
    // completes and shows up as a difference in the logged path, not as a failed request.
    service.route(QStringLiteral("/*"), Http_response::json(R"({"success":true})"));
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
  }

  // Creates a task that lives as long as the fixture. The operations return a bare pointer while
  // the request is still running, so a task local to the lambda would be gone before its answer
  // came.
  template <typename Task>
  Task* kept()
  {
    auto* task = new Task;
    tasks.emplace_back(task);
    task->setPortal(portal.get());
    return task;
  }

  // The lambdas capture this, so the list must not outlive the fixture. Calling run again makes a
  // new task, which keeps the state or error of one name out of the check of the next.
  std::vector<Operation> operations()
  {
    return {
        {"portal by id",
         [this](const QString& n) {
           // A call through a member pointer gets no default arguments, so all three are spelled
           // out, the last two empty.
           return run(kept<PortalDownloadInfo>(), &PortalDownloadInfo::downloadInfo, n, QString(), QString());
         },
         "/sharing/rest/portals/", ""},
        {"user",
         [this](const QString& n) {
           return run(kept<PortalDownloadUserInfo>(), &PortalDownloadUserInfo::downloadUserInfo, n);
         },
         "/sharing/rest/community/users/", ""},
        {"group",
         [this](const QString& n) {
           return run(kept<PortalDownloadGroupInfo>(), &PortalDownloadGroupInfo::downloadGroupInfo, n);
         },
         "/sharing/rest/community/groups/", ""},
        {"item",
         [this](const QString& n) {
           return run(kept<PortalDownloadItemInfo>(), &PortalDownloadItemInfo::downloadItemInfo, n);
         },
         "/sharing/rest/content/items/", ""},
        {"item data",
         [this](const QString& n) {
           return run(kept<PortalDownloadItemData>(), &PortalDownloadItemData::downloadItemData, item_with(n));
         },
         "/sharing/rest/content/items/", "/data"},
        {"item thumbnail",
         [this](const QString& n) {
           // The item id stays fixed and the name goes into the thumbnail's relative path: "my
           // maps" becomes "thumbnail/my maps" and is expected as "/info/thumbnail/my%20maps".
           PortalItemInfo item = item_with(QStringLiteral("i1"));
           item.setThumbnail(QStringLiteral("thumbnail/") + n);
           return run(kept<PortalDownloadItemThumbnail>(), &PortalDownloadItemThumbnail::downloadItemThumbnail, item);
         },
         "/sharing/rest/content/items/i1/info/thumbnail/", "", false},
        {"user thumbnail",
         [this](const QString& n) {
           PortalUserInfo user;
           // Here the name under test is the username, in the middle of the path; the thumbnail
           // file name after it is constant.
           user.setUsername(n);
           user.setThumbnail(QStringLiteral("ann.png"));
           return run(kept<PortalDownloadUserThumbnail>(), &PortalDownloadUserThumbnail::downloadUserThumbnail, user);
         },
         "/sharing/rest/community/users/", "/info/ann.png"},
        {"folder of the signed-in user",
         [this](const QString& n) {
           // The operation is given the folder alone. The "ann" in the expected path comes from
           // the portal's signed-in user, so a test must set that user before running this case.
           return run(kept<PortalDownloadUserContent>(), &PortalDownloadUserContent::downloadUserContent, n);
         },
         "/sharing/rest/content/users/ann/", ""},
        {"owner of an item removed",
         [this](const QString& n) {
           // The name is the owner and no folder is given, so it must land directly after
           // "users/".
           return run(kept<PortalDeleteItem>(), &PortalDeleteItem::deleteItem, item_with(QStringLiteral("i1"), n));
         },
         "/sharing/rest/content/users/", "/items/i1/delete"},
        {"folder of an item removed",
         [this](const QString& n) {
           // With the owner fixed, the name is the folder and stands between "ann" and "items".
           return run(kept<PortalDeleteItem>(), &PortalDeleteItem::deleteItem,
                      item_with(QStringLiteral("i1"), QStringLiteral("ann"), n));
         },
         "/sharing/rest/content/users/ann/", "/items/i1/delete"},
        {"resource",
         [this](const QString& n) {
           return run(kept<PortalDownloadResourceData>(), &PortalDownloadResourceData::downloadResourceData, n);
         },
         "/sharing/rest/portals/self/resources/", ""},
    };
  }

  // Call is deduced from a member pointer, so the method passed must not be overloaded. The result
  // is converted to the base class, which lets tasks of different types share one table.
  template <typename Task, typename Call, typename... Args>
  static PortalTask* run(Task* task, Call call, const Args&... args)
  {
    (task->*call)(args...);
    return task;
  }

  // Members are destroyed in reverse order: the tasks first, then the portal they point to, then
  // the service it talks to. Reordering them would leave tasks with a dangling portal.
  Local_service service;
  std::unique_ptr<Portal> portal;
  std::vector<std::unique_ptr<PortalTask>> tasks;
};

TEST_F(Portal_path_names, each_name_stays_one_segment_of_its_path)
{
  portal_test::set_signed_in_user(*portal, QStringLiteral("ann"));
  const struct {
    QString name;
    QByteArray encoded;
  } names[] = {
      {QStringLiteral("a/b"), "a%2Fb"},
      {QStringLiteral("../admin"), "..%2Fadmin"},
      {QStringLiteral("x?token=1"), "x%3Ftoken%3D1"},
      {QStringLiteral("z#top"), "z%23top"},
      {QStringLiteral("50%"), "50%25"},
      {QStringLiteral("my maps"), "my%20maps"},
  };
  // Eleven operations with six names give 66 pairs; two are skipped for the thumbnail, so 64
  // requests are made.
  for (const Operation& operation : operations()) {
    for (const auto& name : names) {
      if (!operation.one_segment && name.name.contains(QLatin1Char('/')))
        continue;
      SCOPED_TRACE(std::string(operation.name) + ": " + name.name.toStdString());
      // Emptied before each run, so the size check below counts the requests of this pair alone.
      service.clear_log();
      PortalTask* task = operation.run(name.name);
      ASSERT_TRUE(ends(*task));
      EXPECT_EQ(task->readyState(), PortalReadyState::Complete);
      ASSERT_EQ(service.log().size(), 1);
      // The path is compared in its encoded form, since decoding would turn "a%2Fb" back into two
      // segments. For "item data" and "x?token=1" it must be
      // "/sharing/rest/content/items/x%3Ftoken%3D1/data".
      EXPECT_EQ(service.log().front().raw_path,
                QByteArray(operation.path_before) + name.encoded + QByteArray(operation.path_after));
      // An unencoded "?" would end the path there and turn the rest of the name into a query item.
      EXPECT_FALSE(service.log().front().query.contains(QStringLiteral("token=1")));
    }
  }
}

TEST_F(Portal_path_names, a_thumbnail_keeps_its_folder_and_encodes_each_segment)
{
  PortalItemInfo item = item_with(QStringLiteral("i 1"));
  item.setThumbnail(QStringLiteral("thumbnail/x?y#z.png"));
  PortalDownloadItemThumbnail thumbnail;
  thumbnail.setPortal(portal.get());
  thumbnail.downloadItemThumbnail(item);
  ASSERT_TRUE(ends(thumbnail));
  ASSERT_EQ(service.log().size(), 1);
  EXPECT_EQ(service.log().front().raw_path,
            QByteArray("/sharing/rest/content/items/i%201/info/thumbnail/x%3Fy%23z.png"));

  service.clear_log();
  // Put after ".../items/i%201/info/", these dots would climb out of the item to
  // "/sharing/rest/content/items/users/ann/items". The log was cleared above, so it must now stay
  // empty.
  item.setThumbnail(QStringLiteral("thumbnail/../../../users/ann/items"));
  thumbnail.downloadItemThumbnail(item);
  // Read without waiting: the refusal has to be in place when the call returns, even on a task
  // that completed a request before.
  EXPECT_EQ(thumbnail.serviceError().code(), 1);
  EXPECT_TRUE(service.log().isEmpty());
}

TEST_F(Portal_path_names, a_name_of_dots_is_refused_before_anything_is_sent)
{
  portal_test::set_signed_in_user(*portal, QStringLiteral("ann"));
  for (const Operation& operation : operations()) {
    for (const QString& name : {QStringLiteral(".."), QStringLiteral(".")}) {
      SCOPED_TRACE(std::string(operation.name) + ": " + name.toStdString());
      // No wait follows, so the error must be set inside the call. For the item thumbnail the dots
      // come after a valid segment, as in "thumbnail/..", and are refused all the same.
      PortalTask* task = operation.run(name);
      EXPECT_EQ(task->readyState(), PortalReadyState::Error);
      EXPECT_EQ(task->serviceError().code(), 1);
    }
  }
  // The log is not cleared in the loop, so this one check covers all 22 calls.
  EXPECT_TRUE(service.log().isEmpty());
}

} // namespace
