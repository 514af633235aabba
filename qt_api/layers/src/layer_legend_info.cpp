// Legend values read from and written to a map service's "/legend" JSON.
// The swatch images travel as base64 of their encoded bytes.
#include "qt_api/layer_legend_info.h"

#include <QBuffer>
#include <cmath>

#include "qt_api/json_conversion.h"

namespace Gavlin {

// The code holds a map service's legend in three nested value types: a collection of layers, each
// layer with its list of items, each item with label, texts and swatch. Reading goes from the
// outside in: the collection turns each layer element back into JSON text and hands it down with
// the service URL, and the layer does the same for its items. Each public object keeps its data in
// a heap record behind a shared pointer, which is null after a move. Getters and writers therefore
// go through readable() and the fromJson methods through writable(), so a moved-from object still
// works.
class Legend_item_info_impl {
public:
  QString content_type;
  QString url;
  QString label;
  QVariantList values;
  QImage image;
};

class Layer_legend_info_impl {
public:
  // -1 stands for "no layer id", so id 0 stays usable as a real layer; toJson and isEmpty both
  // test for it.
  int layer_id = -1;
  QString layer_name;
  QString layer_type;
  QList<LegendItemInfo> items;
  // NaN marks a scale that was not set, which keeps 0 available as a value. It has to be tested
  // with std::isnan, because NaN compares unequal even to itself.
  double max_scale = std::nan("");
  double min_scale = std::nan("");
  QString service_url;
};

class Layer_legend_info_collection_impl {
public:
  QList<LayerLegendInfo> entries;
};

namespace {

// Value classes share the same copy rules: a fresh record copied from the
// source, or the defaults when the source was moved from.
template <typename Impl>
std::shared_ptr<Impl> copy_of(const std::shared_ptr<Impl>& source)
{
  // The new record is independent of the source: a later fromJson on one object does not show in
  // the other. Lists inside it are implicitly shared by Qt until one side changes them, so the
  // copy itself is cheap.
  return source ? std::make_shared<Impl>(*source) : std::make_shared<Impl>();
}

template <typename Impl>
Impl& writable(std::shared_ptr<Impl>& impl)
{
  // A moved-from object has no record, so one with default values is made here before the first
  // write.
  if (!impl)
    impl = std::make_shared<Impl>();
  return *impl;
}

template <typename Impl>
const Impl& readable(const std::shared_ptr<Impl>& impl)
{
  // One shared default record per Impl type, built on first use. It is const because all objects
  // without a record read from it; the returned reference otherwise lives only as long as the
  // object's own record.
  static const Impl defaults;
  return impl ? *impl : defaults;
}

} // namespace

// --- LegendItemInfo ---

LegendItemInfo::LegendItemInfo() : impl_(std::make_shared<Legend_item_info_impl>()) {}
// Adopts the given record without copying it, so a caller that keeps its pointer sees the same
// data. A null pointer is accepted and reads as the defaults.
LegendItemInfo::LegendItemInfo(std::shared_ptr<Legend_item_info_impl> impl) : impl_(std::move(impl)) {}
LegendItemInfo::LegendItemInfo(const LegendItemInfo& other) : impl_(copy_of(other.impl_)) {}
LegendItemInfo::LegendItemInfo(LegendItemInfo&& other) noexcept = default;
LegendItemInfo& LegendItemInfo::operator=(const LegendItemInfo& other)
{
  // Self-assignment would only make a needless copy, since copy_of builds the new record before
  // the old one is released.
  if (this != &other)
    impl_ = copy_of(other.impl_);
  return *this;
}
LegendItemInfo& LegendItemInfo::operator=(LegendItemInfo&& other) noexcept = default;
LegendItemInfo::~LegendItemInfo() = default;

QString LegendItemInfo::contentType() const { return readable(impl_).content_type; }
QString LegendItemInfo::imageUrl() const { return readable(impl_).url; }
QString LegendItemInfo::label() const { return readable(impl_).label; }
QImage LegendItemInfo::image() const { return readable(impl_).image; }

QStringList LegendItemInfo::values() const
{
  QStringList texts;
  // Only the returned list is converted to text; the record keeps the original variants, and
  // toJson writes those.
  for (const QVariant& v : readable(impl_).values)
    texts.append(v.toString());
  return texts;
}

void LegendItemInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // The same object can be read into repeatedly: each field is overwritten, and a key missing from
  // the map gives an empty text, list or image.
  Legend_item_info_impl& d = writable(impl_);
  d.label = map.value(QStringLiteral("label")).toString();
  d.url = map.value(QStringLiteral("url")).toString();
  d.content_type = map.value(QStringLiteral("contentType")).toString();
  // Without "imageData" the decoded array is empty and fromData returns a null image, which toJson
  // then leaves out.
  const QByteArray encoded = QByteArray::fromBase64(map.value(QStringLiteral("imageData")).toByteArray());
  d.image = QImage::fromData(encoded);
  d.values.clear();
  for (const QVariant& v : map.value(QStringLiteral("values")).toList()) {
    // Null elements are dropped, so ["a", null, "b"] is kept as two values.
    if (!v.isNull())
      d.values.append(v);
  }
}

