// Values, deep copies and the JSON form of the identify parameters.
#include "qt_api/identify_parameters.h"

#include "identify_texts.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/object.h"
#include "qt_api/time_info.h"

#include <QDateTime>

namespace Gavlin {

// Keeps the identify parameters in a separate implementation object and converts them to and from
// JSON. The setters store what they are given, and toJson() and fromJson() work on the same
// fields. Copying builds a second implementation with cloned time and layer objects, so a copy
// shares nothing with its source through those pointers, while moving hands the implementation
// over and leaves the source with none. Time and layer objects set by a caller are held as plain
// pointers, and a flag tells the destructor whether the lists may hold clones it has to delete.
class Identify_parameters_impl : public Object_impl {
public:
  Identify_parameters_impl() = default;
  // The base gets a null parent instead of o's, because the shared_ptr in IdentifyParameters owns
  // this object.
  explicit Identify_parameters_impl(const Identify_parameters_impl& o)
      : Object_impl(nullptr), geometry(o.geometry), map_extent(o.map_extent), layer_mode(o.layer_mode),
        layers(o.layers), map_width(o.map_width), map_height(o.map_height), dpi(o.dpi), tolerance(o.tolerance),
        return_geometry(o.return_geometry), return_z(o.return_z), return_m(o.return_m), layer_defs(o.layer_defs),
        geometry_precision(o.geometry_precision), geodatabase_version(o.geodatabase_version),
        max_allowable_offset(o.max_allowable_offset), owns_lists(true)
  {
    // The clone is a child of this object and goes with it, which is why the destructor does not
    // handle time.
    if (o.time)
      time = o.time->clone(this);
    // These clones have no parent, so the destructor must delete them. Null entries are dropped: a
    // list of three with one null is copied as a list of two.
    for (LayerTimeOptions* option : o.layer_time_options)
      if (option)
        layer_time_options.append(option->clone(nullptr));
    for (LayerInfo* layer : o.dynamic_layers)
      if (layer)
        dynamic_layers.append(layer->clone(nullptr));
  }
  ~Identify_parameters_impl() override
  {
    // Without the flag the lists hold the caller's pointers or children made by fromJson(), and
    // neither kind is to be deleted here.
    if (!owns_lists)
      return;
    // An entry with a parent is left to that parent. Those made by fromJson() are children of this
    // object and are deleted by the QObject base after this body has run, so deleting them here as
    // well is not needed.
    for (LayerTimeOptions* option : layer_time_options)
      if (option && !option->parent())
        delete option;
    for (LayerInfo* layer : dynamic_layers)
      if (layer && !layer->parent())
        delete layer;
  }

