// The shared pieces of the task wrappers, in one place so that every task
// refuses and reports the same way.
#include "qml_task_support.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>

namespace QmlTaskSupport {

void logRefused(const char* signature, const char* operation)
{
  qCDebug(QML_TASK).noquote()
      << signature
      << QStringLiteral("There is a %1 operation currently in progress. ").arg(QLatin1String(operation)) +
             QStringLiteral("Please try again after the current operation completes.");
}

QmlServiceError* errorObject(const Gavlin::ServiceError& error)
{
  return QmlObject::engineOwned(new QmlServiceError(error, nullptr));
}

QVariant plainVariant(const QVariant& value)
{
  return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

void watchCredentials(QMetaObject::Connection& watch, QObject* owner, Gavlin::UserCredentials* credentials,
                      std::function<void()> gone)
{
  QObject::disconnect(watch);
  watch = credentials ? QObject::connect(credentials, &QObject::destroyed, owner, std::move(gone))
                      : QMetaObject::Connection();
}

QMap<int, QString> layerDefinitionsFromMap(const QVariantMap& map)
{
  QMap<int, QString> definitions;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    // Layer ids as an int property takes them; a number no int holds
    // names no layer, where it gave layer 0.
    if (const std::optional<int> id = scriptInt(it.value()))
      definitions.insert(*id, it.key());
    else
      qCWarning(QML_TASK) << Q_FUNC_INFO << "Invalid layer id:" << it.value().toDouble() << "for" << it.key();
  }
  return definitions;
}

QVariantMap layerDefinitionsToMap(const QMap<int, QString>& definitions)
{
  QVariantMap map;
  for (auto it = definitions.cbegin(); it != definitions.cend(); ++it)
    map.insert(it.value(), it.key());
  return map;
}

} // namespace QmlTaskSupport
