// Group, folder and progress records: their defaults, and the group
// thumbnail URL that exists only while the portal holds a token.
#include "qt_api/portal.h"
#include "qt_api/portal_folder_info.h"
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_progress_info.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

// Times missing from a record read as this moment, in UTC, and not as a null QDateTime.
const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);

TEST(Portal_records, absent_members_read_as_their_defaults)
{
  const Gavlin::PortalGroupInfo group;
  EXPECT_TRUE(group.isInvitationOnly());
  EXPECT_EQ(group.access(), Gavlin::PortalAccess::Public);
  EXPECT_EQ(group.created(), epoch);
  EXPECT_FALSE(group.userMembership().isValid());

  const Gavlin::PortalProgressInfo progress;
  EXPECT_EQ(progress.bytesSent() + progress.totalBytesToSend() + progress.bytesReceived() +
                progress.totalBytesToReceive() + progress.progressPercentage(),
            0);
  EXPECT_EQ(progress.startTime(), epoch);
  // A null QDateTime would be invalid, so callers cannot use isValid() to find out whether a start
  // time was given.
  EXPECT_TRUE(progress.startTime().isValid());
  EXPECT_EQ(progress.estimatedFinishTime(), epoch);

  Gavlin::PortalFolderInfo folder;
  // The time is in milliseconds: 1000 must read as one second after the epoch.
  folder.fromJson(QStringLiteral("{\"id\":\"f\",\"title\":\"T\",\"username\":\"u\",\"created\":1000}"));
  EXPECT_EQ(folder.folderId(), QStringLiteral("f"));
  EXPECT_EQ(folder.username(), QStringLiteral("u"));
  EXPECT_EQ(folder.created(), epoch.addSecs(1));
}

TEST(Portal_records, progress_reads_only_its_own_finish_key)
{
  Gavlin::PortalProgressInfo progress;
  // This key matches the getter's name but is not the one read, so the time stays at its default;
  // the key below, with "Finished", gives 5000 ms, or five seconds.
  progress.fromJson(QStringLiteral("{\"estimatedFinishTime\":5000}"));
  EXPECT_EQ(progress.estimatedFinishTime(), epoch);
  progress.fromJson(QStringLiteral("{\"estimatedFinishedTime\":5000}"));
  EXPECT_EQ(progress.estimatedFinishTime(), epoch.addSecs(5));
}

TEST(Portal_records, group_thumbnail_url_needs_a_token)
{
  Gavlin::Portal portal(QStringLiteral("https://portal.example/maps"), nullptr);
  Gavlin::PortalGroupInfo group;
  group.setGroupId(QStringLiteral("g17"));
  group.setThumbnail(QStringLiteral("logo.png"));

  group.setPortal(&portal);
  EXPECT_TRUE(group.thumbnailUrl().isEmpty()) << "no token yet";

  portal.setToken(QStringLiteral("T0K"));
  // The portal is handed over again after each change of token, and the URL is checked after that;
  // what it holds in between is not tested.
  group.setPortal(&portal);
  const QUrl url = group.thumbnailUrl();
  // The query is cut off so that the path can be compared alone; the token in it is checked
  // separately.
  EXPECT_EQ(url.adjusted(QUrl::RemoveQuery).toString(),
            QStringLiteral("https://portal.example/maps/sharing/rest/community/groups/g17/info/logo.png"));
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("token")), QStringLiteral("T0K"));

  group.setPortal(nullptr);
  EXPECT_TRUE(group.thumbnailUrl().isEmpty()) << "removed with the portal";

  // Set once more while the token is still there, so the group has a portal with a token before
  // the token is cleared.
  group.setPortal(&portal);
  portal.setToken(QString());
  group.setPortal(&portal);
  EXPECT_TRUE(group.thumbnailUrl().isEmpty()) << "removed with the token";
}

} // namespace
