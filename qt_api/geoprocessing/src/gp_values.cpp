// The value classes: their constructors, accessors and texts, and the
// readers and writers of their private objects. Record sets turn each
// feature into a Graphic owned by the private object that read it, from
// the parsed object or from records read straight from the response.
#include "qt_api/gp_values.h"

#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "gp_parameter_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/spatial_reference_impl.h"

namespace Gavlin {

namespace {

// The first entry, in key order, that QVariant can convert to T.
template <class T>
bool first_convertible(const QVariantMap& map, T& out)
{
  // Keys are walked in ascending order and the first entry of a fitting type wins: for qint64,
  // {"a": [1], "b": 7, "c": 9} skips the list and gives 7. canConvert looks at the type and not
  // the content, so a text counts as convertible to a number whatever it says.
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    if (it.value().canConvert<T>()) {
      out = it.value().value<T>();
      return true;
    }
  }
  // out has not been touched here, so a caller that passes its value field directly keeps the
  // value it had.
  return false;
}

QString text_or_null(const QVariantMap& map, const QString& key)
{
  return map.contains(key) ? map.value(key).toString() : QString();
}

} // namespace

// Each use defines three constructors and d(). The bare one leaves the data type to the private
// class's default constructor, the named one sets data type and parameter name, and the last takes
// a private object made by the caller. d() casts without a check, so that object must really be an
// Impl, or the accessors below would read the wrong layout.
#define GAVLIN_GP_VALUE_CONSTRUCTORS(Class, Impl, Type)                                                                \
  Class::Class(QObject* parent) : GPParameter(new Impl, parent) {}                                                     \
  Class::Class(const QString& paramName, QObject* parent)                                                              \
      : GPParameter(new Impl(QStringLiteral(Type), paramName), parent)                                                 \
  {                                                                                                                    \
  }                                                                                                                    \
  Class::Class(GP_parameter_impl* impl, QObject* parent) : GPParameter(impl, parent) {}                                \
  Impl* Class::d() const { return static_cast<Impl*>(impl_); }

GAVLIN_GP_VALUE_CONSTRUCTORS(GPString, GP_string_impl, "GPString")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPLong, GP_long_impl, "GPLong")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPDouble, GP_double_impl, "GPDouble")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPDate, GP_date_impl, "GPDate")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPDataFile, GP_data_file_impl, "GPDataFile")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPLinearUnit, GP_linear_unit_impl, "GPLinearUnit")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPRasterData, GP_raster_data_impl, "GPRasterData")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPRasterDataLayer, GP_raster_data_layer_impl, "GPRasterDataLayer")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPRecordSet, GP_record_set_impl, "GPRecordSet")
GAVLIN_GP_VALUE_CONSTRUCTORS(GPFeatureRecordSetLayer, GP_feature_record_set_layer_impl, "GPFeatureRecordSetLayer")

// The one type whose bare constructor names its data type already.
GPBoolean::GPBoolean(QObject* parent) : GPParameter(new GP_boolean_impl(QStringLiteral("GPBoolean"), QString()), parent)
{
}
GPBoolean::GPBoolean(const QString& paramName, QObject* parent)
    : GPParameter(new GP_boolean_impl(QStringLiteral("GPBoolean"), paramName), parent)
{
}
// As in the macro, the object handed in must be a GP_boolean_impl, because d() casts to it
// unchecked.
GPBoolean::GPBoolean(GP_parameter_impl* impl, QObject* parent) : GPParameter(impl, parent) {}
GP_boolean_impl* GPBoolean::d() const { return static_cast<GP_boolean_impl*>(impl_); }

#undef GAVLIN_GP_VALUE_CONSTRUCTORS

// ---- scalars

void GP_string_impl::from_map(const QVariantMap& map) { first_convertible(map, value); }
void GP_long_impl::from_map(const QVariantMap& map) { first_convertible(map, value); }
void GP_double_impl::from_map(const QVariantMap& map) { first_convertible(map, value); }
void GP_boolean_impl::from_map(const QVariantMap& map) { first_convertible(map, value); }
void GP_date_impl::from_map(const QVariantMap& map)
{
  // The service's date is a count of milliseconds since 1970-01-01 UTC, so 86400000 is one day
  // later. The resulting QDateTime is in local time.
  qint64 ms = 0;
  // The return value decides, not ms, because 0 is itself a valid date. With nothing convertible
  // the earlier date stays.
  if (first_convertible(map, ms))
    value = QDateTime::fromMSecsSinceEpoch(ms);
}

