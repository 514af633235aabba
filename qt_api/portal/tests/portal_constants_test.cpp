// The portal vocabulary: names follow their texts, enumeration texts read
// back exactly, and the item types convert both ways.
#include "qt_api/portal_constants.h"
#include "qt_api/portal_rest_value.h"
#include "qt_api/portal_settings.h"

#include <gtest/gtest.h>

namespace {

using Gavlin::PortalAccess;
using Gavlin::PortalConstants;
using Gavlin::PortalItemType;
using Gavlin::PortalRestValue;

// Checks constants against literal texts rather than against each other, so an edited spelling
// fails here even where reading and writing in the program would still agree.
TEST(Portal_constants, names_and_texts)
{
  // The rows favour spellings that are easy to mix up: "itemid" and "itemId" differ only in one
  // capital and are two constants, "access_token" keeps its underscore while "accessInformation"
  // does not, and "LayerPackage" is one word although "Web Mapping Application" is written with
  // spaces.
  const std::pair<const QString*, const char*> rows[] = {
      {&PortalConstants::KEY_ACCESS_INFORMATION, "accessInformation"},
      {&PortalConstants::KEY_ALL_SSL, "allSSL"},
      {&PortalConstants::KEY_ACCESS_TOKEN, "access_token"},
      {&PortalConstants::KEY_ITEMID, "itemid"},
      {&PortalConstants::KEY_ITEM_ID, "itemId"},
      {&PortalConstants::KEY_ENCODED_SERVICE_URL, "encodedServiceURL"},
      {&PortalConstants::KEY_URL_KEY, "urlKey"},
      {&PortalConstants::PATH_ADD_ITEM, "/addItem"},
      {&PortalConstants::PATH_OAUTH2, "/oauth2"},
      {&PortalConstants::PATH_REGISTER_DEVICE, "/registerDevice"},
      {&PortalConstants::VAL_ITEM_TYPE_WEB_MAPPING_APPLICATION, "Web Mapping Application"},
      {&PortalConstants::VAL_ITEM_TYPE_MICROSOFT_POWER_POINT, "Microsoft PowerPoint"},
      {&PortalConstants::VAL_ITEM_TYPE_LAYER_PACKAGE, "LayerPackage"},
      {&PortalConstants::HTTP_CONTENT_TYPE_TEXT_PLAIN_CHARSET_UTF_8, "text/plain;charset=utf-8"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(*row.first, QString::fromUtf8(row.second));
  EXPECT_EQ(PortalConstants::DEFAULT_START, 1);
  EXPECT_EQ(PortalConstants::DEFAULT_NUM, 10);
  // A quota of -1 stands for one that is not known; the descriptions return the same number when
  // the member is absent.
  EXPECT_EQ(PortalConstants::DEFAULT_STORAGE_QUOTA, -1);
}

TEST(Portal_constants, access_texts_are_exact)
{
  // The second argument is the fallback for a text that is not recognised. Private differs from
  // the expected Organization, so a fallback cannot pass for a match.
  EXPECT_EQ(PortalRestValue::stringToAccess(QStringLiteral("org"), PortalAccess::Private), PortalAccess::Organization);
  // A blank on either side, another case and the empty text all give the fallback: nothing is
  // trimmed or case-folded before the comparison.
  for (const char* text : {" org", "org ", "ORG", "Org", ""})
    EXPECT_EQ(PortalRestValue::stringToAccess(QString::fromUtf8(text), PortalAccess::Private), PortalAccess::Private)
        << '"' << text << '"';
  // Writing differs from reading: there is no fallback argument, and the value 7 comes out as
  // "public".
  EXPECT_EQ(PortalRestValue::accessToString(static_cast<PortalAccess>(7)), QStringLiteral("public"));
  EXPECT_EQ(PortalRestValue::accessToString(PortalAccess::Shared), QStringLiteral("shared"));
}

TEST(Portal_constants, item_types_convert_both_ways)
{
  // Relies on the item types being numbered from 0 to 59 without a gap, each with a text. A type
  // added at 60 needs this bound raised, and the check of 60 below moved with it.
  for (int value = 0; value < 60; ++value) {
    const auto type = static_cast<PortalItemType>(value);
    const QString text = PortalRestValue::itemTypeToString(type);
    // Stops at the first value without a text, because an empty text would only read back as
    // Unknown and hide the cause.
    ASSERT_FALSE(text.isEmpty()) << value;
    const PortalItemType back = PortalRestValue::stringToItemType(text);
    // The one type that does not survive the round trip: it is written as "Feature Collection
    // Template", but that text reads back as FeatureCollection.
    if (type == PortalItemType::FeatureCollectionTemplate)
      EXPECT_EQ(back, PortalItemType::FeatureCollection) << "templates read as collections";
    else
      EXPECT_EQ(back, type) << text.toStdString();
  }
  EXPECT_EQ(PortalRestValue::itemTypeToString(PortalItemType::DesktopAddIn), QStringLiteral("Desktop Add In"));
  EXPECT_EQ(PortalRestValue::itemTypeToString(PortalItemType::ColorSet), QStringLiteral("Color Set"));
  EXPECT_EQ(PortalRestValue::itemTypeToString(PortalItemType::FeatureCollectionTemplate),
            QStringLiteral("Feature Collection Template"));
  // 60 is the first value past the loop. Unknown has no text either, so neither can be told from
  // the other once written.
  EXPECT_TRUE(PortalRestValue::itemTypeToString(static_cast<PortalItemType>(60)).isNull());
  EXPECT_TRUE(PortalRestValue::itemTypeToString(PortalItemType::Unknown).isNull());
  EXPECT_EQ(PortalRestValue::stringToItemType(QStringLiteral("LayerPackage")), PortalItemType::LayerPackage);
  EXPECT_EQ(PortalRestValue::stringToItemType(QStringLiteral("Layer Package")), PortalItemType::Unknown);
  EXPECT_EQ(PortalRestValue::stringToItemType(QString()), PortalItemType::Unknown);
}

TEST(Portal_constants, other_enumerations_without_texts_are_written_as_null)
{
  using Gavlin::PortalFileType;
  // A null string, not an empty one, is what makes the member below come out as JSON null instead
  // of "".
  EXPECT_TRUE(PortalRestValue::fileTypeToString(PortalFileType::TilePackage).isNull());
  PortalRestValue value;
  value[QStringLiteral("filetype")].fromFileType(PortalFileType::TilePackage);
  EXPECT_EQ(value.toJson(), QStringLiteral("{\"filetype\":null}"));
  // Writes over the same member, so the earlier null is replaced and the type can be read back.
  value[QStringLiteral("filetype")].fromFileType(PortalFileType::Shapefile);
  EXPECT_EQ(value[QStringLiteral("filetype")].toFileType(), PortalFileType::Shapefile);
  EXPECT_EQ(PortalRestValue::stringToMode(QStringLiteral("singletenant")), Gavlin::PortalMode::SingleTenant);
  // The capital alone makes this Unknown; status texts are matched exactly, like the access texts.
  EXPECT_EQ(PortalRestValue::stringToStatus(QStringLiteral("Completed")), Gavlin::PortalStatus::Unknown);
  EXPECT_EQ(PortalRestValue::statusToString(Gavlin::PortalStatus::Failed), QStringLiteral("failed"));
}

// The default address is static and shared by the whole process, so the steps depend on their
// order and the last one clears it again for other tests.
TEST(Portal_settings, the_default_portal_is_the_applications_choice)
{
  EXPECT_TRUE(PortalConstants::DEFAULT_PORTAL_URL.isEmpty()) << "no outside address is built in";
  EXPECT_TRUE(Gavlin::PortalSettings::defaultPortalUrl().isEmpty());
  // Without a scheme the address gets https, and its port and path stay as given. The plain http
  // address set next names its scheme and keeps it.
  Gavlin::PortalSettings::setDefaultPortalUrl(QStringLiteral("portal.example:7443/maps"));
  EXPECT_EQ(Gavlin::PortalSettings::defaultPortalUrl(), QStringLiteral("https://portal.example:7443/maps"));
  Gavlin::PortalSettings::setDefaultPortalUrl(QStringLiteral("http://intranet.example"));
  EXPECT_EQ(Gavlin::PortalSettings::defaultPortalUrl(), QStringLiteral("http://intranet.example"));
  Gavlin::PortalSettings::setDefaultPortalUrl(QString());
  EXPECT_TRUE(Gavlin::PortalSettings::defaultPortalUrl().isEmpty());
}

} // namespace
