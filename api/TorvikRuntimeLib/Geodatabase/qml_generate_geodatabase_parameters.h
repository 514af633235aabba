// What QML asks of a new replica: the layers, the rows of each (layer
// queries), the area, the output spatial reference, attachments and the
// sync model. `initialize` fills them from a feature service's description.
// The sync task turns any QML value into such a request through
// rtGenerateGeodatabaseParameters.
#pragma once

#include "qml_layer_query.h"

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>

#include <qt_api/generate_geodatabase_parameters.h>

#include <QList>
#include <QQmlListProperty>
#include <QVariant>

class QmlFeatureServiceInfo;
class QmlGeometry;
class QmlSpatialReference;

class QmlGenerateGeodatabaseParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QList<int> layerIds READ layerIds WRITE setLayerIds NOTIFY layerIdsChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerQuery> layerQueries READ layerQueries NOTIFY layerQueriesChanged)
  Q_PROPERTY(QmlGeometry* extent READ extent WRITE setExtent NOTIFY extentChanged)
  Q_PROPERTY(QmlSpatialReference* outSpatialReference READ outSpatialReference WRITE setOutSpatialReference NOTIFY
                 outSpatialReferenceChanged)
  Q_PROPERTY(bool returnAttachments READ returnAttachments WRITE setReturnAttachments NOTIFY returnAttachmentsChanged)
  Q_PROPERTY(QmlEnums::SyncModel syncModel READ syncModel WRITE setSyncModel NOTIFY syncModelChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_CLASSINFO("DefaultProperty", "layerQueries")

public:
  explicit QmlGenerateGeodatabaseParameters(QObject* parent = nullptr);
  QmlGenerateGeodatabaseParameters(const Gavlin::GenerateGeodatabaseParameters& parameters, QObject* parent);

  const Gavlin::GenerateGeodatabaseParameters& rtParameters() const { return parameters_; }
  // A copy of a wrapper's parameters, those a map describes, or else empty.
  static Gavlin::GenerateGeodatabaseParameters rtGenerateGeodatabaseParameters(const QVariant& value);

  QString toJsonString() const override { return parameters_.toJson(); }
  QVariantMap json() const override { return parameters_.generateRequestParams(); }
  // Leaves the cached layer-query list as it was.
  void setJson(const QVariantMap& json) override;

  QList<int> layerIds() const { return parameters_.layerIds(); }
  // The same ids in another order are another request.
  void setLayerIds(const QList<int>& ids);
  QQmlListProperty<QmlLayerQuery> layerQueries();
  // A new wrapper per read, without parent.
  QmlGeometry* extent() const;
  // Always notifies; null sets an empty geometry.
  void setExtent(QmlGeometry* extent);
  // A new wrapper per read, owned by the QML engine.
  QmlSpatialReference* outSpatialReference() const;
  // Always notifies; null warns and sets an empty spatial reference.
  void setOutSpatialReference(QmlSpatialReference* reference);
  bool returnAttachments() const { return parameters_.isReturnAttachments(); }
  void setReturnAttachments(bool returnAttachments);
  QmlEnums::SyncModel syncModel() const;
  void setSyncModel(QmlEnums::SyncModel model);

  // The service's layers and full extent; the sync model per layer when the
  // service syncs per layer, else per geodatabase when it can, else as it
  // was. A null or empty description changes nothing.
  Q_INVOKABLE void initialize(QmlFeatureServiceInfo* featureServiceInfo);

signals:
  void layerIdsChanged();
  void layerQueriesChanged();
  void extentChanged();
  void outSpatialReferenceChanged();
  void returnAttachmentsChanged();
  void syncModelChanged();

private:
  Gavlin::GenerateGeodatabaseParameters parameters_;
  Qml_editable_value_list<QmlLayerQuery, Gavlin::LayerQuery, &QmlLayerQuery::rtLayerQuery> layerQueries_;
};
