// The description of an image service as its REST endpoint returns it:
// texts, extents, pixel sizes, bands and their statistics, scale range and
// fields. Copies are deep.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "qt_api/envelope.h"
#include "qt_api/field.h"
#include "qt_api/image_service_parameters.h"

namespace Gavlin {

// Only declared here, so its fields can change without recompiling the code that includes this
// header.
struct Image_service_info_impl;

class ImageServiceInfo {
public:
  ImageServiceInfo();
  // Declared by hand because the unique_ptr member would otherwise leave the class without copy
  // operations.
  ImageServiceInfo(const ImageServiceInfo& other);
  // Being noexcept, it lets a std::vector move its elements when it grows instead of copying them
  // deeply.
  ImageServiceInfo(ImageServiceInfo&& other) noexcept;
  ImageServiceInfo& operator=(const ImageServiceInfo& other);
  ImageServiceInfo& operator=(ImageServiceInfo&& other) noexcept;
  // Needs its definition where Image_service_info_impl is complete, since unique_ptr cannot delete
  // an incomplete type.
  ~ImageServiceInfo();

  void fromJson(const QString& json, const QString& url);

  double currentVersion() const;
  QString serviceDescription() const;
  QString name() const;
  QString description() const;
  QString copyrightText() const;
  Envelope extent() const;
  Envelope initialExtent() const;
  // Only the initial and full extents have setters of their own.
  void setInitialExtent(const Envelope& extent);
  Envelope fullExtent() const;
  void setFullExtent(const Envelope& extent);
  double pixelSizeX() const;
  double pixelSizeY() const;
  int bandCount() const;
  PixelType pixelType() const;
  double minPixelSize() const;
  double maxPixelSize() const;
  QString serviceDataType() const;
  // Returned by value: keep the list in a variable before iterating, as iterators from two calls
  // belong to different temporaries.
  QList<double> minValues() const;
  QList<double> maxValues() const;
  QList<double> meanValues() const;
  QList<double> stdvValues() const;
  QString objectIdField() const;
  QList<Field> fields() const;
  QString url() const;
  double minScale() const;
  double maxScale() const;

  bool isEmpty() const;
  void clear();

private:
  std::unique_ptr<Image_service_info_impl> impl_;
};

} // namespace Gavlin
