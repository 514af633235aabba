// Image options, mosaic rules and raster functions written as the image
// service's export parameters and as readable texts.
#include "qt_api/image_service_parameters.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

const char* const format_texts[] = {"bmp", "gif", "jpg", "jpgpng", "png", "png24", "png8", "tiff"};
const char* const pixel_texts[] = {"C128", "C64", "F32", "F64", "S16", "S32", "S8",
                                   "U1",   "U16", "U2",  "U32", "U4",  "U8",  "Unknown"};
const char* const rsp_texts[] = {"BilinearInterpolation", "CubicConvolution", "Majority",
                                 "NearestNeighbor"};
const char* const method_texts[] = {
    "wexoMosaicNone",  "wexoMosaicAttribute", "wexoMosaicCenter",   "wexoMosaicLockRaster",
    "wexoMosaicNadir", "wexoMosaicNorthwest", "wexoMosaicSeamline", "wexoMosaicViewpoint"};
const char* const operation_texts[] = {"Blend", "First", "Last", "Max", "Mean", "Min"};

template <typename E, std::size_t N>
QString text_of(E value, const char* const (&texts)[N])
{
  const int i = static_cast<int>(value);
  return i >= 0 && i < static_cast<int>(N) ? QString::fromLatin1(texts[i]) : QString();
}

// The index of an exact match among the first `count` texts, else -1.
template <std::size_t N>
int index_of(const QString& text, const char* const (&texts)[N], std::size_t count = N)
{
  for (std::size_t i = 0; i < count && i < N; ++i)
    if (text == QLatin1String(texts[i]))
      return static_cast<int>(i);
  return -1;
}

QString bracketed_ids(const QList<int>& ids)
{
  QString text;
  for (int id : ids)
    text += QLatin1Char('(') + QString::number(id) + QLatin1Char(')');
  return text;
}

} // namespace

// --- RasterFunction ---

QString RasterFunction::toJson() const
{
  QVariantMap map;
  if (!function_name_.isEmpty())
    map.insert(QStringLiteral("rasterFunction"), function_name_);
  if (!map_arguments_.isEmpty()) {
    map.insert(QStringLiteral("rasterFunctionArguments"), QVariantMap(map_arguments_));
  } else if (!arguments_.isEmpty()) {
    QVariantMap arguments;
    json_to_variant_map(arguments, arguments_);
    map.insert(QStringLiteral("rasterFunctionArguments"),
               arguments.isEmpty() ? QVariant(arguments_) : QVariant(arguments));
  }
  if (!variable_name_.isEmpty())
    map.insert(QStringLiteral("variableName"), variable_name_);
  return variant_map_to_json(map);
}

QString RasterFunction::toString() const
{
  QString map_text;
  for (auto it = map_arguments_.constBegin(); it != map_arguments_.constEnd(); ++it)
    map_text +=
        QLatin1Char('(') + it.key() + QLatin1Char(',') + it.value().toString() + QLatin1Char(')');
  return QStringLiteral("RasterFunction [functionName=") + function_name_ +
         QStringLiteral(", arguments=") + arguments_ + QStringLiteral(", mapArguments=") +
         map_text + QStringLiteral(", variableName=") + variable_name_ + QLatin1Char(']');
}

bool RasterFunction::operator==(RasterFunction* other) const
{
  return other && toString() == other->toString();
}

// --- MosaicRule ---

void MosaicRule::setMethod(const MosaicRuleMethod& method)
{
  method_ = method;
  method_set_ = true;
}

void MosaicRule::setOperation(const MosaicRuleOperation& operation)
{
  operation_ = operation;
  operation_set_ = true;
}

QString MosaicRule::methodToString(MosaicRuleMethod method)
{
  return text_of(method, method_texts);
}
QString MosaicRule::operationToString(MosaicRuleOperation operation)
{
  return text_of(operation, operation_texts);
}

