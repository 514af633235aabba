// Image options, mosaic rules and raster functions written as the image
// service's export parameters and as readable texts.
#include "qt_api/image_service_parameters.h"

#include "image_service_parameters_impl.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// --- construction: each public object owns its private record as a Qt child ---

RasterFunction::RasterFunction(QObject* parent) : RasterFunction(new Raster_function_impl, parent) {}
// Takes ownership of impl, which must not be null since it is dereferenced at once. The same
// pattern serves the two classes below.
RasterFunction::RasterFunction(Raster_function_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  // Qt deletes children in the QObject destructor, so the record outlives the destructor body of
  // the public object and needs no delete of its own.
  impl_->setParent(this);
}

MosaicRule::MosaicRule(QObject* parent) : MosaicRule(new Mosaic_rule_impl, parent) {}
MosaicRule::MosaicRule(Mosaic_rule_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

ImageServiceParameters::ImageServiceParameters(QObject* parent)
    : ImageServiceParameters(new Image_service_parameters_impl, parent)
{
}
ImageServiceParameters::ImageServiceParameters(Image_service_parameters_impl* impl, QObject* parent)
    : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

namespace {

// A text's position is the numeric value of its enumerator, in both directions. Reordering or
// inserting here without the same change in the enum gives formats the wrong names.
const char* const format_texts[] = {"bmp", "gif", "jpg", "jpgpng", "png", "png24", "png8", "tiff"};
// "Unknown" has to stay last, at index 13, because pixelTypeFromString searches only the 13 texts
// before it. A type added ahead of it must raise that count too.
const char* const pixel_texts[] = {"C128", "C64", "F32", "F64", "S16", "S32", "S8",
                                   "U1",   "U16", "U2",  "U32", "U4",  "U8",  "Unknown"};
// "NearestNeighbor" has to stay last as well; RSPFromString leaves it out of its search and uses
// it as the fallback.
const char* const rsp_texts[] = {"BilinearInterpolation", "CubicConvolution", "Majority", "NearestNeighbor"};
const char* const method_texts[] = {"wexoMosaicNone",       "wexoMosaicAttribute", "wexoMosaicCenter",
                                    "wexoMosaicLockRaster", "wexoMosaicNadir",     "wexoMosaicNorthwest",
                                    "wexoMosaicSeamline",   "wexoMosaicViewpoint"};
const char* const operation_texts[] = {"Blend", "First", "Last", "Max", "Mean", "Min"};

// The array size is deduced, so the bound follows the table. A value outside it gives an empty
// text instead of a read past the end: with six operation texts, a cast 6 yields nothing, and
// toJson then drops the key.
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
  // The second test keeps a count larger than the table from running past its end.
  for (std::size_t i = 0; i < count && i < N; ++i)
    if (text == QLatin1String(texts[i]))
      return static_cast<int>(i);
  return -1;
}

// The brackets keep different lists apart: 1 and 23 give "(1)(23)", while 12 and 3 give "(12)(3)".
// The order of the ids shows in the text, so it counts when rules are compared.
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
  if (!d()->function_name.isEmpty())
    map.insert(QStringLiteral("rasterFunction"), d()->function_name);
  // A non-empty argument map takes precedence, and the argument text is then ignored.
  if (!d()->map_arguments.isEmpty()) {
    map.insert(QStringLiteral("rasterFunctionArguments"), QVariantMap(d()->map_arguments));
  } else if (!d()->arguments.isEmpty()) {
    // The text is parsed so that it nests as a JSON object; inserted directly, it would be quoted
    // as a string.
    QVariantMap arguments;
    json_to_variant_map(arguments, d()->arguments);
    // When parsing yields no members, the text itself is sent as a string value.
    map.insert(QStringLiteral("rasterFunctionArguments"),
               arguments.isEmpty() ? QVariant(d()->arguments) : QVariant(arguments));
  }
  if (!d()->variable_name.isEmpty())
    map.insert(QStringLiteral("variableName"), d()->variable_name);
  return variant_map_to_json(map);
}

