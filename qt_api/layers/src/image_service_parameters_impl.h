// The private objects behind the image options, the mosaic rule and the
// raster function: plain records, each a Qt child of its public object.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "qt_api/image_service_parameters.h"
#include "qt_api/object.h"
#include "qt_api/point.h"

namespace Gavlin {

class Raster_function_impl : public Object_impl {
  Q_OBJECT
public:
  QString function_name;
  QString arguments;
  QMap<QString, QVariant> map_arguments;
  QString variable_name;
};

class Mosaic_rule_impl : public Object_impl {
  Q_OBJECT
public:
  bool ascending = false;
  QList<int> lock_raster_ids;
  MosaicRuleMethod method = MosaicRuleMethod::None;
  bool method_set = false;
  QList<int> object_ids;
  MosaicRuleOperation operation = MosaicRuleOperation::Blend;
  bool operation_set = false;
  QString sort_field;
  QString sort_value;
  Point viewpoint;
  QString where;
};

class Image_service_parameters_impl : public Object_impl {
  Q_OBJECT
public:
  ImageFormat format = ImageFormat::Bmp;
  bool format_set = false;
  PixelType pixel_type = PixelType::C128;
  bool pixel_type_set = false;
  int no_data = -1;
  RSP interpolation = RSP::BilinearInterpolation;
  bool interpolation_set = false;
  int compression_quality = -1;
  QList<int> band_ids;
  QPointer<MosaicRule> mosaic_rule;
  QPointer<RasterFunction> rendering_rule;
};

} // namespace Gavlin
