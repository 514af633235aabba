// The singleton outlives the engines that ask for it: the first engine
// would otherwise delete it on its way out while the static still named it.
#include "qml_utils.h"

#include "qml_debug.h"
#include "qml_image_provider.h"
#include "qml_logging.h"
#include "qml_registration.h"
#include "qml_torvik_runtime.h"

#include <QCoreApplication>
#include <QQmlEngine>

// Start-up steps for the module, plus the shared runtime object that engines obtain on request.
// The static is a QPointer, so once the application object has deleted its child it reads null,
// and the next request builds a new object instead of returning a dangling pointer.
QPointer<QmlTorvikRuntime> QmlUtils::m_TorvikRuntime;

void QmlUtils::registerTypes(const char* uri)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO << uri;
  Qml_registration::register_all(uri);
}

void QmlUtils::initializeRuntimeLogging()
{
  // Switching everything off comes first, so that the loaded rules are applied last.
  QmlDebug::setAllEnabled(false);
  QmlDebug::loadFilterRules();
}

void QmlUtils::initializeImageProvider(QQmlEngine* engine)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO;
  auto* provider = new QmlImageProvider();
  // The engine takes ownership of the provider and deletes it.
  engine->addImageProvider(QLatin1String(QmlImageProvider::providerId), provider);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return;
  const QVariant current = app->property(QmlImageProvider::providerId);
  if (current.isNull() || !current.isValid()) {
    // Stored as a plain void pointer, so a reader has to cast it back to the exact provider type.
    app->setProperty(QmlImageProvider::providerId, QVariant::fromValue(static_cast<void*>(provider)));
    qCDebug(QML_CORE) << Q_FUNC_INFO << "Setting global image provider" << static_cast<void*>(provider);
  } else {
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Global image provider already regsitered" << current;
  }
}

QObject* QmlUtils::torvikRuntimeProvider(QQmlEngine* engine, QJSEngine* scriptEngine)
{
  qCDebug(QML_CORE) << Q_FUNC_INFO << m_TorvikRuntime.data();
  if (!m_TorvikRuntime) {
    m_TorvikRuntime = new QmlTorvikRuntime(engine, scriptEngine, QCoreApplication::instance());
    QQmlEngine::setObjectOwnership(m_TorvikRuntime.data(), QQmlEngine::CppOwnership);
  } else {
    // Changes something only when the engine held so far is gone.
    m_TorvikRuntime->adoptEngine(engine, scriptEngine);
  }
  return m_TorvikRuntime.data();
}
