// One attribute field of a service layer or table and the domain that
// limits its values (a range, a list of coded values, or the one inherited
// from the layer), read from and written to the services' JSON, and the
// conversions between field types, the services' type names and Qt types.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

#include "qt_api/object.h"

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
} // namespace Wexo_ostrel

namespace Gavlin {

enum class FieldType {
  NoType = 0,
  Integer = 1,
  SmallInteger = 2,
  Double = 3,
  Single = 4,
  Date = 5,
  String = 6,
  Geometry = 7,
  ObjectId = 8,
  Blob = 9,
  GlobalId = 10,
  Guid = 11,
  Raster = 12,
  XML = 13
};

enum class DomainType { NoType = 0, Range = 1, Inherited = 2, CodedValue = 3 };

class Domain : public Object {
  Q_OBJECT
public:
  explicit Domain(QObject* parent = nullptr) : Object(parent) {}
  QString domainName() const { return name_; }
  void setDomainName(const QString& name) { name_ = name; }

  virtual Domain* clone(QObject* parent) const;
  virtual DomainType domainType() const { return DomainType::NoType; }
  virtual QString toJson() const;
  virtual void fromJson(const QString&) {}

protected:
  QString name_;
};

class RangeDomain : public Domain {
  Q_OBJECT
public:
  explicit RangeDomain(QObject* parent = nullptr);
  RangeDomain(const QString& name, const double& min, const double& max, QObject* parent = nullptr);
  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  QString toString() const;

  Domain* clone(QObject* parent) const override;
  DomainType domainType() const override { return DomainType::Range; }
  // Unset ends are written as "NaN".
  QString toJson() const override;
  // Only a "range" of exactly two numbers changes the ends.
  void fromJson(const QString& json) override;

private:
  double min_;
  double max_;
};

class CodedValueDomain : public Domain {
  Q_OBJECT
public:
  explicit CodedValueDomain(QObject* parent = nullptr) : Domain(parent) {}
  CodedValueDomain(const QString& name, const QMap<QString, QString>& values, QObject* parent = nullptr);
  CodedValueDomain(const QString& name, const QList<QPair<QVariant, QString>>& values, QObject* parent = nullptr);
  QMap<QString, QString> codedValues() const;
  QList<QPair<QVariant, QString>> codedValuesList() const { return values_; }
  QString toString() const;

  Domain* clone(QObject* parent) const override;
  DomainType domainType() const override { return DomainType::CodedValue; }
  QString toJson() const override;
  // Codes stay texts, integers or (when not integral) doubles.
  void fromJson(const QString& json) override;

private:
  QList<QPair<QVariant, QString>> values_;
};

class InheritedDomain : public Domain {
  Q_OBJECT
public:
  explicit InheritedDomain(QObject* parent = nullptr) : Domain(parent) {}
  InheritedDomain(const QString& name, QObject* parent = nullptr) : Domain(parent) { name_ = name; }
  QString type() const { return QStringLiteral("inherited"); }
  QString toString() const;

  Domain* clone(QObject* parent) const override;
  DomainType domainType() const override { return DomainType::Inherited; }
  QString toJson() const override;
};

// The domain a service's "domain" object describes, made as a child of
// parent: inherited by its "type", coded values or a range by the list it
// holds (a range wins over coded values); null when it describes none.
Domain* domain_from_json(const QVariantMap& domain, QObject* parent);

class Field_impl;
struct Field_parts;
class Field;

// The field object whose start the parser has just read, read as
// Field::fromJson reads its text; the parser is left on the object's end.
// False when the object is not well formed or nests deeper than
// max_json_depth counted from the field.
bool read_field_object(Wexo_ostrel::Common::JSON_parser& parser, Field& field);

// A value: copies hold their own domain.
class Field {
public:
  Field();
  // The field type follows from the type name; the field holds a clone of
  // the domain.
  Field(const QString& name, const QString& alias, const QString& type_name, Domain* domain);
  Field(const Field& other);
  Field(Field&& other) noexcept;
  Field& operator=(const Field& other);
  Field& operator=(Field&& other) noexcept;
  ~Field();

  void fromJson(const QString& json);
  QString toJson() const;
  QString toString() const;
  bool isEmpty() const;
  void clear();

  QString name() const;
  QString alias() const;
  FieldType fieldType() const;
  int length() const;
  bool isEditable() const;
  Domain* domain() const;

  static QString toWexoFieldType(FieldType type);
  static FieldType toFieldType(const QString& name);
  static int toVariantType(FieldType type);
  static int toMetaType(FieldType type);
  // In place; false (value unchanged) when it cannot take the type.
  static bool convertValueType(QVariant& value, FieldType type);

private:
  friend bool read_field_object(Wexo_ostrel::Common::JSON_parser& parser, Field& field);
  Field_impl& read_parts_(const Field_parts& parts);

  std::shared_ptr<Field_impl> impl_;
};

} // namespace Gavlin
