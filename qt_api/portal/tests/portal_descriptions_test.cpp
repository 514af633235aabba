// The portal's, a user's and an item's descriptions: their defaults, the
// thumbnail URLs they work out from the portal, the item's extent, spatial
// reference and upload contents.
#include "qt_api/portal.h"
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_user_info.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

using Gavlin::Envelope;
using Gavlin::Portal;
using Gavlin::PortalAccess;
using Gavlin::PortalInfo;
using Gavlin::PortalItemInfo;
using Gavlin::PortalUserInfo;
using Gavlin::SpatialReference;

// Gives an empty string when the URL has no token parameter, which lets the tests check for a
// missing token as well as for its value.
QString token_of(const QUrl& url) { return QUrlQuery(url).queryItemValue(QStringLiteral("token")); }

TEST(Portal_descriptions, absent_members_read_as_their_defaults)
{
  // Nothing has been read into these descriptions, so the values come from the accessors' own
  // defaults. Flags differ in theirs: supportsOAuth and canSearchPublic are true until a portal
  // says otherwise, isPortal is false.
  const PortalInfo info;
  EXPECT_EQ(info.access(), PortalAccess::Public);
  EXPECT_EQ(info.storageQuota(), -1);
  EXPECT_EQ(info.storageUsage(), -1);
  EXPECT_TRUE(info.supportsOAuth());
  EXPECT_FALSE(info.isPortal());
  EXPECT_EQ(info.maxTokenExpirationMinutes(), -1);
  EXPECT_TRUE(info.canSearchPublic());
  EXPECT_EQ(info.portalMode(), Gavlin::PortalMode::Unknown);
  EXPECT_TRUE(info.user().isEmpty());

  const PortalUserInfo user;
  EXPECT_EQ(user.storageQuota(), -1);
  EXPECT_EQ(user.storageUsage(), -1);
  EXPECT_EQ(user.access(), PortalAccess::Public);
  EXPECT_TRUE(user.tags().isEmpty());

  const PortalItemInfo item;
  // An unknown size is -1, since 0 would be a real size, while the counters and the rating below
  // start at 0.
  EXPECT_EQ(item.size(), -1);
  EXPECT_EQ(item.avgRating() + item.numComments() + item.numRatings() + item.numViews(), 0);
  EXPECT_TRUE(item.commentsEnabled());
  EXPECT_FALSE(item.clearEmptyFields());
  EXPECT_EQ(item.access(), PortalAccess::Public);
  EXPECT_EQ(item.itemType(), Gavlin::PortalItemType::Unknown);
}

TEST(Portal_descriptions, members_read_only_their_own_kind)
{
  PortalInfo info;
  info.fromJson(QStringLiteral(R"({"availableCredits":"12.5","id":"org1","storageQuota":2048})"));
  // The text "12.5" reads as 0.0, the default, although it holds a number; the same value without
  // quotes is read as 12.5 further down.
  EXPECT_EQ(info.availableCredits(), 0.0) << "a text is not converted";
  EXPECT_EQ(info.organizationId(), QStringLiteral("org1"));
  EXPECT_EQ(info.storageQuota(), 2048);
  info.fromJson(QStringLiteral(R"({"availableCredits":12.5,"defaultBasemap":{"layers":[{"id":1}]}})"));
  EXPECT_EQ(info.availableCredits(), 12.5);
  EXPECT_EQ(info.defaultBasemap().toMap().value(QStringLiteral("layers")).toList().size(), 1);

  PortalItemInfo item;
  item.fromJson(QStringLiteral(R"({"tags":[7,2.5,"x"],"id":"i1","type":"Web Map"})"));
  // Tags are the exception to reading only their own kind: numbers in the list become texts, 7
  // giving "7" and 2.5 giving "2.5".
  EXPECT_EQ(item.tags(), (QStringList{"7", "2.5", "x"}));
  EXPECT_EQ(item.itemId(), QStringLiteral("i1"));
  EXPECT_EQ(item.itemType(), Gavlin::PortalItemType::WebMap);

  PortalUserInfo user;
  user.setTags(QStringList());
  // An empty list that was set stays a member and is written as [], so clearing the tags differs
  // from not mentioning them.
  EXPECT_EQ(user.toJson(), QStringLiteral(R"({"tags":[]})"));
}

