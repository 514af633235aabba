// The portal's records over answers a portal (or anything posing as one)
// may send: random documents of the members the records read, with values
// of every kind where each expects one (wrong types, huge, negative and
// non-finite numbers, odd strings, deep nesting), and real answers cut
// short or with bytes changed. A mutation test driven by a fixed seed, not
// a fuzzer: Qt's classes under libFuzzer would need a second build of the
// public API. Every accessor must answer under the address checker, and a
// record written back as JSON must read back to the same text.
#include "qt_api/json_conversion.h"
#include "qt_api/portal.h"
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_rest_value.h"
#include "qt_api/portal_user_info.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace Gavlin;

// The members the records read, and some they do not.
const char* const member_names[] = {"id",
                                    "title",
                                    "owner",
                                    "created",
                                    "modified",
                                    "thumbnail",
                                    "access",
                                    "tags",
                                    "extent",
                                    "size",
                                    "numViews",
                                    "avgRating",
                                    "type",
                                    "typeKeywords",
                                    "url",
                                    "spatialReference",
                                    "user",
                                    "username",
                                    "fullName",
                                    "role",
                                    "email",
                                    "isInvitationOnly",
                                    "userMembership",
                                    "defaultExtent",
                                    "helperServices",
                                    "rotatorPanels",
                                    "portalMode",
                                    "supportsOAuth",
                                    "results",
                                    "total",
                                    "start",
                                    "num",
                                    "nextStart",
                                    "wkid",
                                    "xmin",
                                    "ymin",
                                    "xmax",
                                    "ymax",
                                    "memberType",
                                    "portalThumbnail",
                                    "maxTokenExpirationMinutes",
                                    "homePageFeaturedContentCount",
                                    "availableCredits",
                                    "x"};

// These go into the documents as they stand, so the quotes and escapes of a JSON string are part
// of each text. The integers sit at and just past the 32- and 64-bit limits, and 1e309 is past
// what a double holds. The bare NaN is not JSON, so a document that draws it is malformed as a
// whole, while the quoted one is an ordinary string.
const char* const scalar_texts[] = {"0",
                                    "-1",
                                    "2147483647",
                                    "2147483648",
                                    "-2147483649",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "-9223372036854775809",
                                    "1e308",
                                    "1e309",
                                    "-1e309",
                                    "NaN",
                                    "4.9e-324",
                                    "-0",
                                    "0.5",
                                    "1e-400",
                                    "true",
                                    "false",
                                    "null",
                                    "\"\"",
                                    "\"public\"",
                                    "\"private\"",
                                    "\"org\"",
                                    "\"shared\"",
                                    "\"Web Map\"",
                                    "\"a b,c\"",
                                    "\"\\u0000\"",
                                    "\"\\ud83d\\ude00\"",
                                    "\"\\\"quoted\\\"\"",
                                    "\"../../x.png\"",
                                    "\"http://h/p?q=1#f\"",
                                    "\"%zz\"",
                                    "\"\\\\\"",
                                    "\"\\n\\t\"",
                                    "\"1609459200000\"",
                                    "\"-5\"",
                                    "\"NaN\""};

// Documents are joined as text rather than written by a JSON library, which lets them hold what a
// writer would not give: repeated members, numbers out of range and bare NaN. document() starts
// object(), which calls value() for each member, and value() calls object() or itself one level
// deeper until its depth limit.
class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  std::string document() { return object(0); }

