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

enum class ImageFormat { Bmp = 0, Gif, Jpg, JpgPng, Png, Png24, Png8, Tiff };
enum class PixelType { C128 = 0, C64, F32, F64, S16, S32, S8, U1, U16, U2, U32, U4, U8, NoType };
enum class RSP { BilinearInterpolation = 0, CubicConvolution, Majority, NearestNeighbor };
enum class MosaicRuleMethod {
  None = 0,
  Attribute,
  Center,
  LockRaster,
  Nadir,
  Northwest,
  Seamline,
  Viewpoint
};
enum class MosaicRuleOperation { Blend = 0, First, Last, Max, Mean, Min };

class RasterFunction : public Object {
  Q_OBJECT
public:
  explicit RasterFunction(QObject* parent = nullptr) : Object(parent) {}

  QString functionName() const { return function_name_; }
  void setFunctionName(const QString& name) { function_name_ = name; }
  QString arguments() const { return arguments_; }
  void setArguments(const QString& arguments) { arguments_ = arguments; }
  QMap<QString, QVariant> argumentsAsMap() const { return map_arguments_; }
  void setArgumentsAsMap(const QMap<QString, QVariant>& arguments) { map_arguments_ = arguments; }
  QString variableName() const { return variable_name_; }
  void setVariableName(const QString& name) { variable_name_ = name; }

  QString toJson() const;
  QString toString() const;
  // By text; false for null.
  bool operator==(RasterFunction* other) const;

private:
  QString function_name_;
  QString arguments_;
  QMap<QString, QVariant> map_arguments_;
  QString variable_name_;
};

class MosaicRule : public Object {
  Q_OBJECT
public:
  explicit MosaicRule(QObject* parent = nullptr) : Object(parent) {}

  bool isAscending() const { return ascending_; }
  void setAscending(const bool& ascending) { ascending_ = ascending; }
  QList<int> lockRasterIds() const { return lock_raster_ids_; }
  void setLockRasterIds(const QList<int>& ids) { lock_raster_ids_ = ids; }
  MosaicRuleMethod method() const { return method_; }
  void setMethod(const MosaicRuleMethod& method);
  QList<int> objectIds() const { return object_ids_; }
  void setObjectIds(const QList<int>& ids) { object_ids_ = ids; }
  MosaicRuleOperation operation() const { return operation_; }
  void setOperation(const MosaicRuleOperation& operation);
  QString sortField() const { return sort_field_; }
  void setSortField(const QString& field) { sort_field_ = field; }
  QString sortValue() const { return sort_value_; }
  void setSortValue(const QString& value) { sort_value_ = value; }
  Point viewpoint() const { return viewpoint_; }
  void setViewpoint(const Point& point) { viewpoint_ = point; }
  QString where() const { return where_; }
  void setWhere(const QString& where) { where_ = where; }

  QString toJson() const;
  QString toString() const;
  bool operator==(MosaicRule* other) const;

  static QString methodToString(MosaicRuleMethod method);
  static QString operationToString(MosaicRuleOperation operation);

private:
  bool ascending_ = false;
  QList<int> lock_raster_ids_;
  MosaicRuleMethod method_ = MosaicRuleMethod::None;
  bool method_set_ = false;
  QList<int> object_ids_;
  MosaicRuleOperation operation_ = MosaicRuleOperation::Blend;
  bool operation_set_ = false;
  QString sort_field_;
  QString sort_value_;
  Point viewpoint_;
  QString where_;
};

class ImageServiceParameters : public Object {
  Q_OBJECT
public:
  explicit ImageServiceParameters(QObject* parent = nullptr) : Object(parent) {}

  ImageFormat format() const { return format_; }
  void setFormat(const ImageFormat& format);
  bool formatSet() const { return format_set_; }
  PixelType pixelType() const { return pixel_type_; }
  void setPixelType(const PixelType& type);
  bool pixelTypeSet() const { return pixel_type_set_; }
  RSP interpolation() const { return interpolation_; }
  void setInterpolation(const RSP& interpolation);
  bool interpolationSet() const { return interpolation_set_; }
  // -1: none.
  int noData() const { return no_data_; }
  void setNoData(const int& value) { no_data_ = value; }
  // Values below 1 are not sent; the layer checks the range.
  int compressionQuality() const { return compression_quality_; }
  void setCompressionQuality(const int& quality) { compression_quality_ = quality; }
  QList<int> bandIds() const { return band_ids_; }
  void setBandIds(const QList<int>& ids) { band_ids_ = ids; }
  // Guarded: a rule deleted by its owner reads as none.
  MosaicRule* mosaicRule() const { return mosaic_rule_; }
  void setMosaicRule(MosaicRule* rule) { mosaic_rule_ = rule; }
  RasterFunction* renderingRule() const { return rendering_rule_; }
  void setRenderingRule(RasterFunction* rule) { rendering_rule_ = rule; }

  QString toString() const;

  static QString imageFormatToString(const ImageFormat& format);
  static QString pixelTypeToString(const PixelType& type);
  static QString RSPToString(const RSP& rsp);
  static ImageFormat imageFormatFromString(const QString& text);
  static PixelType pixelTypeFromString(const QString& text);
  static RSP RSPFromString(const QString& text);

private:
  ImageFormat format_ = ImageFormat::Bmp;
  bool format_set_ = false;
  PixelType pixel_type_ = PixelType::C128;
  bool pixel_type_set_ = false;
  int no_data_ = -1;
  RSP interpolation_ = RSP::BilinearInterpolation;
  bool interpolation_set_ = false;
  int compression_quality_ = -1;
  QList<int> band_ids_;
  QPointer<MosaicRule> mosaic_rule_;
  QPointer<RasterFunction> rendering_rule_;
};

} // namespace Gavlin
