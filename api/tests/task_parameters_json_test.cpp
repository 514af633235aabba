// JSON assignments of the task parameter wrappers: each reads the map and
// then announces its properties in its fixed order, whatever changed.
#include "signal_recorder.h"

#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_find_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_query_related_records_parameters.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quenfel_test;

namespace {

TEST(Quenfel_task_parameters, json_writes_announce_every_property_in_order)
{
  struct Case {
    const char* name;
    std::function<QmlObject*()> make;
    QVariantMap json;
    QStringList order;
  };
  const Case cases[] = {
      {"related records",
       [] { return new QmlQueryRelatedRecordsParameters; },
       {{"relationshipId", 4}, {"objectIds", "7,4294967301"}},
       {"definitionExpressionChanged", "returnGeometryChanged", "returnZChanged", "returnMChanged",
        "maxAllowableOffsetChanged", "objectIdsChanged", "outFieldsChanged", "geometryPrecisionChanged",
        "outSpatialReferenceChanged", "relationshipIdChanged", "geodatabaseVersionChanged"}},
      {"identify",
       [] { return new QmlIdentifyParameters; },
       {{"tolerance", 7}},
       {"geometryChanged", "mapExtentChanged", "layerModeChanged", "mapWidthChanged", "mapHeightChanged", "DPIChanged",
        "toleranceChanged", "geometryPrecisionChanged"}},
      {"find",
       [] { return new QmlFindParameters; },
       {{"searchText", "Oslo"}},
       {"searchTextChanged", "containsSearchTextChanged", "searchFieldsChanged", "outputSpatialRefChanged",
        "layerDefinitionsChanged", "layerIdsChanged", "returnGeometryChanged", "maxAllowableOffsetChanged",
        "geometryPrecisionChanged", "dynamicLayersChanged", "returnZChanged", "returnMChanged",
        "geodatabaseVersionChanged"}},
      {"export",
       [] { return new QmlExportTileCacheParameters; },
       {{"levels", "1;2"}},
       {"createAsTilePackageChanged", "levelsChanged", "extentChanged", "minScaleChanged", "maxScaleChanged",
        "minLevelOfDetailChanged", "maxLevelOfDetailChanged", "recompressTileCacheChanged",
        "recompressionQualityChanged"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QmlObject> parameters(c.make());
    Signal_recorder recorder(parameters.get());
    parameters->setJson(c.json);
    EXPECT_EQ(recorder.names, c.order) << c.name;
  }
  QmlQueryRelatedRecordsParameters related;
  related.setJson({{"objectIds", "7,4294967301"}, {"relationshipId", 4}});
  EXPECT_EQ(related.objectIds(), (QStringList{"7", "4294967301"}));
  EXPECT_EQ(related.relationshipId(), 4);
  QmlIdentifyParameters identify;
  identify.setJson({{"tolerance", 7}});
  EXPECT_EQ(identify.tolerance(), 7);
}

} // namespace
