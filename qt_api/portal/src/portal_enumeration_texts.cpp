// The portal enumerations and their texts, both ways. Texts compare whole
// and case-sensitively; a value without a text gives the null text, which
// the writers store as JSON null.
#include "qt_api/portal_rest_value.h"

#include "portal_item_type_texts.h"

namespace Gavlin {

PortalAccess PortalRestValue::stringToAccess(const QString& text, PortalAccess defaultValue)
{
  if (text == PortalConstants::VAL_ORG)
    return PortalAccess::Organization;
  if (text == PortalConstants::VAL_PRIVATE)
    return PortalAccess::Private;
  if (text == PortalConstants::VAL_PUBLIC)
    return PortalAccess::Public;
  if (text == PortalConstants::VAL_SHARED)
    return PortalAccess::Shared;
  return defaultValue;
}

QString PortalRestValue::accessToString(PortalAccess value)
{
  switch (value) {
  case PortalAccess::Organization:
    return PortalConstants::VAL_ORG;
  case PortalAccess::Private:
    return PortalConstants::VAL_PRIVATE;
  case PortalAccess::Shared:
    return PortalConstants::VAL_SHARED;
  case PortalAccess::Public:
    break;
  }
  return PortalConstants::VAL_PUBLIC;
}

PortalFileType PortalRestValue::stringToFileType(const QString& text)
{
  if (text == PortalConstants::VAL_FILE_TYPE_CSV)
    return PortalFileType::CSV;
  if (text == PortalConstants::VAL_FILE_TYPE_SHAPEFILE)
    return PortalFileType::Shapefile;
  return PortalFileType::Unknown;
}

QString PortalRestValue::fileTypeToString(PortalFileType value)
{
  switch (value) {
  case PortalFileType::CSV:
    return PortalConstants::VAL_FILE_TYPE_CSV;
  case PortalFileType::Shapefile:
    return PortalConstants::VAL_FILE_TYPE_SHAPEFILE;
  default:
    return QString();
  }
}

PortalItemType PortalRestValue::stringToItemType(const QString& text)
{
  if (text.isEmpty())
    return PortalItemType::Unknown;
  const auto& texts = portal_item_type_texts();
  for (std::size_t index = 0; index < texts.size(); ++index) {
    if (*texts[index] != text)
      continue;
    // The portal names templates of feature collections apart, but reads
    // them as the collections themselves; only writing gives the text.
    const auto type = static_cast<PortalItemType>(index);
    return type == PortalItemType::FeatureCollectionTemplate ? PortalItemType::FeatureCollection : type;
  }
  return PortalItemType::Unknown;
}

QString PortalRestValue::itemTypeToString(PortalItemType value)
{
  const int index = static_cast<int>(value);
  const auto& texts = portal_item_type_texts();
  if (index < 0 || index >= static_cast<int>(texts.size()))
    return QString();
  return *texts[static_cast<std::size_t>(index)];
}

PortalMode PortalRestValue::stringToMode(const QString& text)
{
  if (text == PortalConstants::VAL_MODE_MULTITENANT)
    return PortalMode::MultiTenant;
  if (text == PortalConstants::VAL_MODE_SINGLETENANT)
    return PortalMode::SingleTenant;
  return PortalMode::Unknown;
}

QString PortalRestValue::modeToString(PortalMode value)
{
  switch (value) {
  case PortalMode::MultiTenant:
    return PortalConstants::VAL_MODE_MULTITENANT;
  case PortalMode::SingleTenant:
    return PortalConstants::VAL_MODE_SINGLETENANT;
  default:
    return QString();
  }
}

PortalStatus PortalRestValue::stringToStatus(const QString& text)
{
  if (text == PortalConstants::VAL_PARTIAL)
    return PortalStatus::Partial;
  if (text == PortalConstants::VAL_PROCESSING)
    return PortalStatus::Processing;
  if (text == PortalConstants::VAL_FAILED)
    return PortalStatus::Failed;
  if (text == PortalConstants::VAL_COMPLETED)
    return PortalStatus::Completed;
  return PortalStatus::Unknown;
}

QString PortalRestValue::statusToString(PortalStatus value)
{
  switch (value) {
  case PortalStatus::Partial:
    return PortalConstants::VAL_PARTIAL;
  case PortalStatus::Processing:
    return PortalConstants::VAL_PROCESSING;
  case PortalStatus::Failed:
    return PortalConstants::VAL_FAILED;
  case PortalStatus::Completed:
    return PortalConstants::VAL_COMPLETED;
  default:
    return QString();
  }
}

} // namespace Gavlin
