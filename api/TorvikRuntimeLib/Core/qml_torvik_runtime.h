// The QML singleton "TorvikRuntime": the runtime library's process-wide
// settings (install directory, POST or GET, the last error, the proxy), the
// plug-in's logging switch, and objects made by QML type name for script
// code.
#pragma once

#include "qml_identity_manager.h"

#include <TorvikRuntimeLib/Geometry/qml_coordinate_conversion.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_engine.h>

#include "qml_object.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class QJSEngine;
class QQmlEngine;

class QmlTorvikRuntime : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool isInstallOK READ isInstallOK CONSTANT)
  Q_PROPERTY(bool doPost READ doPost WRITE setDoPost NOTIFY doPostChanged)
  Q_PROPERTY(QString installDirectory READ installDirectory WRITE setInstallDirectory NOTIFY installDirectoryChanged)
  Q_PROPERTY(QmlIdentityManager* identityManager READ identityManager CONSTANT)
  Q_PROPERTY(QmlGeometryEngine* geometryEngine READ geometryEngine CONSTANT)
  Q_PROPERTY(QmlCoordinateConversion* coordinateConversion READ coordinateConversion CONSTANT)
  Q_PROPERTY(QString error READ errorText)
  Q_PROPERTY(bool loggingEnabled READ loggingEnabled WRITE setloggingEnabled NOTIFY loggingEnabledChanged)
  Q_PROPERTY(QString version READ version CONSTANT)

public:
  explicit QmlTorvikRuntime(QQmlEngine* engine = nullptr, QJSEngine* scriptEngine = nullptr, QObject* parent = nullptr);
  ~QmlTorvikRuntime() override;

  bool isInstallOK() const;
  bool doPost() const;
  void setDoPost(bool doPost);
  QString installDirectory() const;
  void setInstallDirectory(const QString& directory);
  QString errorText() const;
  bool loggingEnabled() const { return loggingEnabled_; }
  void setloggingEnabled(const bool& enabled);
  QString version() const;
  QmlIdentityManager* identityManager() { return &identityManager_; }
  QmlGeometryEngine* geometryEngine() { return &geometryEngine_; }
  QmlCoordinateConversion* coordinateConversion() { return &coordinateConversion_; }

  Q_INVOKABLE void clearError();
  Q_INVOKABLE QObject* createObject(const QString& typeName, const QVariant& parameters);
  Q_INVOKABLE QObject* createObject(const QString& typeName);
  Q_INVOKABLE void setLoggingFilterRules(const QString& rules);
  Q_INVOKABLE void setupProxy(const QUrl& proxyUrl);

  // The modules a document made by createObject imports.
  static const QStringList& importsList();

  // The engine createObject compiles with: the first engine that asked for
  // the singleton, replaced by the next one that asks once it is gone.
  QQmlEngine* engine() const { return engine_; }
  void adoptEngine(QQmlEngine* engine, QJSEngine* scriptEngine);

signals:
  void installDirectoryChanged();
  void doPostChanged();
  void loggingEnabledChanged();

private:
  // Destroyed in reverse order: coordinate conversion, geometry engine,
  // identity manager.
  QmlIdentityManager identityManager_;
  QmlGeometryEngine geometryEngine_;
  QmlCoordinateConversion coordinateConversion_;
  QPointer<QQmlEngine> engine_;
  QPointer<QJSEngine> scriptEngine_;
  bool loggingEnabled_ = false;
};
