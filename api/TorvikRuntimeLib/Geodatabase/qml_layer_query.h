// One layer's share of a replica request as QML describes it: which layer,
// which of its rows (a filter, none or all) and whether related rows come
// along. Held by value; a generate-parameters wrapper copies it on append.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/layer_query.h>

class QmlLayerQuery : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId WRITE setLayerId NOTIFY layerIdChanged)
  Q_PROPERTY(QmlEnums::QueryOption queryOption READ queryOption WRITE setQueryOption NOTIFY queryOptionChanged)
  Q_PROPERTY(QString where READ where WRITE setWhere NOTIFY whereChanged)
  Q_PROPERTY(bool useGeometry READ useGeometry WRITE setUseGeometry NOTIFY useGeometryChanged)
  Q_PROPERTY(bool includeRelatedFeatures READ includeRelatedFeatures WRITE setIncludeRelatedFeatures NOTIFY
                 includeRelatedFeaturesChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLayerQuery(QObject* parent = nullptr);
  QmlLayerQuery(const Gavlin::LayerQuery& query, QObject* parent);

  const Gavlin::LayerQuery& rtLayerQuery() const { return query_; }

  QString toJsonString() const override { return query_.toJson(); }
  QVariantMap json() const override;
  void setJson(const QVariantMap& json) override;

  int layerId() const { return query_.layerId(); }
  void setLayerId(int id);
  QmlEnums::QueryOption queryOption() const;
  void setQueryOption(QmlEnums::QueryOption option);
  QString where() const { return query_.where(); }
  void setWhere(const QString& where);
  bool useGeometry() const { return query_.isUseGeometry(); }
  void setUseGeometry(bool use);
  bool includeRelatedFeatures() const { return query_.isIncludeRelatedFeatures(); }
  void setIncludeRelatedFeatures(bool include);

signals:
  void layerIdChanged();
  void queryOptionChanged();
  void whereChanged();
  void useGeometryChanged();
  void includeRelatedFeaturesChanged();

private:
  Gavlin::LayerQuery query_;
};
