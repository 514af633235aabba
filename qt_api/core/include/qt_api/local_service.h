// A service that runs inside the local server on this machine: the base of
// the local map, feature, geoprocessing and geocode services. A value over
// its implementation: a copy gets a clone of its own, and two services are
// equal when their names are. Start and stop report through the status, the
// error (whose text "No error." means none) and the signals; nothing throws.
//
// A service and its implementation live in the thread that made them;
// start and stop return at once and finish there, the "AndWait" forms run
// on the caller's thread in local event loops.
#pragma once

#include "qt_api/service_error.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

namespace Gavlin {

// Scoped: its enumerators share names with the local server's status.
enum class LocalServiceStatus : qint32 {
  NoStatus = 0,   // never started
  Starting = 1,   // a start is under way
  Running = 2,    // the local server created the service
  StartError = 3, // the last start failed
  Stopping = 4,   // the delete request is under way
  Stopped = 5     // the service was stopped
};

class Local_service_impl;

class LocalService : public QObject {
  Q_OBJECT

public:
  LocalService();
  LocalService(const LocalService& other);
  LocalService& operator=(const LocalService& other);
  LocalService(LocalService&& other) noexcept;
  LocalService& operator=(LocalService&& other) noexcept;
  ~LocalService() override;

  bool operator==(const LocalService& other) const;

  virtual bool isEmpty() const;
  virtual void start();
  virtual LocalServiceStatus startAndWait();
  void stop();
  LocalServiceStatus stopAndWait() const;

  QString url() const;
  QString description() const;
  QMap<QString, QString> endPoints() const;
  LocalServiceStatus status() const;
  Exception error() const;
  void setStatus(LocalServiceStatus status);
  bool isActive() const;

  // "NoStatus" … "Stopped"; empty for a value outside the enumeration.
  static QString localServiceStatusToString(const LocalServiceStatus& status);

signals:
  // "url", "status" or "error".
  void propertyChanged(const QString& propertyName);
  void serviceCreationSuccess(const QString& url, const QString& name);
  void serviceCreationFailure(const QString& name);
  void stopCompleted();

protected:
  explicit LocalService(std::shared_ptr<Local_service_impl> impl);

  virtual void completeStart();
  void failStart(const Exception& error);
  QString name() const;
  QString preferredName() const;
  void setName(const QString& name);

  Local_service_impl* impl() const { return impl_.get(); }

private:
  friend class Local_server_impl;

  void initConnections();
  virtual void completeStopService(const Exception& error);

  std::shared_ptr<Local_service_impl> impl_;
};

} // namespace Gavlin
