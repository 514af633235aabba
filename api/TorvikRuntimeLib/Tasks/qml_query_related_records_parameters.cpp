// Related-records request values for QML: every setter stores and notifies
// only on a change, except the id list and the spatial reference, which QML
// hands over as new objects each time and so always notify.
#include "qml_query_related_records_parameters.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

using QmlTaskSupport::setChanged;

using Parameters = Gavlin::QueryRelatedRecordsParameters;
using Self = QmlQueryRelatedRecordsParameters;

// Moves values between QML and one stored related-records request. Most setters hand setChanged
// the new value together with the matching getter, setter and signal; object ids and the spatial
// reference need converting and are written directly. setJson replaces values in bulk and then
// announces the whole set of properties. Tasks get the request as a copy through the static
// converter.
QmlQueryRelatedRecordsParameters::QmlQueryRelatedRecordsParameters(QObject* parent) : QmlObject(parent) {}

QmlQueryRelatedRecordsParameters::QmlQueryRelatedRecordsParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters)
{
}

Parameters QmlQueryRelatedRecordsParameters::rtQueryRelatedRecordsParameters(const QVariant& value)
{
  // The pointer to rtParameters tells the shared helper how to get the stored request out of a
  // wrapper of this class.
  return QmlTaskSupport::parametersFrom(value, &Self::rtParameters);
}

void QmlQueryRelatedRecordsParameters::setJson(const QVariantMap& json)
{
  // The record is loaded before the first signal, so a handler of any of them already sees the
  // complete new request.
  parameters_.fromJson(JsonUtility::toString(json));
  // No old values are compared here, so all eleven signals go out even if the JSON changed one
  // value. A new property needs its signal added to this list, or bindings on it keep the old
  // value after a json assignment.
  emit definitionExpressionChanged();
  emit returnGeometryChanged();
  emit returnZChanged();
  emit returnMChanged();
  emit maxAllowableOffsetChanged();
  emit objectIdsChanged();
  emit outFieldsChanged();
  emit geometryPrecisionChanged();
  emit outSpatialReferenceChanged();
  emit relationshipIdChanged();
  emit geodatabaseVersionChanged();
}

void QmlQueryRelatedRecordsParameters::setDefinitionExpression(const QString& expression)
{
  // Getter, setter and signal must belong to the same property. The compiler does not catch a
  // mix-up between properties of one type, such as returnZ and returnM.
  setChanged(this, &parameters_, expression, &Parameters::definitionExpression, &Parameters::setDefinitionExpression,
             &Self::definitionExpressionChanged);
}

void QmlQueryRelatedRecordsParameters::setMaxAllowableOffset(double offset)
{
  setChanged(this, &parameters_, offset, &Parameters::maxAllowableOffset, &Parameters::setMaxAllowableOffset,
             &Self::maxAllowableOffsetChanged);
}

QStringList QmlQueryRelatedRecordsParameters::objectIds() const
{
  // Texts keep large ids exact. A JavaScript number is a double, so 9007199254740993 would turn
  // into 9007199254740992 on its way through QML.
  return Utility::toQStringList(parameters_.objectIds());
}

void QmlQueryRelatedRecordsParameters::setObjectIds(const QStringList& ids)
{
  parameters_.setObjectIds(Utility::fromQStringList(ids));
  emit objectIdsChanged();
}

void QmlQueryRelatedRecordsParameters::setOutFields(const QStringList& fields)
{
  setChanged(this, &parameters_, fields, &Parameters::outFields, &Parameters::setOutFields, &Self::outFieldsChanged);
}

QmlSpatialReference* QmlQueryRelatedRecordsParameters::outSpatialReference() const
{
  // The wrapper has no parent, so engineOwned is what gives it an owner; without that call nobody
  // would delete it.
  return engineOwned(new QmlSpatialReference(parameters_.outSpatialReference(), nullptr));
}

void QmlQueryRelatedRecordsParameters::setOutSpatialReference(QmlSpatialReference* reference)
{
  if (reference) {
    parameters_.setOutSpatialReference(reference->value());
  } else {
    setPropertyNullWarning(QStringLiteral("outSpatialReference"));
    // Null resets to a default-constructed reference rather than leaving the old one, so a
    // reference set earlier does not linger in later requests.
    parameters_.setOutSpatialReference(Gavlin::SpatialReference());
  }
  // Reached from both branches, so clearing is announced as well.
  emit outSpatialReferenceChanged();
}

void QmlQueryRelatedRecordsParameters::setRelationshipId(int id)
{
  setChanged(this, &parameters_, id, &Parameters::relationshipId, &Parameters::setRelationshipId,
             &Self::relationshipIdChanged);
}

void QmlQueryRelatedRecordsParameters::setReturnGeometry(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnGeometry, &Parameters::setReturnGeometry,
             &Self::returnGeometryChanged);
}

void QmlQueryRelatedRecordsParameters::setReturnZ(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnZ, &Parameters::setReturnZ, &Self::returnZChanged);
}

void QmlQueryRelatedRecordsParameters::setReturnM(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnM, &Parameters::setReturnM, &Self::returnMChanged);
}

void QmlQueryRelatedRecordsParameters::setGeometryPrecision(int precision)
{
  setChanged(this, &parameters_, precision, &Parameters::geometryPrecision, &Parameters::setGeometryPrecision,
             &Self::geometryPrecisionChanged);
}

void QmlQueryRelatedRecordsParameters::setGeodatabaseVersion(const QString& version)
{
  setChanged(this, &parameters_, version, &Parameters::geodatabaseVersion, &Parameters::setGeodatabaseVersion,
             &Self::geodatabaseVersionChanged);
}
