// An image service drawn through its "/exportImage" operation: one image
// per view built with the layer's image options (format, pixel type,
// resampling, bands, mosaic and rendering rules).
#pragma once

#include "qt_api/dynamic_layer.h"
#include "qt_api/image_service_info.h"
#include "qt_api/image_service_parameters.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class Torvik_image_service_layer_impl;
class UserCredentials;

class TorvikImageServiceLayer : public DynamicLayer {
  Q_OBJECT
public:
  explicit TorvikImageServiceLayer(QObject* parent = nullptr);
  // Null options: the layer makes its own. Given options stay the
  // caller's.
  TorvikImageServiceLayer(const QString& url, UserCredentials* credentials, ImageServiceParameters* options,
                          QObject* parent = nullptr);
  TorvikImageServiceLayer(const QString& url, QObject* parent = nullptr);
  ~TorvikImageServiceLayer() override;

  // Only while uninitialised.
  void setUrl(const QString& url);
  LayerLegendInfoCollection legend() override;

  ImageServiceInfo serviceInfo() const;
  ImageServiceParameters* options() const;
  int bandCount() const;
  double pixelSizeX() const;
  double pixelSizeY() const;
  PixelType pixelType() const;
  QList<double> minValues() const;
  QList<double> maxValues() const;
  QList<double> meanValues() const;
  QList<double> stdvValues() const;

  QList<int> bandIds() const;
  // Once initialised, throws Exception for more ids than bands or an id
  // outside [0, band count).
  void setBandIds(const QList<int>& ids);
  int compressionQuality() const;
  // Throws Exception outside [0, 100].
  void setCompressionQuality(const int& quality);
  ImageFormat imageFormat() const;
  void setImageFormat(const ImageFormat& format);
  RSP interpolation() const;
  void setInterpolation(const RSP& interpolation);
  MosaicRule* mosaicRule() const;
  void setMosaicRule(MosaicRule* rule);
  RasterFunction* renderingRule() const;
  void setRenderingRule(RasterFunction* rule);

  bool isTimeAware() const;
  TimeInfo* timeInfo() const;
  TimeExtent* currentTimeExtent() const;
  // Not owned; asks for a new image for it.
  void setCurrentTimeExtent(TimeExtent* extent);

private:
  Torvik_image_service_layer_impl* image_impl() const;
};

} // namespace Gavlin