TEST(Portal_descriptions, thumbnail_urls_follow_the_portal_and_its_token)
{
  // The address has a path of its own, which has to stay in front of /sharing/rest in the URLs
  // below.
  Portal portal(QStringLiteral("https://portal.example/maps"), nullptr);
  const QString base = QStringLiteral("/maps/sharing/rest");

  PortalInfo info;
  info.fromJson(QStringLiteral(R"({"thumbnail":"logo.png","user":{"username":"ann","thumbnail":"me.png"}})"));
  PortalUserInfo user;
  user.fromJson(QStringLiteral(R"({"username":"ann","thumbnail":"me.png"})"));
  PortalItemInfo item;
  item.fromJson(QStringLiteral(R"({"id":"i1","thumbnail":"thumbnail/ago.png"})"));

  // Without a token only the item's thumbnail URL is made.
  for (Portal* target : {static_cast<Portal*>(nullptr), &portal}) {
    // The null portal comes first and the portal without a token second. The checks after the loop
    // depend on that order, as they read the item URL left by the second pass.
    info.setPortal(target);
    user.setPortal(target);
    item.setPortal(target);
    // The member is present even when its URL is empty, so contains() tells that setPortal ran and
    // isEmpty() tells whether there was enough to build a URL.
    EXPECT_TRUE(info.contains(QStringLiteral("thumbnailUrl")));
    EXPECT_TRUE(info.thumbnailUrl().isEmpty());
    EXPECT_TRUE(info.portalThumbnailUrl().isEmpty());
    EXPECT_TRUE(info.user().contains(QStringLiteral("thumbnailUrl")));
    EXPECT_TRUE(info.user().thumbnailUrl().isEmpty());
    EXPECT_TRUE(user.thumbnailUrl().isEmpty());
    EXPECT_TRUE(user.contains(QStringLiteral("thumbnailUrl")));
    // Empty for the null portal only: an item URL is made without a token, the others are not.
    EXPECT_EQ(item.thumbnailUrl().isEmpty(), target == nullptr);
  }
  EXPECT_EQ(item.thumbnailUrl().path(), base + "/content/items/i1/info/thumbnail/ago.png") << "slash kept";
  EXPECT_TRUE(token_of(item.thumbnailUrl()).isEmpty());

  portal.setToken(QStringLiteral("T0K"));
  // setPortal stores the URL as a member, so the descriptions are given the portal again once its
  // token has changed.
  info.setPortal(&portal);
  user.setPortal(&portal);
  item.setPortal(&portal);
  EXPECT_EQ(info.thumbnailUrl().path(), base + "/portals/self/resources/logo.png");
  EXPECT_EQ(token_of(info.thumbnailUrl()), QStringLiteral("T0K"));
  EXPECT_TRUE(info.portalThumbnailUrl().isEmpty()) << "no portalThumbnail";
  // The user nested in the portal's description gets its URL from the description's own setPortal;
  // nobody calls it on that user.
  EXPECT_EQ(info.user().thumbnailUrl().path(), base + "/community/users/ann/info/me.png");
  EXPECT_EQ(user.thumbnailUrl().path(), base + "/community/users/ann/info/me.png");
  EXPECT_EQ(token_of(user.thumbnailUrl()), QStringLiteral("T0K"));
  EXPECT_EQ(token_of(item.thumbnailUrl()), QStringLiteral("T0K"));

  // A description without a user still gets one holding its thumbnail URL.
  PortalInfo bare;
  bare.setPortal(&portal);
  // The exact key list shows that the added user holds nothing besides the URL, in particular no
  // invented name.
  EXPECT_EQ(bare.user().toVariantMap().keys(), QStringList{"thumbnailUrl"});
  // Without an id or a name there is nothing to point at.
  PortalItemInfo no_id;
  no_id.setThumbnail(QStringLiteral("t.png"));
  no_id.setPortal(&portal);
  EXPECT_TRUE(no_id.contains(QStringLiteral("thumbnailUrl")));
  EXPECT_TRUE(no_id.thumbnailUrl().isEmpty());
  PortalUserInfo nameless;
  nameless.setThumbnail(QStringLiteral("t.png"));
  nameless.setPortal(&portal);
  EXPECT_TRUE(nameless.thumbnailUrl().isEmpty());
}

