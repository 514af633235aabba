// The singleton outlives the engines that ask for it: the first engine
// would otherwise delete it on its way out while the static still named it.
#include "qml_utils.h"

#include "qml_debug.h"
#include "qml_logging.h"
#include "qml_registration.h"
#include "qml_torvik_runtime.h"

#include <QCoreApplication>
#include <QQmlEngine>

QPointer<QmlTorvikRuntime> QmlUtils::m_TorvikRuntime;

void QmlUtils::registerTypes(const char* uri) {
  qCDebug(QML_CORE) << Q_FUNC_INFO << uri;
  Qml_registration::register_all(uri);
}

void QmlUtils::initializeRuntimeLogging() {
  QmlDebug::setAllEnabled(false);
  QmlDebug::loadFilterRules();
}

QObject* QmlUtils::torvikRuntimeProvider(QQmlEngine* engine, QJSEngine* scriptEngine) {
  qCDebug(QML_CORE) << Q_FUNC_INFO << m_TorvikRuntime.data();
  if (!m_TorvikRuntime) {
    m_TorvikRuntime = new QmlTorvikRuntime(engine, scriptEngine, QCoreApplication::instance());
    QQmlEngine::setObjectOwnership(m_TorvikRuntime.data(), QQmlEngine::CppOwnership);
  } else {
    m_TorvikRuntime->adoptEngine(engine, scriptEngine);
  }
  return m_TorvikRuntime.data();
}
