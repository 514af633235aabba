// QML's face of a find request: the text, where to look for it and what to
// return. A parameters object converts by copy, a map through its JSON
// text (rtFindParameters).
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/find_parameters.h>

#include <QQmlListProperty>
#include <QStringList>
#include <QVariant>

class QmlLayerInfo;
class QmlSpatialReference;

class QmlFindParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(
      bool containsSearchText READ containsSearchText WRITE setContainsSearchText NOTIFY containsSearchTextChanged)
  Q_PROPERTY(QStringList searchFields READ searchFields WRITE setSearchFields NOTIFY searchFieldsChanged)
  Q_PROPERTY(QmlSpatialReference* outputSpatialRef READ outputSpatialRef WRITE setOutputSpatialRef NOTIFY
                 outputSpatialRefChanged)
  Q_PROPERTY(
      QVariantMap layerDefinitions READ layerDefinitions WRITE setLayerDefinitions NOTIFY layerDefinitionsChanged)
  Q_PROPERTY(QList<int> layerIds READ layerIds WRITE setLayerIds NOTIFY layerIdsChanged)
  Q_PROPERTY(bool returnGeometry READ returnGeometry WRITE setReturnGeometry NOTIFY returnGeometryChanged)
  Q_PROPERTY(
      double maxAllowableOffset READ maxAllowableOffset WRITE setMaxAllowableOffset NOTIFY maxAllowableOffsetChanged)
  Q_PROPERTY(int geometryPrecision READ geometryPrecision WRITE setGeometryPrecision NOTIFY geometryPrecisionChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerInfo> dynamicLayers READ dynamicLayers NOTIFY dynamicLayersChanged)
  Q_PROPERTY(bool returnZ READ returnZ WRITE setReturnZ NOTIFY returnZChanged)
  Q_PROPERTY(bool returnM READ returnM WRITE setReturnM NOTIFY returnMChanged)
  Q_PROPERTY(
      QString geodatabaseVersion READ geodatabaseVersion WRITE setGeodatabaseVersion NOTIFY geodatabaseVersionChanged)
  Q_PROPERTY(QVariantMap json READ json)

public:
  explicit QmlFindParameters(QObject* parent = nullptr);
  QmlFindParameters(const Gavlin::FindParameters& parameters, QObject* parent);
  // Default parameters, then every map entry that names a stored property.
  QmlFindParameters(const QVariantMap& properties, QObject* parent);

  const Gavlin::FindParameters& rtParameters() const { return parameters_; }
  static Gavlin::FindParameters rtFindParameters(const QVariant& value);

  QVariantMap json() const override { return parameters_.generateRequestParams(); }
  void setJson(const QVariantMap& json) override;

  QString searchText() const { return parameters_.searchText(); }
  void setSearchText(const QString& text);
  bool containsSearchText() const { return parameters_.isContainsSearchText(); }
  void setContainsSearchText(bool contains);
  QStringList searchFields() const { return parameters_.searchFields(); }
  void setSearchFields(const QStringList& fields);
  QmlSpatialReference* outputSpatialRef() const;
  void setOutputSpatialRef(QmlSpatialReference* reference);
  QVariantMap layerDefinitions() const;
  void setLayerDefinitions(const QVariantMap& definitions);
  QList<int> layerIds() const { return parameters_.layerIds(); }
  void setLayerIds(const QList<int>& ids);
  bool returnGeometry() const { return parameters_.isReturnGeometry(); }
  void setReturnGeometry(bool value);
  double maxAllowableOffset() const { return parameters_.maxAllowableOffset(); }
  void setMaxAllowableOffset(double offset);
  int geometryPrecision() const { return parameters_.geometryPrecision(); }
  void setGeometryPrecision(int precision);
  // Editable through append and clear; elements are never null.
  QQmlListProperty<QmlLayerInfo> dynamicLayers();
  bool returnZ() const { return parameters_.isReturnZ(); }
  void setReturnZ(bool value);
  bool returnM() const { return parameters_.isReturnM(); }
  void setReturnM(bool value);
  QString geodatabaseVersion() const { return parameters_.geodatabaseVersion(); }
  void setGeodatabaseVersion(const QString& version);

signals:
  void searchTextChanged();
  void containsSearchTextChanged();
  void searchFieldsChanged();
  void outputSpatialRefChanged();
  void layerDefinitionsChanged();
  void layerIdsChanged();
  void returnGeometryChanged();
  void maxAllowableOffsetChanged();
  void geometryPrecisionChanged();
  void dynamicLayersChanged();
  void returnZChanged();
  void returnMChanged();
  void geodatabaseVersionChanged();

private:
  static void appendLayer_(QQmlListProperty<QmlLayerInfo>* list, QmlLayerInfo* layer);
  static int layerCount_(QQmlListProperty<QmlLayerInfo>* list);
  static QmlLayerInfo* layerAt_(QQmlListProperty<QmlLayerInfo>* list, int index);
  static void clearLayers_(QQmlListProperty<QmlLayerInfo>* list);

  Gavlin::FindParameters parameters_;
  QList<Gavlin::LayerInfo*> dynamicLayers_;
};
