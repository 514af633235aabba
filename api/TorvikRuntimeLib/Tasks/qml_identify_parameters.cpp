// Identify request values for QML. Plain values store and notify on a
// change; geometries, layer lists and the time extent always notify, since
// QML hands them over as new objects.
#include "qml_identify_parameters.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>

#include <qt_api/time_info.h>

#include <QQmlEngine>

using QmlTaskSupport::setChanged;

namespace {

// Appends to `cache` the record of every element of another object's list.
// The element accessors of the wrappers' lists make a wrapper per call,
// which nobody else holds yet and which goes here; anything else is left
// to its owner.
template <typename W, typename R, typename Record>
void appendRecords(QList<R*>& cache, QQmlListProperty<W>& list, Record record)
{
  const int count = list.count ? list.count(&list) : 0;
  for (int i = 0; i < count; ++i) {
    W* element = list.at ? list.at(&list, i) : nullptr;
    if (!element)
      continue;
    if (R* held = record(element))
      cache.append(held);
    if (!element->parent() && QQmlEngine::objectOwnership(element) == QQmlEngine::JavaScriptOwnership &&
        element != list.object)
      delete element;
  }
}

} // namespace
using Parameters = Gavlin::IdentifyParameters;
using Self = QmlIdentifyParameters;

QmlIdentifyParameters::QmlIdentifyParameters(QObject* parent) : QmlObject(parent) {}

QmlIdentifyParameters::QmlIdentifyParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters)
{
}

QmlIdentifyParameters::QmlIdentifyParameters(const QVariantMap& properties, QObject* parent) : QmlObject(parent)
{
  setProperties(properties);
}

Parameters QmlIdentifyParameters::rtIdentifyParameters(const QVariant& value)
{
  if (auto* wrapper = qobject_cast<QmlIdentifyParameters*>(value.value<QObject*>()))
    return wrapper->rtParameters();
  return Parameters();
}

void QmlIdentifyParameters::setJson(const QVariantMap& json)
{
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

QmlGeometry* QmlIdentifyParameters::geometry() const
{
  return engineOwned(QmlGeometryFactory::create(parameters_.geometry(), nullptr));
}

void QmlIdentifyParameters::setGeometry(QmlGeometry* geometry)
{
  // A null geometry clears the location rather than reading through null.
  parameters_.setGeometry(geometry ? geometry->rtGeometry() : Gavlin::Geometry());
  emit geometryChanged();
}

QmlEnvelope* QmlIdentifyParameters::mapExtent() const
{
  return engineOwned(new QmlEnvelope(parameters_.mapExtent(), nullptr));
}

void QmlIdentifyParameters::setMapExtent(QmlEnvelope* extent)
{
  parameters_.setMapExtent(extent ? Gavlin::Envelope(extent->rtGeometry()) : Gavlin::Envelope());
  emit mapExtentChanged();
}

void QmlIdentifyParameters::setLayerMode(QmlEnums::LayerMode mode)
{
  parameters_.setLayerMode(static_cast<Gavlin::LayerMode>(mode));
  emit layerModeChanged();
}

void QmlIdentifyParameters::setLayers(const QList<int>& layers)
{
  parameters_.setLayers(layers);
  emit layersChanged();
}

void QmlIdentifyParameters::setMapWidth(int width)
{
  setChanged(this, &parameters_, width, &Parameters::mapWidth, &Parameters::setMapWidth, &Self::mapWidthChanged);
}

void QmlIdentifyParameters::setMapHeight(int height)
{
  setChanged(this, &parameters_, height, &Parameters::mapHeight, &Parameters::setMapHeight, &Self::mapHeightChanged);
}

void QmlIdentifyParameters::setDPI(int dpi)
{
  setChanged(this, &parameters_, dpi, &Parameters::DPI, &Parameters::setDPI, &Self::DPIChanged);
}

void QmlIdentifyParameters::setTolerance(double tolerance)
{
  // Whole pixels: a number no int holds is no tolerance.
  if (!truncatesToInt(tolerance)) {
    qCWarning(QML_TASK) << Q_FUNC_INFO << "Invalid tolerance:" << tolerance;
    return;
  }
  // Compared as the whole pixels kept: 4.9 over 4 is no change.
  const int pixels = static_cast<int>(tolerance);
  if (pixels == parameters_.tolerance())
    return;
  parameters_.setTolerance(pixels);
  emit toleranceChanged();
}

void QmlIdentifyParameters::setGeometryPrecision(int precision)
{
  setChanged(this, &parameters_, precision, &Parameters::geometryPrecision, &Parameters::setGeometryPrecision,
             &Self::geometryPrecisionChanged);
}

void QmlIdentifyParameters::setReturnGeometry(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnGeometry, &Parameters::setReturnGeometry,
             &Self::returnGeometryChanged);
}

void QmlIdentifyParameters::setReturnZ(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnZ, &Parameters::setReturnZ, &Self::returnZChanged);
}

void QmlIdentifyParameters::setReturnM(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnM, &Parameters::setReturnM, &Self::returnMChanged);
}

QVariantMap QmlIdentifyParameters::layerDefinitions() const
{
  return QmlTaskSupport::layerDefinitionsToMap(parameters_.layerDefs());
}

void QmlIdentifyParameters::setLayerDefinitions(const QVariantMap& definitions)
{
  parameters_.setLayerDefs(QmlTaskSupport::layerDefinitionsFromMap(definitions));
}

QmlTimeExtent* QmlIdentifyParameters::timeExtent() const
{
  return getWrapper<Gavlin::TimeExtent, QmlTimeExtent>(parameters_.time(), nullptr);
}

void QmlIdentifyParameters::setTimeExtent(QmlTimeExtent* extent)
{
  if (!extent)
    setPropertyNullWarning(QStringLiteral("timeExtent"));
  parameters_.setTime(extent ? extent->rtTimeExtent() : nullptr);
  emit timeExtentChanged();
}

QQmlListProperty<QmlLayerInfo> QmlIdentifyParameters::dynamicLayers()
{
  if (dynamicLayers_.isEmpty())
    dynamicLayers_ = parameters_.dynamicLayers();
  return QQmlListProperty<QmlLayerInfo>(this, &dynamicLayers_, &QmlLayerInfo::listCount, &QmlLayerInfo::listAt);
}

void QmlIdentifyParameters::setDynamicLayers(QQmlListProperty<QmlLayerInfo> layers)
{
  appendRecords(dynamicLayers_, layers, [](QmlLayerInfo* element) { return element->rtLayerInfo(); });
  parameters_.setDynamicLayers(dynamicLayers_);
}

QQmlListProperty<QmlLayerTimeOptions> QmlIdentifyParameters::layerTimeOptions()
{
  if (layerTimeOptions_.isEmpty())
    layerTimeOptions_ = parameters_.layerTimeOptions();
  return QQmlListProperty<QmlLayerTimeOptions>(this, &layerTimeOptions_, &QmlLayerTimeOptions::listCount,
                                               &QmlLayerTimeOptions::listAt);
}

void QmlIdentifyParameters::setLayerTimeOptions(QQmlListProperty<QmlLayerTimeOptions> options)
{
  appendRecords(layerTimeOptions_, options, [](QmlLayerTimeOptions* element) { return element->rtLayerTimeOptions(); });
  parameters_.setLayerTimeOptions(layerTimeOptions_);
}

void QmlIdentifyParameters::setGeodatabaseVersion(const QString& version)
{
  setChanged(this, &parameters_, version, &Parameters::geodatabaseVersion, &Parameters::setGeodatabaseVersion,
             &Self::geodatabaseVersionChanged);
}