private:
  // The distribution includes both ends, hence count - 1. count must be at least 1, since 0 - 1
  // wraps to the largest size_t and the index would leave the array.
  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

  std::string value(int depth)
  {
    // The depth limit ends the recursion: past depth 6 only kinds 0 to 3 can be drawn, and those
    // are all scalars. Up to there half the draws are scalars, a quarter objects, an eighth lists
    // and an eighth bare nesting. An object made at depth 6 is object(7), whose members are then
    // all scalars.
    const std::size_t kind = pick(depth > 6 ? 4 : 8);
    if (kind < 4)
      return scalar_texts[pick(sizeof(scalar_texts) / sizeof(scalar_texts[0]))];
    if (kind < 6)
      return object(depth + 1);
    if (kind == 6) {
      // Corner pairs, a list of records or of texts.
      std::string out = "[";
      // Zero to three elements, so the empty list comes up too. Two elements that are lists
      // themselves give the shape of an extent, [[x,y],[x,y]].
      const std::size_t count = pick(4);
      for (std::size_t i = 0; i < count; ++i)
        out += (i ? "," : "") + value(depth + 1);
      return out + "]";
    }
    // Deep nesting, past what any record reads.
    const std::size_t levels = 1 + pick(600);
    // With 3 levels this is [[[]]]. The brackets are written in one go, so they neither recurse
    // here nor count towards the depth limit.
    return std::string(levels, '[') + std::string(levels, ']');
  }

  std::string object(int depth)
  {
    std::string out = "{";
    // Zero to 23 members at the top, where the records look first, and at most five in a nested
    // object, which keeps the documents from growing out of hand. Names are drawn independently,
    // so one object may hold the same member twice with different values.
    const std::size_t count = pick(depth == 0 ? 24 : 6);
    for (std::size_t i = 0; i < count; ++i) {
      out += i ? "," : "";
      out += '"';
      out += member_names[pick(sizeof(member_names) / sizeof(member_names[0]))];
      // The depth is passed on unchanged because value() already added one when it asked for this
      // object. The names need no escaping, as the table holds plain letters only.
      out += "\":" + value(depth);
    }
    return out + "}";
  }

  // Every draw moves this on, so a document depends on all those made before it. To get the
  // document of a later round again, the earlier ones must be generated first, and an added or
  // removed pick() changes everything after it.
  std::mt19937 random_;
};

// The coordinates are only read here and not compared, so the default precision of arg, six
// significant digits, does no harm.
QString envelope_text(const Envelope& e)
{
  return QStringLiteral("%1 %2 %3 %4").arg(e.xMin()).arg(e.yMin()).arg(e.xMax()).arg(e.yMax());
}

// Every accessor of each record, under the address checker; the texts they
// give are gathered so that none of the calls can be left out.
template <class Record>
QStringList read_all(const Record& r);

// The template above has no body, so a record kind without a specialization of its own fails to
// link instead of going unread. An accessor added to a record is tested only once it is listed in
// that record's specialization.
template <>
QStringList read_all(const PortalItemInfo& r)
{
  return {r.spatialReference().toJson(),
          QString::number(r.fileContentBytes().size()),
          r.fileContentPath(),
          r.fileContentText(),
          QString::number(r.thumbnailContentBytes().size()),
          r.thumbnailContentPath(),
          QString::number(static_cast<int>(r.access())),
          r.accessInformation(),
          QString::number(r.avgRating()),
          QString::number(r.commentsEnabled()),
          r.created().toString(),
          r.culture(),
          r.description(),
          envelope_text(r.extent()),
          r.file(),
          r.itemId(),
          r.licenseInfo(),
          r.modified().toString(),
          r.name(),
          QString::number(r.numComments()),
          QString::number(r.numRatings()),
          QString::number(r.numViews()),
          r.owner(),
          r.ownerFolder(),
          QString::number(r.size()),
          r.snippet(),
          r.tags().join(','),
          r.thumbnail(),
          r.thumbnailUrl().toString(),
          r.title(),
          QString::number(static_cast<int>(r.itemType())),
          r.typeKeywords().join(','),
          r.url()};
}

