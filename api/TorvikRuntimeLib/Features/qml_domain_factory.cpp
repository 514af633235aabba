// The map's "type" decides the kind, compared exactly; the type name only
// has to be one of the domain types.
#include "qml_domain_factory.h"

#include "qml_domain.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_object_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Turns domains into QML wrappers along two paths. An existing domain is dispatched on its
// domainType(), cast to the matching class and wrapped while its ownership stays as it was. A map
// first produces a new domain, which made() then wraps and hands to the wrapper as a child. Both
// paths answer null when no kind fits.
const QStringList& QmlDomainFactory::domainTypes()
{
  static const QStringList types{QmlObjectFactory::typeName(QmlDomain::staticMetaObject),
                                 QmlObjectFactory::typeName(QmlCodedValueDomain::staticMetaObject),
                                 QmlObjectFactory::typeName(QmlInheritedDomain::staticMetaObject),
                                 QmlObjectFactory::typeName(QmlRangeDomain::staticMetaObject)};
  return types;
}

QmlDomain* QmlDomainFactory::create(Gavlin::Domain* domain, QObject* parent)
{
  if (!domain)
    return nullptr;
  // There is no default case: a value not listed falls out of the switch to the warning below,
  // while NoType returns null without a log entry.
  switch (domain->domainType()) {
  case Gavlin::DomainType::Range:
    return QmlObject::getWrapper<Gavlin::RangeDomain, QmlRangeDomain>(qobject_cast<Gavlin::RangeDomain*>(domain),
                                                                      parent);
  case Gavlin::DomainType::Inherited:
    return QmlObject::getWrapper<Gavlin::InheritedDomain, QmlInheritedDomain>(
        qobject_cast<Gavlin::InheritedDomain*>(domain), parent);
  case Gavlin::DomainType::CodedValue:
    return QmlObject::getWrapper<Gavlin::CodedValueDomain, QmlCodedValueDomain>(
        qobject_cast<Gavlin::CodedValueDomain*>(domain), parent);
  case Gavlin::DomainType::NoType:
    return nullptr;
  }
  qCWarning(QML_FEATURE) << Q_FUNC_INFO << "Unknown domain type" << static_cast<int>(domain->domainType())
                         << domain->toJson();
  return nullptr;
}

namespace {

// A new domain of kind D read from the map, owned by its new wrapper W.
template <typename D, typename W>
QmlDomain* made(D* domain, QObject* parent)
{
  W* wrapper = QmlObject::createNewWrapper<D, W>(domain, parent);
  // The domain was created without a parent, so it has no owner until this line. The wrapper must
  // exist first to become the parent; from here Qt deletes the domain together with it.
  domain->setParent(wrapper);
  return wrapper;
}

} // namespace

QmlDomain* QmlDomainFactory::create(const QString& typeName, const QVariantMap& properties, QObject* parent)
{
  // The type name is a gate and does not pick the class: the range type's name with a map whose
  // "type" is "codedValue" yields a coded value wrapper.
  if (!isDomain(typeName))
    return nullptr;
  const QVariant type = properties.value(QStringLiteral("type"));
  // canConvert() looks at the variant's type and not at its content. A number 5 passes, becomes
  // the text "5", matches no kind and ends at the last return.
  if (!type.isValid() || !type.canConvert<QString>())
    return nullptr;
  const QString kind = type.toString();
  if (kind == QLatin1String("range")) {
    auto* domain = new Gavlin::RangeDomain();
    domain->fromJson(JsonUtility::toString(properties));
    return made<Gavlin::RangeDomain, QmlRangeDomain>(domain, parent);
  }
  if (kind == QLatin1String("codedValue")) {
    auto* domain = new Gavlin::CodedValueDomain();
    domain->fromJson(JsonUtility::toString(properties));
    return made<Gavlin::CodedValueDomain, QmlCodedValueDomain>(domain, parent);
  }
  if (kind == QLatin1String("inherited")) {
    const QVariant name = properties.value(QStringLiteral("domainName"));
    // Checked before the domain is allocated, so returning early leaks nothing. An empty text
    // passes the check. This kind takes its name directly and does not load the map through
    // fromJson().
    if (!name.isValid() || !name.canConvert<QString>())
      return nullptr;
    return made<Gavlin::InheritedDomain, QmlInheritedDomain>(new Gavlin::InheritedDomain(name.toString()), parent);
  }
  return nullptr;
}