QString GPString::value() const { return d()->value; }
void GPString::setValue(const QString& value) { d()->value = value; }
// The bare text, without the "GPString [value=...]" frame that the other scalar types put around
// theirs.
QString GPString::toString() const { return d()->value; }

qint64 GPLong::value() const { return d()->value; }
void GPLong::setValue(qint64 value) { d()->value = value; }
QString GPLong::toString() const
{
  return QStringLiteral("GPLong [value=") + QString::number(d()->value) + QLatin1Char(']');
}

double GPDouble::value() const { return d()->value; }
void GPDouble::setValue(double value) { d()->value = value; }
QString GPDouble::toString() const
{
  // Six significant digits, so the text is for display and may lose precision: 0.125 stays 0.125,
  // but 1234567 becomes 1.23457e+06.
  return QStringLiteral("GPDouble [value=") + QString::number(d()->value, 'g', 6) + QLatin1Char(']');
}

bool GPBoolean::value() const { return d()->value; }
void GPBoolean::setValue(bool value) { d()->value = value; }
QString GPBoolean::toString() const
{
  return QStringLiteral("GPBoolean [value=") + (d()->value ? QStringLiteral("true") : QStringLiteral("false")) +
         QLatin1Char(']');
}

QDateTime GPDate::value() const { return d()->value; }
void GPDate::setValue(const QDateTime& value) { d()->value = value; }
QString GPDate::toString() const
{
  // An invalid date formats as an empty string, which gives "GPDate [value=]".
  return QStringLiteral("GPDate [value=") + d()->value.toString(Qt::TextDate) + QLatin1Char(']');
}

// ---- files and units

void GP_data_file_impl::from_map(const QVariantMap& map)
{
  // A missing or empty url leaves the present one in place; reading a map never clears it.
  const QString text = map.value(QStringLiteral("url")).toString();
  if (!text.isEmpty())
    url = QUrl(text, QUrl::TolerantMode);
}

QVariant GP_data_file_impl::generate_value_params() const
{
  // Without a url the value is an invalid variant and not an empty text. The geoprocessor test
  // relies on this: its file parameter without a url goes out as "null".
  return url.isEmpty() ? QVariant() : QVariant(url.toString());
}

QUrl GPDataFile::url() const { return d()->url; }
void GPDataFile::setUrl(const QString& url) { d()->url = QUrl(url, QUrl::TolerantMode); }

void GP_linear_unit_impl::from_map(const QVariantMap& map)
{
  // Unlike the urls, both fields are overwritten each time: a map without them resets the distance
  // to 0 and the units to a null string.
  distance = map.value(QStringLiteral("distance")).toDouble();
  units = text_or_null(map, QStringLiteral("units"));
}

QVariant GP_linear_unit_impl::generate_value_params() const
{
  // QVariantMap keeps its keys sorted, so distance is written before units whatever the order of
  // the inserts, as in {"distance":2.5,"units":"wexoMeters"}.
  QVariantMap map;
  map.insert(QStringLiteral("distance"), distance);
  map.insert(QStringLiteral("units"), units);
  return map;
}

double GPLinearUnit::distance() const { return d()->distance; }
void GPLinearUnit::setDistance(double distance) { d()->distance = distance; }
QString GPLinearUnit::units() const { return d()->units; }
void GPLinearUnit::setUnits(const QString& units) { d()->units = units; }
QString GPLinearUnit::toString() const
{
  return QStringLiteral("GPLinearUnit [distance=") + QString::number(d()->distance, 'g', 6) +
         QStringLiteral(", units=") + d()->units + QLatin1Char(']');
}

void GP_raster_data_impl::from_map(const QVariantMap& map)
{
  const QString text = map.value(QStringLiteral("url")).toString();
  if (!text.isEmpty())
    url = QUrl(text, QUrl::TolerantMode);
  // The format is replaced even when the key is missing, while the url above survives a map that
  // has none.
  format = text_or_null(map, QStringLiteral("format"));
}

QVariant GP_raster_data_impl::generate_value_params() const
{
  // Both keys are written even when nothing was set; there is no null value here as there is for a
  // data file.
  QVariantMap map;
  map.insert(QStringLiteral("url"), url.toString());
  map.insert(QStringLiteral("format"), format);
  return map;
}

