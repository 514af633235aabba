// One layer's direction in a sync request, as QML describes it. Held by
// value; a sync-parameters wrapper copies it on append.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_sync_info.h>

// Presents a core layer sync info held by value as a QML object: reads go straight to that value,
// and writes go through setters that notify. It can start empty from QML or from an existing core
// value.
class QmlLayerSyncInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId WRITE setLayerId NOTIFY layerIdChanged)
  Q_PROPERTY(
      QmlEnums::SyncDirection syncDirection READ syncDirection WRITE setSyncDirection NOTIFY syncDirectionChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLayerSyncInfo(QObject* parent = nullptr);
  QmlLayerSyncInfo(const Gavlin::LayerSyncInfo& info, QObject* parent);

  // A reference into this object, valid only while the wrapper lives; a caller that needs it
  // longer must copy.
  const Gavlin::LayerSyncInfo& rtLayerSyncInfo() const { return info_; }

  QString toJsonString() const override { return info_.toJson(); }
  // Built from the same core text as toJsonString, parsed into a map.
  QVariantMap json() const override;
  void setJson(const QVariantMap& json) override;

  int layerId() const { return info_.layerId(); }
  void setLayerId(int id);
  QmlEnums::SyncDirection syncDirection() const;
  void setSyncDirection(QmlEnums::SyncDirection direction);

signals:
  void layerIdChanged();
  void syncDirectionChanged();

private:
  Gavlin::LayerSyncInfo info_;
};
