// The public face of the local server: a process-wide object without state
// of its own that passes each call to the implementation and repeats its
// signals.
#include "qt_api/local_server.h"

#include "local_server_impl.h"

namespace Gavlin {

QMutex LocalServer::m_Mutex;

LocalServer::LocalServer(QObject* parent) : QObject(parent)
{
  Local_server_impl* impl = Local_server_impl::instance();
  connect(impl, &Local_server_impl::initialize_completed, this, &LocalServer::initializeCompleted);
  connect(impl, &Local_server_impl::shutdown_completed, this, &LocalServer::shutdownCompleted);
  connect(impl, &Local_server_impl::property_changed, this, &LocalServer::propertyChanged);
  connect(impl, &Local_server_impl::server_message, this, &LocalServer::serverMessage);
}

LocalServer& LocalServer::instance()
{
  QMutexLocker lock(&m_Mutex);
  // Made on first use and destroyed at exit, after the implementation it
  // talks to was made.
  static LocalServer* server = new LocalServer(nullptr);
  static const std::unique_ptr<LocalServer> owner(server);
  return *server;
}

void LocalServer::initialize() { Local_server_impl::instance()->start_async(); }

LocalServerStatus LocalServer::initializeAndWait() const { return Local_server_impl::instance()->start_and_wait(); }

void LocalServer::shutdown() { Local_server_impl::instance()->stop_async(); }

LocalServerStatus LocalServer::shutdownAndWait() const { return Local_server_impl::instance()->stop_and_wait(); }

bool LocalServer::isRunning() const { return status() == Running; }

LocalServerStatus LocalServer::status() const { return Local_server_impl::instance()->status(); }

Exception LocalServer::initializationError() const { return Local_server_impl::instance()->initialization_error(); }

QList<LocalService> LocalServer::services() const { return Local_server_impl::instance()->services(); }

QString LocalServer::generateUniqueNameForService(const LocalService& service) const
{
  return Local_server_impl::instance()->generate_unique_name_for_service(service);
}

void LocalServer::addService(const LocalService& service) { Local_server_impl::instance()->add_service(service); }

bool LocalServer::removeService(const LocalService& service)
{
  return Local_server_impl::instance()->remove_service(service);
}

QString LocalServer::baseUrl() const { return Local_server_impl::instance()->base_url(); }

QString LocalServer::servicesUrl() const { return Local_server_impl::instance()->services_url(); }

} // namespace Gavlin
