// QML's face of a related-records request: which features, which
// relationship and what to return. The query task and feature tables turn
// any QML value into such a request through rtQueryRelatedRecordsParameters.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/query_related_records_parameters.h>

#include <QStringList>
#include <QVariant>

// Declares the QML type that carries a related-records request between QML and C++. One value
// member holds the whole request: inline getters read it, setters write it and signal, and JSON
// goes in and out through the same record. C++ callers use the static converter when they hold a
// QVariant, or rtParameters when they hold the wrapper.
class QmlSpatialReference;

class QmlQueryRelatedRecordsParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString definitionExpression READ definitionExpression WRITE setDefinitionExpression NOTIFY
                 definitionExpressionChanged)
  Q_PROPERTY(
      double maxAllowableOffset READ maxAllowableOffset WRITE setMaxAllowableOffset NOTIFY maxAllowableOffsetChanged)
  Q_PROPERTY(QStringList objectIds READ objectIds WRITE setObjectIds NOTIFY objectIdsChanged)
  Q_PROPERTY(QStringList outFields READ outFields WRITE setOutFields NOTIFY outFieldsChanged)
  Q_PROPERTY(QmlSpatialReference* outSpatialReference READ outSpatialReference WRITE setOutSpatialReference NOTIFY
                 outSpatialReferenceChanged)
  Q_PROPERTY(int relationshipId READ relationshipId WRITE setRelationshipId NOTIFY relationshipIdChanged)
  Q_PROPERTY(bool returnGeometry READ returnGeometry WRITE setReturnGeometry NOTIFY returnGeometryChanged)
  Q_PROPERTY(bool returnZ READ returnZ WRITE setReturnZ NOTIFY returnZChanged)
  Q_PROPERTY(bool returnM READ returnM WRITE setReturnM NOTIFY returnMChanged)
  Q_PROPERTY(int geometryPrecision READ geometryPrecision WRITE setGeometryPrecision NOTIFY geometryPrecisionChanged)
  Q_PROPERTY(
      QString geodatabaseVersion READ geodatabaseVersion WRITE setGeodatabaseVersion NOTIFY geodatabaseVersionChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Made by QML without arguments; the properties then read whatever a default-constructed request
  // holds.
  explicit QmlQueryRelatedRecordsParameters(QObject* parent = nullptr);
  // Copies the given request, so edits made through the wrapper do not reach the caller's object.
  QmlQueryRelatedRecordsParameters(const Gavlin::QueryRelatedRecordsParameters& parameters, QObject* parent);

  // A reference to the live record, valid as long as the wrapper; a caller that keeps the request
  // longer has to copy it.
  const Gavlin::QueryRelatedRecordsParameters& rtParameters() const { return parameters_; }
  static Gavlin::QueryRelatedRecordsParameters rtQueryRelatedRecordsParameters(const QVariant& value);

  QString toJsonString() const override { return parameters_.toJson(); }
  // Built from the request parameters, while toJsonString uses the record's toJson. The two are
  // separate exports, so a change to one does not carry over to the other.
  QVariantMap json() const override { return parameters_.generateRequestParams(); }
  void setJson(const QVariantMap& json) override;

  QString definitionExpression() const { return parameters_.definitionExpression(); }
  void setDefinitionExpression(const QString& expression);
  double maxAllowableOffset() const { return parameters_.maxAllowableOffset(); }
  void setMaxAllowableOffset(double offset);
  // 64-bit ids as decimal texts; a text that is no number reads as 0.
  QStringList objectIds() const;
  // With the texts "12" and "abc" the stored ids are 12 and 0, so a mistyped id is not dropped but
  // stays in the list as 0.
  void setObjectIds(const QStringList& ids);
  // A copy: a field appended to the returned list takes effect once the list is assigned through
  // setOutFields.
  QStringList outFields() const { return parameters_.outFields(); }
  void setOutFields(const QStringList& fields);
  // A new wrapper of a copy at every read, owned by the QML engine.
  QmlSpatialReference* outSpatialReference() const;
  // Stores the wrapper's value, not the wrapper, so the QML object may go afterwards. Null gives a
  // warning and resets the reference to a default one.
  void setOutSpatialReference(QmlSpatialReference* reference);
  int relationshipId() const { return parameters_.relationshipId(); }
  void setRelationshipId(int id);
  bool returnGeometry() const { return parameters_.isReturnGeometry(); }
  void setReturnGeometry(bool value);
  bool returnZ() const { return parameters_.isReturnZ(); }
  void setReturnZ(bool value);
  bool returnM() const { return parameters_.isReturnM(); }
  void setReturnM(bool value);
  int geometryPrecision() const { return parameters_.geometryPrecision(); }
  void setGeometryPrecision(int precision);
  QString geodatabaseVersion() const { return parameters_.geodatabaseVersion(); }
  void setGeodatabaseVersion(const QString& version);

signals:
  // Each of these is also emitted by setJson, so a handler may run although its own value did not
  // change.
  void definitionExpressionChanged();
  void maxAllowableOffsetChanged();
  void objectIdsChanged();
  void outFieldsChanged();
  void outSpatialReferenceChanged();
  void relationshipIdChanged();
  void returnGeometryChanged();
  void returnZChanged();
  void returnMChanged();
  void geometryPrecisionChanged();
  void geodatabaseVersionChanged();

private:
  // Held by value, with no link to the request it was copied from.
  Gavlin::QueryRelatedRecordsParameters parameters_;
};