template <>
QStringList read_all(const PortalGroupInfo& r)
{
  // The membership is a variant of whatever shape the answer gave, so it is written as JSON, which
  // walks its nested values too.
  return {r.groupId(),
          r.title(),
          r.owner(),
          r.snippet(),
          r.description(),
          r.tags().join(','),
          r.phone(),
          QString::number(static_cast<int>(r.access())),
          QString::number(r.isInvitationOnly()),
          r.created().toString(),
          r.modified().toString(),
          r.thumbnail(),
          r.thumbnailUrl().toString(),
          variant_to_json(r.userMembership())};
}

// This has to stay above the PortalInfo specialization, which calls it: a specialization must be
// declared before its first use.
template <>
QStringList read_all(const PortalUserInfo& r)
{
  return {QString::number(static_cast<int>(r.access())),
          r.created().toString(),
          r.culture(),
          r.description(),
          r.email(),
          r.fullName(),
          r.modified().toString(),
          r.orgId(),
          r.preferredView(),
          r.region(),
          r.role(),
          r.tags().join(','),
          r.thumbnail(),
          r.thumbnailUrl().toString(),
          r.username()};
}

template <>
QStringList read_all(const PortalInfo& r)
{
  // The signed-in user is a record inside the portal's, so its accessors are asked as well, here
  // with whatever value the answer had in that place.
  QStringList texts = read_all(r.user());
  texts << QString::number(static_cast<int>(r.access())) << QString::number(r.allSSL())
        << QString::number(r.availableCredits()) << r.basemapGalleryGroupQuery() << QString::number(r.canSearchPublic())
        << QString::number(r.canSharePublic()) << r.colorSetsGroupQuery() << QString::number(r.commentsEnabled())
        << r.created().toString() << r.culture() << r.customBaseUrl() << variant_to_json(r.defaultBasemap())
        << envelope_text(r.defaultExtent()) << r.description() << r.featuredItemsGroupQuery()
        << variant_to_json(r.helperServices()) << r.homePageFeaturedContent()
        << QString::number(r.homePageFeaturedContentCount()) << r.organizationId() << QString::number(r.isPortal())
        << r.ipCntryCode() << r.layerTemplatesGroupQuery() << QString::number(r.maxTokenExpirationMinutes())
        << r.modified().toString() << r.name() << variant_to_json(r.rotatorPanels()) << r.portalHostname()
        << QString::number(static_cast<int>(r.portalMode())) << r.portalName() << r.portalThumbnail()
        << r.portalThumbnailUrl().toString() << r.region() << QString::number(r.showHomePageDescription())
        << QString::number(r.supportsHostedServices()) << QString::number(r.supportsOAuth()) << r.symbolSetsGroupQuery()
        << r.templatesGroupQuery() << r.thumbnail() << r.thumbnailUrl().toString() << r.urlKey();
  return texts;
}

// Reads the text into the record, asks every accessor, then the thumbnail
// links a signed-in portal adds; the record's JSON must read back the same.
template <class Record>
void exercise(const QString& text, Portal& portal)
{
  Record record;
  record.fromJson(text);
  read_all(record);
  // The first read sees the record as the answer left it. Setting the portal stores a thumbnail
  // link as parts only, and its URL is put together when the second read asks for it, so without
  // that read the joining of odd names would go untested.
  record.setPortal(&portal);
  read_all(record);
  // Written after the portal is set, so the JSON covers the link member as well.
  const QString written = record.toJson();
  Record again;
  again.fromJson(written);
  // The comparison is between two written texts, not with the input, which may be malformed or
  // repeat a member and so could not come back unchanged. On a failure the first 300 characters of
  // the input are shown.
  EXPECT_EQ(again.toJson(), written) << text.left(300).toStdString();
}