  Geometry geometry;
  Envelope map_extent;
  // The initial values of the fields are repeated in isEmpty() and clear(); a changed default has
  // to be changed in all three places.
  LayerMode layer_mode = LayerMode::AllLayers;
  QList<int> layers;
  int map_width = 0;
  int map_height = 0;
  int dpi = 0;
  int tolerance = 5;
  bool return_geometry = true;
  bool return_z = false;
  bool return_m = false;
  QMap<int, QString> layer_defs;
  // Owned only when it was cloned by the copy constructor or created by fromJson(), both of which
  // make it a child of this object.
  TimeExtent* time = nullptr;
  QList<LayerTimeOptions*> layer_time_options;
  QList<LayerInfo*> dynamic_layers;
  // -1 stands for no chosen precision: the request then leaves the parameter out, whereas toJson()
  // writes the -1.
  int geometry_precision = -1;
  QString geodatabase_version;
  double max_allowable_offset = 0.0;
  // Set only by the copy constructor, and it stays set for the life of that object.
  bool owns_lists = false;
};

IdentifyParameters::IdentifyParameters() : impl_(std::make_shared<Identify_parameters_impl>()) {}

// Delegating first makes sure impl_ exists before the body fills it; fields without an argument
// keep their defaults, such as a tolerance of 5.
IdentifyParameters::IdentifyParameters(const Geometry& geometry, const Envelope& mapExtent, const QList<int>& layers,
                                       const int& mapWidth, const int& mapHeight, const int& DPI)
    : IdentifyParameters()
{
  impl_->geometry = geometry;
  impl_->map_extent = mapExtent;
  impl_->layers = layers;
  impl_->map_width = mapWidth;
  impl_->map_height = mapHeight;
  impl_->dpi = DPI;
}

// The tasks rely on this deep copy when they capture parameters for a worker. Copying a moved-from
// object gives another one without an implementation.
IdentifyParameters::IdentifyParameters(const IdentifyParameters& other)
    : impl_(other.impl_ ? std::make_shared<Identify_parameters_impl>(*other.impl_) : nullptr)
{
}
// The source is left with a null impl_. It can still be destroyed, assigned to, copied, compared
// or asked isEmpty(), but the getters, setters, clear() and the JSON methods need an
// implementation.
IdentifyParameters::IdentifyParameters(IdentifyParameters&& other) noexcept : impl_(std::move(other.impl_)) {}
IdentifyParameters& IdentifyParameters::operator=(const IdentifyParameters& other)
{
  // Without this test a self-assignment would replace the implementation by its own clone, and
  // pointers obtained earlier from time() could be left dangling.
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Identify_parameters_impl>(*other.impl_) : nullptr;
  return *this;
}
IdentifyParameters& IdentifyParameters::operator=(IdentifyParameters&& other) noexcept
{
  if (this != &other)
    impl_ = std::move(other.impl_);
  return *this;
}
IdentifyParameters::~IdentifyParameters() = default;

// Compares identity, not values: a fresh copy with the same contents is unequal to its source, and
// two moved-from objects are equal because both pointers are null.
bool IdentifyParameters::operator==(const IdentifyParameters& other) const { return impl_ == other.impl_; }

Geometry IdentifyParameters::geometry() const { return impl_->geometry; }
void IdentifyParameters::setGeometry(const Geometry& geometry) { impl_->geometry = geometry; }
Envelope IdentifyParameters::mapExtent() const { return impl_->map_extent; }
void IdentifyParameters::setMapExtent(const Envelope& extent) { impl_->map_extent = extent; }
LayerMode IdentifyParameters::layerMode() const { return impl_->layer_mode; }
void IdentifyParameters::setLayerMode(const LayerMode& mode) { impl_->layer_mode = mode; }
QList<int> IdentifyParameters::layers() const { return impl_->layers; }
void IdentifyParameters::setLayers(const QList<int>& layers) { impl_->layers = layers; }
int IdentifyParameters::mapWidth() const { return impl_->map_width; }
void IdentifyParameters::setMapWidth(const int& width) { impl_->map_width = width; }
int IdentifyParameters::mapHeight() const { return impl_->map_height; }
void IdentifyParameters::setMapHeight(const int& height) { impl_->map_height = height; }
int IdentifyParameters::DPI() const { return impl_->dpi; }
void IdentifyParameters::setDPI(const int& dpi) { impl_->dpi = dpi; }
int IdentifyParameters::tolerance() const { return impl_->tolerance; }
void IdentifyParameters::setTolerance(const int& pixels) { impl_->tolerance = pixels; }
bool IdentifyParameters::isReturnGeometry() const { return impl_->return_geometry; }
void IdentifyParameters::setReturnGeometry(const bool& value) { impl_->return_geometry = value; }
bool IdentifyParameters::isReturnZ() const { return impl_->return_z; }
void IdentifyParameters::setReturnZ(const bool& value) { impl_->return_z = value; }
bool IdentifyParameters::isReturnM() const { return impl_->return_m; }
void IdentifyParameters::setReturnM(const bool& value) { impl_->return_m = value; }
QMap<int, QString> IdentifyParameters::layerDefs() const { return impl_->layer_defs; }
void IdentifyParameters::setLayerDefs(const QMap<int, QString>& definitions) { impl_->layer_defs = definitions; }
TimeExtent* IdentifyParameters::time() const { return impl_->time; }
// Stores the pointer without cloning or reparenting it, and does not delete the previous one. The
// caller's object must live as long as these parameters use it or are copied.
void IdentifyParameters::setTime(TimeExtent* time) { impl_->time = time; }
QList<LayerTimeOptions*> IdentifyParameters::layerTimeOptions() const { return impl_->layer_time_options; }
// The pointers are stored as given. If this object was itself made by copying, the destructor
// deletes those entries that have no parent.
void IdentifyParameters::setLayerTimeOptions(const QList<LayerTimeOptions*>& options)
{
  impl_->layer_time_options = options;
}
QList<LayerInfo*> IdentifyParameters::dynamicLayers() const { return impl_->dynamic_layers; }
void IdentifyParameters::setDynamicLayers(const QList<LayerInfo*>& layers) { impl_->dynamic_layers = layers; }
int IdentifyParameters::geometryPrecision() const { return impl_->geometry_precision; }
void IdentifyParameters::setGeometryPrecision(const int& precision) { impl_->geometry_precision = precision; }
QString IdentifyParameters::geodatabaseVersion() const { return impl_->geodatabase_version; }
void IdentifyParameters::setGeodatabaseVersion(const QString& version) { impl_->geodatabase_version = version; }

// True when the compared fields still have their defaults. Layer definitions are not looked at, so
// an object with nothing but definitions counts as empty.
bool IdentifyParameters::isEmpty() const
{
  if (!impl_)
    return true;
  const Identify_parameters_impl& p = *impl_;
  return p.layer_mode == LayerMode::AllLayers && p.map_width == 0 && p.map_height == 0 && p.dpi == 0 &&
         p.tolerance == 5 && p.return_geometry && p.max_allowable_offset == 0.0 && !p.return_z && !p.return_m &&
         p.geometry.isEmpty() && p.map_extent.isEmpty() && p.layers.isEmpty() && p.time == nullptr &&
         p.layer_time_options.isEmpty() && p.dynamic_layers.isEmpty() && p.geometry_precision == -1 &&
         p.geodatabase_version.isEmpty();
}

// Restores the defaults but keeps the layer definitions, which isEmpty() leaves out too. Time and
// layer objects are only let go of here, not deleted.
void IdentifyParameters::clear()
{
  Identify_parameters_impl& p = *impl_;
  const QMap<int, QString> definitions = p.layer_defs;
  p.tolerance = 5;
  p.layer_mode = LayerMode::AllLayers;
  p.map_width = p.map_height = p.dpi = 0;
  p.max_allowable_offset = 0.0;
  p.return_geometry = true;
  p.return_z = p.return_m = false;
  p.geometry = Geometry();
  p.map_extent = Envelope();
  p.layers.clear();
  p.layer_time_options.clear();
  p.dynamic_layers.clear();
  p.geodatabase_version.clear();
  p.time = nullptr;
  p.geometry_precision = -1;
  p.layer_defs = definitions;
}

QString IdentifyParameters::toJson() const
{
  const Identify_parameters_impl& p = *impl_;
  QVariantMap map;
  // An empty geometry writes neither of its two keys, and fromJson() then keeps the geometry it
  // already has.
  if (!p.geometry.isEmpty()) {
    QVariantMap geometry;
    // Parsed into a map first, so that the geometry is nested as a JSON object and not as a quoted
    // string.
    json_to_variant_map(geometry, GeometryEngine::geometryToJson(p.geometry));
    map.insert(QStringLiteral("geometry"), geometry);
    map.insert(QStringLiteral("geometryType"), GeometryEngine::toStringfromGeometryType(p.geometry.type()));
  }
  map.insert(QStringLiteral("returnGeometry"), p.return_geometry);
  // Z and M apply only to returned geometries; fromJson() follows the same rule and leaves both
  // flags alone when returnGeometry is false.
  if (p.return_geometry) {
    map.insert(QStringLiteral("returnM"), p.return_m);
    map.insert(QStringLiteral("returnZ"), p.return_z);
  }
  map.insert(QStringLiteral("geometryPrecision"), p.geometry_precision);
  map.insert(QStringLiteral("maxAllowableOffset"), p.max_allowable_offset);
  map.insert(QStringLiteral("tolerance"), p.tolerance);
  map.insert(QStringLiteral("gdbVersion"), p.geodatabase_version);
  // The reference is taken from the map extent, not from the geometry, and is given back to the
  // extent on reading.
  const SpatialReference reference = p.map_extent.spatialReference();
  if (!reference.isEmpty())
    map.insert(QStringLiteral("sr"), reference.wkid());
  // Width, height and the stored DPI in that order, for example "800,600,96"; fromJson() splits
  // the text by position.
  map.insert(QStringLiteral("imageDisplay"), QStringLiteral("%1,%2,%3").arg(p.map_width).arg(p.map_height).arg(p.dpi));
  map.insert(QStringLiteral("mapExtent"), map_extent_text(p.map_extent));
  if (!p.dynamic_layers.isEmpty())
    map.insert(QStringLiteral("dynamicLayers"), dynamic_layers_list(p.dynamic_layers));
  // Visible layers with ids 0 and 2 give "visible:0,2". With dynamic layers present the ids are
  // left out and only "visible" is written.
  QString layers = layer_mode_keyword(p.layer_mode);
  if (!p.layers.isEmpty() && p.dynamic_layers.isEmpty())
    layers += QLatin1Char(':') + join_layer_ids(p.layers);
  map.insert(QStringLiteral("layers"), layers);
  if (!p.layer_defs.isEmpty())
    map.insert(QStringLiteral("layerDefs"), layer_defs_json(p.layer_defs));
  if (p.time)
    map.insert(QStringLiteral("time"), p.time->toString());
  if (!p.layer_time_options.isEmpty()) {
    QStringList texts;
    for (LayerTimeOptions* option : p.layer_time_options)
      if (option)
        texts.append(option->toJson());
    map.insert(QStringLiteral("layerTimeOptions"), texts.join(QLatin1Char(',')));
  }
  return variant_map_to_json(map);
}

void IdentifyParameters::fromJson(const QString& json)
{
  Identify_parameters_impl& p = *impl_;
  QVariantMap map;
  json_to_variant_map(map, json);
  const QVariantMap geometry = map.value(QStringLiteral("geometry")).toMap();
  // Reads a geometry only if the key holds a non-empty object; otherwise the present one stays.
  if (!geometry.isEmpty())
    p.geometry = GeometryEngine::fromJsonToGeometry(variant_map_to_json(geometry));
  // An id of 0 or less gives the extent a default reference, matching toJson(), which omits the
  // key for an empty one.
  const int wkid = variant_to_int(map.value(QStringLiteral("sr")));
  const SpatialReference reference = wkid > 0 ? SpatialReference(wkid) : SpatialReference();
  // Fewer than four parts read the missing corners as 0.
  const QStringList extent = map.value(QStringLiteral("mapExtent")).toString().split(QLatin1Char(','));
  p.map_extent = Envelope(extent.value(0).toDouble(), extent.value(1).toDouble(), extent.value(2).toDouble(),
                          extent.value(3).toDouble(), reference);
  // A missing key reads as false, although a new object starts with true.
  p.return_geometry = map.value(QStringLiteral("returnGeometry")).toBool();
  if (p.return_geometry) {
    p.return_m = map.value(QStringLiteral("returnM")).toBool();
    p.return_z = map.value(QStringLiteral("returnZ")).toBool();
  }
  p.geometry_precision = variant_to_int(map.value(QStringLiteral("geometryPrecision")));
  p.max_allowable_offset = variant_to_int(map.value(QStringLiteral("maxAllowableOffset")));
  p.geodatabase_version = map.value(QStringLiteral("gdbVersion")).toString();
  p.tolerance = variant_to_int(map.value(QStringLiteral("tolerance")));
  const QStringList display = map.value(QStringLiteral("imageDisplay")).toString().split(QLatin1Char(','));
  // value() gives an empty text for a missing part and toInt() turns that into 0, so "800,600"
  // sets width 800, height 600 and DPI 0.
  p.map_width = display.value(0).toInt(nullptr, 10);
  p.map_height = display.value(1).toInt(nullptr, 10);
  p.dpi = display.value(2).toInt(nullptr, 10);
  const QString layers = map.value(QStringLiteral("layers")).toString();
  // For "visible:0,2" the colon is at 7, the keyword is "visible" and the rest gives ids 0 and 2.
  // A plain "top" has no colon and leaves the id list empty.
  const int colon = layers.indexOf(QLatin1Char(':'));
  const QString keyword = colon < 0 ? layers : layers.left(colon);
  // The keyword is matched without regard to case, and an unknown or missing one falls back to all
  // layers.
  p.layer_mode = keyword.compare(QLatin1String("visible"), Qt::CaseInsensitive) == 0 ? LayerMode::VisibleLayers
                 : keyword.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0   ? LayerMode::TopMostLayer
                                                                                     : LayerMode::AllLayers;
  p.layers.clear();
  // Empty parts are kept and read as id 0, as are parts that are not numbers: "all:1,,3" gives 1,
  // 0 and 3.
  if (colon >= 0)
    for (const QString& part : layers.mid(colon + 1).split(QLatin1Char(','), Qt::KeepEmptyParts))
      p.layers.append(part.toInt(nullptr, 10));
  // Only the pointers are dropped; layers from an earlier read remain children of the
  // implementation until it is destroyed.
  p.dynamic_layers.clear();
  for (const QVariant& element : map.value(QStringLiteral("dynamicLayers")).toList()) {
    const QVariantMap entry = element.toMap();
    if (entry.isEmpty())
      continue;
    // Children of the implementation, so that they never leak.
    auto* layer = new LayerInfo(&p);
    layer->fromJson(variant_map_to_json(entry));
    p.dynamic_layers.append(layer);
  }
  const QVariantList time = map.value(QStringLiteral("time")).toList();
  // The array holds milliseconds since the epoch in UTC. Two elements give a start and an end, any
  // other non-zero count uses just the first, and an empty or missing array keeps the present
  // time.
  if (!time.isEmpty()) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(variant_to_qint64(time[0]), Qt::UTC);
    p.time = time.size() == 2
                 ? new TimeExtent(start, QDateTime::fromMSecsSinceEpoch(variant_to_qint64(time[1]), Qt::UTC), &p)
                 : new TimeExtent(start, &p);
  }
  for (const QVariant& element : map.value(QStringLiteral("layerTimeOptions")).toList()) {
    const QVariantMap entry = element.toMap();
    if (entry.isEmpty())
      continue;
    // Given the implementation as parent for the same reason as the layers above, which also makes
    // the destructor pass it by.
    auto* option = new LayerTimeOptions(&p);
    option->fromJson(variant_map_to_json(entry));
    p.layer_time_options.append(option);
  }
}

} // namespace Gavlin
