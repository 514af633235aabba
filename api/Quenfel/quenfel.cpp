// Logging is set up per engine (an application may change the rules between
// engines); types are registered once, by the first import.
#include "quenfel.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_utils.h>

void Quenfel::registerTypes(const char* uri)
{
  qCDebug(QML_PLUGIN) << Q_FUNC_INFO << uri;
  QmlUtils::registerTypes(uri);
}

void Quenfel::initializeEngine(QQmlEngine* engine, const char* uri)
{
  QmlUtils::initializeRuntimeLogging();
  qCDebug(QML_PLUGIN) << Q_FUNC_INFO << uri;
  QmlUtils::initializeImageProvider(engine);
  QQmlExtensionPlugin::initializeEngine(engine, uri);
}
