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

#include <memory>
#include <QVariantMap>

#include "qt_api/labeling_info.h"
#include "qt_api/layer_source.h"
#include "qt_api/object.h"
#include "qt_api/symbols/renderers.h"
#include "qt_api/time_info.h"

namespace Gavlin {

struct Dynamic_layer_info_collection_impl;

class Layer_info_impl;
class Drawing_info_impl;
class Dynamic_layer_info_impl;

class LayerInfo : public Object {
  Q_OBJECT
public:
  explicit LayerInfo(QObject* parent = nullptr);
  LayerInfo(int layer_id, LayerSource* source, QObject* parent);
  // Adopts the private object as a Qt child.
  LayerInfo(Layer_info_impl* impl, QObject* parent);

  int layerId() const;
  void setLayerId(int id);
  LayerSource* layerSource() const;
  void setLayerSource(LayerSource* source);
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);

  virtual LayerInfo* clone(QObject* parent) const;
  virtual void fromJson(const QString& json);
  virtual QString toJson() const;

  Layer_info_impl* getImpl() const { return impl_; }
  // Replaces the private object (the old one is deleted).
  void setImpl(Layer_info_impl* impl);

protected:
  QVariantMap base_map() const;
  // Copies id, expression and a clone of the source into `copy`.
  void copy_base_into(LayerInfo* copy) const;

  Layer_info_impl* impl_;
};

class DrawingInfo : public Object {
  Q_OBJECT
public:
  explicit DrawingInfo(QObject* parent = nullptr);
  DrawingInfo(Renderer* renderer, const float& opacity, QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  DrawingInfo(Drawing_info_impl* impl, QObject* parent);

  // Null for none, and once the application has deleted the renderer it
  // set. A renderer set here is stored as given, not owned.
  Renderer* renderer() const;
  void setRenderer(Renderer* renderer);
  bool scaleSymbols() const;
  void setScaleSymbols(const bool& scale);
  bool showLabels() const;
  void setShowLabels(const bool& show);
  float opacity() const;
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
  // A reading replaces the label classes, and the renderer when it has one;
  // those an earlier reading made are deleted (held pointers read null).
  void fromJson(const QString& json);
  QString toJson() const;
  QVariantMap toVariantMap() const;
  void fromVariantMap(const QVariantMap& map);

  Drawing_info_impl* getImpl() const { return impl_; }

private:
  Drawing_info_impl* d() const { return impl_; }
  Drawing_info_impl* impl_;
};

class DynamicLayerInfo : public LayerInfo {
  Q_OBJECT
public:
  explicit DynamicLayerInfo(QObject* parent = nullptr);
  // The source is a new map source for the id, a child of the private object.
  DynamicLayerInfo(int layer_id, QObject* parent);
  DynamicLayerInfo(int layer_id, const bool& visible, QObject* parent);
  DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, QObject* parent);
  DynamicLayerInfo(int layer_id, DrawingInfo* drawing_info, LayerSource* source, QObject* parent);
  DynamicLayerInfo(Dynamic_layer_info_impl* impl, QObject* parent);

  bool isVisible() const;
  void setVisible(const bool& visible);
  DrawingInfo* drawingInfo() const;
  void setDrawingInfo(DrawingInfo* info);
  TimeOptions* timeOptions() const;
  void setTimeOptions(TimeOptions* options);
  // No drawing override, and a map source for the entry's own id again.
  void resetToDefault();

  DynamicLayerInfo* clone(QObject* parent) const override;
  void fromJson(const QString& json) override;
  QString toJson() const override;
  QVariantMap toVariantMap() const;

  Dynamic_layer_info_impl* castImpl() const;

private:
  Dynamic_layer_info_impl* d() const { return castImpl(); }
};

// A value: copies share the entries but not the map of them.
class DynamicLayerInfoCollection {
public:
  DynamicLayerInfoCollection();
  explicit DynamicLayerInfoCollection(const QList<int>& layer_ids);
  // Copies get a private record of their own, with the same entries.
  DynamicLayerInfoCollection(const DynamicLayerInfoCollection& other);
  DynamicLayerInfoCollection& operator=(const DynamicLayerInfoCollection& other);
  DynamicLayerInfoCollection(DynamicLayerInfoCollection&& other) noexcept;
  DynamicLayerInfoCollection& operator=(DynamicLayerInfoCollection&& other) noexcept;
  ~DynamicLayerInfoCollection();

  void setLayerIds(const QList<int>& ids);
  QList<int> layerIds() const;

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
  int size() const;
  bool isEmpty() const;
  void clear();
  void resetToDefault();
  // Visible entries in ascending id.
  QList<DynamicLayerInfo*> visibleList() const;

private:
  Dynamic_layer_info_collection_impl* d() const { return impl_.get(); }
  std::shared_ptr<Dynamic_layer_info_collection_impl> impl_;
};

} // namespace Gavlin
