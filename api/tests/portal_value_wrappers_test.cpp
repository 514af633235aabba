// The portal's value and parameter wrappers from QML: the setter rule and
// its exceptions, 64-bit texts, the signals of whole-value writes, the
// extent with its spatial reference, and thumbnail URLs worked out from a
// signed-in portal.
#include "portal_wrapper_fixture.h"

#include "signal_recorder.h"

#include <TorvikRuntimeLib/Portal/qml_portal_parameters.h>
#include <TorvikRuntimeLib/Portal/qml_portal_values.h>

#include <TorvikRuntimeUtilityLib/Utility/debug_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace Quenfel_test;

namespace {

using Quenfel_portal_values = Portal_wrapper_test;

// Each setter compares before it stores, so a write of the held value gives no signal. The first
// script repeats the present values, including the defaults of tags and access, and the second
// makes real changes.
TEST_F(Quenfel_portal_values, equal_writes_change_nothing_and_the_resource_text_is_its_own)
{
  auto parameters = declare<QmlPortalAddResourceParameters>(
      QStringLiteral("PortalAddResourceParameters { key: 'style.json'; text: '{\"a\":1}' }"));
  EXPECT_EQ(eval(parameters.get(), "text").toString(), QStringLiteral("{\"a\":1}"));
  eval(parameters.get(), "key = 'other.json'");
  EXPECT_EQ(eval(parameters.get(), "text").toString(), QStringLiteral("{\"a\":1}")) << "text is not the key";
  EXPECT_EQ(parameters->rtPortalAddResourceParameters().key(), QStringLiteral("other.json"));

  auto item = declare<QmlPortalItemInfo>(QStringLiteral("PortalItemInfo { title: 'Lakes'; numViews: 3 }"));
  // Recording starts after the declaration, so the initial property values are not counted. The
  // list is not cleared between the two scripts; the second check can name the full list because
  // the first found it empty.
  Signal_recorder itemSignals(item.get());
  // Enumerations by value: 2 public, 1 private; item type 3 is a CSV file.
  eval(item.get(), "title = 'Lakes'; numViews = 3; tags = []; access = 2");
  EXPECT_TRUE(itemSignals.names.isEmpty()) << itemSignals.names.join(',').toStdString();
  eval(item.get(), "title = 'Rivers'; access = 1; itemType = 3");
  // The signals come in the order of the assignments, one for each.
  EXPECT_EQ(itemSignals.names, (QStringList{"titleChanged", "accessChanged", "itemTypeChanged"}));
  // Read from the runtime value and not from the wrapper, to show that the numbers written by the
  // script arrived there as the right enumerators.
  EXPECT_EQ(item->rtPortalItemInfo().itemType(), Gavlin::PortalItemType::CSV);
  EXPECT_EQ(item->rtPortalItemInfo().access(), Gavlin::PortalAccess::Private);
}

// The first call is a real change and still gives no signal, so a binding on the mode is not told
// of it. Writing the name back to itself is the ordinary case of an equal write.
TEST_F(Quenfel_portal_values, the_portal_mode_is_stored_without_a_signal)
{
  auto info = std::unique_ptr<QmlPortalInfo>(new QmlPortalInfo(Gavlin::PortalInfo(), nullptr));
  Signal_recorder seen(info.get());
  info->setPortalMode(QmlEnums::PortalModeSingleTenant);
  info->setPortalMode(QmlEnums::PortalModeSingleTenant);
  info->setName(info->name());
  EXPECT_TRUE(seen.names.isEmpty()) << seen.names.join(',').toStdString();
  EXPECT_EQ(info->rtPortalInfo().portalMode(), Gavlin::PortalMode::SingleTenant);
}

// A script may assign any number to an enumeration; one that is none of
// its values is refused with a warning and the value held stays, where the
// portal's texts read it as another: an access of 99 or -1 was public.
TEST_F(Quenfel_portal_values, enumerations_refuse_numbers_that_are_none_of_their_values)
{
  // One row per enumeration property: make builds a fresh object, and held is a valid value that
  // has to survive the refused writes.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
    const char* property;
    int held;
  };
  // Returns a factory and not an object, so that each declaration runs inside its own case, under
  // its trace. The captured type is a string literal and outlives the factories.
  const auto declared = [this](const char* type) {
    return [this, type] { return std::unique_ptr<QObject>(declare<QObject>(QString::fromLatin1(type) + " {}")); };
  };
  const std::vector<Case> cases{
      {"item access", declared("PortalItemInfo"), "access", 1},
      {"item type", declared("PortalItemInfo"), "itemType", 3},
      {"analysis file type", declared("PortalAnalyzeParameters"), "fileType", 1},
      {"publish file type", declared("PortalPublishItemParameters"), "fileType", 0},
      {"portal access", [] { return std::make_unique<QmlPortalInfo>(Gavlin::PortalInfo(), nullptr); }, "access", 0},
      {"portal mode", [] { return std::make_unique<QmlPortalInfo>(Gavlin::PortalInfo(), nullptr); }, "portalMode", 1},
      {"user access", [] { return std::make_unique<QmlPortalUserInfo>(Gavlin::PortalUserInfo(), nullptr); }, "access",
       1},
      {"group access", [] { return std::make_unique<QmlPortalGroupInfo>(Gavlin::PortalGroupInfo(), nullptr); },
       "access", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QObject> value = c.make();
    ASSERT_TRUE(value);
    value->setProperty(c.property, c.held);
    // Makes sure that the valid value was taken; otherwise the checks below could pass on a
    // property that accepts nothing at all.
    ASSERT_EQ(value->property(c.property).toInt(), c.held);
    // The JSON is compared as well as the property, since a refused number must not reach the text
    // sent to the portal either.
    const QVariantMap json = value->property("json").toMap();
    // The recorder and the log capture are made after the valid write and anew for each case, so
    // neither signals nor warnings carry over from one case to the next.
    Signal_recorder seen(value.get());
    Log_capture log;
    // One number above the values, one below them and one that is no number. The writes go through
    // the script engine, because a C++ caller would be held to the enumeration type.
    for (const char* number : {"99", "-2", "NaN"}) {
      // The engine itself refuses some of them for some enumerations.
      evaluate(*engine_, value.get(), QString::fromLatin1(c.property) + QStringLiteral(" = ") + number);
      EXPECT_EQ(value->property(c.property).toInt(), c.held) << number;
    }
    EXPECT_EQ(value->property("json").toMap(), json);
    EXPECT_TRUE(seen.names.isEmpty()) << seen.names.join(',').toStdString();
    // A lower bound, because a number that the engine turns away itself never reaches the setter
    // and gives no such warning.
    EXPECT_GE(log.count(QStringLiteral("Invalid value:")), 2) << "99 and -2 at least";
  }
}

// Sizes beyond 32 bits cross as decimal texts; a text that is no number
// stores 0.
TEST_F(Quenfel_portal_values, sixty_four_bit_sizes_cross_as_texts)
{
  // The text given to the setter, the number then held by the runtime value, and the text read
  // back.
  struct Case {
    const char* written;
    qint64 stored;
    const char* read;
  };
  auto user = std::unique_ptr<QmlPortalUserInfo>(new QmlPortalUserInfo(Gavlin::PortalUserInfo(), nullptr));
  auto resource =
      std::unique_ptr<QmlPortalResourceInfo>(new QmlPortalResourceInfo(Gavlin::PortalResourceInfo(), nullptr));
  // 8796093022208 is 2^43, whose low 32 bits are all zero, so a conversion through 32 bits would
  // store 0 and be caught. The text "lots" stores 0 and reads back as "0", not as what was
  // written.
  for (const Case& c :
       {Case{"1024", 1024, "1024"}, Case{"8796093022208", 8796093022208, "8796093022208"}, Case{"lots", 0, "0"}}) {
    SCOPED_TRACE(c.written);
    user->setStorageQuota(QString::fromLatin1(c.written));
    resource->setSize(QString::fromLatin1(c.written));
    EXPECT_EQ(user->rtPortalUserInfo().storageQuota(), c.stored);
    EXPECT_EQ(user->storageQuota(), QLatin1String(c.read));
    EXPECT_EQ(resource->rtPortalResourceInfo().size(), c.stored);
    EXPECT_EQ(resource->size(), QLatin1String(c.read));
  }
  // The loop ended with "lots", which left the quota at 0, so writing "0" is an equal write.
  QSignalSpy quota(user.get(), &QmlPortalUserInfo::storageQuotaChanged);
  user->setStorageQuota(QStringLiteral("0"));
  EXPECT_EQ(quota.count(), 0) << "the same text";
}

// Clearing a value or replacing it whole announces a fixed list of signals for the class, whatever
// really changed. The lists differ in content and order, and the test pins them down for five
// classes.
TEST_F(Quenfel_portal_values, whole_value_writes_announce_what_each_class_announces)
{
  Gavlin::PortalServiceInfo serviceValue;
  serviceValue.fromJson(QStringLiteral(R"({"serviceurl":"https://example.test/s","jobId":"j1","size":4})"));
  auto serviceInfo = std::unique_ptr<QmlPortalServiceInfo>(new QmlPortalServiceInfo(serviceValue, nullptr));
  Signal_recorder serviceSignals(serviceInfo.get());
  serviceInfo->clear();
  // The item id and service type are announced although the JSON never set them. The general
  // signals for isEmpty, toString and json are absent here, unlike in the writes through json and
  // fromString below.
  EXPECT_EQ(serviceSignals.names, (QStringList{"encodedServiceUrlChanged", "jobIdChanged", "serviceItemIdChanged",
                                               "serviceTypeChanged", "serviceUrlChanged", "sizeChanged"}));
  EXPECT_TRUE(serviceInfo->isEmpty());

  auto parameters = declare<QmlPortalAddResourceParameters>(QStringLiteral("PortalAddResourceParameters {}"));
  Signal_recorder parameterSignals(parameters.get());
  eval(parameters.get(), "json = {key: 'k', text: 't'}");
  // The three general signals come first and the properties follow. The file is announced too,
  // although the assigned object has no such key.
  EXPECT_EQ(parameterSignals.names, (QStringList{"isEmptyChanged", "toStringChanged", "jsonChanged", "fileChanged",
                                                 "keyChanged", "textChanged"}));
  EXPECT_EQ(parameters->key(), QStringLiteral("k"));

  auto group = std::unique_ptr<QmlPortalGroupInfo>(new QmlPortalGroupInfo(Gavlin::PortalGroupInfo(), nullptr));
  Signal_recorder groupSignals(group.get());
  group->fromString(QStringLiteral(R"({"id":"g1","title":"Team"})"));
  // The three general signals plus one for each of 14 properties, although the text sets only the
  // id and the title. A property added to the class with its own signal changes this number.
  EXPECT_EQ(groupSignals.names.size(), 3 + 14);
  EXPECT_EQ(groupSignals.names.mid(0, 4),
            (QStringList{"isEmptyChanged", "toStringChanged", "jsonChanged", "accessChanged"}));
  EXPECT_EQ(groupSignals.names.last(), QStringLiteral("userMembershipChanged"));
  EXPECT_EQ(group->groupId(), QStringLiteral("g1"));

  auto item = declare<QmlPortalItemInfo>(QStringLiteral("PortalItemInfo {}"));
  Signal_recorder itemSignals(item.get());
  eval(item.get(), "json = {id: 'i1', title: 'Lakes'}");
  // The same pattern for an item: 3 general signals and 31 for its properties, 34 in all.
  EXPECT_EQ(itemSignals.names.size(), 3 + 31);
  EXPECT_EQ(item->itemId(), QStringLiteral("i1"));

  auto info = std::unique_ptr<QmlPortalInfo>(new QmlPortalInfo(Gavlin::PortalInfo(), nullptr));
  Signal_recorder infoSignals(info.get());
  info->setJson(QVariantMap{{QStringLiteral("name"), QStringLiteral("Local")}});
  // This class stops after the general signals. The name has changed, but a binding on it is not
  // evaluated again by this write.
  EXPECT_EQ(infoSignals.names, (QStringList{"isEmptyChanged", "toStringChanged", "jsonChanged"}));
  EXPECT_EQ(info->name(), QStringLiteral("Local")) << "read although not announced";
}

// The item keeps one spatial reference next to its extent, and assigning an envelope replaces
// both. The reference can also be set or reset without any extent.
TEST_F(Quenfel_portal_values, the_extent_brings_its_spatial_reference)
{
  auto item = declare<QmlPortalItemInfo>(
      QStringLiteral("PortalItemInfo { property var box: Envelope { xMin: 1; yMin: 2; xMax: 3; yMax: 4; "
                     "spatialReference: SpatialReference { wkid: 3857 } } }"));
  // Recording starts after the declaration; box is a plain variant property that just holds the
  // envelope, so the item's own extent is still unset.
  Signal_recorder seen(item.get());
  eval(item.get(), "extent = box");
  EXPECT_EQ(seen.names, (QStringList{"extentChanged", "spatialReferenceChanged"}));
  EXPECT_EQ(item->rtPortalItemInfo().spatialReference().wkid(), 3857);
  EXPECT_DOUBLE_EQ(eval(item.get(), "extent.xMax").toDouble(), 3);
  // Each read makes a new wrapper, so scripts have to compare coordinates and not objects.
  EXPECT_TRUE(eval(item.get(), "extent !== extent").toBool());

  auto bare = declare<QmlPortalItemInfo>(
      QStringLiteral("PortalItemInfo { spatialReference: SpatialReference { wkid: 4326 } }"));
  ASSERT_EQ(bare->rtPortalItemInfo().spatialReference().wkid(), 4326);
  Signal_recorder bareSignals(bare.get());
  // Null does not keep the old reference: 4326 goes back to the value of a default reference, with
  // one signal and a line in the log that names the property.
  eval(bare.get(), "spatialReference = null");
  EXPECT_EQ(bareSignals.names, QStringList{"spatialReferenceChanged"});
  EXPECT_TRUE(log_->contains(QStringLiteral("propertyName=spatialReference")));
  // Compared with a default-constructed reference, so the test does not fix what number the
  // default has.
  EXPECT_EQ(bare->rtPortalItemInfo().spatialReference().wkid(), Gavlin::SpatialReference().wkid());
}

// The thumbnail URL needs the portal's address and its token, so it can be worked out only once a
// portal is set. The token then sits in the URL's query, and the rest of the test follows it
// through the dumps.
TEST_F(Quenfel_portal_values, the_portal_works_out_thumbnail_urls_that_the_log_never_shows)
{
  auto portal = signed_in_portal();
  auto user = std::unique_ptr<QmlPortalUserInfo>(new QmlPortalUserInfo(Gavlin::PortalUserInfo(), nullptr));
  user->setUsername(QStringLiteral("bob"));
  user->setThumbnail(QStringLiteral("bob.png"));
  Signal_recorder seen(user.get());
  user->setPortal(portal.get());
  // The name and the thumbnail were written before the recorder was made, so the one signal here
  // is caused by setPortal alone.
  EXPECT_EQ(seen.names, QStringList{"thumbnailUrlChanged"});
  const QUrl url = user->thumbnailUrl();
  EXPECT_EQ(url.host(), QUrl(service.base_url()).host()) << "the token goes only to the portal itself";
  EXPECT_EQ(url.port(), QUrl(service.base_url()).port());
  // Put together from the user name and the thumbnail name: bob gives the folder and bob.png the
  // last part.
  EXPECT_EQ(url.path(), QStringLiteral("/sharing/rest/community/users/bob/info/bob.png"));
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("token")), QLatin1String(token));

  // Dumps show the URL, the JSON and the text form with the token hidden.
  user->dump();
  EXPECT_TRUE(log_->contains(QStringLiteral("token=***")));
  auto info = std::unique_ptr<QmlPortalInfo>(new QmlPortalInfo(Gavlin::PortalInfo(), nullptr));
  info->setThumbnail(QStringLiteral("logo.png"));
  QSignalSpy thumbnail(info.get(), &QmlPortalInfo::thumbnailUrlChanged);
  QSignalSpy portalThumbnail(info.get(), &QmlPortalInfo::portalThumbnailUrlChanged);
  info->setPortal(portal.get());
  // Setting the portal recomputes both URLs but signals one of them, so a binding on the portal's
  // thumbnail URL needs another trigger.
  EXPECT_EQ(thumbnail.count(), 1);
  EXPECT_EQ(portalThumbnail.count(), 0) << "recomputed but not announced";
  EXPECT_FALSE(info->thumbnailUrl().isEmpty());
  // Dumps of objects with wrapper properties would make wrappers nobody
  // frees: their values go through the dump's redaction directly.
  for (const QVariant& value : {QVariant(info->json()), QVariant(info->toString()), QVariant(portal->json()),
                                QVariant::fromValue(info->thumbnailUrl())}) {
    // Two forms are joined because neither covers all the values: a map has no string form, and a
    // plain string or URL makes no JSON document.
    const QString shown = DebugUtility::redactedValue(value).toString() +
                          QString::fromUtf8(QJsonDocument::fromVariant(DebugUtility::redactedValue(value)).toJson());
    EXPECT_FALSE(shown.contains(QLatin1String(token))) << shown.toStdString();
  }
  // The token must still be in the unredacted state, or the loop above would pass without having
  // hidden anything.
  EXPECT_TRUE(portal->json().contains(QStringLiteral("token")) ||
              JsonUtility::toString(portal->json()).contains(QLatin1String(token)))
      << "the saved state keeps the token";
}

TEST_F(Quenfel_portal_values, search_parameters_and_members_are_copies)
{
  auto parameters = declare<QmlPortalSearchParameters>(
      QStringLiteral("PortalSearchParameters { query: 'lakes'; start: 11; limit: 5; sortField: 'title' }"));
  // Refers to the value inside the wrapper, so it is valid as long as parameters lives.
  const Gavlin::PortalSearchParameters& value = parameters->rtPortalSearchParameters();
  EXPECT_EQ(value.query(), QStringLiteral("lakes"));
  EXPECT_EQ(value.start(), 11);
  EXPECT_EQ(value.limit(), 5);
  EXPECT_EQ(value.sortField(), QStringLiteral("title"));

  // Members are copies, and the text form is the value's JSON (QML reaches
  // it as the property "toString", which its objects' own toString hides
  // from scripts).
  QmlPortalRestValue holder;
  holder.setJson(QVariantMap{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("a"), 1}}}});
  // item returns a new wrapper that the caller owns, hence the unique_ptr.
  std::unique_ptr<QmlPortalRestValue> member(holder.item(QStringLiteral("inner")));
  EXPECT_EQ(member->json().value(QStringLiteral("a")).toInt(), 1);
  // The member is changed to 2 while the holder keeps 1: to change a nested value, the whole outer
  // value has to be written back.
  member->setJson(QVariantMap{{QStringLiteral("a"), 2}});
  EXPECT_EQ(holder.json().value(QStringLiteral("inner")).toMap().value(QStringLiteral("a")).toInt(), 1);
  QSignalSpy text(&holder, &QmlPortalRestValue::toStringChanged);
  // Replaces the whole value and does not merge. The inner object is gone afterwards, which the
  // exact text in the last check confirms.
  holder.fromString(QStringLiteral(R"({"b":3})"));
  EXPECT_EQ(text.count(), 1);
  EXPECT_EQ(holder.json().value(QStringLiteral("b")).toInt(), 3);
  EXPECT_EQ(holder.toString(), QStringLiteral(R"({"b":3})"));
}

} // namespace
