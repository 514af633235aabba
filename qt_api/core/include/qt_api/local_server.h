// The local server: the desktop program that serves map, feature,
// geoprocessing and geocode services on this machine, started as a child
// process of the application and driven over HTTP on 127.0.0.1. One object
// per process; every call forwards to the implementation, which belongs to
// the thread that first asked for the server (normally the main thread).
//
// initialize and shutdown return at once and finish on the implementation's
// thread (initializeCompleted, shutdownCompleted); the "AndWait" forms run
// on the caller's thread.
#pragma once

#include "qt_api/local_service.h"
#include "qt_api/service_error.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

namespace Gavlin {

enum LocalServerStatus {
  NotInitialized = 0,       // no server: at start-up and after a finished shutdown
  Initializing = 1,         // a start is under way
  Running = 2,              // the server announced its URL
  InitializationFailed = 3, // the start failed
  ShuttingDown = 4          // a shutdown is under way, or the server process ended
};

class LocalServer : public QObject {
  Q_OBJECT

public:
  static LocalServer& instance();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  void initialize();
  LocalServerStatus initializeAndWait() const;
  void shutdown();
  LocalServerStatus shutdownAndWait() const;

  bool isRunning() const;
  LocalServerStatus status() const;
  Exception initializationError() const;
  // The registered services in ascending name order.
  QList<LocalService> services() const;

  // Guards only the making of the instance.
  static QMutex m_Mutex;

signals:
  // "Status", "IsRunning" or "InitializationError".
  void propertyChanged(const QString& propertyName);
  void initializeCompleted();
  void serverMessage(const QString& message);
  void shutdownCompleted();

protected:
  // The URL the server announced, empty before and after; the local
  // services build their administration requests and URLs on these.
  QString baseUrl() const;
  QString servicesUrl() const;
  // A name no registered service has: the preferred name, else it followed
  // by 2, 3, ….
  QString generateUniqueNameForService(const LocalService& service) const;
  // Registers the service under its name unless an equal one is there.
  void addService(const LocalService& service);
  bool removeService(const LocalService& service);

private:
  explicit LocalServer(QObject* parent);
};

} // namespace Gavlin