QUrl GPRasterData::url() const { return d()->url; }
void GPRasterData::setUrl(const QString& url) { d()->url = QUrl(url, QUrl::TolerantMode); }
QString GPRasterData::format() const { return d()->format; }
void GPRasterData::setFormat(const QString& format) { d()->format = format; }

GPRasterData* GP_raster_data_layer_impl::raster()
{
  // Made at the first need and given this object as parent, so it goes when the layer's private
  // object goes. It receives the parameter name held at that moment.
  if (!raster_data)
    raster_data = new GPRasterData(param_name, this);
  return raster_data;
}

void GP_raster_data_layer_impl::from_map(const QVariantMap& map)
{
  const QVariantMap image = map.value(QStringLiteral("mapImage")).toMap();
  // Without an image in the map, an image read or set earlier stays.
  if (!image.isEmpty()) {
    // The new image replaces the pointer only. One made by an earlier read stays a child of this
    // object until this object goes.
    auto* made = new GPMapImage(this);
    made->fromJson(variant_map_to_json(image));
    map_image = made;
  }
  // raster() creates the object it returns, so it is called only when there is a text to store. A
  // map with neither url nor format thus leaves raster_data null, and generate_value_params then
  // gives an invalid variant.
  const QString url = map.value(QStringLiteral("url")).toString();
  if (!url.isEmpty())
    raster()->setUrl(url);
  const QString format = map.value(QStringLiteral("format")).toString();
  if (!format.isEmpty())
    raster()->setFormat(format);
}

QVariant GP_raster_data_layer_impl::generate_value_params() const
{
  // The layer is sent as its raster data alone; the map image takes no part in the request value.
  return raster_data ? raster_data->generateValueParams() : QVariant();
}

GPMapImage* GPRasterDataLayer::mapImage() const { return d()->map_image; }
// Stores the pointer and leaves the image's parent as it is, in contrast to an image made by
// from_map, which belongs to the private object.
void GPRasterDataLayer::setMapImage(GPMapImage* image) { d()->map_image = image; }
// The getters test raster_data instead of calling raster(), so reading a property never creates an
// object and never changes what generate_value_params returns.
QString GPRasterDataLayer::format() const { return d()->raster_data ? d()->raster_data->format() : QString(); }
// The setters go through raster(), so setting even an empty format makes the raster object, and
// the layer then has a value to send.
void GPRasterDataLayer::setFormat(const QString& format) { d()->raster()->setFormat(format); }
QUrl GPRasterDataLayer::rasterDataUrl() const { return d()->raster_data ? d()->raster_data->url() : QUrl(); }
void GPRasterDataLayer::setRasterDataUrl(const QString& url) { d()->raster()->setUrl(url); }

// ---- record sets

GP_record_set_impl::GP_record_set_impl(const GP_record_set_impl& o)
    : GP_parameter_impl(o.data_type, o.param_name), exceeded_transfer_limit(o.exceeded_transfer_limit)
{
  // A copy gets clones of its own, parented to itself, so it does not depend on the lifetime of
  // the source's graphics. Those already deleted are left out.
  for (Graphic* graphic : o.live_graphics())
    graphics.append(qobject_cast<Graphic*>(graphic->clone(this)));
}

QList<Graphic*> GP_record_set_impl::live_graphics() const
{
  // The stored pointers are QPointers, which turn null when a Graphic is deleted elsewhere.
  // Readers go through this list, so they see neither those nor nulls that were stored, and the
  // order is kept.
  QList<Graphic*> list;
  list.reserve(graphics.size());
  for (const QPointer<Graphic>& graphic : graphics)
    if (graphic)
      list.append(graphic);
  return list;
}

void GP_record_set_impl::set_graphics(const QList<Graphic*>& list)
{
  // The list refers to the graphics without taking them over: no parent is changed here, and the
  // graphics dropped by clear() are not deleted.
  graphics.clear();
  for (Graphic* graphic : list)
    graphics.append(graphic);
}

