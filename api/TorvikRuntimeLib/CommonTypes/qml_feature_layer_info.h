// The description of one layer of a feature service. It refers to the
// description its service information holds, and answers neutrally once
// that is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_layer_info.h>

#include <QPointer>
#include <QQmlListProperty>

// QML sees one layer's description through getters that mostly pass a member function pointer to
// read_, which calls it or answers neutrally. Structured values are wrapped in the classes
// declared here, which this header needs by name alone. Two signals divide the properties:
// urlChanged for the URL, layerInfoChanged for what a JSON write replaces.
class QmlDrawingInfo;
class QmlEditFieldsInfo;
class QmlEnvelope;
class QmlFeatureType;
class QmlField;
class QmlLayerRelationship;
class QmlOwnershipBasedAccessControlForFeatures;
class QmlRenderer;
class QmlTimeInfo;

// Only url and json can be written from QML. A new readable property should notify through
// layerInfoChanged if JSON can change it, or its bindings keep the old value after a write.
class QmlFeatureLayerInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int featureLayerId READ featureLayerId NOTIFY layerInfoChanged)
  Q_PROPERTY(QString name READ name NOTIFY layerInfoChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QString type READ type NOTIFY layerInfoChanged)
  Q_PROPERTY(QString definitionExpression READ definitionExpression NOTIFY layerInfoChanged)
  Q_PROPERTY(double minScale READ minScale NOTIFY layerInfoChanged)
  Q_PROPERTY(double maxScale READ maxScale NOTIFY layerInfoChanged)
  Q_PROPERTY(bool defaultVisible READ defaultVisible NOTIFY layerInfoChanged)
  Q_PROPERTY(int parentLayerId READ parentLayerId NOTIFY layerInfoChanged)
  Q_PROPERTY(QList<int> subLayerIds READ subLayerIds NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType NOTIFY layerInfoChanged)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlEnvelope* extent READ extent NOTIFY layerInfoChanged)
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields NOTIFY layerInfoChanged)
  Q_PROPERTY(QString objectIdField READ objectIdField NOTIFY layerInfoChanged)
  Q_PROPERTY(QString globalIdField READ globalIdField NOTIFY layerInfoChanged)
  Q_PROPERTY(QString typeIdField READ typeIdField NOTIFY layerInfoChanged)
  Q_PROPERTY(QString displayField READ displayField NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlEditFieldsInfo* editFieldInfo READ editFieldInfo NOTIFY layerInfoChanged)
  Q_PROPERTY(QQmlListProperty<QmlFeatureType> subTypes READ subTypes NOTIFY layerInfoChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(bool allowGeometryUpdates READ allowGeometryUpdates NOTIFY layerInfoChanged)
  Q_PROPERTY(bool dataVersioned READ dataVersioned NOTIFY layerInfoChanged)
  Q_PROPERTY(bool supportsRollbackOnFailureParameter READ supportsRollbackOnFailureParameter NOTIFY layerInfoChanged)
  Q_PROPERTY(bool supportsStatistics READ supportsStatistics NOTIFY layerInfoChanged)
  Q_PROPERTY(bool supportsAdvancedQueries READ supportsAdvancedQueries NOTIFY layerInfoChanged)
  Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY layerInfoChanged)
  Q_PROPERTY(QString capabilities READ capabilities NOTIFY layerInfoChanged)
  Q_PROPERTY(bool hasZ READ hasZ NOTIFY layerInfoChanged)
  Q_PROPERTY(bool hasM READ hasM NOTIFY layerInfoChanged)
  Q_PROPERTY(double defaultZ READ defaultZ NOTIFY layerInfoChanged)
  Q_PROPERTY(bool defaultZEnabled READ defaultZEnabled NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlRenderer* renderer READ renderer NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlDrawingInfo* drawingInfo READ drawingInfo NOTIFY layerInfoChanged)
  Q_PROPERTY(QQmlListProperty<QmlLayerRelationship> relationships READ relationships NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlTimeInfo* timeInfo READ timeInfo NOTIFY layerInfoChanged)
  Q_PROPERTY(QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures READ
                 ownershipBasedAccessControlForFeatures NOTIFY layerInfoChanged)

