// A JSON write needs the layer's URL, as the service information's does.
// Values cross as new copies; the renderer, drawing and time infos as
// wrappers of the objects the description owns.
#include "qml_feature_layer_info.h"

#include "qml_drawing_info.h"
#include "qml_edit_fields_info.h"
#include "qml_layer_relationship.h"
#include "qml_ownership_based_access_control_for_features.h"
#include "qml_time_info.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/envelope.h>
#include <qt_api/geometry/geometry_engine.h>

// Plain values and copies are fetched through read_, which supplies a neutral answer when info_ is
// null. The three lists are copied into members on demand and shown to QML from there, so a JSON
// write has to empty them. An object made here starts without a layer's data: set its URL first,
// then its JSON.
QmlFeatureLayerInfo::QmlFeatureLayerInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::FeatureLayerInfo(this))
{
}

QmlFeatureLayerInfo::QmlFeatureLayerInfo(Gavlin::FeatureLayerInfo* info, QObject* parent)
    : QmlObject(parent), info_(info)
{
}

QString QmlFeatureLayerInfo::toText() const { return info_ ? info_->toString() : QString(); }

void QmlFeatureLayerInfo::setJson(const QVariantMap& json)
{
  if (!info_)
    return;
  // Without a URL the write stops here with an error, before the lists or the description are
  // touched and with no signal.
  if (info_->url().isEmpty()) {
    raiseError(QmlEnums::CategoryProperty, S_FROM_JSON_PROPERTY_REQUIRED.arg(QStringLiteral("url")));
    return;
  }
  // The list getters refill just an empty list, so entries left here would hide the newly parsed
  // ones.
  fields_.clear();
  subTypes_.clear();
  relationships_.clear();
  info_->fromJson(JsonUtility::toString(json), info_->url());
  // One signal covers all that JSON can change; urlChanged is not sent, as the description is
  // given the URL it already had.
  emit layerInfoChanged();
}

void QmlFeatureLayerInfo::setUrl(const QString& url)
{
  if (!info_ || info_->url() == url)
    return;
  info_->setUrl(url);
  emit urlChanged();
}

QmlEnums::GeometryType QmlFeatureLayerInfo::geometryType() const
{
  // The cast carries the number over, so both enumerations must keep the same values.
  return static_cast<QmlEnums::GeometryType>(
      read_(&Gavlin::FeatureLayerInfo::geometryType, Gavlin::GeometryType::Geometry));
}

QString QmlFeatureLayerInfo::geometryTypeString() const
{
  // Going through geometryType() means that a missing description gives the text for Geometry.
  return Gavlin::GeometryEngine::toStringfromGeometryType(static_cast<Gavlin::GeometryType>(geometryType()));
}

QmlEnvelope* QmlFeatureLayerInfo::extent() const
{
  // With the description gone this still builds a wrapper, over a default-constructed envelope.
  return engineOwned(new QmlEnvelope(Gavlin::Envelope(read_(&Gavlin::FeatureLayerInfo::extent)), nullptr));
}

QmlEditFieldsInfo* QmlFeatureLayerInfo::editFieldInfo() const
{
  return engineOwned(new QmlEditFieldsInfo(read_(&Gavlin::FeatureLayerInfo::editFieldInfo), nullptr));
}

QmlOwnershipBasedAccessControlForFeatures* QmlFeatureLayerInfo::ownershipBasedAccessControlForFeatures() const
{
  return engineOwned(new QmlOwnershipBasedAccessControlForFeatures(
      read_(&Gavlin::FeatureLayerInfo::ownershipBasedAccessControlForFeatures), nullptr));
}

QQmlListProperty<QmlField> QmlFeatureLayerInfo::fields()
{
  // Empty also stands for "not read yet", so a layer without fields is asked again at each read.
  if (fields_.isEmpty())
    fields_ = read_(&Gavlin::FeatureLayerInfo::fields);
  // The property keeps the address of the list, not a copy, so the list must be a member; a local
  // one would be gone when QML counts it.
  return QQmlListProperty<QmlField>(this, &fields_, &QmlField::listCount, &QmlField::listAt);
}

QQmlListProperty<QmlFeatureType> QmlFeatureLayerInfo::subTypes()
{
  if (subTypes_.isEmpty())
    subTypes_ = read_(&Gavlin::FeatureLayerInfo::subTypes);
  return QQmlListProperty<QmlFeatureType>(this, &subTypes_, &QmlFeatureType::listCount, &QmlFeatureType::listAt);
}

QQmlListProperty<QmlLayerRelationship> QmlFeatureLayerInfo::relationships()
{
  if (relationships_.isEmpty())
    relationships_ = read_(&Gavlin::FeatureLayerInfo::relationships);
  return QQmlListProperty<QmlLayerRelationship>(this, &relationships_, &QmlLayerRelationship::listCount,
                                                &QmlLayerRelationship::listAt);
}

QmlRenderer* QmlFeatureLayerInfo::renderer() const
{
  return info_ ? QmlRendererFactory::create(info_->renderer(), nullptr) : nullptr;
}

QmlDrawingInfo* QmlFeatureLayerInfo::drawingInfo() const
{
  // Two cases end in null: the description is gone, or it has no drawing info.
  Gavlin::DrawingInfo* info = info_ ? info_->drawingInfo() : nullptr;
  return info ? getWrapper<Gavlin::DrawingInfo, QmlDrawingInfo>(info, nullptr) : nullptr;
}

QmlTimeInfo* QmlFeatureLayerInfo::timeInfo() const
{
  Gavlin::TimeInfo* info = info_ ? info_->timeInfo() : nullptr;
  return info ? getWrapper<Gavlin::TimeInfo, QmlTimeInfo>(info, nullptr) : nullptr;
}
