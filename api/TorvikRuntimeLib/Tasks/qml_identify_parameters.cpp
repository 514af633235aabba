// Identify request values for QML. Plain values store and notify on a
// change; geometries, layer lists and the time extent always notify, since
// QML hands them over as new objects.
#include "qml_identify_parameters.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>

#include <qt_api/time_info.h>

#include <QQmlEngine>

using QmlTaskSupport::setChanged;
using Parameters = Gavlin::IdentifyParameters;
using Self = QmlIdentifyParameters;

QmlIdentifyParameters::QmlIdentifyParameters(QObject* parent) : QmlObject(parent) {}

QmlIdentifyParameters::QmlIdentifyParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters) {}

QmlIdentifyParameters::QmlIdentifyParameters(const QVariantMap& properties, QObject* parent) : QmlObject(parent) {
  setProperties(properties);
}

Parameters QmlIdentifyParameters::rtIdentifyParameters(const QVariant& value) {
  if (auto* wrapper = qobject_cast<QmlIdentifyParameters*>(value.value<QObject*>()))
    return wrapper->rtParameters();
  return Parameters();
}

void QmlIdentifyParameters::setJson(const QVariantMap& json) {
  parameters_.fromJson(JsonUtility::toString(json));
  emit geometryChanged();
  emit mapExtentChanged();
  emit layerModeChanged();
  emit mapWidthChanged();
  emit mapHeightChanged();
  emit DPIChanged();
  emit toleranceChanged();
  emit geometryPrecisionChanged();
}

QmlGeometry* QmlIdentifyParameters::geometry() const {
  return engineOwned(QmlGeometryFactory::create(parameters_.geometry(), nullptr));
}

void QmlIdentifyParameters::setGeometry(QmlGeometry* geometry) {
  // A null geometry clears the location rather than reading through null.
  parameters_.setGeometry(geometry ? geometry->rtGeometry() : Gavlin::Geometry());
  emit geometryChanged();
}

QmlEnvelope* QmlIdentifyParameters::mapExtent() const {
  return engineOwned(new QmlEnvelope(parameters_.mapExtent(), nullptr));
}

void QmlIdentifyParameters::setMapExtent(QmlEnvelope* extent) {
  parameters_.setMapExtent(extent ? Gavlin::Envelope(extent->rtGeometry()) : Gavlin::Envelope());
  emit mapExtentChanged();
}

void QmlIdentifyParameters::setLayerMode(QmlEnums::LayerMode mode) {
  parameters_.setLayerMode(static_cast<Gavlin::LayerMode>(mode));
  emit layerModeChanged();
}

void QmlIdentifyParameters::setLayers(const QList<int>& layers) {
  parameters_.setLayers(layers);
  emit layersChanged();
}

void QmlIdentifyParameters::setMapWidth(int width) {
  setChanged(this, parameters_, width, &Parameters::mapWidth, &Parameters::setMapWidth, &Self::mapWidthChanged);
}

void QmlIdentifyParameters::setMapHeight(int height) {
  setChanged(this, parameters_, height, &Parameters::mapHeight, &Parameters::setMapHeight, &Self::mapHeightChanged);
}

void QmlIdentifyParameters::setDPI(int dpi) {
  setChanged(this, parameters_, dpi, &Parameters::DPI, &Parameters::setDPI, &Self::DPIChanged);
}

void QmlIdentifyParameters::setTolerance(double tolerance) {
  if (tolerance == parameters_.tolerance())
    return;
  parameters_.setTolerance(static_cast<int>(tolerance));
  emit toleranceChanged();
}

void QmlIdentifyParameters::setGeometryPrecision(int precision) {
  setChanged(this, parameters_, precision, &Parameters::geometryPrecision, &Parameters::setGeometryPrecision,
             &Self::geometryPrecisionChanged);
}

void QmlIdentifyParameters::setReturnGeometry(bool value) {
  setChanged(this, parameters_, value, &Parameters::isReturnGeometry, &Parameters::setReturnGeometry,
             &Self::returnGeometryChanged);
}

void QmlIdentifyParameters::setReturnZ(bool value) {
  setChanged(this, parameters_, value, &Parameters::isReturnZ, &Parameters::setReturnZ, &Self::returnZChanged);
}

void QmlIdentifyParameters::setReturnM(bool value) {
  setChanged(this, parameters_, value, &Parameters::isReturnM, &Parameters::setReturnM, &Self::returnMChanged);
}

QVariantMap QmlIdentifyParameters::layerDefinitions() const {
  return QmlTaskSupport::layerDefinitionsToMap(parameters_.layerDefs());
}

void QmlIdentifyParameters::setLayerDefinitions(const QVariantMap& definitions) {
  parameters_.setLayerDefs(QmlTaskSupport::layerDefinitionsFromMap(definitions));
}

QmlTimeExtent* QmlIdentifyParameters::timeExtent() const {
  return getWrapper<Gavlin::TimeExtent, QmlTimeExtent>(parameters_.time(), nullptr);
}

void QmlIdentifyParameters::setTimeExtent(QmlTimeExtent* extent) {
  if (!extent)
    setPropertyNullWarning(QStringLiteral("timeExtent"));
  parameters_.setTime(extent ? extent->rtTimeExtent() : nullptr);
  emit timeExtentChanged();
}

QQmlListProperty<QmlLayerInfo> QmlIdentifyParameters::dynamicLayers() {
  if (dynamicLayers_.isEmpty())
    dynamicLayers_ = parameters_.dynamicLayers();
  return QQmlListProperty<QmlLayerInfo>(this, &dynamicLayers_, &QmlLayerInfo::listCount, &QmlLayerInfo::listAt);
}

void QmlIdentifyParameters::setDynamicLayers(QQmlListProperty<QmlLayerInfo> layers) {
  const int count = layers.count ? layers.count(&layers) : 0;
  for (int i = 0; i < count; ++i) {
    QmlLayerInfo* element = layers.at ? layers.at(&layers, i) : nullptr;
    if (!element)
      continue;
    if (Gavlin::LayerInfo* info = element->rtLayerInfo())
      dynamicLayers_.append(info);
    // The element accessors of the wrappers' lists make a wrapper per call,
    // which nobody else holds yet; anything else is left to its owner.
    if (!element->parent() && QQmlEngine::objectOwnership(element) == QQmlEngine::JavaScriptOwnership &&
        element != layers.object)
      delete element;
  }
  parameters_.setDynamicLayers(dynamicLayers_);
}

void QmlIdentifyParameters::setGeodatabaseVersion(const QString& version) {
  setChanged(this, parameters_, version, &Parameters::geodatabaseVersion, &Parameters::setGeodatabaseVersion,
             &Self::geodatabaseVersionChanged);
}
