// QML's copy of one relationship of a geodatabase table: its id, name, key
// field, cardinality and role. Reading one from JSON needs the geodatabase
// whose tables it names.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/relationship.h>

#include <QPointer>
#include <QQmlListProperty>

class QmlGeodatabase;
class QmlGeodatabaseFeatureTable;

class QmlRelationship : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int relationshipId READ relationshipId CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QmlEnums::RelationshipCardinality cardinality READ cardinality CONSTANT)
  Q_PROPERTY(bool isComposite READ isComposite CONSTANT)
  Q_PROPERTY(QString keyField READ keyField CONSTANT)
  Q_PROPERTY(QmlEnums::RelationshipRole role READ role CONSTANT)
  Q_PROPERTY(QmlGeodatabaseFeatureTable* relatedTable READ relatedTable CONSTANT)
  Q_PROPERTY(
      QmlGeodatabase* jsonGeodatabase READ jsonGeodatabase WRITE setJsonGeodatabase NOTIFY jsonGeodatabaseChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlRelationship(QObject* parent = nullptr);
  QmlRelationship(const Gavlin::Relationship& value, QObject* parent);

  int relationshipId() const { return value_.relationshipId(); }
  QString name() const { return value_.name(); }
  QmlEnums::RelationshipCardinality cardinality() const
  {
    return static_cast<QmlEnums::RelationshipCardinality>(value_.cardinality());
  }
  bool isComposite() const { return value_.isComposite(); }
  QString keyField() const { return value_.keyField(); }
  QmlEnums::RelationshipRole role() const { return static_cast<QmlEnums::RelationshipRole>(value_.role()); }
  // The one wrapper of the related table; null when no geodatabase named it.
  QmlGeodatabaseFeatureTable* relatedTable() const;
  QmlGeodatabase* jsonGeodatabase() const { return jsonGeodatabase_; }
  void setJsonGeodatabase(QmlGeodatabase* geodatabase);
  // Refused, with an error, until jsonGeodatabase names an open geodatabase.
  void setJson(const QVariantMap& json) override;
  QString toText() const override { return value_.toString(); }

  const Gavlin::Relationship& value() const { return value_; }

  // List properties over a QList<Gavlin::Relationship> held in the list's
  // data: new wrappers of copies, an empty one outside the list.
  static int listCount(QQmlListProperty<QmlRelationship>* list);
  static QmlRelationship* listAt(QQmlListProperty<QmlRelationship>* list, int index);

signals:
  void jsonGeodatabaseChanged();

private:
  Gavlin::Relationship value_;
  // Not owned: QML may destroy it first.
  QPointer<QmlGeodatabase> jsonGeodatabase_;
};