void GP_record_set_impl::read_features(const QVariantMap& map, const SpatialReference& sr)
{
  // Graphics read before stay children until this object goes.
  graphics.clear();
  // A map without features runs the loop zero times, so the set ends up empty and does not keep
  // its old graphics.
  for (const QVariant& element : map.value(QStringLiteral("features")).toList()) {
    const QVariantMap feature = element.toMap();
    // An element that is empty or not an object is skipped, so there may be fewer graphics than
    // elements: [{}, 5, {"attributes":{"a":1}}] gives one.
    if (feature.isEmpty())
      continue;
    auto* graphic = new Graphic(this);
    graphic->featureImpl()->from_json(feature, sr, QString());
    graphics.append(graphic);
  }
}

QVariantList GP_record_set_impl::features_value() const
{
  QVariantList features;
  for (Graphic* graphic : live_graphics()) {
    QVariantMap feature;
    // Each graphic's JSON is parsed back into a map so that it nests as an object in the request
    // value and not as a quoted text.
    json_to_variant_map(feature, graphic->toJson(SpatialReference()));
    features.append(feature);
  }
  return features;
}

static SpatialReference spatial_reference_of(const QVariantMap& map, bool* given)
{
  // given tells a missing reference from one that was read, which lets the layer class keep its
  // own when the response names none. An empty object counts as missing.
  const QVariantMap object = map.value(QStringLiteral("spatialReference")).toMap();
  *given = !object.isEmpty();
  SpatialReference sr;
  if (*given)
    sr.fromJson(variant_map_to_json(object));
  return sr;
}

void GP_record_set_impl::adopt_records(Feature_set_answer& answer, const SpatialReference& sr)
{
  // Graphics read before stay children until this object goes.
  graphics.clear();
  graphics.reserve(static_cast<int>(answer.records.size()));
  // The records are moved out, so an answer can be adopted once; afterwards its records are used
  // up, while its keys can still be read.
  for (Feature_set_answer::Record& read : answer.records) {
    auto* impl = new Graphic_impl(std::move(read.record), nullptr);
    impl->spatial_reference = std::move(read.spatial_reference);
    graphics.append(new Graphic(impl, this));
  }
  // Behind the graphics read without a reference of their own.
  answer.shared_reference->core = sr.core();
}

void GP_record_set_impl::read_flag(const QVariantMap& map)
{
  // A missing key reads as false, so a flag left from an earlier read is cleared.
  exceeded_transfer_limit = map.value(QStringLiteral("exceededTransferLimit")).toBool();
}

void GP_record_set_impl::from_map(const QVariantMap& map)
{
  // given is not used further: this class has no reference of its own to fall back on, so a
  // missing one is passed on as an empty reference.
  bool given = false;
  const SpatialReference sr = spatial_reference_of(map, &given);
  read_features(map, sr);
  read_flag(map);
}

void GP_record_set_impl::from_records(Feature_set_answer& answer)
{
  // Same steps as from_map, with the input split in two: the features come from answer.records,
  // the reference and the flag from answer.keys.
  bool given = false;
  const SpatialReference sr = spatial_reference_of(answer.keys, &given);
  adopt_records(answer, sr);
  read_flag(answer.keys);
}

QVariantMap GP_record_set_impl::request_map() const
{
  QVariantMap map = GP_parameter_impl::request_map();
  // The flag goes out as the text "true" or "false" here, whereas the feature layer's request_map
  // puts in a boolean. The two are built separately, so a change to one does not reach the other.
  map.insert(QStringLiteral("exceededTransferLimit"),
             exceeded_transfer_limit ? QStringLiteral("true") : QStringLiteral("false"));
  return map;
}

QVariant GP_record_set_impl::generate_value_params() const
{
  // A set with no live graphics gives an empty map without a features key. That includes a set
  // whose graphics have all been deleted since they were added.
  QVariantMap map;
  if (!live_graphics().isEmpty())
    map.insert(QStringLiteral("features"), features_value());
  return map;
}

QList<Graphic*> GPRecordSet::graphics() const { return d()->live_graphics(); }
void GPRecordSet::setGraphics(const QList<Graphic*>& graphics) { d()->set_graphics(graphics); }
void GPRecordSet::addGraphic(Graphic* graphic)
{
  // A null is ignored. The same graphic added twice is listed and sent twice, and its parent stays
  // what it was.
  if (graphic)
    d()->graphics.append(graphic);
}

void GP_feature_record_set_layer_impl::adopt_spatial_reference(const Graphic* graphic)
{
  // The first reference wins. With an empty layer, adding a graphic in 4326 and then one in 3857
  // leaves the layer at 4326. The null test is needed because setGraphics passes its list's
  // entries on unchecked.
  if (graphic && spatial_reference.isEmpty())
    spatial_reference = graphic->spatialReference();
}

