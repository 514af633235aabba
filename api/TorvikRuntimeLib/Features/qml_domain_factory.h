// The domain wrapper of a field's domain, chosen by the domain's kind, and
// new domains made from a map whose "type" decides the kind. Wrappers are
// new at every call (domains are not cached), owned by the QML engine.
#pragma once

#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlDomain;

namespace Gavlin {
class Domain;
}

class QmlDomainFactory {
public:
  QmlDomainFactory() = delete;

  static const QStringList& domainTypes();
  static bool isDomain(const QString& typeName) { return domainTypes().contains(typeName); }
  // Null for no domain and for one of no kind (unknown kinds are logged).
  static QmlDomain* create(Gavlin::Domain* domain, QObject* parent);
  // Null for a type name that is no domain type, or a map whose "type" is
  // not "range", "codedValue" or "inherited" (with a "domainName").
  static QmlDomain* create(const QString& typeName, const QVariantMap& properties, QObject* parent);
};
