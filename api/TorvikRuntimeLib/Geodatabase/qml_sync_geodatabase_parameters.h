// What QML asks of a replica sync: the direction and, for replicas synced
// per layer, each layer's own direction. The sync task turns any QML value
// into such a request through rtSyncGeodatabaseParameters.
#pragma once

#include "qml_layer_sync_info.h"

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>

#include <qt_api/sync_geodatabase_parameters.h>

#include <QQmlListProperty>
#include <QVariant>

class QmlSyncGeodatabaseParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(
      QmlEnums::SyncDirection syncDirection READ syncDirection WRITE setSyncDirection NOTIFY syncDirectionChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerSyncInfo> layerSyncInfos READ layerSyncInfos NOTIFY layerSyncInfosChanged)
  Q_CLASSINFO("DefaultProperty", "layerSyncInfos")

public:
  explicit QmlSyncGeodatabaseParameters(QObject* parent = nullptr);
  QmlSyncGeodatabaseParameters(const Gavlin::SyncGeodatabaseParameters& parameters, QObject* parent);

  const Gavlin::SyncGeodatabaseParameters& rtParameters() const { return parameters_; }
  // A copy of a wrapper's parameters, those a map describes, or else empty.
  static Gavlin::SyncGeodatabaseParameters rtSyncGeodatabaseParameters(const QVariant& value);

  QString toJsonString() const override { return parameters_.toJson(); }
  QVariantMap json() const override { return parameters_.generateRequestParams(); }
  // Leaves the cached layer list as it was.
  void setJson(const QVariantMap& json) override;

  QmlEnums::SyncDirection syncDirection() const;
  void setSyncDirection(QmlEnums::SyncDirection direction);
  QQmlListProperty<QmlLayerSyncInfo> layerSyncInfos();

signals:
  void syncDirectionChanged();
  void layerSyncInfosChanged();

private:
  Gavlin::SyncGeodatabaseParameters parameters_;
  Qml_editable_value_list<QmlLayerSyncInfo, Gavlin::LayerSyncInfo, &QmlLayerSyncInfo::rtLayerSyncInfo> layerSyncInfos_;
};
