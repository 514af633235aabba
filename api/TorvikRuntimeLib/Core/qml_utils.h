// Start-up of the plug-in: type registration, the logging rules of each
// engine, and the provider of the runtime singleton.
#pragma once

#include <QPointer>

class QJSEngine;
class QObject;
class QQmlEngine;
class QmlTorvikRuntime;

class QmlUtils {
public:
  QmlUtils() = delete;

  static void registerTypes(const char* uri);
  static void initializeRuntimeLogging();
  // A provider per engine; the first engine's is the application-wide one,
  // named by the application object's "TorvikRuntimeImageProvider".
  static void initializeImageProvider(QQmlEngine* engine);
  // One singleton for every engine of the process. It is kept in C++
  // ownership, a child of the application object, so no engine deletes it
  // while another still uses it.
  static QObject* torvikRuntimeProvider(QQmlEngine* engine, QJSEngine* scriptEngine);

  static QPointer<QmlTorvikRuntime> m_TorvikRuntime;
};
