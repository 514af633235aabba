// Sub-layer definitions and drawing overrides read from and written to the
// map service's JSON.
#include "qt_api/dynamic_layer_info.h"

#include <cmath>

#include "id_keyed_entries.h"
#include "layer_info_impl.h"
#include "qt_api/internal/query_layer_description.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

// Keeps sub-layer definitions and drawing overrides in private records and converts them to and
// from JSON, with a QVariantMap as the step between. LayerInfo supplies the shared id, source and
// expression through base_map() and copy_base_into(), and DynamicLayerInfo adds drawing and time
// options on top. Clones and the drawing info read from JSON get the private record as parent and
// go with it, whereas objects handed to setters are only pointed to. The collection maps sub-layer
// ids to such objects without owning them and accepts only ids from its own list.
QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

// A missing or unconvertible value becomes 0, so a description without an "id" reads as sub-layer
// 0.
int int_or_zero(const QVariant& value)
{
  int n = 0;
  return try_variant_to_int(value, n) ? n : 0;
}

// Queries carry descriptions made here; the core's queries reach them
// through these operations (installed with the first use of this file,
// which every program holding a description links).
const bool query_operations_installed = [] {
  // Copies are made without a parent, and the release operation deletes only such parentless
  // objects. A description that has a parent is left for that parent to delete.
  install_query_layer_description(
      {[](const DynamicLayerInfo* info) -> DynamicLayerInfo* { return info->clone(nullptr); },
       [](DynamicLayerInfo* info) {
         if (!info->parent())
           delete info;
       },
       [](const DynamicLayerInfo* info) { return info->toJson(); },
       [](const QString& json, QObject* parent) -> DynamicLayerInfo* {
         auto* info = new DynamicLayerInfo(parent);
         info->fromJson(json);
         return info;
       }});
  // The value only gives the constant an initialiser, which makes the installation run during
  // static initialisation.
  return true;
}();

} // namespace

// --- LayerInfo ---

LayerInfo::LayerInfo(QObject* parent) : LayerInfo(new Layer_info_impl, parent) {}

LayerInfo::LayerInfo(int layer_id, LayerSource* source, QObject* parent) : LayerInfo(parent)
{
  impl_->layer_id = layer_id;
  // Stored as given: the source is neither cloned nor given a new parent.
  impl_->source = source;
}

// The record becomes a child of this object and is deleted with it, so it must not be null or
// shared with a second object. Derived classes pass their larger record through here, which is
// what makes the cast in castImpl() valid.
LayerInfo::LayerInfo(Layer_info_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }

// Passing the current record again must do nothing, or the delete below would destroy the very
// record being stored. Objects parented to the old record go with it. For a DynamicLayerInfo the
// new record has to be a Dynamic_layer_info_impl, because castImpl() casts without a check.
void LayerInfo::setImpl(Layer_info_impl* impl)
{
  if (impl == impl_ || impl == nullptr)
    return;
  delete impl_;
  impl_ = impl;
  impl_->setParent(this);
}

int LayerInfo::layerId() const { return impl_->layer_id; }
void LayerInfo::setLayerId(int id) { impl_->layer_id = id; }
LayerSource* LayerInfo::layerSource() const { return impl_->source; }
void LayerInfo::setLayerSource(LayerSource* source) { impl_->source = source; }
QString LayerInfo::definitionExpression() const { return impl_->definition_expression; }
void LayerInfo::setDefinitionExpression(const QString& expression) { impl_->definition_expression = expression; }

// The id is always written, while a missing source or an empty expression leaves its key out.
QVariantMap LayerInfo::base_map() const
{
  QVariantMap map;
  if (impl_->source)
    map.insert(QStringLiteral("source"), impl_->source->toVariantMap());
  map.insert(QStringLiteral("id"), impl_->layer_id);
  if (!impl_->definition_expression.isEmpty())
    map.insert(QStringLiteral("definitionExpression"), impl_->definition_expression);
  return map;
}

// The source is cloned with the copy's record as parent, so the copy stays usable after the
// original is gone.
void LayerInfo::copy_base_into(LayerInfo* copy) const
{
  copy->impl_->layer_id = impl_->layer_id;
  copy->impl_->definition_expression = impl_->definition_expression;
  copy->impl_->source = impl_->source ? impl_->source->clone(copy->impl_) : nullptr;
}

LayerInfo* LayerInfo::clone(QObject* parent) const
{
  auto* copy = new LayerInfo(parent);
  copy_base_into(copy);
  return copy;
}