public:
  // The description made here is a child of the wrapper and has no URL until setUrl gives it one,
  // which a JSON write requires.
  explicit QmlFeatureLayerInfo(QObject* parent = nullptr);
  // The description keeps its own parent, so the wrapper doesn't prolong its life. Null is
  // accepted and gives the neutral answers from the start.
  QmlFeatureLayerInfo(Gavlin::FeatureLayerInfo* info, QObject* parent);

  // Null once the description is deleted, so callers must test it. The const applies to the
  // wrapper alone: the description can be changed through this pointer.
  Gavlin::FeatureLayerInfo* rtFeatureLayerInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  QString toText() const override;
  // Reads the layer's JSON at its own URL; the lists are read again after.
  void setJson(const QVariantMap& json) override;

  // The -1 replaces int's own default, 0, which could be taken for a real layer's number.
  int featureLayerId() const { return read_(&Gavlin::FeatureLayerInfo::featureLayerId, -1); }
  QString name() const { return read_(&Gavlin::FeatureLayerInfo::name); }
  QString url() const { return read_(&Gavlin::FeatureLayerInfo::url); }
  // The same URL again changes nothing and sends no signal; nor does a write after the description
  // is gone.
  void setUrl(const QString& url);
  QString type() const { return read_(&Gavlin::FeatureLayerInfo::type); }
  QString definitionExpression() const { return read_(&Gavlin::FeatureLayerInfo::definitionExpression); }
  // A missing description gives 0.0 here, the value of double().
  double minScale() const { return read_(&Gavlin::FeatureLayerInfo::minScale); }
  double maxScale() const { return read_(&Gavlin::FeatureLayerInfo::maxScale); }
  // The getter is named by address, so it must be a const member function without arguments whose
  // return type is the T that read_ returns.
  bool defaultVisible() const { return read_(&Gavlin::FeatureLayerInfo::isDefaultVisibility); }
  // A missing description gives -1, as for featureLayerId.
  int parentLayerId() const { return read_(&Gavlin::FeatureLayerInfo::parentLayerId, -1); }
  // The list is returned by value, so a caller may change its copy without touching the
  // description.
  QList<int> subLayerIds() const { return read_(&Gavlin::FeatureLayerInfo::subLayerIds); }
  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;
  // New wrappers owned by the QML engine, each over a copy.
  QmlEnvelope* extent() const;
  // Unlike renderer, drawingInfo and timeInfo, these build an object even when the description is
  // gone, over a default value.
  QmlEditFieldsInfo* editFieldInfo() const;
  QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures() const;
  // Not const, because the first read fills fields_. The result points into this wrapper and must
  // not outlive it.
  QQmlListProperty<QmlField> fields();
  QString objectIdField() const { return read_(&Gavlin::FeatureLayerInfo::objectIdField); }
  QString globalIdField() const { return read_(&Gavlin::FeatureLayerInfo::globalIdField); }
  QString typeIdField() const { return read_(&Gavlin::FeatureLayerInfo::typeIdField); }
  QString displayField() const { return read_(&Gavlin::FeatureLayerInfo::displayField); }
  // Filled on demand and bound to this wrapper's lifetime, as fields is.
  QQmlListProperty<QmlFeatureType> subTypes();
  // For this and the other flags, false means either that the description says no or that it is
  // gone.
  bool allowGeometryUpdates() const { return read_(&Gavlin::FeatureLayerInfo::isAllowGeometryUpdates); }
  bool dataVersioned() const { return read_(&Gavlin::FeatureLayerInfo::isDataVersioned); }
  bool supportsRollbackOnFailureParameter() const
  {
    return read_(&Gavlin::FeatureLayerInfo::isSupportsRollbackOnFailureParameter);
  }
  bool supportsStatistics() const { return read_(&Gavlin::FeatureLayerInfo::isSupportsStatistics); }
  bool supportsAdvancedQueries() const { return read_(&Gavlin::FeatureLayerInfo::isSupportsAdvancedQueries); }
  bool hasAttachments() const { return read_(&Gavlin::FeatureLayerInfo::isHasAttachments); }
  QString capabilities() const { return read_(&Gavlin::FeatureLayerInfo::capabilities); }
  bool hasZ() const { return read_(&Gavlin::FeatureLayerInfo::hasZ); }
  bool hasM() const { return read_(&Gavlin::FeatureLayerInfo::hasM); }
  // 0.0 may be a real default or the answer of a missing description, so the value alone doesn't
  // tell them apart.
  double defaultZ() const { return read_(&Gavlin::FeatureLayerInfo::defaultZ); }
  bool defaultZEnabled() const { return read_(&Gavlin::FeatureLayerInfo::isDefaultZEnabled); }
  // Wrappers of the objects the description owns (null when it has none).
  QmlRenderer* renderer() const;
  QmlDrawingInfo* drawingInfo() const;
  QmlTimeInfo* timeInfo() const;
  // This too fills its member list when read, hence no const.
  QQmlListProperty<QmlLayerRelationship> relationships();

signals:
  // Sent by setUrl alone, and just when the URL differs.
  void urlChanged();
  // Sent at the end of a successful pass through setJson. Changes that C++ makes directly on the
  // description raise neither signal.
  void layerInfoChanged();

private:
  // The getter's answer, or the given neutral one once the description is gone.
  template <typename T>
  T read_(T (Gavlin::FeatureLayerInfo::*get)() const, T otherwise = T()) const
  {
    // The parentheses are needed because a call binds tighter than ->*, and data() because
    // QPointer has no ->* of its own. T is deduced from both arguments, which must agree: -1 fits
    // an int getter, but a plain 0 for a double getter would not compile. Left out, the second
    // argument gives 0, 0.0, false or an empty value.
    return info_ ? (info_.data()->*get)() : otherwise;
  }

  // A guard, not ownership: it turns null when the description is deleted, whoever deletes it.
  QPointer<Gavlin::FeatureLayerInfo> info_;
  // Filled on first read, emptied by JSON writes.
  QList<Gavlin::Field> fields_;
  // Entries are held by value, so a list already filled doesn't follow later changes that C++
  // makes to the description.
  QList<Gavlin::FeatureType> subTypes_;
  // Any further cached list must also be cleared in setJson, beside these three.
  QList<Gavlin::LayerRelationship> relationships_;
};
