// An image service's description read from its JSON.
#include "qt_api/image_service_info.h"

#include <cmath>

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {
// Holds an image service's description as a value type: fromJson fills a private record, the
// getters hand out copies of its members, and two setters replace the initial and full extents.
// NaN, produced here, marks a number that has not been read, which keeps it apart from a real
// zero. Reads go through one helper that substitutes an empty record when an object has lost its
// own by being moved from. isEmpty compares the record with its initial state, and clear returns
// to that state.
double nan() { return std::nan(""); }
} // namespace

// Copying follows the struct by itself, but a new member also has to be read in fromJson and
// tested in isEmpty, with an initial value that isEmpty can recognise.
struct Image_service_info_impl {
  double current_version = nan();
  QString service_description;
  QString name;
  QString description;
  Envelope extent;
  Envelope initial_extent;
  Envelope full_extent;
  double pixel_size_x = nan();
  double pixel_size_y = nan();
  // -1 means not read; isEmpty tests for exactly this value.
  int band_count = -1;
  PixelType pixel_type = PixelType::NoType;
  double min_pixel_size = nan();
  double max_pixel_size = nan();
  QString copyright_text;
  QString service_data_type;
  QList<double> min_values;
  QList<double> max_values;
  QList<double> mean_values;
  QList<double> stdv_values;
  QString object_id_field;
  QList<Field> fields;
  QString url;
  double min_scale = nan();
  double max_scale = nan();
};

namespace {

// Lets getters and copies work on a moved-from object, whose pointer is null. The fallback is one
// shared constant record, so it must stay unmodified, and the returned reference is good only
// while the object keeps its record.
const Image_service_info_impl& readable(const std::unique_ptr<Image_service_info_impl>& impl)
{
  static const Image_service_info_impl empty;
  return impl ? *impl : empty;
}

// The nested map is written back to JSON text because the geometry parser takes text.
Envelope envelope_of(const QVariant& value)
{
  return GeometryEngine::fromJsonToEnvelope(variant_map_to_json(value.toMap()));
}

void read_if_present(const QVariantMap& map, const char* key, double& out)
{
  if (map.contains(QLatin1String(key)))
    out = map.value(QLatin1String(key)).toDouble();
}

// An entry that is not a number becomes 0.0 instead of being skipped, so the later entries keep
// their positions. A missing value gives an empty list.
QList<double> doubles_of(const QVariant& value)
{
  QList<double> list;
  for (const QVariant& v : value.toList())
    list.append(v.toDouble());
  return list;
}

} // namespace

ImageServiceInfo::ImageServiceInfo() : impl_(std::make_unique<Image_service_info_impl>()) {}
// Makes a deep copy, so the two objects share no record; copying a moved-from object gives an
// empty one.
ImageServiceInfo::ImageServiceInfo(const ImageServiceInfo& other)
    : impl_(std::make_unique<Image_service_info_impl>(readable(other.impl_)))
{
}
// Leaves the source without a record: its getters then answer with defaults and its extent setters
// do nothing until fromJson, clear or an assignment supplies a new one.
ImageServiceInfo::ImageServiceInfo(ImageServiceInfo&& other) noexcept = default;
ImageServiceInfo& ImageServiceInfo::operator=(const ImageServiceInfo& other)
{
  // The new record is complete before the old one is released, so the self-check merely saves a
  // needless copy.
  if (this != &other)
    impl_ = std::make_unique<Image_service_info_impl>(readable(other.impl_));
  return *this;
}
ImageServiceInfo& ImageServiceInfo::operator=(ImageServiceInfo&& other) noexcept = default;
// Defaulted here, where the record is a complete type, as unique_ptr needs to delete it.
ImageServiceInfo::~ImageServiceInfo() = default;