QString LayerInfo::toJson() const { return variant_map_to_json(base_map()); }

// Absent keys are not treated alike: the id falls back to 0 and the expression to empty, but
// without a "source" the earlier source stays.
void LayerInfo::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  impl_->layer_id = int_or_zero(map.value(QStringLiteral("id")));
  impl_->definition_expression = map.value(QStringLiteral("definitionExpression")).toString();
  const QVariantMap source = map.value(QStringLiteral("source")).toMap();
  if (!source.isEmpty())
    impl_->source = layer_source_from_map(source, impl_, true);
}

// --- DrawingInfo ---

DrawingInfo::DrawingInfo(QObject* parent) : DrawingInfo(new Drawing_info_impl, parent) {}

DrawingInfo::DrawingInfo(Drawing_info_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

DrawingInfo::DrawingInfo(Renderer* renderer, const float& opacity, QObject* parent) : DrawingInfo(parent)
{
  d()->renderer = renderer;
  // Goes through the range check, so an opacity outside 0 to 1 leaves the new record's initial
  // value in place.
  setOpacity(opacity);
}

// Values outside 0 to 1 are ignored rather than clamped. NaN fails both comparisons and is ignored
// as well.
void DrawingInfo::setOpacity(const float& opacity)
{
  if (opacity >= 0.0f && opacity <= 1.0f)
    d()->opacity = opacity;
}

int DrawingInfo::transparency() const
{
  // Rounded: the opacity of a transparency of 20 is 0.8f, whose complement
  // times 100 is just below 20, and truncating would give 19.
  const double t = (1.0 - static_cast<double>(d()->opacity)) * 100.0;
  // fromVariantMap() stores opacity unchecked, so the result may not fit an int. An opacity of 1e9
  // gives about -1e11 and is answered with 0. The condition is written as a negated range so that
  // NaN ends here too.
  if (!(t > -2147483648.0 && t < 2147483647.0))
    return 0;
  return static_cast<int>(std::lround(t));
}

// 20 becomes an opacity of 0.8. 120 would become -0.2, which setOpacity() ignores, so the old
// value stays.
void DrawingInfo::setTransparency(const int& transparency)
{
  setOpacity(1.0f - static_cast<float>(transparency) / 100.0f);
}

// Null entries are left out, so clone() and toVariantMap() can use each returned class without a
// test.
QList<LabelingInfo*> DrawingInfo::labelingInfo() const
{
  QList<LabelingInfo*> classes;
  for (const auto& label : d()->labeling_info)
    if (label)
      classes.append(label);
  return classes;
}

// Replaces the pointers only; the classes listed before are let go, not deleted, and the new ones
// keep their parents.
void DrawingInfo::setLabelingInfo(const QList<LabelingInfo*>& classes)
{
  d()->labeling_info.clear();
  for (LabelingInfo* label : classes)
    d()->labeling_info.append(label);
}

// A deep copy: the renderer and the label classes are cloned for the copy's record, so later
// changes to either side do not reach the other.
DrawingInfo* DrawingInfo::clone(QObject* parent) const
{
  auto* copy = new DrawingInfo(parent);
  copy->d()->renderer = d()->renderer ? d()->renderer->clone(copy->d()) : nullptr;
  copy->d()->scale_symbols = d()->scale_symbols;
  copy->d()->show_labels = d()->show_labels;
  copy->d()->opacity = d()->opacity;
  for (LabelingInfo* label : labelingInfo())
    copy->d()->labeling_info.append(label->clone(copy->d()));
  return copy;
}

QVariantMap DrawingInfo::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("showLabels"), d()->show_labels);
  map.insert(QStringLiteral("scaleSymbols"), d()->scale_symbols);
  // Both forms of the value are written, but fromVariantMap() prefers the whole-number
  // transparency. An opacity of 0.333 is written with a transparency of 67 and reads back as 0.33.
  map.insert(QStringLiteral("transparency"), transparency());
  map.insert(QStringLiteral("opacity"), d()->opacity);
  const QList<LabelingInfo*> classes = labelingInfo();
  if (!classes.isEmpty()) {
    QVariantList list;
    for (const LabelingInfo* label : classes)
      list.append(label->toVariantMap());
    map.insert(QStringLiteral("labelingInfo"), list);
  }
  QVariantMap renderer;
  // The key is left out when there is no renderer or its JSON cannot be turned into a map.
  if (d()->renderer && json_to_variant_map(renderer, d()->renderer->toJson()))
    map.insert(QStringLiteral("renderer"), renderer);
  return map;
}

