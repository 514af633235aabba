// QML's face of a tile cache export request: the area, the levels or
// scales, and whether to pack or recompress. initialize() takes the area
// and the levels from a map service description.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/export_tile_cache_parameters.h>

#include <QVariant>

class QmlGeometry;
class QmlMapServiceInfo;

class QmlExportTileCacheParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(
      bool createAsTilePackage READ createAsTilePackage WRITE setCreateAsTilePackage NOTIFY createAsTilePackageChanged)
  Q_PROPERTY(QmlGeometry* extent READ extent WRITE setExtent NOTIFY extentChanged)
  Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
  Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
  Q_PROPERTY(int minLevelOfDetail READ minLevelOfDetail WRITE setMinLevelOfDetail NOTIFY minLevelOfDetailChanged)
  Q_PROPERTY(int maxLevelOfDetail READ maxLevelOfDetail WRITE setMaxLevelOfDetail NOTIFY maxLevelOfDetailChanged)
  Q_PROPERTY(
      bool recompressTileCache READ recompressTileCache WRITE setRecompressTileCache NOTIFY recompressTileCacheChanged)
  Q_PROPERTY(int recompressionQuality READ recompressionQuality WRITE setRecompressionQuality NOTIFY
                 recompressionQualityChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlExportTileCacheParameters(QObject* parent = nullptr);
  QmlExportTileCacheParameters(const Gavlin::ExportTileCacheParameters& parameters, QObject* parent);

  const Gavlin::ExportTileCacheParameters& rtParameters() const { return parameters_; }
  static Gavlin::ExportTileCacheParameters rtExportTileCacheParameters(const QVariant& value);

  QString toJsonString() const override { return parameters_.toJson(); }
  QVariantMap json() const override { return parameters_.generateRequestParams(); }
  void setJson(const QVariantMap& json) override;

  bool createAsTilePackage() const { return parameters_.isCreateAsTilePackage(); }
  void setCreateAsTilePackage(bool value);
  QmlGeometry* extent() const;
  void setExtent(QmlGeometry* extent);
  double minScale() const { return parameters_.minScale(); }
  void setMinScale(double scale);
  double maxScale() const { return parameters_.maxScale(); }
  void setMaxScale(double scale);
  int minLevelOfDetail() const { return parameters_.minLevelOfDetail(); }
  void setMinLevelOfDetail(int level);
  int maxLevelOfDetail() const { return parameters_.maxLevelOfDetail(); }
  void setMaxLevelOfDetail(int level);
  bool recompressTileCache() const { return parameters_.recompressTileCache(); }
  void setRecompressTileCache(bool value);
  int recompressionQuality() const { return parameters_.recompressionQuality(); }
  void setRecompressionQuality(int quality);

  // The service's full extent and the lowest and highest level of its
  // tiling scheme (99999999 and -99999999 when it has none); nothing for
  // null or an empty description.
  Q_INVOKABLE void initialize(QmlMapServiceInfo* mapServiceInfo);

signals:
  void createAsTilePackageChanged();
  void levelsChanged();
  void extentChanged();
  void minScaleChanged();
  void maxScaleChanged();
  void minLevelOfDetailChanged();
  void maxLevelOfDetailChanged();
  void recompressTileCacheChanged();
  void recompressionQualityChanged();

private:
  Gavlin::ExportTileCacheParameters parameters_;
};
