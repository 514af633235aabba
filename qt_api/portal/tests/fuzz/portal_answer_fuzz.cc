// Fuzz target: bytes read as a portal's answer, the way a finished request
// reads one, and then through the records an answer becomes (portal, item,
// user, group, folder and resource descriptions, and a search page's
// results read as blocks and given their thumbnail links, and the sign-in
// and token replies). Every typed read
// of every member, at every depth the records reach, must neither crash nor
// trip a sanitizer whatever type, size or text the server put there; the
// search page must hold the records the plain reader reads, and the answer
// written as JSON must read back.
#include "portal_map_held_record.h"
#include "portal_oauth.h"
#include "portal_sign_in_requests.h"

#include "qt_api/json_conversion.h"
#include "qt_api/portal.h"
#include "qt_api/portal_folder_info.h"
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_resource_info.h"
#include "qt_api/portal_rest_value.h"
#include "qt_api/portal_search.h"
#include "qt_api/portal_user_info.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Gavlin;

namespace {

void fail(const char* what)
{
  std::fprintf(stderr, "portal_answer_fuzz: %s\n", what);
  std::abort();
}

// Every typed read of one member, and of its members to a few levels down:
// a record reads its members at fixed names, but a server may put any value
// at any of them.
void read_all(const PortalRestValue& value, int depth)
{
  (void)value.toString();
  (void)value.toBool();
  (void)value.toInt(7);
  (void)value.toDouble();
  (void)value.toLongLong();
  (void)value.toDateTime();
  (void)value.toUrl();
  (void)value.toStringList();
  (void)value.toEnvelope();
  (void)value.toAccess();
  (void)value.toFileType();
  (void)value.toItemType();
  (void)value.toMode();
  (void)value.toStatus();
  (void)value.isEmpty();
  (void)PortalRestValue::variantToSpatialReference(value.toVariant());
  (void)value.toList<PortalItemInfo>().size();
  if (depth == 0)
    return;
  const QVariantMap map = value.toVariantMap();
  for (auto i = map.constBegin(); i != map.constEnd(); ++i)
    read_all(value.item(i.key()), depth - 1);
}

template <typename Record>
void read_record(const QVariantMap& answer)
{
  Record record;
  record.fromVariantMap(answer);
  read_all(record, 2);
  (void)record.toJson();
}

// A search whose answer is set here rather than sent for.
template <typename Search>
class Answered : public Search {
public:
  using Search::Search;
  void answer(const std::string& bytes)
  {
    QVariantMap answer;
    Json_block_list records;
    records.name = PortalConstants::KEY_RESULTS;
    records.spare = 1;
    if (!json_utf8_to_variant_map(answer, bytes, records))
      fail("the block reader refused what the map reader read");
    this->responseValues() = PortalRestValue(answer);
    if (records.read)
      Portal_map_held_record::set_blocks(this->responseValues(), records.name, std::move(records.blocks));
    this->updateResponseValues();
  }
};

// A thumbnail link is the portal's URL with a path under folder: the
// record's id (or name) one segment, "info", then the thumbnail name's
// segments; whatever those hold, the link keeps the portal's host, has the
// token as its only query and no fragment, and holds no dot segment a
// server would resolve elsewhere.
void check_link(const QUrl& link, const QString& folder, const QString& thumbnail)
{
  if (link.isEmpty())
    return;
  if (link.scheme() != QLatin1String("https") || link.host() != QLatin1String("portal.test") || link.port() != -1 ||
      !link.userInfo().isEmpty())
    fail("a thumbnail link names another server");
  if (link.query(QUrl::FullyEncoded) != QLatin1String("token=t0ken") || link.hasFragment())
    fail("a thumbnail link has another query or a fragment");
  const QString path = link.path(QUrl::FullyEncoded);
  const QString prefix = QStringLiteral("/gis") + folder + QLatin1Char('/');
  if (!path.startsWith(prefix))
    fail("a thumbnail link leaves its folder");
  const QStringList segments = path.mid(prefix.size()).split(QLatin1Char('/'));
  if (segments.size() != 2 + thumbnail.count(QLatin1Char('/')) + 1 || segments.at(1) != QLatin1String("info"))
    fail("a thumbnail link has other segments than its names");
  for (const QString& segment : segments)
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
      fail("a thumbnail link holds a dot segment");
}

template <typename Search>
void read_page(Portal* portal, const std::string& bytes, int records, const QString& folder)
{
  Answered<Search> search;
  search.setPortal(portal);
  search.answer(bytes);
  const auto results = search.results();
  if (results.size() != records)
    fail("a search page holds other records than the answer");
  for (const auto& result : results) {
    read_all(result, 1);
    check_link(result.thumbnailUrl(), folder, result.thumbnail());
  }
  (void)search.totalResults();
  (void)search.nextStart();
  (void)search.start();
}

// The sign-in replies: the portal's root and authentication information,
// a generated token and an OAuth token (flat or inside "deviceToken").
void read_sign_in(const QVariantMap& answer)
{
  Portal_check_root root;
  root.responseValues() = PortalRestValue(answer);
  (void)root.currentVersion();
  Portal_check_auth_info auth;
  auth.responseValues() = PortalRestValue(answer);
  (void)auth.tokenServicesUrl();
  (void)auth.owningSystemUrl();
  (void)auth.isTokenBasedSecurity();
  Portal_generate_token token;
  token.responseValues() = PortalRestValue(answer);
  (void)token.token();
  (void)token.expires();
  (void)token.ssl();
  Portal_generate_oauth_token oauth;
  oauth.responseValues() = PortalRestValue(answer);
  (void)oauth.accessToken();
  (void)oauth.tokenType();
  (void)oauth.refreshToken();
  (void)oauth.username();
  (void)oauth.expiresIn();
  (void)oauth.ssl();
  (void)oauth.deviceId();
  oauth.setDeviceId(QStringLiteral("d"));
  oauth.setAccessToken(QStringLiteral("a"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static int argc = 1;
  static char name[] = "portal_answer_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  (void)application;

  QVariantMap answer;
  if (!json_utf8_to_variant_map(answer, std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  const PortalRestValue values(answer);
  read_all(values, 3);
  read_record<PortalInfo>(answer);
  read_record<PortalItemInfo>(answer);
  read_record<PortalUserInfo>(answer);
  read_record<PortalGroupInfo>(answer);
  read_record<PortalFolderInfo>(answer);
  read_record<PortalResourceInfo>(answer);
  read_sign_in(answer);
  PortalItemInfo item;
  item.fromVariantMap(answer);
  (void)item.spatialReference();

  static Portal* portal = [] {
    auto* made = new Portal();
    made->setUrl(QUrl(QStringLiteral("https://portal.test/gis")));
    made->setToken(QStringLiteral("t0ken"));
    return made;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int records = answer.value(PortalConstants::KEY_RESULTS).toList().size();
  read_page<PortalSearchItems>(portal, bytes, records, QStringLiteral("/sharing/rest/content/items"));
  read_page<PortalSearchGroups>(portal, bytes, records, QStringLiteral("/sharing/rest/community/groups"));
  read_page<PortalSearchUsers>(portal, bytes, records, QStringLiteral("/sharing/rest/community/users"));

  // What a record writes reads back as an object.
  PortalRestValue copy;
  copy.fromJson(values.toJson());
  if (!answer.isEmpty() && copy.toVariantMap().isEmpty())
    fail("a written answer does not read back");
  return 0;
}
