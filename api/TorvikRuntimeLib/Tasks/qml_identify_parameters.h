// QML's face of an identify request: where, in which extent and image, on
// which layers and with what tolerance. Only a parameters object converts
// (rtIdentifyParameters); any other value, a map included, gives defaults.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/identify_parameters.h>
#include <qt_api/layer_time_options.h>

#include <QQmlListProperty>
#include <QVariant>

// Holds one identify request as a value, parameters_, and shows it to QML as properties. The
// inline getters read straight from that record, and C++ takes the whole request through
// rtParameters or, from a QML value, through the static converter. Layer time options and dynamic
// layers also have pointer lists of their own next to the record, because QML edits them as list
// properties.
class QmlEnvelope;
class QmlGeometry;
class QmlLayerInfo;
class QmlLayerTimeOptions;
class QmlTimeExtent;

// layerDefinitions, layerTimeOptions, dynamicLayers and json have no NOTIFY signal, so a QML
// binding on one of them is not evaluated again when it changes. The other properties announce
// changes through the signals below.
class QmlIdentifyParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlGeometry* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
  Q_PROPERTY(QmlEnvelope* mapExtent READ mapExtent WRITE setMapExtent NOTIFY mapExtentChanged)
  Q_PROPERTY(QmlEnums::LayerMode layerMode READ layerMode WRITE setLayerMode NOTIFY layerModeChanged)
  Q_PROPERTY(QList<int> layers READ layers WRITE setLayers NOTIFY layersChanged)
  Q_PROPERTY(int mapWidth READ mapWidth WRITE setMapWidth NOTIFY mapWidthChanged)
  Q_PROPERTY(int mapHeight READ mapHeight WRITE setMapHeight NOTIFY mapHeightChanged)
  Q_PROPERTY(int DPI READ DPI WRITE setDPI NOTIFY DPIChanged)
  Q_PROPERTY(double tolerance READ tolerance WRITE setTolerance NOTIFY toleranceChanged)
  Q_PROPERTY(int geometryPrecision READ geometryPrecision WRITE setGeometryPrecision NOTIFY geometryPrecisionChanged)
  Q_PROPERTY(bool returnGeometry READ returnGeometry WRITE setReturnGeometry NOTIFY returnGeometryChanged)
  Q_PROPERTY(bool returnZ READ returnZ WRITE setReturnZ NOTIFY returnZChanged)
  Q_PROPERTY(bool returnM READ returnM WRITE setReturnM NOTIFY returnMChanged)
  Q_PROPERTY(QVariantMap layerDefinitions READ layerDefinitions WRITE setLayerDefinitions)
  Q_PROPERTY(QmlTimeExtent* timeExtent READ timeExtent WRITE setTimeExtent NOTIFY timeExtentChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerTimeOptions> layerTimeOptions READ layerTimeOptions WRITE setLayerTimeOptions)
  Q_PROPERTY(QQmlListProperty<QmlLayerInfo> dynamicLayers READ dynamicLayers WRITE setDynamicLayers)
  Q_PROPERTY(
      QString geodatabaseVersion READ geodatabaseVersion WRITE setGeodatabaseVersion NOTIFY geodatabaseVersionChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlIdentifyParameters(QObject* parent = nullptr);
  QmlIdentifyParameters(const Gavlin::IdentifyParameters& parameters, QObject* parent);
  // Default parameters, then every map entry that names a stored property.
  QmlIdentifyParameters(const QVariantMap& properties, QObject* parent);

  // Refers to the wrapper's own record: later setter calls show through it, and it must not
  // outlive the wrapper. Copy it where a fixed request is needed.
  const Gavlin::IdentifyParameters& rtParameters() const { return parameters_; }
  // Returns a copy, so a request that has been started does not depend on the QML object staying
  // alive or unchanged.
  static Gavlin::IdentifyParameters rtIdentifyParameters(const QVariant& value);

  QString toJsonString() const override { return parameters_.toJson(); }
  void setJson(const QVariantMap& json) override;

  // New wrappers at every read.
  QmlGeometry* geometry() const;
  void setGeometry(QmlGeometry* geometry);
  QmlEnvelope* mapExtent() const;
  void setMapExtent(QmlEnvelope* extent);
  // The cast maps by number, so the values of QmlEnums::LayerMode must stay equal to those the
  // record uses; reordering either enum would change the mode without a compile error.
  QmlEnums::LayerMode layerMode() const { return static_cast<QmlEnums::LayerMode>(parameters_.layerMode()); }
  void setLayerMode(QmlEnums::LayerMode mode);
  // Handed out by value: changing the returned list leaves the request as it was until the list
  // goes back through setLayers.
  QList<int> layers() const { return parameters_.layers(); }
  void setLayers(const QList<int>& layers);
  int mapWidth() const { return parameters_.mapWidth(); }
  void setMapWidth(int width);
  int mapHeight() const { return parameters_.mapHeight(); }
  void setMapHeight(int height);
  int DPI() const { return parameters_.DPI(); }
  void setDPI(int dpi);
  // Whole pixels: a value is truncated toward zero.
  double tolerance() const { return parameters_.tolerance(); }
  // For example, 4.9 is kept as 4, so the property then reads 4.0 and not the number that was
  // assigned.
  void setTolerance(double tolerance);
  int geometryPrecision() const { return parameters_.geometryPrecision(); }
  void setGeometryPrecision(int precision);
  bool returnGeometry() const { return parameters_.isReturnGeometry(); }
  void setReturnGeometry(bool value);
  bool returnZ() const { return parameters_.isReturnZ(); }
  void setReturnZ(bool value);
  bool returnM() const { return parameters_.isReturnM(); }
  void setReturnM(bool value);
  // Keys are definition expressions, values layer ids.
  QVariantMap layerDefinitions() const;
  void setLayerDefinitions(const QVariantMap& definitions);
  QmlTimeExtent* timeExtent() const;
  void setTimeExtent(QmlTimeExtent* extent);
  // Not const, since QQmlListProperty is built on a mutable QObject and lets QML append through
  // it.
  QQmlListProperty<QmlLayerTimeOptions> layerTimeOptions();
  // Appends the records of the other list's elements to those already held.
  void setLayerTimeOptions(QQmlListProperty<QmlLayerTimeOptions> options);
  QQmlListProperty<QmlLayerInfo> dynamicLayers();
  // Appends the records of the other list's elements to those already held.
  void setDynamicLayers(QQmlListProperty<QmlLayerInfo> layers);
  QString geodatabaseVersion() const { return parameters_.geodatabaseVersion(); }
  void setGeodatabaseVersion(const QString& version);

signals:
  // The signals carry no value; a handler reads the property again, so the record has to be
  // updated before the signal goes out.
  void geometryChanged();
  void mapExtentChanged();
  void layerModeChanged();
  void layersChanged();
  void mapWidthChanged();
  void mapHeightChanged();
  void DPIChanged();
  void toleranceChanged();
  void geometryPrecisionChanged();
  void returnGeometryChanged();
  void returnZChanged();
  void returnMChanged();
  void timeExtentChanged();
  void geodatabaseVersionChanged();

private:
  Gavlin::IdentifyParameters parameters_;
  // Raw pointers: clearing or destroying this list frees none of the records, so their lifetime
  // has to be settled apart from it. The same holds for dynamicLayers_.
  QList<Gavlin::LayerTimeOptions*> layerTimeOptions_;
  QList<Gavlin::LayerInfo*> dynamicLayers_;
};