// A search answer: its results read as each kind of record.
void exercise_results(const QString& text, Portal& portal)
{
  PortalRestValue answer;
  answer.fromJson(text);
  // The same results are read as items, groups and users in turn, so each kind also meets members
  // meant for another. Only the items get the portal here; exercise() sets it on a group and a
  // user.
  for (PortalItemInfo& item : answer[PortalConstants::KEY_RESULTS].toList<PortalItemInfo>()) {
    item.setPortal(&portal);
    read_all(item);
  }
  for (const PortalGroupInfo& group : answer[PortalConstants::KEY_RESULTS].toList<PortalGroupInfo>())
    read_all(group);
  for (const PortalUserInfo& user : answer[PortalConstants::KEY_RESULTS].toList<PortalUserInfo>())
    read_all(user);
}

void exercise_all(const std::string& utf8, Portal& portal)
{
  // The size is passed because a changed answer may hold a zero byte, at which a conversion
  // without it would stop. A byte such as 0xff, which is not valid UTF-8, becomes the replacement
  // character.
  const QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  exercise<PortalItemInfo>(text, portal);
  exercise<PortalGroupInfo>(text, portal);
  exercise<PortalUserInfo>(text, portal);
  exercise<PortalInfo>(text, portal);
  exercise_results(text, portal);
}

const std::string real_answers[] = {
    R"({"total":2,"start":1,"num":10,"nextStart":-1,"results":[{"id":"a1b2","owner":"me",)"
    R"("created":1609459200000,"title":"Caf\u00e9 map","tags":["x","y"],"extent":[[-118.5,33.7],)"
    R"([-117.9,34.3]],"numViews":12,"size":-1,"access":"public","thumbnail":"thumbnail/t.png"},)"
    R"({"id":"c3","type":"Web Map","typeKeywords":[],"spatialReference":null,"avgRating":4.5}]})",
    R"({"id":"g1","title":"Group","isInvitationOnly":false,"owner":"o","thumbnail":"t.png",)"
    R"("modified":1.6e12,"userMembership":{"username":"u","memberType":"owner"}})",
    R"({"name":"P","user":{"username":"u","fullName":"U \"q\"","role":"org_admin","thumbnail":"me.png",)"
    R"("privileges":["a"],"storageUsage":12345678901},"supportsOAuth":true,"portalThumbnail":"p.png",)"
    R"("defaultExtent":{"xmin":-1e7,"ymin":-5e6,"xmax":1e7,"ymax":5e6,"spatialReference":{"wkid":102100}}})",
};

TEST(Portal_answers, random_documents_read_write_and_read_back)
{
  Portal portal(QStringLiteral("https://portal.example/maps"), nullptr);
  // Needed for the user's link: with an empty token set_portal_links() returns before it sets one.
  portal.setToken(QStringLiteral("T0K"));
  Generator generator(20270104);
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    exercise_all(generator.document(), portal);
    // EXPECT_EQ lets the test go on, so this stops it after the first document that fails; the
    // trace above gives its round.
    if (HasFailure())
      return;
  }
}

// Every cut of each real answer, and each with one byte changed at a time
// to the characters that break a document's structure.
TEST(Portal_answers, cut_and_changed_answers_read_write_and_read_back)
{
  Portal portal(QStringLiteral("https://portal.example/maps"), nullptr);
  portal.setToken(QStringLiteral("T0K"));
  // Eleven single characters and no closing zero, so sizeof is their number.
  const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '\0', '9', '\xff'};
  for (const std::string& answer : real_answers) {
    // Runs from the empty text to the answer without its last byte, the closing brace.
    for (std::size_t size = 0; size < answer.size(); ++size)
      exercise_all(answer.substr(0, size), portal);
    for (std::size_t at = 0; at < answer.size(); at += 3) {
      std::string changed = answer;
      // Steps of 3 share no factor with the 11 replacements, so eleven steps in a row use each of
      // them once: positions 0, 3, 6, 9 and 12 take entries 0, 3, 6, 9 and 1.
      changed[at] = replacements[at % sizeof(replacements)];
      exercise_all(changed, portal);
    }
    // Checked once per answer, so all failing cuts and changes of one answer are reported before
    // the test stops.
    if (HasFailure())
      return;
  }
}

} // namespace