// Reads into the existing record without resetting it. Texts and number lists are replaced even
// when their keys are missing, while extents, pixel sizes, scales and pixel type keep their
// earlier values. Call clear first to start from nothing.
void ImageServiceInfo::fromJson(const QString& json, const QString& url)
{
  if (!impl_)
    impl_ = std::make_unique<Image_service_info_impl>();
  Image_service_info_impl& d = *impl_;
  QVariantMap map;
  json_to_variant_map(map, json);
  d.url = url;
  bool ok = false;
  const double version = map.value(QStringLiteral("currentVersion")).toDouble(&ok);
  // A missing or unreadable version becomes 0.0, not NaN, so isEmpty is false after such a read.
  d.current_version = ok ? version : 0.0;
  d.service_description = map.value(QStringLiteral("serviceDescription")).toString();
  d.name = map.value(QStringLiteral("name")).toString();
  d.description = map.value(QStringLiteral("description")).toString();
  d.copyright_text = map.value(QStringLiteral("copyrightText")).toString();
  if (!map.value(QStringLiteral("extent")).toMap().isEmpty())
    d.extent = envelope_of(map.value(QStringLiteral("extent")));
  // These two are stored only when the parsed envelope is not empty, so an unusable one cannot
  // overwrite the current value. The pairs point into the record and live only for this loop.
  for (const auto& pair : {qMakePair(QStringLiteral("initialExtent"), &d.initial_extent),
                           qMakePair(QStringLiteral("fullExtent"), &d.full_extent)}) {
    if (map.value(pair.first).toMap().isEmpty())
      continue;
    const Envelope e = envelope_of(map.value(pair.first));
    if (!e.isEmpty())
      *pair.second = e;
  }
  read_if_present(map, "pixelSizeX", d.pixel_size_x);
  read_if_present(map, "pixelSizeY", d.pixel_size_y);
  d.band_count = variant_to_int(map.value(QStringLiteral("bandCount")));
  const QString pixel_type = map.value(QStringLiteral("pixelType")).toString();
  if (!pixel_type.isEmpty())
    d.pixel_type = ImageServiceParameters::pixelTypeFromString(pixel_type);
  read_if_present(map, "minPixelSize", d.min_pixel_size);
  read_if_present(map, "maxPixelSize", d.max_pixel_size);
  d.service_data_type = map.value(QStringLiteral("serviceDataType")).toString();
  d.object_id_field = map.value(QStringLiteral("objectIdField")).toString();
  // The loop appends, so without this a second read would add to the first one's fields.
  d.fields.clear();
  for (const QVariant& element : map.value(QStringLiteral("fields")).toList()) {
    Field field;
    field.fromJson(variant_map_to_json(element.toMap()));
    // A field typed as object id overrides the objectIdField read above, so that read must come
    // first. With "OBJECTID" there and a field "FID" of this type, the result is "FID"; among
    // several such fields the last wins.
    if (field.fieldType() == FieldType::ObjectId)
      d.object_id_field = field.name();
    d.fields.append(field);
  }
  d.min_values = doubles_of(map.value(QStringLiteral("minValues")));
  d.max_values = doubles_of(map.value(QStringLiteral("maxValues")));
  d.mean_values = doubles_of(map.value(QStringLiteral("meanValues")));
  d.stdv_values = doubles_of(map.value(QStringLiteral("stdvValues")));
  read_if_present(map, "minScale", d.min_scale);
  read_if_present(map, "maxScale", d.max_scale);
}

double ImageServiceInfo::currentVersion() const { return readable(impl_).current_version; }
QString ImageServiceInfo::serviceDescription() const { return readable(impl_).service_description; }
QString ImageServiceInfo::name() const { return readable(impl_).name; }
QString ImageServiceInfo::description() const { return readable(impl_).description; }
QString ImageServiceInfo::copyrightText() const { return readable(impl_).copyright_text; }
Envelope ImageServiceInfo::extent() const { return readable(impl_).extent; }
Envelope ImageServiceInfo::initialExtent() const { return readable(impl_).initial_extent; }
Envelope ImageServiceInfo::fullExtent() const { return readable(impl_).full_extent; }
// Does nothing on a moved-from object; no record is created for it.
void ImageServiceInfo::setInitialExtent(const Envelope& extent)
{
  if (impl_)
    impl_->initial_extent = extent;
}
void ImageServiceInfo::setFullExtent(const Envelope& extent)
{
  if (impl_)
    impl_->full_extent = extent;
}
double ImageServiceInfo::pixelSizeX() const { return readable(impl_).pixel_size_x; }
double ImageServiceInfo::pixelSizeY() const { return readable(impl_).pixel_size_y; }
int ImageServiceInfo::bandCount() const { return readable(impl_).band_count; }
PixelType ImageServiceInfo::pixelType() const { return readable(impl_).pixel_type; }
double ImageServiceInfo::minPixelSize() const { return readable(impl_).min_pixel_size; }
double ImageServiceInfo::maxPixelSize() const { return readable(impl_).max_pixel_size; }
QString ImageServiceInfo::serviceDataType() const { return readable(impl_).service_data_type; }
QList<double> ImageServiceInfo::minValues() const { return readable(impl_).min_values; }
QList<double> ImageServiceInfo::maxValues() const { return readable(impl_).max_values; }
QList<double> ImageServiceInfo::meanValues() const { return readable(impl_).mean_values; }
QList<double> ImageServiceInfo::stdvValues() const { return readable(impl_).stdv_values; }
QString ImageServiceInfo::objectIdField() const { return readable(impl_).object_id_field; }
QList<Field> ImageServiceInfo::fields() const { return readable(impl_).fields; }
QString ImageServiceInfo::url() const { return readable(impl_).url; }
double ImageServiceInfo::minScale() const { return readable(impl_).min_scale; }
double ImageServiceInfo::maxScale() const { return readable(impl_).max_scale; }

// True only while each member still has its initial value, so setting just the url or one extent
// makes it false.
bool ImageServiceInfo::isEmpty() const
{
  const Image_service_info_impl& d = readable(impl_);
  return std::isnan(d.current_version) && d.service_description.isEmpty() && d.name.isEmpty() &&
         d.description.isEmpty() && d.extent.isEmpty() && d.initial_extent.isEmpty() && d.full_extent.isEmpty() &&
         std::isnan(d.pixel_size_x) && std::isnan(d.pixel_size_y) && d.band_count == -1 &&
         d.pixel_type == PixelType::NoType && std::isnan(d.min_pixel_size) && std::isnan(d.max_pixel_size) &&
         d.copyright_text.isEmpty() && d.service_data_type.isEmpty() && d.min_values.isEmpty() &&
         d.max_values.isEmpty() && d.mean_values.isEmpty() && d.stdv_values.isEmpty() && d.object_id_field.isEmpty() &&
         d.fields.isEmpty() && d.url.isEmpty() && std::isnan(d.min_scale) && std::isnan(d.max_scale);
}

void ImageServiceInfo::clear() { impl_ = std::make_unique<Image_service_info_impl>(); }

} // namespace Gavlin