QString DrawingInfo::toJson() const { return variant_map_to_json(toVariantMap()); }

// What an absent key does depends on the key: both flags become false and the label classes are
// emptied, while opacity and renderer keep their earlier values. A "transparency" of 25 gives an
// opacity of 0.75, whatever "opacity" says beside it.
void DrawingInfo::fromVariantMap(const QVariantMap& map)
{
  d()->show_labels = map.value(QStringLiteral("showLabels")).toBool();
  d()->scale_symbols = map.value(QStringLiteral("scaleSymbols")).toBool();
  // The service's own reading: transparency wins, and neither is range
  // checked.
  if (map.contains(QStringLiteral("transparency")))
    d()->opacity = 1.0f - static_cast<float>(variant_to_int(map.value(QStringLiteral("transparency")))) / 100.0f;
  else if (map.contains(QStringLiteral("opacity")))
    d()->opacity = map.value(QStringLiteral("opacity")).toFloat();
  // A reading replaces what an earlier reading made: the classes and the
  // renderer this record owns go with it, or every reading would leave its
  // objects behind as children until the record itself goes. Classes the
  // application set (owned elsewhere) are only let go.
  for (const auto& label : d()->labeling_info)
    if (label && label->parent() == d())
      delete label.data();
  // Cleared only after the loop above, which needs the old pointers to find the classes this
  // record owns.
  d()->labeling_info.clear();
  for (const QVariant& entry : map.value(QStringLiteral("labelingInfo")).toList()) {
    auto* label = new LabelingInfo(d());
    label->fromVariantMap(entry.toMap());
    d()->labeling_info.append(label);
  }
  const QVariantMap renderer = map.value(QStringLiteral("renderer")).toMap();
  if (!renderer.isEmpty()) {
    Renderer* read = Renderer::createFromJson(variant_map_to_json(renderer), d());
    // The old renderer is deleted only if this record is its parent and it is not the object just
    // read. One set by the application stays with its owner.
    if (d()->renderer && d()->renderer != read && d()->renderer->parent() == d())
      delete d()->renderer.data();
    d()->renderer = read;
  }
}

void DrawingInfo::fromJson(const QString& json) { fromVariantMap(map_of(json)); }

// --- DynamicLayerInfo ---

DynamicLayerInfo::DynamicLayerInfo(QObject* parent) : DynamicLayerInfo(new Dynamic_layer_info_impl, parent) {}

DynamicLayerInfo::DynamicLayerInfo(Dynamic_layer_info_impl* impl, QObject* parent) : LayerInfo(impl, parent) {}

Dynamic_layer_info_impl* DynamicLayerInfo::castImpl() const { return static_cast<Dynamic_layer_info_impl*>(impl_); }

bool DynamicLayerInfo::isVisible() const { return d()->visible; }
void DynamicLayerInfo::setVisible(const bool& visible) { d()->visible = visible; }
DrawingInfo* DynamicLayerInfo::drawingInfo() const { return d()->drawing_info; }
void DynamicLayerInfo::setDrawingInfo(DrawingInfo* info) { d()->drawing_info = info; }
TimeOptions* DynamicLayerInfo::timeOptions() const { return d()->time_options; }
void DynamicLayerInfo::setTimeOptions(TimeOptions* options) { d()->time_options = options; }

DynamicLayerInfo::DynamicLayerInfo(int layer_id, QObject* parent) : DynamicLayerInfo(parent)
{
  d()->layer_id = layer_id;
  // The one id serves twice, as the sub-layer's own id and as the map layer its source refers to.
  // The source is created as a child of the record.
  d()->source = new LayerMapSource(layer_id, d());
}

DynamicLayerInfo::DynamicLayerInfo(int layer_id, const bool& visible, QObject* parent)
    : DynamicLayerInfo(layer_id, parent)
{
  d()->visible = visible;
}

DynamicLayerInfo::DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, QObject* parent)
    : DynamicLayerInfo(layer_id, parent)
{
  d()->drawing_info = drawing_info;
}

// Delegates to the plain constructor rather than the one taking an id, which would create a
// LayerMapSource only for the given source to replace it.
DynamicLayerInfo::DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, LayerSource* source, QObject* parent)
    : DynamicLayerInfo(parent)
{
  d()->layer_id = layer_id;
  d()->source = source;
  d()->drawing_info = drawing_info;
}