QString MosaicRule::toJson() const
{
  QVariantMap map;
  if (method_set_ && !methodToString(method_).isEmpty())
    map.insert(QStringLiteral("mosaicMethod"), methodToString(method_));
  if (!where_.isEmpty())
    map.insert(QStringLiteral("where"), where_);
  if (!sort_field_.isEmpty())
    map.insert(QStringLiteral("sortField"), sort_field_);
  if (!sort_value_.isEmpty())
    map.insert(QStringLiteral("sortValue"), sort_value_);
  map.insert(QStringLiteral("ascending"), ascending_);
  if (!lock_raster_ids_.isEmpty()) {
    QVariantList ids;
    for (int id : lock_raster_ids_)
      ids.append(id);
    map.insert(QStringLiteral("lockRasterIds"), ids);
  }
  if (!object_ids_.isEmpty()) {
    // The service takes the object ids as one text, not as an array.
    QStringList ids;
    for (int id : object_ids_)
      ids.append(QString::number(id));
    map.insert(QStringLiteral("fids"),
               QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
  }
  if (!viewpoint_.isEmpty()) {
    QVariantMap point;
    json_to_variant_map(point, GeometryEngine::geometryToJson(viewpoint_));
    map.insert(QStringLiteral("viewpoint"), point);
  }
  if (operation_set_ && !operationToString(operation_).isEmpty())
    map.insert(QStringLiteral("mosaicOperation"), operationToString(operation_));
  return variant_map_to_json(map);
}

QString MosaicRule::toString() const
{
  // Every id is written, so rules that differ in any id compare unequal.
  return QStringLiteral("MosaicRule [ascending=") + (ascending_ ? "true" : "false") +
         QStringLiteral(", lockRasterIds=") + bracketed_ids(lock_raster_ids_) +
         QStringLiteral(", method=") + methodToString(method_) + QStringLiteral(", objectIds=") +
         bracketed_ids(object_ids_) + QStringLiteral(", operation=") +
         operationToString(operation_) + QStringLiteral(", sortField=") + sort_field_ +
         QStringLiteral(", sortValue=") + sort_value_ + QStringLiteral(", viewpoint=(") +
         QString::number(viewpoint_.x(), 'g', 6) + QLatin1Char(',') +
         QString::number(viewpoint_.y(), 'g', 6) + QStringLiteral("), where=") + where_ +
         QStringLiteral(", viewpointSpatialReference=") +
         QString::number(viewpoint_.spatialReference().wkid()) + QLatin1Char(']');
}

bool MosaicRule::operator==(MosaicRule* other) const
{
  return other && toString() == other->toString();
}

// --- ImageServiceParameters ---

void ImageServiceParameters::setFormat(const ImageFormat& format)
{
  format_ = format;
  format_set_ = true;
}

void ImageServiceParameters::setPixelType(const PixelType& type)
{
  pixel_type_ = type;
  pixel_type_set_ = true;
}

void ImageServiceParameters::setInterpolation(const RSP& interpolation)
{
  interpolation_ = interpolation;
  interpolation_set_ = true;
}

QString ImageServiceParameters::toString() const
{
  return QStringLiteral("ImageServiceParameters [format=") + imageFormatToString(format_) +
         QStringLiteral(", pixelType=") + pixelTypeToString(pixel_type_) +
         QStringLiteral(", noData=") + QString::number(no_data_) +
         QStringLiteral(", interpolation=") + RSPToString(interpolation_) +
         QStringLiteral(", compressionQuality=") + QString::number(compression_quality_) +
         QStringLiteral(", bandIds=") + bracketed_ids(band_ids_) + QStringLiteral(", mosaicRule=") +
         (mosaic_rule_ ? mosaic_rule_->toString() : QString()) +
         QStringLiteral(", renderingRule=") +
         (rendering_rule_ ? rendering_rule_->toString() : QString()) + QLatin1Char(']');
}

QString ImageServiceParameters::imageFormatToString(const ImageFormat& format)
{
  return text_of(format, format_texts);
}
QString ImageServiceParameters::pixelTypeToString(const PixelType& type)
{
  return text_of(type, pixel_texts);
}
QString ImageServiceParameters::RSPToString(const RSP& rsp)
{
  return text_of(rsp, rsp_texts);
}

ImageFormat ImageServiceParameters::imageFormatFromString(const QString& text)
{
  const int i = index_of(text, format_texts);
  return i < 0 ? ImageFormat::JpgPng : static_cast<ImageFormat>(i);
}

PixelType ImageServiceParameters::pixelTypeFromString(const QString& text)
{
  // "Unknown" is only the text of NoType, never a name read back.
  const int i = index_of(text, pixel_texts, 13);
  return i < 0 ? PixelType::NoType : static_cast<PixelType>(i);
}

RSP ImageServiceParameters::RSPFromString(const QString& text)
{
  const int i = index_of(text, rsp_texts, 3);
  return i < 0 ? RSP::NearestNeighbor : static_cast<RSP>(i);
}

} // namespace Gavlin
