// Export request values for QML. Plain values store and notify on a
// change; the extent always notifies, since QML hands it over as a new
// object.
#include "qml_export_tile_cache_parameters.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_map_service_info.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>

#include <qt_api/tile_info.h>

#include <climits>

using QmlTaskSupport::setChanged;
using Parameters = Gavlin::ExportTileCacheParameters;
using Self = QmlExportTileCacheParameters;

QmlExportTileCacheParameters::QmlExportTileCacheParameters(QObject* parent) : QmlObject(parent) {}

QmlExportTileCacheParameters::QmlExportTileCacheParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters)
{
}

Parameters QmlExportTileCacheParameters::rtExportTileCacheParameters(const QVariant& value)
{
  return QmlTaskSupport::parametersFrom(value, &Self::rtParameters);
}

void QmlExportTileCacheParameters::setJson(const QVariantMap& json)
{
  parameters_.fromJson(JsonUtility::toString(json));
  emit createAsTilePackageChanged();
  emit levelsChanged();
  emit extentChanged();
  emit minScaleChanged();
  emit maxScaleChanged();
  emit minLevelOfDetailChanged();
  emit maxLevelOfDetailChanged();
  emit recompressTileCacheChanged();
  emit recompressionQualityChanged();
}

void QmlExportTileCacheParameters::setCreateAsTilePackage(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isCreateAsTilePackage, &Parameters::setCreateAsTilePackage,
             &Self::createAsTilePackageChanged);
}

QmlGeometry* QmlExportTileCacheParameters::extent() const
{
  return engineOwned(QmlGeometryFactory::create(parameters_.extent(), nullptr));
}

void QmlExportTileCacheParameters::setExtent(QmlGeometry* extent)
{
  parameters_.setExtent(extent ? extent->rtGeometry() : Gavlin::Geometry());
  emit extentChanged();
}

void QmlExportTileCacheParameters::setMinScale(double scale)
{
  setChanged(this, &parameters_, scale, &Parameters::minScale, &Parameters::setMinScale, &Self::minScaleChanged);
}

void QmlExportTileCacheParameters::setMaxScale(double scale)
{
  setChanged(this, &parameters_, scale, &Parameters::maxScale, &Parameters::setMaxScale, &Self::maxScaleChanged);
}

void QmlExportTileCacheParameters::setMinLevelOfDetail(int level)
{
  setChanged(this, &parameters_, level, &Parameters::minLevelOfDetail, &Parameters::setMinLevelOfDetail,
             &Self::minLevelOfDetailChanged);
}

void QmlExportTileCacheParameters::setMaxLevelOfDetail(int level)
{
  setChanged(this, &parameters_, level, &Parameters::maxLevelOfDetail, &Parameters::setMaxLevelOfDetail,
             &Self::maxLevelOfDetailChanged);
}

void QmlExportTileCacheParameters::setRecompressTileCache(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::recompressTileCache, &Parameters::setRecompressTileCache,
             &Self::recompressTileCacheChanged);
}

void QmlExportTileCacheParameters::setRecompressionQuality(int quality)
{
  setChanged(this, &parameters_, quality, &Parameters::recompressionQuality, &Parameters::setRecompressionQuality,
             &Self::recompressionQualityChanged);
}

void QmlExportTileCacheParameters::initialize(QmlMapServiceInfo* mapServiceInfo)
{
  if (!mapServiceInfo || mapServiceInfo->rtMapServiceInfo().isEmpty())
    return;
  const Gavlin::MapServiceInfo& info = mapServiceInfo->rtMapServiceInfo();
  parameters_.setExtent(info.fullExtent());
  emit extentChanged();
  int lowest = 99999999;
  int highest = -99999999;
  for (const Gavlin::LOD& lod : info.tileInfo().lods()) {
    lowest = qMin(lowest, lod.level());
    highest = qMax(highest, lod.level());
  }
  setMinLevelOfDetail(lowest);
  setMaxLevelOfDetail(highest);
  qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << QStringLiteral("\"%1\"").arg(parameters_.toJson());
}
