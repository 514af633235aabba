// How an image service builds the image of one export: the image options
// of an image service layer, the mosaic rule (which rasters, combined how)
// and the raster function applied on the server (the rendering rule). The
// rule and the function write the JSON texts the export sends; nobody owns
// the objects the options point to.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "qt_api/object.h"
#include "qt_api/point.h"

namespace Gavlin {

class Raster_function_impl;
class Mosaic_rule_impl;
class Image_service_parameters_impl;

enum class ImageFormat { Bmp = 0, Gif, Jpg, JpgPng, Png, Png24, Png8, Tiff };
enum class PixelType { C128 = 0, C64, F32, F64, S16, S32, S8, U1, U16, U2, U32, U4, U8, NoType };
enum class RSP { BilinearInterpolation = 0, CubicConvolution, Majority, NearestNeighbor };
enum class MosaicRuleMethod { None = 0, Attribute, Center, LockRaster, Nadir, Northwest, Seamline, Viewpoint };
enum class MosaicRuleOperation { Blend = 0, First, Last, Max, Mean, Min };

class RasterFunction : public Object {
  Q_OBJECT
public:
  explicit RasterFunction(QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  RasterFunction(Raster_function_impl* impl, QObject* parent);

  Raster_function_impl* getImpl() const { return impl_; }

  QString functionName() const;
  void setFunctionName(const QString& name);
  QString arguments() const;
  void setArguments(const QString& arguments);
  QMap<QString, QVariant> argumentsAsMap() const;
  void setArgumentsAsMap(const QMap<QString, QVariant>& arguments);
  QString variableName() const;
  void setVariableName(const QString& name);

  QString toJson() const;
  QString toString() const;
  // By text; false for null.
  bool operator==(RasterFunction* other) const;

private:
  Raster_function_impl* d() const { return impl_; }
  Raster_function_impl* impl_;
};

class MosaicRule : public Object {
  Q_OBJECT
public:
  explicit MosaicRule(QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  MosaicRule(Mosaic_rule_impl* impl, QObject* parent);

  Mosaic_rule_impl* getImpl() const { return impl_; }

  bool isAscending() const;
  void setAscending(const bool& ascending);
  QList<int> lockRasterIds() const;
  void setLockRasterIds(const QList<int>& ids);
  MosaicRuleMethod method() const;
  void setMethod(const MosaicRuleMethod& method);
  QList<int> objectIds() const;
  void setObjectIds(const QList<int>& ids);
  MosaicRuleOperation operation() const;
  void setOperation(const MosaicRuleOperation& operation);
  QString sortField() const;
  void setSortField(const QString& field);
  QString sortValue() const;
  void setSortValue(const QString& value);
  Point viewpoint() const;
  void setViewpoint(const Point& point);
  QString where() const;
  void setWhere(const QString& where);

  QString toJson() const;
  QString toString() const;
  bool operator==(MosaicRule* other) const;

  static QString methodToString(MosaicRuleMethod method);
  static QString operationToString(MosaicRuleOperation operation);

private:
  Mosaic_rule_impl* d() const { return impl_; }
  Mosaic_rule_impl* impl_;
};

class ImageServiceParameters : public Object {
  Q_OBJECT
public:
  explicit ImageServiceParameters(QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  ImageServiceParameters(Image_service_parameters_impl* impl, QObject* parent);

  Image_service_parameters_impl* getImpl() const { return impl_; }

  ImageFormat format() const;
  void setFormat(const ImageFormat& format);
  bool formatSet() const;
  PixelType pixelType() const;
  void setPixelType(const PixelType& type);
  bool pixelTypeSet() const;
  RSP interpolation() const;
  void setInterpolation(const RSP& interpolation);
  bool interpolationSet() const;
  // -1: none.
  int noData() const;
  void setNoData(const int& value);
  // Values below 1 are not sent; the layer checks the range.
  int compressionQuality() const;
  void setCompressionQuality(const int& quality);
  QList<int> bandIds() const;
  void setBandIds(const QList<int>& ids);
  // Guarded: a rule deleted by its owner reads as none.
  MosaicRule* mosaicRule() const;
  void setMosaicRule(MosaicRule* rule);
  RasterFunction* renderingRule() const;
  void setRenderingRule(RasterFunction* rule);

  QString toString() const;

  static QString imageFormatToString(const ImageFormat& format);
  static QString pixelTypeToString(const PixelType& type);
  static QString RSPToString(const RSP& rsp);
  static ImageFormat imageFormatFromString(const QString& text);
  static PixelType pixelTypeFromString(const QString& text);
  static RSP RSPFromString(const QString& text);

private:
  Image_service_parameters_impl* d() const { return impl_; }
  Image_service_parameters_impl* impl_;
};

} // namespace Gavlin