QString LegendItemInfo::toJson() const
{
  const Legend_item_info_impl& d = readable(impl_);
  QVariantMap map;
  if (!d.label.isEmpty())
    map.insert(QStringLiteral("label"), d.label);
  if (!d.url.isEmpty())
    map.insert(QStringLiteral("url"), d.url);
  if (!d.content_type.isEmpty())
    map.insert(QStringLiteral("contentType"), d.content_type);
  if (!d.image.isNull()) {
    QByteArray png;
    // The buffer writes straight into png, so the encoded bytes are there once save returns. The
    // swatch is encoded anew as PNG, whatever format it was read from.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    d.image.save(&buffer, "PNG");
    map.insert(QStringLiteral("imageData"), QString::fromLatin1(png.toBase64()));
  }
  if (!d.values.isEmpty())
    map.insert(QStringLiteral("values"), d.values);
  return variant_map_to_json(map);
}

bool LegendItemInfo::isEmpty() const
{
  // An item counts as empty only if toJson would have nothing to write for it;
  // LayerLegendInfo::fromJson uses this to drop blank items.
  const Legend_item_info_impl& d = readable(impl_);
  return d.content_type.isEmpty() && d.url.isEmpty() && d.label.isEmpty() && d.values.isEmpty() && d.image.isNull();
}

// Installs a new record instead of resetting the fields, so another holder of the old record keeps
// its data.
void LegendItemInfo::clear() { impl_ = std::make_shared<Legend_item_info_impl>(); }

// Takes ownership of the raw pointer, which must come from new and have no other owner. Null
// leaves the object reading as defaults.
void LegendItemInfo::setImpl(Legend_item_info_impl* impl) { impl_.reset(impl); }

// --- LayerLegendInfo ---

LayerLegendInfo::LayerLegendInfo() : impl_(std::make_shared<Layer_legend_info_impl>()) {}
LayerLegendInfo::LayerLegendInfo(std::shared_ptr<Layer_legend_info_impl> impl) : impl_(std::move(impl)) {}
LayerLegendInfo::LayerLegendInfo(const LayerLegendInfo& other) : impl_(copy_of(other.impl_)) {}
LayerLegendInfo::LayerLegendInfo(LayerLegendInfo&& other) noexcept = default;
LayerLegendInfo& LayerLegendInfo::operator=(const LayerLegendInfo& other)
{
  if (this != &other)
    impl_ = copy_of(other.impl_);
  return *this;
}
LayerLegendInfo& LayerLegendInfo::operator=(LayerLegendInfo&& other) noexcept = default;
LayerLegendInfo::~LayerLegendInfo() = default;

int LayerLegendInfo::layerId() const { return readable(impl_).layer_id; }
QString LayerLegendInfo::layerName() const { return readable(impl_).layer_name; }
QString LayerLegendInfo::layerType() const { return readable(impl_).layer_type; }
QString LayerLegendInfo::serviceUrl() const { return readable(impl_).service_url; }
QList<LegendItemInfo> LayerLegendInfo::legendItemInfos() const { return readable(impl_).items; }
double LayerLegendInfo::minScale() const { return readable(impl_).min_scale; }
double LayerLegendInfo::maxScale() const { return readable(impl_).max_scale; }

void LayerLegendInfo::fromJson(const QString& json, const QString& serviceUrl)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Layer_legend_info_impl& d = writable(impl_);
  // The URL comes from the caller, not from the JSON, and toJson does not write it back.
  d.service_url = serviceUrl;
  d.layer_id = variant_to_int(map.value(QStringLiteral("layerId")));
  d.layer_name = map.value(QStringLiteral("layerName")).toString();
  d.layer_type = map.value(QStringLiteral("layerType")).toString();
  d.min_scale = map.value(QStringLiteral("minScale")).toDouble();
  d.max_scale = map.value(QStringLiteral("maxScale")).toDouble();
  d.items.clear();
  for (const QVariant& element : map.value(QStringLiteral("legend")).toList()) {
    LegendItemInfo item;
    // Items read only JSON text, so the parsed element is serialized again before it is handed on.
    item.fromJson(variant_to_json(element));
    // An element such as {} sets nothing in the item and is skipped.
    if (!item.isEmpty())
      d.items.append(item);
  }
}