// Only the drawing info and the source are reset. The source is rebuilt from the current id;
// visibility, expression and time options stay as they are.
void DynamicLayerInfo::resetToDefault()
{
  d()->drawing_info = nullptr;
  d()->source = new LayerMapSource(d()->layer_id, d());
}

// Parts that are null stay null in the copy, and the others are cloned with the copy's record as
// parent.
DynamicLayerInfo* DynamicLayerInfo::clone(QObject* parent) const
{
  auto* copy = new DynamicLayerInfo(parent);
  copy_base_into(copy);
  copy->d()->visible = d()->visible;
  copy->d()->drawing_info = d()->drawing_info ? d()->drawing_info->clone(copy->d()) : nullptr;
  copy->d()->time_options = d()->time_options ? d()->time_options->clone(copy->d()) : nullptr;
  return copy;
}

// Visibility is not part of the JSON: clone() carries it over, but a trip through toJson() and
// fromJson() does not.
QVariantMap DynamicLayerInfo::toVariantMap() const
{
  QVariantMap map = base_map();
  if (d()->drawing_info)
    map.insert(QStringLiteral("drawingInfo"), d()->drawing_info->toVariantMap());
  // The time options' JSON text is parsed back into a map so that it nests as an object and not as
  // a quoted string.
  if (d()->time_options)
    map.insert(QStringLiteral("layerTimeOptions"), map_of(d()->time_options->toJson()));
  return map;
}

QString DynamicLayerInfo::toJson() const { return variant_map_to_json(toVariantMap()); }

// The id and the expression are overwritten on each reading, with 0 and empty text when absent.
// Source, time options and drawing info are replaced only when their key holds a non-empty object.
void DynamicLayerInfo::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  d()->layer_id = int_or_zero(map.value(QStringLiteral("id")));
  const QVariantMap source = map.value(QStringLiteral("source")).toMap();
  if (!source.isEmpty()) {
    // A source that cannot be read gives null here, and the earlier one is then kept.
    if (LayerSource* read = layer_source_from_map(source, d(), false))
      d()->source = read;
  }
  d()->definition_expression = map.value(QStringLiteral("definitionExpression")).toString();
  const QVariantMap options = map.value(QStringLiteral("layerTimeOptions")).toMap();
  if (!options.isEmpty()) {
    auto* read = new TimeOptions(d());
    read->fromJson(variant_map_to_json(options));
    d()->time_options = read;
  }
  const QVariantMap drawing = map.value(QStringLiteral("drawingInfo")).toMap();
  if (!drawing.isEmpty()) {
    // Reading into a fresh object means that keys absent from the JSON take a new record's values,
    // not those of the previous drawing info.
    auto* read = new DrawingInfo(d());
    read->fromVariantMap(drawing);
    d()->drawing_info = read;
  }
}

// --- DynamicLayerInfoCollection ---

// The collection's private record: the entries by sub-layer id (not owned)
// and the service's sub-layer ids.
struct Dynamic_layer_info_collection_impl {
  // When an info object is destroyed its pointer turns null but the key stays, so size() and
  // contains() still count it. Code that walks the entries has to test each pointer.
  QMap<int, QPointer<DynamicLayerInfo>> entries;
  QList<int> layer_ids;
};

DynamicLayerInfoCollection::DynamicLayerInfoCollection() : impl_(std::make_shared<Dynamic_layer_info_collection_impl>())
{
}
DynamicLayerInfoCollection::DynamicLayerInfoCollection(const QList<int>& layer_ids) : DynamicLayerInfoCollection()
{
  impl_->layer_ids = layer_ids;
}
// The copy gets its own map and id list, so adding to one collection does not change the other,
// but both point to the same info objects.
DynamicLayerInfoCollection::DynamicLayerInfoCollection(const DynamicLayerInfoCollection& other)
    : impl_(std::make_shared<Dynamic_layer_info_collection_impl>(*other.impl_))
{
}
DynamicLayerInfoCollection& DynamicLayerInfoCollection::operator=(const DynamicLayerInfoCollection& other)
{
  if (this != &other)
    impl_ = std::make_shared<Dynamic_layer_info_collection_impl>(*other.impl_);
  return *this;
}
// A moved-from collection is left empty, not without a record.
DynamicLayerInfoCollection::DynamicLayerInfoCollection(DynamicLayerInfoCollection&& other) noexcept
    : impl_(std::move(other.impl_))
{
  // The methods use the record without a null test, so the source of the move needs a new one at
  // once.
  other.impl_ = std::make_shared<Dynamic_layer_info_collection_impl>();
}
DynamicLayerInfoCollection& DynamicLayerInfoCollection::operator=(DynamicLayerInfoCollection&& other) noexcept
{
  // Without this test a self-move would end with the fresh empty record in place of the contents.
  if (this != &other) {
    impl_ = std::move(other.impl_);
    other.impl_ = std::make_shared<Dynamic_layer_info_collection_impl>();
  }
  return *this;
}
DynamicLayerInfoCollection::~DynamicLayerInfoCollection() = default;

