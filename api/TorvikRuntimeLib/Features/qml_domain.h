// QML's domains of a field: the base (name, kind, JSON) and its three kinds,
// coded values, a range and the domain inherited from the layer. A wrapper
// made by QML owns its new domain; one made over an existing domain borrows
// it through a guarded pointer and reads as empty once it is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/field.h>

#include <QPointer>
#include <QVariantList>

// Gives QML one wrapper class for a plain domain and one for each specific kind. Each subclass
// keeps its own typed pointer and overrides rtDomain(); rtObject() forwards to that virtual, so it
// reaches the subclass's domain without being overridden again. The JSON functions are overridden
// per kind, and emitAllChanged() where a kind has signals of its own. The static functions convert
// between domains and QML maps and need no wrapper to call them.
class QmlDomain : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::DomainType domainType READ domainType CONSTANT)
  Q_PROPERTY(QString domainName READ domainName WRITE setDomainName NOTIFY domainNameChanged)

public:
  explicit QmlDomain(QObject* parent = nullptr);
  QmlDomain(Gavlin::Domain* domain, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  const QObject* rtObject() const override { return rtDomain(); }
  QObject* rtObject() override { return rtDomain(); }
  // While the QmlDomain constructor runs, a call to this virtual resolves here and not to a
  // subclass override, so a subclass's domain cannot be reached from the base constructor.
  virtual const Gavlin::Domain* rtDomain() const { return domain_; }
  virtual Gavlin::Domain* rtDomain() { return domain_; }
  virtual void emitAllChanged();

  QmlEnums::DomainType domainType() const;
  QString domainName() const;
  void setDomainName(const QString& name);

  static QmlDomain* create(const QVariantMap& properties, QObject* parent);
  static QVariantMap toVariantMap(const Gavlin::Domain* domain);
  static QVariantList toVariantList(const QMap<QString, Gavlin::Domain*>& domains);

signals:
  void domainNameChanged();

private:
  // Private and separate from the pointers in the subclasses. Code that has to work for every kind
  // must go through rtDomain(), since this member need not hold a subclass's domain.
  QPointer<Gavlin::Domain> domain_;
};

class QmlCodedValueDomain : public QmlDomain {
  Q_OBJECT
  Q_PROPERTY(QVariantList codedValues READ codedValues NOTIFY codedValuesChanged)

public:
  explicit QmlCodedValueDomain(QObject* parent = nullptr);
  QmlCodedValueDomain(Gavlin::CodedValueDomain* domain, QObject* parent);
  // Accepts the general pointer type beside the exact one. A bare nullptr fits both overloads
  // equally well, so a caller has to cast it to one of the two types.
  QmlCodedValueDomain(Gavlin::Domain* domain, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  const Gavlin::Domain* rtDomain() const override { return domain_; }
  Gavlin::Domain* rtDomain() override { return domain_; }
  void emitAllChanged() override;

  // {"code", "name"} per coded value, in the domain's order.
  QVariantList codedValues();

signals:
  void codedValuesChanged();

private:
  QPointer<Gavlin::CodedValueDomain> domain_;
  // Held by value next to the guarded pointer: it does not empty by itself when domain_ turns
  // null. codedValues() is non-const and can therefore write to it.
  QVariantList codedValues_;
};

class QmlRangeDomain : public QmlDomain {
  Q_OBJECT
  Q_PROPERTY(double minValue READ minValue NOTIFY minValueChanged)
  Q_PROPERTY(double maxValue READ maxValue NOTIFY maxValueChanged)

public:
  explicit QmlRangeDomain(QObject* parent = nullptr);
  QmlRangeDomain(Gavlin::RangeDomain* domain, QObject* parent);
  QmlRangeDomain(Gavlin::Domain* domain, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  const Gavlin::Domain* rtDomain() const override { return domain_; }
  Gavlin::Domain* rtDomain() override { return domain_; }
  void emitAllChanged() override;

  double minValue() const;
  double maxValue() const;

signals:
  void minValueChanged();
  void maxValueChanged();

private:
  QPointer<Gavlin::RangeDomain> domain_;
};

// Adds no property or signal to the base, which is why it has no emitAllChanged() of its own,
// unlike the coded value and range kinds.
class QmlInheritedDomain : public QmlDomain {
  Q_OBJECT

public:
  explicit QmlInheritedDomain(QObject* parent = nullptr);
  QmlInheritedDomain(Gavlin::InheritedDomain* domain, QObject* parent);
  QmlInheritedDomain(Gavlin::Domain* domain, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  const Gavlin::Domain* rtDomain() const override { return domain_; }
  Gavlin::Domain* rtDomain() override { return domain_; }

private:
  QPointer<Gavlin::InheritedDomain> domain_;
};
