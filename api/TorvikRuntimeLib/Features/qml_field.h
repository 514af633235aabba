// QML's copy of a field of a service table or layer: its name, alias, type
// and domain, and the rule that brings an attribute value to the value type
// of its field (numbers of milliseconds for dates; Qt's conversions else).
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/field.h>

#include <QQmlListProperty>
#include <QVariant>

class QmlDomain;

class QmlField : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::FieldType fieldType READ fieldType CONSTANT)
  Q_PROPERTY(QString fieldTypeString READ fieldTypeString CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString alias READ alias CONSTANT)
  Q_PROPERTY(int length READ length CONSTANT)
  Q_PROPERTY(bool isEditable READ isEditable CONSTANT)
  Q_PROPERTY(QmlDomain* domain READ domain CONSTANT)

public:
  explicit QmlField(QObject* parent = nullptr);
  QmlField(const Gavlin::Field& value, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;

  const Gavlin::Field& value() const { return value_; }
  Gavlin::Field& value() { return value_; }

  QmlEnums::FieldType fieldType() const { return static_cast<QmlEnums::FieldType>(value_.fieldType()); }
  QString fieldTypeString() const { return Gavlin::Field::toWexoFieldType(value_.fieldType()); }
  QString name() const { return value_.name(); }
  QString alias() const { return value_.alias(); }
  int length() const { return value_.length(); }
  bool isEditable() const { return value_.isEditable(); }
  // A new wrapper at every read, owned by the QML engine; null without a domain.
  QmlDomain* domain() const;

  // The Qt types of the field types (invalid outside 1 to 13).
  static int toVariantType(QmlEnums::FieldType type);
  static int toMetaType(QmlEnums::FieldType type);
  // Brings value in place to the field type's value type; false when it is
  // that type already or cannot be converted (value unchanged). A date
  // field reads numbers as milliseconds since 1970 UTC; a null stays null.
  static bool convertValueType(QVariant& value, QmlEnums::FieldType type);
  // False without a field.
  static bool convertValueType(QVariant& value, const Gavlin::Field& field);
  static QVariantList toVariantList(const QList<Gavlin::Field>& fields);

  // List properties over a QList<Gavlin::Field> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlField>* list);
  static QmlField* listAt(QQmlListProperty<QmlField>* list, int index);

private:
  Gavlin::Field value_;
};