// Names come from the portal's answers: each is one path segment of the
// thumbnail URL, whatever it holds, and a dot segment gives no URL at all.
TEST(Portal_descriptions, thumbnail_urls_keep_each_name_inside_its_own_path_segment)
{
  // The base address already holds an encoded blank. It has to come out as %20 again and not be
  // encoded a second time as %2520.
  Portal portal(QStringLiteral("https://portal.example/my%20maps"), nullptr);
  portal.setToken(QStringLiteral("T0K"));
  const QString rest = QStringLiteral("/my%20maps/sharing/rest");
  struct Case {
    const char* id;
    const char* thumbnail;
    const char* path; // below rest, encoded; empty: no URL
  };
  // An id is encoded as a whole, so "a/.." becomes the single segment a%2F.. and is allowed, while
  // ".." alone gives no URL. A thumbnail is split at its slashes first: "thumbnail/100% off.png"
  // keeps the slash and becomes thumbnail/100%25%20off.png, and a "." or ".." between slashes
  // rejects the whole name. Three dots, a leading dot and an empty segment are ordinary names.
  const Case cases[] = {
      {"a/b", "t.png", "/info/t.png"},
      {"a?b", "t#1.png", "/info/t%231.png"},
      {"50%", "thumbnail/100% off.png", "/info/thumbnail/100%25%20off.png"},
      {"..", "t.png", ""},
      {"i1", "../../../portals/self", ""},
      {"i1", "./t.png", ""},
      {"i1", "thumbnail/..", ""},
      {"i1", "thumbnail/.", ""},
      {".", "t.png", ""},
      {"a/..", "t.png", "/info/t.png"},
      {"i1", ".../.t/t..", "/info/.../.t/t.."},
      {"i1", "thumbnail//t.png", "/info/thumbnail//t.png"},
  };
  // Percent-encodes the slash as well, turning "a/b" into a%2Fb. Dots stay as they are, which is
  // why encoding alone cannot disarm a dot segment.
  auto encoded_name = [](const char* name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(name)));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.thumbnail);
    const QString id = QString::fromUtf8(c.id);
    const QString thumbnail = QString::fromUtf8(c.thumbnail);
    PortalItemInfo item;
    item.setItemId(id);
    item.setThumbnail(thumbnail);
    item.setPortal(&portal);
    PortalUserInfo user;
    user.setUsername(id);
    user.setThumbnail(thumbnail);
    user.setPortal(&portal);
    Gavlin::PortalGroupInfo group;
    // The group is filled from JSON, and QJsonDocument does the quoting, so a name needs no
    // escaping by hand.
    group.fromJson(QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id}, {"thumbnail", thumbnail}}).toJson()));
    group.setPortal(&portal);
    // Item, user and group follow the same rules and differ only in the path before the id, so
    // each case runs against the three.
    const std::pair<QUrl, QString> urls[] = {
        {item.thumbnailUrl(), rest + "/content/items/" + encoded_name(c.id)},
        {user.thumbnailUrl(), rest + "/community/users/" + encoded_name(c.id)},
        {group.thumbnailUrl(), rest + "/community/groups/" + encoded_name(c.id)},
    };
    for (const auto& [url, prefix] : urls) {
      if (*c.path == '\0') {
        EXPECT_TRUE(url.isEmpty()) << url.toString().toStdString();
        continue;
      }
      // Compared in encoded form, because QUrl::path() decodes by default and would show a%2Fb and
      // a/b alike.
      EXPECT_EQ(url.path(QUrl::FullyEncoded), prefix + QString::fromUtf8(c.path));
      // A "?" or "#" left unencoded in a name would end the path early and show up here as a
      // longer query or as a fragment.
      EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("token=T0K"));
      EXPECT_FALSE(url.hasFragment());
    }
  }

  PortalInfo info;
  // Both names sit in one description: "logo?.png" is encoded and gets its URL, while "../self"
  // begins with a dot segment and gets none.
  info.fromJson(QStringLiteral(R"({"thumbnail":"logo?.png","portalThumbnail":"../self"})"));
  info.setPortal(&portal);
  EXPECT_EQ(info.thumbnailUrl().path(QUrl::FullyEncoded), rest + "/portals/self/resources/logo%3F.png");
  EXPECT_TRUE(info.portalThumbnailUrl().isEmpty());
}

