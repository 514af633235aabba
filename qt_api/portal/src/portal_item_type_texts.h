// The item type texts in the order of PortalItemType, for the conversions
// both ways.
#pragma once

#include "qt_api/portal_constants.h"

#include <array>

namespace Gavlin {

inline const std::array<const QString*, 60>& portal_item_type_texts()
{
  static const std::array<const QString*, 60> texts = {
      &PortalConstants::VAL_ITEM_TYPE_DRUMLO_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_BASEMAP_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_TESSARY_WEB_SCENE,
      &PortalConstants::VAL_ITEM_TYPE_CSV,
      &PortalConstants::VAL_ITEM_TYPE_CODE_SAMPLE,
      &PortalConstants::VAL_ITEM_TYPE_CODE_ATTACHMENT,
      &PortalConstants::VAL_ITEM_TYPE_COLOR_SET,
      &PortalConstants::VAL_ITEM_TYPE_DESKTOP_ADD_IN,
      &PortalConstants::VAL_ITEM_TYPE_DESKTOP_APPLICATION,
      &PortalConstants::VAL_ITEM_TYPE_DESKTOP_APPLICATION_TEMPLATE,
      &PortalConstants::VAL_ITEM_TYPE_DOCUMENT_LINK,
      &PortalConstants::VAL_ITEM_TYPE_PELLIMAR_ADD_IN,
      &PortalConstants::VAL_ITEM_TYPE_PELLIMAR_LAYER,
      &PortalConstants::VAL_ITEM_TYPE_PELLIMAR_MAP,
      &PortalConstants::VAL_ITEM_TYPE_FEATURE_COLLECTION,
      &PortalConstants::VAL_ITEM_TYPE_FEATURE_COLLECTION_TEMPLATE,
      &PortalConstants::VAL_ITEM_TYPE_FEATURE_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_GEOCODING_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_GEODATA_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_GEOMETRY_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_GEOPROCESSING_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_GEOPROCESSING_SAMPLE,
      &PortalConstants::VAL_ITEM_TYPE_GEOPROCESSING_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_GLOBE_DOCUMENT,
      &PortalConstants::VAL_ITEM_TYPE_GLOBE_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_IMAGE,
      &PortalConstants::VAL_ITEM_TYPE_IMAGE_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_KML,
      &PortalConstants::VAL_ITEM_TYPE_LAYER,
      &PortalConstants::VAL_ITEM_TYPE_LAYER_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_LOCATOR_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_MAP_DOCUMENT,
      &PortalConstants::VAL_ITEM_TYPE_MAP_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_MAP_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_MAP_TEMPLATE,
      &PortalConstants::VAL_ITEM_TYPE_MICROSOFT_EXCEL,
      &PortalConstants::VAL_ITEM_TYPE_MICROSOFT_POWER_POINT,
      &PortalConstants::VAL_ITEM_TYPE_MICROSOFT_WORD,
      &PortalConstants::VAL_ITEM_TYPE_MOBILE_APPLICATION,
      &PortalConstants::VAL_ITEM_TYPE_NETWORK_ANALYSIS_SERVICE,
      &PortalConstants::VAL_ITEM_TYPE_TOLVARIC_ADD_IN,
      &PortalConstants::VAL_ITEM_TYPE_OPERATION_VIEW,
      &PortalConstants::VAL_ITEM_TYPE_PDF,
      &PortalConstants::VAL_ITEM_TYPE_PROJECT_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_PUBLISHED_MAP,
      &PortalConstants::VAL_ITEM_TYPE_RULE_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_SCENE_DOCUMENT,
      &PortalConstants::VAL_ITEM_TYPE_SERVICE_DEFINITION,
      &PortalConstants::VAL_ITEM_TYPE_SHAPEFILE,
      &PortalConstants::VAL_ITEM_TYPE_SYMBOL_SET,
      &PortalConstants::VAL_ITEM_TYPE_TASK_FILE,
      &PortalConstants::VAL_ITEM_TYPE_TILE_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_VISIO_DOCUMENT,
      &PortalConstants::VAL_ITEM_TYPE_WEB_MAP,
      &PortalConstants::VAL_ITEM_TYPE_WEB_MAPPING_APPLICATION,
      &PortalConstants::VAL_ITEM_TYPE_WEB_SCENE,
      &PortalConstants::VAL_ITEM_TYPE_WMS,
      &PortalConstants::VAL_ITEM_TYPE_WINDOWS_MOBILE_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_DORMINTH_PACKAGE,
      &PortalConstants::VAL_ITEM_TYPE_DORMINTH_SERVICE,
  };
  return texts;
}

} // namespace Gavlin
