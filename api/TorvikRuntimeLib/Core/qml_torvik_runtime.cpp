// Forwards to the runtime library's settings, so that QML and C++ share one
// set of values; writes emit only on a change.
#include "qml_torvik_runtime.h"

#include "qml_debug.h"
#include "qml_logging.h"
#include "qml_object_factory.h"

#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/qml_utility.h>

#include <qt_api/proxy_setup.h>
#include <qt_api/torvik_runtime.h>

#include <QLoggingCategory>
#include <QQmlEngine>

// Settings are read from and written to the runtime library; the setters here compare, write and
// then signal, and only the logging switch is kept in the object itself. Objects requested by type
// name come from the compiled factory when it can make them, and otherwise from a QML document
// built with the held engine and this import list. The list is built once, on first use, and
// shared by reference.
const QStringList& QmlTorvikRuntime::importsList()
{
  static const QStringList imports{QStringLiteral("QtQuick 2.2"), QStringLiteral("Torvik.Runtime 10.26")};
  return imports;
}

QmlTorvikRuntime::QmlTorvikRuntime(QQmlEngine* engine, QJSEngine* scriptEngine, QObject* parent)
    : QmlObject(parent, WrapperCachingOff), engine_(engine), scriptEngine_(scriptEngine)
{
  // Held by value: QML must not collect it.
  QQmlEngine::setObjectOwnership(&identityManager_, QQmlEngine::CppOwnership);
  // These two are members as well, so a delete by the JavaScript collector would free memory
  // inside this object.
  QQmlEngine::setObjectOwnership(&geometryEngine_, QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(&coordinateConversion_, QQmlEngine::CppOwnership);
}

QmlTorvikRuntime::~QmlTorvikRuntime() = default;

void QmlTorvikRuntime::adoptEngine(QQmlEngine* engine, QJSEngine* scriptEngine)
{
  // The QPointer turns null by itself when its engine is destroyed, so a living engine is kept and
  // the two pointers are replaced together.
  if (engine_)
    return;
  engine_ = engine;
  scriptEngine_ = scriptEngine;
}

bool QmlTorvikRuntime::isInstallOK() const { return Gavlin::TorvikRuntime::isInstallOK(); }

bool QmlTorvikRuntime::doPost() const { return Gavlin::TorvikRuntime::doPost(); }

void QmlTorvikRuntime::setDoPost(bool doPost)
{
  if (doPost == Gavlin::TorvikRuntime::doPost())
    return;
  Gavlin::TorvikRuntime::setDoPost(doPost);
  emit doPostChanged();
}

QString QmlTorvikRuntime::installDirectory() const { return Gavlin::TorvikRuntime::installDirectory(); }

void QmlTorvikRuntime::setInstallDirectory(const QString& directory)
{
  // Resolving comes before the comparison, so two spellings that resolve to the stored path write
  // nothing and emit nothing.
  const QString resolved = FileUtility::resolvedPath(directory, true);
  if (resolved == Gavlin::TorvikRuntime::installDirectory())
    return;
  Gavlin::TorvikRuntime::setInstallDirectory(resolved);
  emit installDirectoryChanged();
}

QString QmlTorvikRuntime::errorText() const { return Gavlin::TorvikRuntime::error(false); }

void QmlTorvikRuntime::setloggingEnabled(const bool& enabled)
{
  if (enabled == loggingEnabled_)
    return;
  // Stored before the signal, so a handler that reads the property back sees the new value.
  loggingEnabled_ = enabled;
  QmlDebug::setAllEnabled(enabled);
  emit loggingEnabledChanged();
}

QString QmlTorvikRuntime::version() const { return QStringLiteral("10.2.7.1311"); }

void QmlTorvikRuntime::clearError() { Gavlin::TorvikRuntime::clearError(); }

QObject* QmlTorvikRuntime::createObject(const QString& typeName, const QVariant& parameters)
{
  // A null result from the factory means falling through to the QML route, which needs the engine.
  if (QObject* made = QmlObjectFactory::create(typeName, parameters, nullptr))
    return made;
  QObject* object = QmlUtility::createObject(engine_, importsList(), typeName, parameters, nullptr);
  // A caching wrapper is put in C++ ownership so that the JavaScript collector does not delete it;
  // other objects leave with the ownership they came with.
  if (auto* wrapper = qobject_cast<QmlObject*>(object))
    if (wrapper->caching() == WrapperCachingOn)
      QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::CppOwnership);
  return object;
}

QObject* QmlTorvikRuntime::createObject(const QString& typeName) { return createObject(typeName, QVariant()); }

// Process-wide: the rules replace those set by an earlier call, and loggingEnabled keeps its
// value.
void QmlTorvikRuntime::setLoggingFilterRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }

void QmlTorvikRuntime::setupProxy(const QUrl& proxyUrl)
{
  Gavlin::ProxySetup::setupProxy(proxyUrl.toString(), QNetworkProxy::HttpProxy, nullptr);
}
