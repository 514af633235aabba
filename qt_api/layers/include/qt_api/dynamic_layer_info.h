// Per-request redefinitions of a map service's sub-layers: the common part
// of a sub-layer definition (id, source, definition expression), the
// drawing override of one sub-layer (opacity, label and symbol flags, its
// renderer and label classes) and the set of overrides a layer sends, keyed
// by sub-layer id. Collections hold guarded pointers: an entry the
// application deletes reads as none.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "qt_api/labeling_info.h"
#include "qt_api/layer_source.h"
#include "qt_api/object.h"
#include "qt_api/renderer.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class LayerInfo : public Object {
  Q_OBJECT
public:
  explicit LayerInfo(QObject* parent = nullptr) : Object(parent) {}
  LayerInfo(int layer_id, LayerSource* source, QObject* parent)
      : Object(parent), layer_id_(layer_id), source_(source)
  {
  }

  int layerId() const { return layer_id_; }
  void setLayerId(int id) { layer_id_ = id; }
  LayerSource* layerSource() const { return source_; }
  void setLayerSource(LayerSource* source) { source_ = source; }
  QString definitionExpression() const { return definition_expression_; }
  void setDefinitionExpression(const QString& expression) { definition_expression_ = expression; }

  virtual LayerInfo* clone(QObject* parent) const;
  virtual void fromJson(const QString& json);
  virtual QString toJson() const;

protected:
  QVariantMap base_map() const;
  // Copies id, expression and a clone of the source into `copy`.
  void copy_base_into(LayerInfo* copy) const;

  int layer_id_ = -1;
  QPointer<LayerSource> source_;
  QString definition_expression_;
};

class DrawingInfo : public Object {
  Q_OBJECT
public:
  explicit DrawingInfo(QObject* parent = nullptr) : Object(parent) {}
  DrawingInfo(Renderer* renderer, const float& opacity, QObject* parent = nullptr);

  // Null for none, and once the application has deleted the renderer it
  // set. A renderer set here is stored as given, not owned.
  Renderer* renderer() const { return renderer_; }
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  bool scaleSymbols() const { return scale_symbols_; }
  void setScaleSymbols(const bool& scale) { scale_symbols_ = scale; }
  bool showLabels() const { return show_labels_; }
  void setShowLabels(const bool& show) { show_labels_ = show; }
  float opacity() const { return opacity_; }
  // Values outside [0, 1] are ignored.
  void setOpacity(const float& opacity);
  // (1 - opacity) x 100, cut toward zero.
  int transparency() const;
  void setTransparency(const int& transparency);
  // Label classes the application deleted are left out.
  QList<LabelingInfo*> labelingInfo() const;
  // Stored as given, not owned.
  void setLabelingInfo(const QList<LabelingInfo*>& classes);

  DrawingInfo* clone(QObject* parent) const;
  void fromJson(const QString& json);
  QString toJson() const;
  QVariantMap toVariantMap() const;
  void fromVariantMap(const QVariantMap& map);

private:
  QPointer<Renderer> renderer_;
  bool scale_symbols_ = false;
  bool show_labels_ = true;
  float opacity_ = 1.0f;
  QList<QPointer<LabelingInfo>> labeling_info_;
};

class DynamicLayerInfo : public LayerInfo {
  Q_OBJECT
public:
  explicit DynamicLayerInfo(QObject* parent = nullptr) : LayerInfo(parent) {}
  // The source is a new map source for the id, a child of this entry.
  DynamicLayerInfo(int layer_id, QObject* parent);
  DynamicLayerInfo(int layer_id, const bool& visible, QObject* parent);
  DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, QObject* parent);
  DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, LayerSource* source, QObject* parent);

  bool isVisible() const { return visible_; }
  void setVisible(const bool& visible) { visible_ = visible; }
  DrawingInfo* drawingInfo() const { return drawing_info_; }
  void setDrawingInfo(DrawingInfo* info) { drawing_info_ = info; }
  TimeOptions* timeOptions() const { return time_options_; }
  void setTimeOptions(TimeOptions* options) { time_options_ = options; }
  // No drawing override, and a map source for the entry's own id again.
  void resetToDefault();

  DynamicLayerInfo* clone(QObject* parent) const override;
  void fromJson(const QString& json) override;
  QString toJson() const override;
  QVariantMap toVariantMap() const;

private:
  bool visible_ = true;
  QPointer<DrawingInfo> drawing_info_;
  QPointer<TimeOptions> time_options_;
};

// A value: copies share the entries but not the map of them.
class DynamicLayerInfoCollection {
public:
  DynamicLayerInfoCollection() = default;
  explicit DynamicLayerInfoCollection(const QList<int>& layer_ids) : layer_ids_(layer_ids) {}

  void setLayerIds(const QList<int>& ids) { layer_ids_ = ids; }
  QList<int> layerIds() const { return layer_ids_; }

  // Only entries of a listed sub-layer; one per id, the newest wins.
  bool add(DynamicLayerInfo* info);
  bool addAll(const QList<DynamicLayerInfo*>& infos);
  bool remove(DynamicLayerInfo* info);
  bool removeAll(const QList<DynamicLayerInfo*>& infos);
  bool retainAll(const QList<DynamicLayerInfo*>& infos);
  bool contains(DynamicLayerInfo* info) const;
  bool containsAll(const QList<DynamicLayerInfo*>& infos) const;
  DynamicLayerInfo* get(const int& layer_id) const;
  // Inserts an empty slot for an absent id.
  DynamicLayerInfo* operator[](const int& layer_id);
  int size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  void clear() { entries_.clear(); }
  void resetToDefault() { entries_.clear(); }
  // Visible entries in ascending id.
  QList<DynamicLayerInfo*> visibleList() const;

private:
  QMap<int, QPointer<DynamicLayerInfo>> entries_;
  QList<int> layer_ids_;
};

} // namespace Gavlin