// An id outside the collection's list is refused, so a collection with an empty list accepts
// nothing. A second info with the same id takes the place of the first, which is not deleted.
bool DynamicLayerInfoCollection::add(DynamicLayerInfo* info)
{
  if (!info || !d()->layer_ids.contains(info->layerId()))
    return false;
  d()->entries.insert(info->layerId(), info);
  return true;
}

bool DynamicLayerInfoCollection::addAll(const QList<DynamicLayerInfo*>& infos)
{
  bool any = false;
  // add() stands before the "or", so it runs for every info even after one has succeeded. The
  // result says whether at least one was accepted.
  for (DynamicLayerInfo* info : infos)
    any = add(info) || any;
  return any;
}

// The match is by id, not by object: a different info with the same id removes the entry as well.
// The object itself is not deleted.
bool DynamicLayerInfoCollection::remove(DynamicLayerInfo* info)
{
  return info && d()->entries.remove(info->layerId()) > 0;
}

bool DynamicLayerInfoCollection::removeAll(const QList<DynamicLayerInfo*>& infos)
{
  bool any = false;
  for (DynamicLayerInfo* info : infos)
    any = remove(info) || any;
  return any;
}

bool DynamicLayerInfoCollection::retainAll(const QList<DynamicLayerInfo*>& infos)
{
  return retain_entries_of(d()->entries, infos);
}

// Compares ids only, so a different object with the same id counts as contained.
bool DynamicLayerInfoCollection::contains(DynamicLayerInfo* info) const
{
  return info && d()->entries.contains(info->layerId());
}

// An empty list gives true, and a null pointer in the list gives false.
bool DynamicLayerInfoCollection::containsAll(const QList<DynamicLayerInfo*>& infos) const
{
  for (DynamicLayerInfo* info : infos)
    if (!contains(info))
      return false;
  return true;
}

// Null can mean that the id has no entry or that its object has been destroyed. The lookup adds
// nothing to the map.
DynamicLayerInfo* DynamicLayerInfoCollection::get(const int& layer_id) const { return d()->entries.value(layer_id); }

DynamicLayerInfo* DynamicLayerInfoCollection::operator[](const int& layer_id) { return d()->entries[layer_id]; }

// The map is walked in key order, so the list comes out by ascending sub-layer id.
QList<DynamicLayerInfo*> DynamicLayerInfoCollection::visibleList() const
{
  QList<DynamicLayerInfo*> list;
  for (const QPointer<DynamicLayerInfo>& info : d()->entries)
    if (info && info->isVisible())
      list.append(info);
  return list;
}

// --- accessors ---

void DynamicLayerInfoCollection::setLayerIds(const QList<int>& ids) { d()->layer_ids = ids; }

QList<int> DynamicLayerInfoCollection::layerIds() const { return d()->layer_ids; }

int DynamicLayerInfoCollection::size() const { return d()->entries.size(); }

bool DynamicLayerInfoCollection::isEmpty() const { return d()->entries.isEmpty(); }

void DynamicLayerInfoCollection::clear() { d()->entries.clear(); }

// The list of accepted ids survives, so add() takes the same sub-layers again afterwards.
void DynamicLayerInfoCollection::resetToDefault() { d()->entries.clear(); }

// --- accessors ---

Renderer* DrawingInfo::renderer() const { return d()->renderer; }

// The renderer's parent is left unchanged, and fromVariantMap() later goes by that parent when it
// decides whether to delete it.
void DrawingInfo::setRenderer(Renderer* renderer) { d()->renderer = renderer; }

bool DrawingInfo::scaleSymbols() const { return d()->scale_symbols; }

void DrawingInfo::setScaleSymbols(const bool& scale) { d()->scale_symbols = scale; }

bool DrawingInfo::showLabels() const { return d()->show_labels; }

void DrawingInfo::setShowLabels(const bool& show) { d()->show_labels = show; }

float DrawingInfo::opacity() const { return d()->opacity; }

} // namespace Gavlin
