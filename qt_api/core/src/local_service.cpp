// The public local service: a value over its implementation that forwards
// every call and repeats the implementation's four signals.
#include "qt_api/local_service.h"

#include "qt_api/internal/local_service_impl.h"

#include <QDebug>

namespace Gavlin {

LocalService::LocalService() = default;

LocalService::LocalService(std::shared_ptr<Local_service_impl> impl) : impl_(std::move(impl))
{
  if (impl_)
    impl_->set_owner(this);
  initConnections();
}

LocalService::LocalService(const LocalService& other) : QObject(nullptr)
{
  if (other.impl_) {
    impl_ = other.impl_->clone();
    impl_->set_owner(this);
  }
  initConnections();
}

LocalService& LocalService::operator=(const LocalService& other)
{
  if (this == &other)
    return *this;
  impl_.reset();
  if (other.impl_) {
    impl_ = other.impl_->clone();
    impl_->set_owner(this);
  }
  initConnections();
  return *this;
}

LocalService::LocalService(LocalService&& other) noexcept : QObject(nullptr), impl_(std::move(other.impl_))
{
  if (impl_)
    impl_->set_owner(this);
  initConnections();
}

LocalService& LocalService::operator=(LocalService&& other) noexcept
{
  if (this == &other)
    return *this;
  impl_ = std::move(other.impl_);
  if (impl_)
    impl_->set_owner(this);
  initConnections();
  return *this;
}

LocalService::~LocalService()
{
  // The implementation may outlive this object in a job's queue.
  if (impl_ && impl_->owner() == this)
    impl_->set_owner(nullptr);
}

bool LocalService::operator==(const LocalService& other) const { return name() == other.name(); }

void LocalService::initConnections()
{
  if (!impl_)
    return;
  Local_service_impl* impl = impl_.get();
  disconnect(impl, &Local_service_impl::serviceCreationFailure, this, &LocalService::serviceCreationFailure);
  disconnect(impl, &Local_service_impl::serviceCreationSuccess, this, &LocalService::serviceCreationSuccess);
  disconnect(impl, &Local_service_impl::propertyChanged, this, &LocalService::propertyChanged);
  disconnect(impl, &Local_service_impl::stopCompleted, this, &LocalService::stopCompleted);
  connect(impl, &Local_service_impl::serviceCreationFailure, this, &LocalService::serviceCreationFailure);
  connect(impl, &Local_service_impl::serviceCreationSuccess, this, &LocalService::serviceCreationSuccess);
  connect(impl, &Local_service_impl::propertyChanged, this, &LocalService::propertyChanged);
  connect(impl, &Local_service_impl::stopCompleted, this, &LocalService::stopCompleted);
}

bool LocalService::isEmpty() const { return !impl_ || impl_->is_empty(); }

void LocalService::start() { impl_->start(); }

LocalServiceStatus LocalService::startAndWait() { return impl_->start_and_wait(); }

void LocalService::stop() { impl_->stop(); }

LocalServiceStatus LocalService::stopAndWait() const { return impl_->stop_and_wait(); }

QString LocalService::url() const { return impl_->url(); }

QString LocalService::description() const { return impl_->description(); }

QMap<QString, QString> LocalService::endPoints() const { return impl_->end_points(); }

LocalServiceStatus LocalService::status() const { return impl_->status(); }

Exception LocalService::error() const { return impl_->error(); }

void LocalService::setStatus(LocalServiceStatus status) { impl_->set_status(status); }

bool LocalService::isActive() const { return impl_->is_active(); }

QString LocalService::localServiceStatusToString(const LocalServiceStatus& status)
{
  switch (status) {
  case LocalServiceStatus::NoStatus:
    return QStringLiteral("NoStatus");
  case LocalServiceStatus::Starting:
    return QStringLiteral("Starting");
  case LocalServiceStatus::Running:
    return QStringLiteral("Running");
  case LocalServiceStatus::StartError:
    return QStringLiteral("StartError");
  case LocalServiceStatus::Stopping:
    return QStringLiteral("Stopping");
  case LocalServiceStatus::Stopped:
    return QStringLiteral("Stopped");
  }
  return QString();
}

void LocalService::completeStart() { qWarning() << "WARNING: LocalService::completeStart called"; }

void LocalService::failStart(const Exception& error) { impl_->fail_start(error); }

QString LocalService::name() const { return impl_ ? impl_->name() : QString(); }

QString LocalService::preferredName() const { return impl_ ? impl_->preferred_name() : QString(); }

void LocalService::setName(const QString& name) { impl_->set_name(name); }

void LocalService::completeStopService(const Exception& error) { impl_->complete_stop_service(error); }

} // namespace Gavlin