// Also serves as the comparison key of operator==, so a new property has to be added here or
// functions differing only in it would compare equal.
QString RasterFunction::toString() const
{
  QString map_text;
  // QMap iterates in key order, so the order in which arguments were inserted does not affect the
  // text.
  for (auto it = d()->map_arguments.constBegin(); it != d()->map_arguments.constEnd(); ++it)
    map_text += QLatin1Char('(') + it.key() + QLatin1Char(',') + it.value().toString() + QLatin1Char(')');
  return QStringLiteral("RasterFunction [functionName=") + d()->function_name + QStringLiteral(", arguments=") +
         d()->arguments + QStringLiteral(", mapArguments=") + map_text + QStringLiteral(", variableName=") +
         d()->variable_name + QLatin1Char(']');
}

// Compares contents, and null equals nothing. The left side must be an object: == between two
// pointers compares addresses and never gets here.
bool RasterFunction::operator==(RasterFunction* other) const { return other && toString() == other->toString(); }

// --- MosaicRule ---

void MosaicRule::setMethod(const MosaicRuleMethod& method)
{
  d()->method = method;
  // Separates a chosen method from the record's initial one, so that toJson sends the method only
  // after a call to this setter, even if the value is the same.
  d()->method_set = true;
}

void MosaicRule::setOperation(const MosaicRuleOperation& operation)
{
  d()->operation = operation;
  // Plays the same part for mosaicOperation in toJson.
  d()->operation_set = true;
}

QString MosaicRule::methodToString(MosaicRuleMethod method) { return text_of(method, method_texts); }
QString MosaicRule::operationToString(MosaicRuleOperation operation) { return text_of(operation, operation_texts); }

