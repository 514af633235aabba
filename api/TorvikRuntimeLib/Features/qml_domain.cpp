// Every operation of the base reaches the kind's own domain through
// rtDomain(); the base's pointer stays null in the kinds.
#include "qml_domain.h"

#include "qml_domain_factory.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Wraps the runtime library's domains for QML: a base handles name, kind and JSON, and subclasses
// add coded values, ranges and inherited domains. Each subclass either creates its own library
// object as a child or wraps one it is given, and after loading JSON it announces its properties.
// Around a null domain, reads give empty, zero or NoType results and writes do nothing.
QmlDomain::QmlDomain(QObject* parent) : QmlObject(parent) {}

QmlDomain::QmlDomain(Gavlin::Domain* domain, QObject* parent) : QmlObject(parent), domain_(domain) {}

QString QmlDomain::toJsonString() const
{
  const Gavlin::Domain* domain = rtDomain();
  return domain ? domain->toJson() : QString();
}

void QmlDomain::setJson(const QVariantMap& json)
{
  if (Gavlin::Domain* domain = rtDomain())
    domain->fromJson(JsonUtility::toString(json));
}

void QmlDomain::emitAllChanged() { emit domainNameChanged(); }

QmlEnums::DomainType QmlDomain::domainType() const
{
  const Gavlin::Domain* domain = rtDomain();
  // The cast carries the number over unchanged, so both enumerations must keep equal values for
  // equal kinds.
  return static_cast<QmlEnums::DomainType>(domain ? domain->domainType() : Gavlin::DomainType::NoType);
}

QString QmlDomain::domainName() const
{
  const Gavlin::Domain* domain = rtDomain();
  return domain ? domain->domainName() : QString();
}

void QmlDomain::setDomainName(const QString& name)
{
  Gavlin::Domain* domain = rtDomain();
  // An equal name stops here, which keeps a two-way QML binding from signalling in circles.
  if (!domain || domain->domainName() == name)
    return;
  domain->setDomainName(name);
  emit domainNameChanged();
}

QmlDomain* QmlDomain::create(const QVariantMap& properties, QObject* parent)
{
  return QmlDomainFactory::create(QStringLiteral("Domain"), properties, parent);
}

QVariantMap QmlDomain::toVariantMap(const Gavlin::Domain* domain)
{
  return domain ? JsonUtility::toVariantMap(domain->toJson()) : QVariantMap();
}

QVariantList QmlDomain::toVariantList(const QMap<QString, Gavlin::Domain*>& domains)
{
  QVariantList list;
  // QMap iterates in ascending key order, so the list is sorted by name, not by insertion. A null
  // domain still gets its entry, with an empty map: keys "b" (null) and "a" give "a" with its
  // content, then "b" with {}.
  for (auto it = domains.begin(); it != domains.end(); ++it)
    list << QVariantMap{{QStringLiteral("name"), it.key()}, {QStringLiteral("domain"), toVariantMap(it.value())}};
  return list;
}

// Coded values.

QmlCodedValueDomain::QmlCodedValueDomain(QObject* parent)
    : QmlDomain(parent), domain_(new Gavlin::CodedValueDomain(this))
{
}

// Only stores the pointer; the domain is not reparented here, unlike the one made by the
// constructor above, which is a child of the wrapper.
QmlCodedValueDomain::QmlCodedValueDomain(Gavlin::CodedValueDomain* domain, QObject* parent)
    : QmlDomain(parent), domain_(domain)
{
}

// A domain of another kind makes the cast give null, and the result is a wrapper around nothing
// rather than an error.
QmlCodedValueDomain::QmlCodedValueDomain(Gavlin::Domain* domain, QObject* parent)
    : QmlCodedValueDomain(qobject_cast<Gavlin::CodedValueDomain*>(domain), parent)
{
}

QString QmlCodedValueDomain::toJsonString() const { return domain_ ? domain_->toJson() : QString(); }

void QmlCodedValueDomain::setJson(const QVariantMap& json)
{
  if (!domain_)
    return;
  domain_->fromJson(JsonUtility::toString(json));
  // The cached list must go before the signals, or a handler reading codedValues would get the
  // values from before the load.
  codedValues_.clear();
  emitAllChanged();
}

void QmlCodedValueDomain::emitAllChanged()
{
  emit codedValuesChanged();
  QmlDomain::emitAllChanged();
}

QVariantList QmlCodedValueDomain::codedValues()
{
  // Filled on first read and then reused. Empty also stands for "not read yet", so a domain
  // without values is asked again each time. A pair (1, "Open") becomes {code: 1, name: "Open"}.
  if (codedValues_.isEmpty() && domain_)
    for (const auto& value : domain_->codedValuesList())
      codedValues_ << QVariantMap{{QStringLiteral("code"), value.first}, {QStringLiteral("name"), value.second}};
  return codedValues_;
}

// Ranges.

QmlRangeDomain::QmlRangeDomain(QObject* parent) : QmlDomain(parent), domain_(new Gavlin::RangeDomain(this)) {}

QmlRangeDomain::QmlRangeDomain(Gavlin::RangeDomain* domain, QObject* parent) : QmlDomain(parent), domain_(domain) {}

// Delegates through the cast, so a domain that is not a range ends up as null here too.
QmlRangeDomain::QmlRangeDomain(Gavlin::Domain* domain, QObject* parent)
    : QmlRangeDomain(qobject_cast<Gavlin::RangeDomain*>(domain), parent)
{
}

QString QmlRangeDomain::toJsonString() const { return domain_ ? domain_->toJson() : QString(); }

void QmlRangeDomain::setJson(const QVariantMap& json)
{
  if (!domain_)
    return;
  domain_->fromJson(JsonUtility::toString(json));
  emitAllChanged();
}

void QmlRangeDomain::emitAllChanged()
{
  // Both limits are announced without comparing old and new values, so bindings may re-evaluate to
  // the same number.
  emit minValueChanged();
  emit maxValueChanged();
  QmlDomain::emitAllChanged();
}

// Zero also stands for a missing domain, so it cannot be told apart from a real limit of 0.
double QmlRangeDomain::minValue() const { return domain_ ? domain_->minValue() : 0.0; }

double QmlRangeDomain::maxValue() const { return domain_ ? domain_->maxValue() : 0.0; }

// Inherited.

QmlInheritedDomain::QmlInheritedDomain(QObject* parent) : QmlDomain(parent), domain_(new Gavlin::InheritedDomain(this))
{
}

QmlInheritedDomain::QmlInheritedDomain(Gavlin::InheritedDomain* domain, QObject* parent)
    : QmlDomain(parent), domain_(domain)
{
}

QmlInheritedDomain::QmlInheritedDomain(Gavlin::Domain* domain, QObject* parent)
    : QmlInheritedDomain(qobject_cast<Gavlin::InheritedDomain*>(domain), parent)
{
}

QString QmlInheritedDomain::toJsonString() const { return domain_ ? domain_->toJson() : QString(); }

void QmlInheritedDomain::setJson(const QVariantMap& json)
{
  // With no domain, for example after a failed cast, nothing is parsed and no signal is sent.
  if (!domain_)
    return;
  // The content is loaded into the existing library object, so the wrapper's pointer stays the
  // same.
  domain_->fromJson(JsonUtility::toString(json));
  emitAllChanged();
}