QString LayerLegendInfo::toJson() const
{
  const Layer_legend_info_impl& d = readable(impl_);
  QVariantMap map;
  if (d.layer_id != -1)
    map.insert(QStringLiteral("layerId"), d.layer_id);
  if (!d.layer_name.isEmpty())
    map.insert(QStringLiteral("layerName"), d.layer_name);
  if (!d.layer_type.isEmpty())
    map.insert(QStringLiteral("layerType"), d.layer_type);
  if (!std::isnan(d.min_scale))
    map.insert(QStringLiteral("minScale"), d.min_scale);
  if (!std::isnan(d.max_scale))
    map.insert(QStringLiteral("maxScale"), d.max_scale);
  if (!d.items.isEmpty()) {
    QVariantList items;
    for (const LegendItemInfo& item : d.items) {
      QVariantMap m;
      // Parsed back into a map so that the item nests as a JSON object; inserting the text itself
      // would make it a quoted string.
      json_to_variant_map(m, item.toJson());
      items.append(m);
    }
    map.insert(QStringLiteral("legend"), items);
  }
  return variant_map_to_json(map);
}

bool LayerLegendInfo::isEmpty() const
{
  // The service URL counts here although toJson omits it: a record holding nothing but a URL is
  // not empty, yet writes no members.
  const Layer_legend_info_impl& d = readable(impl_);
  return d.layer_id == -1 && d.layer_name.isEmpty() && d.layer_type.isEmpty() && d.service_url.isEmpty() &&
         d.items.isEmpty() && std::isnan(d.min_scale) && std::isnan(d.max_scale);
}

void LayerLegendInfo::clear() { impl_ = std::make_shared<Layer_legend_info_impl>(); }

void LayerLegendInfo::setImpl(Layer_legend_info_impl* impl) { impl_.reset(impl); }

// --- LayerLegendInfoCollection ---

LayerLegendInfoCollection::LayerLegendInfoCollection() : impl_(std::make_shared<Layer_legend_info_collection_impl>()) {}
LayerLegendInfoCollection::LayerLegendInfoCollection(std::shared_ptr<Layer_legend_info_collection_impl> impl)
    : impl_(std::move(impl))
{
}
LayerLegendInfoCollection::LayerLegendInfoCollection(const LayerLegendInfoCollection& other)
    : impl_(copy_of(other.impl_))
{
}
LayerLegendInfoCollection::LayerLegendInfoCollection(LayerLegendInfoCollection&& other) noexcept = default;
LayerLegendInfoCollection& LayerLegendInfoCollection::operator=(const LayerLegendInfoCollection& other)
{
  if (this != &other)
    impl_ = copy_of(other.impl_);
  return *this;
}
LayerLegendInfoCollection& LayerLegendInfoCollection::operator=(LayerLegendInfoCollection&& other) noexcept = default;
LayerLegendInfoCollection::~LayerLegendInfoCollection() = default;

void LayerLegendInfoCollection::fromJson(const QString& json, const QString& serviceUrl)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Layer_legend_info_collection_impl& d = writable(impl_);
  // Earlier entries go first, so a second read replaces the collection instead of adding to it.
  d.entries.clear();
  for (const QVariant& element : map.value(QStringLiteral("layers")).toList()) {
    LayerLegendInfo entry;
    entry.fromJson(variant_to_json(element), serviceUrl);
    if (!entry.isEmpty())
      d.entries.append(entry);
  }
}

LayerLegendInfo LayerLegendInfoCollection::layerLegendInfo(int layerId) const
{
  // Linear search in the order of the JSON; with duplicate ids the first entry wins. The result is
  // a copy, so changing it leaves the collection alone. An unknown id gives a default entry,
  // recognizable by isEmpty() and layer id -1.
  for (const LayerLegendInfo& entry : readable(impl_).entries) {
    if (entry.layerId() == layerId)
      return entry;
  }
  return LayerLegendInfo();
}

QList<LayerLegendInfo> LayerLegendInfoCollection::layerLegendInfos() const { return readable(impl_).entries; }
bool LayerLegendInfoCollection::isEmpty() const { return readable(impl_).entries.isEmpty(); }
void LayerLegendInfoCollection::clear() { impl_ = std::make_shared<Layer_legend_info_collection_impl>(); }
void LayerLegendInfoCollection::setImpl(Layer_legend_info_collection_impl* impl) { impl_.reset(impl); }

} // namespace Gavlin