void GP_feature_record_set_layer_impl::from_map(const QVariantMap& map)
{
  bool given = false;
  const SpatialReference sr = spatial_reference_of(map, &given);
  // The reference has to be settled before the features are read, since they are read with it. If
  // the map names none, the layer's present reference serves instead.
  if (given)
    spatial_reference = sr;
  read_features(map, spatial_reference);
  read_type_image_and_flag(map);
}

void GP_feature_record_set_layer_impl::from_records(Feature_set_answer& answer)
{
  bool given = false;
  const SpatialReference sr = spatial_reference_of(answer.keys, &given);
  if (given)
    spatial_reference = sr;
  // The layer's own reference is passed, not sr, so a response without one still gives its
  // graphics the reference set earlier.
  adopt_records(answer, spatial_reference);
  read_type_image_and_flag(answer.keys);
}

void GP_feature_record_set_layer_impl::read_type_image_and_flag(const QVariantMap& map)
{
  const QString type = map.value(QStringLiteral("geometryType")).toString();
  // An absent geometry type keeps the present one, so a type set by the caller survives.
  if (!type.isEmpty())
    geometry_type = GeometryEngine::toGeometryTypefromString(type);
  const QVariantMap image = map.value(QStringLiteral("mapImage")).toMap();
  if (!image.isEmpty()) {
    auto* made = new GPMapImage(this);
    made->fromJson(variant_map_to_json(image));
    map_image = made;
  }
  // Unlike the type and the image, the flag is reset to false when the key is missing.
  exceeded_transfer_limit = map.value(QStringLiteral("exceededTransferLimit")).toBool();
}

QVariantMap GP_feature_record_set_layer_impl::request_map() const
{
  QVariantMap map = GP_parameter_impl::request_map();
  map.insert(QStringLiteral("exceededTransferLimit"), exceeded_transfer_limit);
  return map;
}

QVariant GP_feature_record_set_layer_impl::generate_value_params() const
{
  QVariantMap map;
  // GeometryType::Geometry stands for no particular type and is left out of the value.
  if (geometry_type != GeometryType::Geometry)
    map.insert(QStringLiteral("geometryType"), GeometryEngine::toStringfromGeometryType(geometry_type));
  // An empty reference is left out; otherwise it goes out as its wkid alone, for example
  // {"wkid":4326}.
  if (!spatial_reference.isEmpty()) {
    QVariantMap sr;
    sr.insert(QStringLiteral("wkid"), spatial_reference.wkid());
    map.insert(QStringLiteral("spatialReference"), sr);
  }
  if (!live_graphics().isEmpty())
    map.insert(QStringLiteral("features"), features_value());
  return map;
}

QList<Graphic*> GPFeatureRecordSetLayer::graphics() const { return d()->live_graphics(); }
void GPFeatureRecordSetLayer::setGraphics(const QList<Graphic*>& graphics)
{
  d()->set_graphics(graphics);
  // Adoption fills an empty reference and never replaces one, so a second setGraphics with
  // graphics in another reference leaves the layer's reference as the first call set it.
  for (Graphic* graphic : graphics)
    d()->adopt_spatial_reference(graphic);
}
void GPFeatureRecordSetLayer::addGraphic(Graphic* graphic)
{
  if (!graphic)
    return;
  d()->graphics.append(graphic);
  d()->adopt_spatial_reference(graphic);
}
GeometryType GPFeatureRecordSetLayer::geometryType() const { return d()->geometry_type; }
void GPFeatureRecordSetLayer::setGeometryType(GeometryType type) { d()->geometry_type = type; }
SpatialReference GPFeatureRecordSetLayer::spatialReference() const { return d()->spatial_reference; }
// Setting a reference before adding graphics keeps theirs from being adopted; setting an empty one
// lets the next graphic supply it again.
void GPFeatureRecordSetLayer::setSpatialReference(const SpatialReference& sr) { d()->spatial_reference = sr; }
GPMapImage* GPFeatureRecordSetLayer::mapImage() const { return d()->map_image; }
void GPFeatureRecordSetLayer::setMapImage(GPMapImage* image) { d()->map_image = image; }

} // namespace Gavlin