// Leaves out what is unset or empty, so that the request carries only chosen settings;
// export_image_parameters sends the result as the mosaicRule parameter.
QString MosaicRule::toJson() const
{
  QVariantMap map;
  // The second test covers a value outside the enum, which has no text to send.
  if (d()->method_set && !methodToString(d()->method).isEmpty())
    map.insert(QStringLiteral("mosaicMethod"), methodToString(d()->method));
  if (!d()->where.isEmpty())
    map.insert(QStringLiteral("where"), d()->where);
  if (!d()->sort_field.isEmpty())
    map.insert(QStringLiteral("sortField"), d()->sort_field);
  if (!d()->sort_value.isEmpty())
    map.insert(QStringLiteral("sortValue"), d()->sort_value);
  // Written without a condition, so even an untouched rule produces an object with this one
  // member.
  map.insert(QStringLiteral("ascending"), d()->ascending);
  if (!d()->lock_raster_ids.isEmpty()) {
    // Unlike the object ids below, these go out as a real JSON array: ids 4 and 9 become [4,9].
    QVariantList ids;
    for (int id : d()->lock_raster_ids)
      ids.append(id);
    map.insert(QStringLiteral("lockRasterIds"), ids);
  }
  if (!d()->object_ids.isEmpty()) {
    // The service takes the object ids as one text, not as an array.
    QStringList ids;
    for (int id : d()->object_ids)
      ids.append(QString::number(id));
    // Ids 4 and 9 become the string "[4,9]", quotes included in the JSON.
    map.insert(QStringLiteral("fids"), QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
  }
  if (!d()->viewpoint.isEmpty()) {
    QVariantMap point;
    // The geometry arrives as JSON text and is parsed back into a map, so the viewpoint nests as
    // an object and not as a quoted string.
    json_to_variant_map(point, GeometryEngine::geometryToJson(d()->viewpoint));
    map.insert(QStringLiteral("viewpoint"), point);
  }
  if (d()->operation_set && !operationToString(d()->operation).isEmpty())
    map.insert(QStringLiteral("mosaicOperation"), operationToString(d()->operation));
  return variant_map_to_json(map);
}

QString MosaicRule::toString() const
{
  // Every id is written, so rules that differ in any id compare unequal.
  return QStringLiteral("MosaicRule [ascending=") + (d()->ascending ? "true" : "false") +
         QStringLiteral(", lockRasterIds=") + bracketed_ids(d()->lock_raster_ids) + QStringLiteral(", method=") +
         methodToString(d()->method) + QStringLiteral(", objectIds=") + bracketed_ids(d()->object_ids) +
         QStringLiteral(", operation=") + operationToString(d()->operation) + QStringLiteral(", sortField=") +
         d()->sort_field + QStringLiteral(", sortValue=") + d()->sort_value + QStringLiteral(", viewpoint=(") +
         QString::number(d()->viewpoint.x(), 'g', 6) + QLatin1Char(',') + QString::number(d()->viewpoint.y(), 'g', 6) +
         QStringLiteral("), where=") + d()->where + QStringLiteral(", viewpointSpatialReference=") +
         QString::number(d()->viewpoint.spatialReference().wkid()) + QLatin1Char(']');
}

// Compares by the written text, so two separate rules with the same settings are equal; null is
// not equal to any rule.
bool MosaicRule::operator==(MosaicRule* other) const { return other && toString() == other->toString(); }

// --- ImageServiceParameters ---

void ImageServiceParameters::setFormat(const ImageFormat& format)
{
  d()->format = format;
  // export_image_parameters sends the format only when this is true. The pixel type and
  // interpolation setters below work alike, while noData and compressionQuality have no flag and
  // rely on special values.
  d()->format_set = true;
}

void ImageServiceParameters::setPixelType(const PixelType& type)
{
  d()->pixel_type = type;
  d()->pixel_type_set = true;
}

void ImageServiceParameters::setInterpolation(const RSP& interpolation)
{
  d()->interpolation = interpolation;
  d()->interpolation_set = true;
}

// Writes each option whether or not it was set, so the text shows initial values that a request
// would leave out. A missing mosaic or rendering rule appears as an empty text.
QString ImageServiceParameters::toString() const
{
  return QStringLiteral("ImageServiceParameters [format=") + imageFormatToString(d()->format) +
         QStringLiteral(", pixelType=") + pixelTypeToString(d()->pixel_type) + QStringLiteral(", noData=") +
         QString::number(d()->no_data) + QStringLiteral(", interpolation=") + RSPToString(d()->interpolation) +
         QStringLiteral(", compressionQuality=") + QString::number(d()->compression_quality) +
         QStringLiteral(", bandIds=") + bracketed_ids(d()->band_ids) + QStringLiteral(", mosaicRule=") +
         (d()->mosaic_rule ? d()->mosaic_rule->toString() : QString()) + QStringLiteral(", renderingRule=") +
         (d()->rendering_rule ? d()->rendering_rule->toString() : QString()) + QLatin1Char(']');
}

QString ImageServiceParameters::imageFormatToString(const ImageFormat& format) { return text_of(format, format_texts); }
QString ImageServiceParameters::pixelTypeToString(const PixelType& type) { return text_of(type, pixel_texts); }
QString ImageServiceParameters::RSPToString(const RSP& rsp) { return text_of(rsp, rsp_texts); }

// Matching is case-sensitive, and any unknown text gives JpgPng, so the result alone does not tell
// "jpgpng" from a text that was not recognised.
ImageFormat ImageServiceParameters::imageFormatFromString(const QString& text)
{
  const int i = index_of(text, format_texts);
  return i < 0 ? ImageFormat::JpgPng : static_cast<ImageFormat>(i);
}

PixelType ImageServiceParameters::pixelTypeFromString(const QString& text)
{
  // "Unknown" is only the text of NoType, never a name read back.
  const int i = index_of(text, pixel_texts, 13);
  // "U8" is found at index 12, the last one searched; "Unknown" and unrecognised texts both end as
  // NoType.
  return i < 0 ? PixelType::NoType : static_cast<PixelType>(i);
}

RSP ImageServiceParameters::RSPFromString(const QString& text)
{
  // Searching three texts is enough: "NearestNeighbor" itself is not found and falls to the
  // default below, which is the same value.
  const int i = index_of(text, rsp_texts, 3);
  return i < 0 ? RSP::NearestNeighbor : static_cast<RSP>(i);
}

// --- accessors ---

QString RasterFunction::functionName() const { return d()->function_name; }

void RasterFunction::setFunctionName(const QString& name) { d()->function_name = name; }

QString RasterFunction::arguments() const { return d()->arguments; }

// Stored beside the argument map, not merged with it; toJson uses this text only while the map is
// empty.
void RasterFunction::setArguments(const QString& arguments) { d()->arguments = arguments; }

QMap<QString, QVariant> RasterFunction::argumentsAsMap() const { return d()->map_arguments; }

// Passing an empty map makes toJson use the argument text again.
void RasterFunction::setArgumentsAsMap(const QMap<QString, QVariant>& arguments) { d()->map_arguments = arguments; }

QString RasterFunction::variableName() const { return d()->variable_name; }

void RasterFunction::setVariableName(const QString& name) { d()->variable_name = name; }

bool MosaicRule::isAscending() const { return d()->ascending; }

void MosaicRule::setAscending(const bool& ascending) { d()->ascending = ascending; }

QList<int> MosaicRule::lockRasterIds() const { return d()->lock_raster_ids; }

void MosaicRule::setLockRasterIds(const QList<int>& ids) { d()->lock_raster_ids = ids; }

// Answers with the record's initial value when no method was chosen, although toJson would send
// none.
MosaicRuleMethod MosaicRule::method() const { return d()->method; }

QList<int> MosaicRule::objectIds() const { return d()->object_ids; }

// An empty list removes "fids" from the JSON; the ids are otherwise sent in the given order.
void MosaicRule::setObjectIds(const QList<int>& ids) { d()->object_ids = ids; }

MosaicRuleOperation MosaicRule::operation() const { return d()->operation; }

QString MosaicRule::sortField() const { return d()->sort_field; }

void MosaicRule::setSortField(const QString& field) { d()->sort_field = field; }

QString MosaicRule::sortValue() const { return d()->sort_value; }

void MosaicRule::setSortValue(const QString& value) { d()->sort_value = value; }

Point MosaicRule::viewpoint() const { return d()->viewpoint; }

// An empty point removes the viewpoint from the JSON again.
void MosaicRule::setViewpoint(const Point& point) { d()->viewpoint = point; }

QString MosaicRule::where() const { return d()->where; }

void MosaicRule::setWhere(const QString& where) { d()->where = where; }

// The value alone does not say whether it was chosen; check formatSet first, as
// export_image_parameters does.
ImageFormat ImageServiceParameters::format() const { return d()->format; }

bool ImageServiceParameters::formatSet() const { return d()->format_set; }

PixelType ImageServiceParameters::pixelType() const { return d()->pixel_type; }

bool ImageServiceParameters::pixelTypeSet() const { return d()->pixel_type_set; }

RSP ImageServiceParameters::interpolation() const { return d()->interpolation; }

bool ImageServiceParameters::interpolationSet() const { return d()->interpolation_set; }

int ImageServiceParameters::noData() const { return d()->no_data; }

// Setting -1 takes the parameter out of the request again.
void ImageServiceParameters::setNoData(const int& value) { d()->no_data = value; }

int ImageServiceParameters::compressionQuality() const { return d()->compression_quality; }

// Stored without a range check; zero or less keeps the parameter out of the request.
void ImageServiceParameters::setCompressionQuality(const int& quality) { d()->compression_quality = quality; }

QList<int> ImageServiceParameters::bandIds() const { return d()->band_ids; }

// Order and duplicates are kept and reach the request as given: 2, 0, 0 is sent as "2,0,0". An
// empty list sends nothing.
void ImageServiceParameters::setBandIds(const QList<int>& ids) { d()->band_ids = ids; }

MosaicRule* ImageServiceParameters::mosaicRule() const { return d()->mosaic_rule; }

// Does not reparent the rule, so its lifetime stays with its present owner. Later changes to the
// rule show in the next request, and null removes it.
void ImageServiceParameters::setMosaicRule(MosaicRule* rule) { d()->mosaic_rule = rule; }

RasterFunction* ImageServiceParameters::renderingRule() const { return d()->rendering_rule; }

// The function is likewise not reparented, and one function set on several parameter objects is
// shared, not copied.
void ImageServiceParameters::setRenderingRule(RasterFunction* rule) { d()->rendering_rule = rule; }

} // namespace Gavlin
