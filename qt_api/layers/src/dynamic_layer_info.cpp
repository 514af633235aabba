// Sub-layer definitions and drawing overrides read from and written to the
// map service's JSON.
#include "qt_api/dynamic_layer_info.h"

#include "id_keyed_entries.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

int int_or_zero(const QVariant& value)
{
  bool ok = false;
  const int n = value.toInt(&ok);
  return ok ? n : 0;
}

} // namespace

// --- LayerInfo ---

QVariantMap LayerInfo::base_map() const
{
  QVariantMap map;
  if (source_)
    map.insert(QStringLiteral("source"), source_->toVariantMap());
  map.insert(QStringLiteral("id"), layer_id_);
  if (!definition_expression_.isEmpty())
    map.insert(QStringLiteral("definitionExpression"), definition_expression_);
  return map;
}

void LayerInfo::copy_base_into(LayerInfo* copy) const
{
  copy->layer_id_ = layer_id_;
  copy->definition_expression_ = definition_expression_;
  copy->source_ = source_ ? source_->clone(copy) : nullptr;
}

LayerInfo* LayerInfo::clone(QObject* parent) const
{
  auto* copy = new LayerInfo(parent);
  copy_base_into(copy);
  return copy;
}

QString LayerInfo::toJson() const
{
  return variant_map_to_json(base_map());
}

void LayerInfo::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  layer_id_ = int_or_zero(map.value(QStringLiteral("id")));
  definition_expression_ = map.value(QStringLiteral("definitionExpression")).toString();
  const QVariantMap source = map.value(QStringLiteral("source")).toMap();
  if (!source.isEmpty())
    source_ = layer_source_from_map(source, this, true);
}

// --- DrawingInfo ---

DrawingInfo::DrawingInfo(Renderer* renderer, const float& opacity, QObject* parent)
    : Object(parent), renderer_(renderer)
{
  setOpacity(opacity);
}

void DrawingInfo::setOpacity(const float& opacity)
{
  if (opacity >= 0.0f && opacity <= 1.0f)
    opacity_ = opacity;
}

int DrawingInfo::transparency() const
{
  return static_cast<int>((1.0f - opacity_) * 100.0f);
}

void DrawingInfo::setTransparency(const int& transparency)
{
  setOpacity(1.0f - static_cast<float>(transparency) / 100.0f);
}

QList<LabelingInfo*> DrawingInfo::labelingInfo() const
{
  QList<LabelingInfo*> classes;
  for (const auto& label : labeling_info_)
    if (label)
      classes.append(label);
  return classes;
}

void DrawingInfo::setLabelingInfo(const QList<LabelingInfo*>& classes)
{
  labeling_info_.clear();
  for (LabelingInfo* label : classes)
    labeling_info_.append(label);
}

DrawingInfo* DrawingInfo::clone(QObject* parent) const
{
  auto* copy = new DrawingInfo(parent);
  copy->renderer_ = renderer_ ? renderer_->clone(copy) : nullptr;
  copy->scale_symbols_ = scale_symbols_;
  copy->show_labels_ = show_labels_;
  copy->opacity_ = opacity_;
  for (LabelingInfo* label : labelingInfo())
    copy->labeling_info_.append(label->clone(copy));
  return copy;
}

QVariantMap DrawingInfo::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("showLabels"), show_labels_);
  map.insert(QStringLiteral("scaleSymbols"), scale_symbols_);
  map.insert(QStringLiteral("transparency"), transparency());
  map.insert(QStringLiteral("opacity"), opacity_);
  const QList<LabelingInfo*> classes = labelingInfo();
  if (!classes.isEmpty()) {
    QVariantList list;
    for (const LabelingInfo* label : classes)
      list.append(label->toVariantMap());
    map.insert(QStringLiteral("labelingInfo"), list);
  }
  QVariantMap renderer;
  if (renderer_ && json_to_variant_map(renderer, renderer_->toJson()))
    map.insert(QStringLiteral("renderer"), renderer);
  return map;
}

QString DrawingInfo::toJson() const
{
  return variant_map_to_json(toVariantMap());
}

void DrawingInfo::fromVariantMap(const QVariantMap& map)
{
  show_labels_ = map.value(QStringLiteral("showLabels")).toBool();
  scale_symbols_ = map.value(QStringLiteral("scaleSymbols")).toBool();
  // The service's own reading: transparency wins, and neither is range
  // checked.
  if (map.contains(QStringLiteral("transparency")))
    opacity_ =
        1.0f - static_cast<float>(map.value(QStringLiteral("transparency")).toInt()) / 100.0f;
  else if (map.contains(QStringLiteral("opacity")))
    opacity_ = map.value(QStringLiteral("opacity")).toFloat();
  labeling_info_.clear();
  for (const QVariant& entry : map.value(QStringLiteral("labelingInfo")).toList()) {
    auto* label = new LabelingInfo(this);
    label->fromVariantMap(entry.toMap());
    labeling_info_.append(label);
  }
  const QVariantMap renderer = map.value(QStringLiteral("renderer")).toMap();
  if (!renderer.isEmpty())
    renderer_ = Renderer::createFromJson(variant_map_to_json(renderer), this);
}

