// Where a redefined sub-layer of a map service takes its features from:
// an existing layer of the service ("mapLayer"). The base kind writes
// nothing and reads nothing.
#pragma once

#include <QString>
#include <QVariantMap>

#include "qt_api/object.h"

namespace Gavlin {

enum LayerSourceType { LayerSourceTypeNone = 0, LayerSourceTypeDataLayer = 1, LayerSourceTypeMapLayer = 2 };

class LayerSource : public Object {
  Q_OBJECT
public:
  explicit LayerSource(QObject* parent = nullptr) : Object(parent) {}

  virtual LayerSource* clone(QObject* parent) const;
  virtual LayerSourceType type() const { return layerSourceType(); }
  virtual LayerSourceType layerSourceType() const { return LayerSourceTypeNone; }
  virtual QString toJson() const { return QStringLiteral(""); }
  virtual void fromJson(const QString&) {}
  // The JSON object as a value map (empty for the base kind).
  virtual QVariantMap toVariantMap() const { return QVariantMap(); }
  virtual void fromVariantMap(const QVariantMap&) {}
};

class LayerMapSource : public LayerSource {
  Q_OBJECT
public:
  explicit LayerMapSource(QObject* parent = nullptr) : LayerSource(parent) {}
  LayerMapSource(int layer_id, QObject* parent) : LayerSource(parent), layer_id_(layer_id) {}

  LayerSource* clone(QObject* parent) const override;
  LayerSourceType layerSourceType() const override { return LayerSourceTypeMapLayer; }
  QString toJson() const override;
  void fromJson(const QString& json) override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  int layerId() const { return layer_id_; }
  void setLayerId(int id) { layer_id_ = id; }
  QString versionName() const { return version_name_; }
  void setVersionName(const QString& name) { version_name_ = name; }

private:
  int layer_id_ = -1;
  QString version_name_;
};

// Reads a "source" object into a new source of its kind, a child of
// parent; null for a kind this side does not know. Kind names compare
// exactly, or ignoring letter case when asked.
LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case);

}  // namespace Gavlin