TEST(Portal_descriptions, an_item_extent_and_its_spatial_reference)
{
  PortalItemInfo item;
  // The corner form is [[xMin,yMin],[xMax,yMax]], so -10.5 is the left edge and 40.25 the top one.
  item.fromJson(QStringLiteral(R"({"extent":[[-10.5,20],[30,40.25]]})"));
  const Envelope corners = item.extent();
  EXPECT_EQ(corners.xMin(), -10.5);
  EXPECT_EQ(corners.yMax(), 40.25);
  EXPECT_TRUE(item.spatialReference().isEmpty()) << "corner pairs carry none";

  item.setExtent(Envelope(1, 2, 3, 4, SpatialReference(4326)));
  EXPECT_EQ(item.extent().xMax(), 3);
  // An extent read as a list of corner pairs is written back as a map once it is set, which leaves
  // room for its spatial reference.
  EXPECT_EQ(item.toVariantMap().value(QStringLiteral("extent")).type(), QVariant::Map) << "written as an envelope";
  // The item was given no reference of its own, so 4326 is taken from the envelope.
  EXPECT_EQ(item.spatialReference().wkid(), 4326) << "the extent's";

  // Here the extent carries no reference and the item's own member supplies it.
  item.fromJson(QStringLiteral(R"({"extent":[[0,0],[1,1]],"spatialReference":{"wkid":4326}})"));
  EXPECT_EQ(item.spatialReference().wkid(), 4326);
  item.setSpatialReference(SpatialReference(2056));
  EXPECT_EQ(item.toVariantMap().value(QStringLiteral("spatialReference")).toMap().value(QStringLiteral("wkid")), 2056);
}

TEST(Portal_descriptions, an_item_carries_one_upload_content_per_member)
{
  PortalItemInfo item;
  item.setFile(QStringLiteral("roads.csv"));
  item.setFileContentPath(QStringLiteral("/data/roads.csv"));
  // Path and bytes are two sources for the same upload, so setting the bytes drops the path set
  // before. The file name is kept apart from both and survives the change.
  item.setFileContentBytes(QByteArray("a,b\n"));
  EXPECT_EQ(item.fileContentBytes(), QByteArray("a,b\n")) << "the later one wins";
  EXPECT_TRUE(item.fileContentPath().isEmpty());
  EXPECT_EQ(item.file(), QStringLiteral("roads.csv")) << "the name stays";

  item.setThumbnailContentPath(QStringLiteral("/data/t.png"));
  EXPECT_EQ(item.thumbnailContentPath(), QStringLiteral("/data/t.png"));
  item.setThumbnailContentPath(QString());
  EXPECT_TRUE(item.thumbnailContentPath().isEmpty()) << "a null path removes it";
  // Only the bytes for "file" are left: removing the thumbnail path took its whole entry out of
  // the map, not just its value.
  EXPECT_EQ(item.contentMap().keys(), QStringList{"file"});
}

} // namespace