void DrawingInfo::fromJson(const QString& json)
{
  fromVariantMap(map_of(json));
}

// --- DynamicLayerInfo ---

DynamicLayerInfo::DynamicLayerInfo(int layer_id, QObject* parent)
    : LayerInfo(layer_id, nullptr, parent)
{
  source_ = new LayerMapSource(layer_id, this);
}

DynamicLayerInfo::DynamicLayerInfo(int layer_id, const bool& visible, QObject* parent)
    : DynamicLayerInfo(layer_id, parent)
{
  visible_ = visible;
}

DynamicLayerInfo::DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, QObject* parent)
    : DynamicLayerInfo(layer_id, parent)
{
  drawing_info_ = drawing_info;
}

DynamicLayerInfo::DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, LayerSource* source,
                                   QObject* parent)
    : LayerInfo(layer_id, source, parent), drawing_info_(drawing_info)
{
}

void DynamicLayerInfo::resetToDefault()
{
  drawing_info_ = nullptr;
  source_ = new LayerMapSource(layer_id_, this);
}

DynamicLayerInfo* DynamicLayerInfo::clone(QObject* parent) const
{
  auto* copy = new DynamicLayerInfo(parent);
  copy_base_into(copy);
  copy->visible_ = visible_;
  copy->drawing_info_ = drawing_info_ ? drawing_info_->clone(copy) : nullptr;
  copy->time_options_ = time_options_ ? time_options_->clone(copy) : nullptr;
  return copy;
}

QVariantMap DynamicLayerInfo::toVariantMap() const
{
  QVariantMap map = base_map();
  if (drawing_info_)
    map.insert(QStringLiteral("drawingInfo"), drawing_info_->toVariantMap());
  if (time_options_)
    map.insert(QStringLiteral("layerTimeOptions"), map_of(time_options_->toJson()));
  return map;
}

QString DynamicLayerInfo::toJson() const
{
  return variant_map_to_json(toVariantMap());
}

void DynamicLayerInfo::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  layer_id_ = int_or_zero(map.value(QStringLiteral("id")));
  const QVariantMap source = map.value(QStringLiteral("source")).toMap();
  if (!source.isEmpty()) {
    if (LayerSource* read = layer_source_from_map(source, this, false))
      source_ = read;
  }
  definition_expression_ = map.value(QStringLiteral("definitionExpression")).toString();
  const QVariantMap options = map.value(QStringLiteral("layerTimeOptions")).toMap();
  if (!options.isEmpty()) {
    auto* read = new TimeOptions(this);
    read->fromJson(variant_map_to_json(options));
    time_options_ = read;
  }
  const QVariantMap drawing = map.value(QStringLiteral("drawingInfo")).toMap();
  if (!drawing.isEmpty()) {
    auto* read = new DrawingInfo(this);
    read->fromVariantMap(drawing);
    drawing_info_ = read;
  }
}

// --- DynamicLayerInfoCollection ---

bool DynamicLayerInfoCollection::add(DynamicLayerInfo* info)
{
  if (!info || !layer_ids_.contains(info->layerId()))
    return false;
  entries_.insert(info->layerId(), info);
  return true;
}

bool DynamicLayerInfoCollection::addAll(const QList<DynamicLayerInfo*>& infos)
{
  bool any = false;
  for (DynamicLayerInfo* info : infos)
    any = add(info) || any;
  return any;
}

bool DynamicLayerInfoCollection::remove(DynamicLayerInfo* info)
{
  return info && entries_.remove(info->layerId()) > 0;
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
  return retain_entries_of(entries_, infos);
}

bool DynamicLayerInfoCollection::contains(DynamicLayerInfo* info) const
{
  return info && entries_.contains(info->layerId());
}

bool DynamicLayerInfoCollection::containsAll(const QList<DynamicLayerInfo*>& infos) const
{
  for (DynamicLayerInfo* info : infos)
    if (!contains(info))
      return false;
  return true;
}

DynamicLayerInfo* DynamicLayerInfoCollection::get(const int& layer_id) const
{
  return entries_.value(layer_id);
}

DynamicLayerInfo* DynamicLayerInfoCollection::operator[](const int& layer_id)
{
  return entries_[layer_id];
}

QList<DynamicLayerInfo*> DynamicLayerInfoCollection::visibleList() const
{
  QList<DynamicLayerInfo*> list;
  for (const QPointer<DynamicLayerInfo>& info : entries_)
    if (info && info->isVisible())
      list.append(info);
  return list;
}

} // namespace Gavlin
