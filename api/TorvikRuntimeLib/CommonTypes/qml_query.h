// The parameters of a feature query, as QML declares them or passes them
// as a plain object with the service's keys. The wrapper owns its query
// and everything the query refers to: a time extent written into it is
// copied, so QML collecting the extent it was given changes nothing.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Features/qml_out_statistics.h>

#include <qt_api/query.h>

#include <QList>
#include <QQmlListProperty>
#include <QStringList>
#include <QVariantList>

class QmlGeometry;
class QmlSpatialReference;
class QmlDynamicLayerInfo;
class QmlTimeExtent;

class QmlQuery : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QString where READ where WRITE setWhere NOTIFY whereChanged)
  Q_PROPERTY(bool returnGeometry READ returnGeometry WRITE setReturnGeometry NOTIFY returnGeometryChanged)
  Q_PROPERTY(bool returnZ READ returnZ WRITE setReturnZ NOTIFY returnZChanged)
  Q_PROPERTY(bool returnM READ returnM WRITE setReturnM NOTIFY returnMChanged)
  Q_PROPERTY(bool returnIdsOnly READ returnIdsOnly WRITE setReturnIdsOnly NOTIFY returnIdsOnlyChanged)
  Q_PROPERTY(bool returnCountOnly READ returnCountOnly WRITE setReturnCountOnly NOTIFY returnCountOnlyChanged)
  Q_PROPERTY(bool returnDistinctValues READ returnDistinctValues WRITE setReturnDistinctValues NOTIFY
                 returnDistinctValuesChanged)
  Q_PROPERTY(int maxFeatures READ maxFeatures WRITE setMaxFeatures NOTIFY maxFeaturesChanged)
  Q_PROPERTY(
      double maxAllowableOffset READ maxAllowableOffset WRITE setMaxAllowableOffset NOTIFY maxAllowableOffsetChanged)
  Q_PROPERTY(QStringList objectIds READ objectIds WRITE setObjectIds NOTIFY objectIdsChanged)
  Q_PROPERTY(QStringList outFields READ outFields WRITE setOutFields NOTIFY outFieldsChanged)
  Q_PROPERTY(QmlGeometry* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
  Q_PROPERTY(int geometryPrecision READ geometryPrecision WRITE setGeometryPrecision NOTIFY geometryPrecisionChanged)
  Q_PROPERTY(QmlSpatialReference* outSpatialReference READ outSpatialReference WRITE setOutSpatialReference NOTIFY
                 outSpatialReferenceChanged)
  Q_PROPERTY(QmlEnums::SpatialRelationship spatialRelationship READ spatialRelationship WRITE setSpatialRelationship
                 NOTIFY spatialRelationshipChanged)
  Q_PROPERTY(QString spatialRelationshipString READ spatialRelationshipString NOTIFY spatialRelationshipChanged)
  Q_PROPERTY(QmlDynamicLayerInfo* dynamicLayerInfo READ dynamicLayerInfo WRITE setDynamicLayerInfo NOTIFY
                 dynamicLayerInfoChanged)
  Q_PROPERTY(QmlTimeExtent* timeExtent READ timeExtent WRITE setTimeExtent NOTIFY timeExtentChanged)
  Q_PROPERTY(
      QString geodatabaseVersion READ geodatabaseVersion WRITE setGeodatabaseVersion NOTIFY geodatabaseVersionChanged)
  Q_PROPERTY(QQmlListProperty<QmlOutStatistics> outStatistics READ outStatistics NOTIFY outStatisticsChanged)
  Q_PROPERTY(QStringList groupByFieldsForStatistics READ groupByFieldsForStatistics WRITE setGroupByFieldsForStatistics
                 NOTIFY groupByFieldsForStatisticsChanged)
  Q_PROPERTY(QVariantList orderByFields READ orderByFields WRITE setOrderByFields NOTIFY orderByFieldsChanged)

public:
  explicit QmlQuery(QObject* parent = nullptr);
  QmlQuery(const Gavlin::Query& query, QObject* parent);
  QmlQuery(const QVariantMap& properties, QObject* parent);

  const Gavlin::Query& rtQuery() const { return query_; }
  // A query wrapper's query, a map read as the query's request fields, or
  // the default query for anything else.
  static Gavlin::Query rtQuery(const QVariant& value);

  // The request fields the query sends.
  QVariantMap json() const override;
  void setJson(const QVariantMap& json) override;

  QString text() const { return query_.text(); }
  void setText(const QString& value);
  QString where() const { return query_.where(); }
  void setWhere(const QString& value);
  bool returnGeometry() const { return query_.isReturnGeometry(); }
  void setReturnGeometry(bool value);
  bool returnZ() const { return query_.isReturnZ(); }
  void setReturnZ(bool value);
  bool returnM() const { return query_.isReturnM(); }
  void setReturnM(bool value);
  bool returnIdsOnly() const { return query_.isReturnIdsOnly(); }
  void setReturnIdsOnly(bool value);
  bool returnCountOnly() const { return query_.isReturnCountOnly(); }
  void setReturnCountOnly(bool value);
  bool returnDistinctValues() const { return query_.isReturnDistinctValues(); }
  void setReturnDistinctValues(bool value);
  int maxFeatures() const { return query_.maxFeatures(); }
  void setMaxFeatures(int value);
  double maxAllowableOffset() const { return query_.maxAllowableOffset(); }
  void setMaxAllowableOffset(double value);
  QStringList objectIds() const;
  void setObjectIds(const QStringList& ids);
  QStringList outFields() const { return query_.outFields(); }
  void setOutFields(const QStringList& fields);
  // New wrappers owned by the QML engine, copies of the query's.
  QmlGeometry* geometry() const;
  // Null: no geometry.
  void setGeometry(QmlGeometry* geometry);
  int geometryPrecision() const { return query_.geometryPrecision(); }
  void setGeometryPrecision(int value);
  QmlSpatialReference* outSpatialReference() const;
  // Null: the warning and a default spatial reference.
  void setOutSpatialReference(QmlSpatialReference* reference);
  QmlEnums::SpatialRelationship spatialRelationship() const;
  void setSpatialRelationship(QmlEnums::SpatialRelationship value);
  QString spatialRelationshipString() const;
  // Null when the query has none; otherwise a new wrapper owned by the QML
  // engine, over the query's own copy.
  QmlDynamicLayerInfo* dynamicLayerInfo() const;
  // A copy of the wrapper's record; null: the warning and none.
  void setDynamicLayerInfo(QmlDynamicLayerInfo* info);
  // Null when the query has none.
  QmlTimeExtent* timeExtent() const;
  // A copy of the wrapper's extent; null: the warning and no extent.
  void setTimeExtent(QmlTimeExtent* extent);
  QString geodatabaseVersion() const { return query_.geodatabaseVersion(); }
  void setGeodatabaseVersion(const QString& value);
  QQmlListProperty<QmlOutStatistics> outStatistics();
  QStringList groupByFieldsForStatistics() const { return query_.groupByFieldsForStatistics(); }
  void setGroupByFieldsForStatistics(const QStringList& fields);
  QVariantList orderByFields() const;
  void setOrderByFields(const QVariantList& fields);

signals:
  void textChanged();
  void whereChanged();
  void returnGeometryChanged();
  void returnZChanged();
  void returnMChanged();
  void returnIdsOnlyChanged();
  void returnCountOnlyChanged();
  void returnDistinctValuesChanged();
  void maxFeaturesChanged();
  void maxAllowableOffsetChanged();
  void objectIdsChanged();
  void outFieldsChanged();
  void geometryChanged();
  void geometryPrecisionChanged();
  void outSpatialReferenceChanged();
  void spatialRelationshipChanged();
  void dynamicLayerInfoChanged();
  void timeExtentChanged();
  void geodatabaseVersionChanged();
  void outStatisticsChanged();
  void groupByFieldsForStatisticsChanged();
  void orderByFieldsChanged();

private:
  template <typename T, typename G, typename S>
  void change_(G get, S set, const T& value, void (QmlQuery::*changed)());
  // The query's time extent made a child of this wrapper, so the query
  // never refers to an object that someone else frees.
  void adoptTimeExtent_();
  static void appendStatistics_(QQmlListProperty<QmlOutStatistics>* list, QmlOutStatistics* statistics);
  static int statisticsCount_(QQmlListProperty<QmlOutStatistics>* list);
  static QmlOutStatistics* statisticsAt_(QQmlListProperty<QmlOutStatistics>* list, int index);
  static void clearStatistics_(QQmlListProperty<QmlOutStatistics>* list);
  QList<Gavlin::OutStatistics>& cachedStatistics_();

  Gavlin::Query query_;
  QList<Gavlin::OutStatistics> statistics_;
};
