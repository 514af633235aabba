// The publish chain: the publish request, the status step and its waits.
#include "portal_publish_item_impl.h"

#include "portal_operation_steps.h"
#include "portal_task_impl.h"

#include "qt_api/portal.h"
#include "qt_api/portal_progress_info.h"
#include "qt_api/portal_user_info.h"

#include <QTimer>

#include <algorithm>

namespace Gavlin {

using namespace Portal_operation;

void Portal_start_publish_item::startPublishItem(const PortalPublishItemParameters& parameters)
{
  // An empty portal URL is refused by the send.
  if (!portal_checked(*this, Empty_portal::passes))
    return;
  const QString username = portal()->user().username();
  if (username.isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  if (parameters.itemId().isEmpty()) {
    raiseError(invalid_portal_item_error());
    return;
  }
  PortalRestValue fields;
  fields.fromRestValue(parameters);
  send_post(*this, user_content_path(username, QString()) + PortalConstants::PATH_PUBLISH, fields);
}

void Portal_check_status::checkStatus(const PortalItemInfo& itemInfo, const QString& jobId)
{
  if (!portal_checked(*this, Empty_portal::passes))
    return;
  const QString owner = checked_item_owner(*this, itemInfo);
  if (owner.isEmpty())
    return;
  PortalRestValue fields;
  fields[QStringLiteral("jobid")].fromString(jobId);
  send_post(*this, item_path(owner, itemInfo, PortalConstants::PATH_STATUS), fields);
}

Portal_publish_item_impl::Portal_publish_item_impl(QObject* parent)
    : PortalTask(parent), start_(new Portal_start_publish_item(this)), status_(new Portal_check_status(this)),
      poll_timer_(new QTimer(this))
{
  poll_timer_->setSingleShot(true);
  connect(poll_timer_, &QTimer::timeout, this, [this] { status_step_(); });
  connect(start_, &PortalTask::requestComplete, this,
          &Portal_publish_item_impl::on_start_publish_item_request_complete);
  connect(start_, &PortalTask::requestError, this, &Portal_publish_item_impl::on_start_publish_item_request_error);
  connect(status_, &PortalTask::requestComplete, this, &Portal_publish_item_impl::on_check_status_request_complete);
  connect(status_, &PortalTask::requestError, this, &Portal_publish_item_impl::on_check_status_request_error);
}

Portal_publish_item_impl::~Portal_publish_item_impl()
{
  start_->disconnect(this);
  status_->disconnect(this);
}

int Portal_publish_item_impl::poll_delay_ms(int first_ms, int most_ms, int polls_done)
{
  qint64 delay = std::max(first_ms, 0);
  for (int poll = 1; poll < polls_done && delay < most_ms; ++poll)
    delay *= 2;
  return static_cast<int>(std::min<qint64>(delay, std::max(most_ms, 0)));
}

void Portal_publish_item_impl::set_poll_delays(int first_ms, int most_ms)
{
  first_poll_delay_ms_ = first_ms;
  most_poll_delay_ms_ = most_ms;
}

bool Portal_publish_item_impl::poll_pending() const { return poll_timer_->isActive(); }
int Portal_publish_item_impl::pending_poll_delay_ms() const { return poll_timer_->interval(); }

void Portal_publish_item_impl::cancel_chain_()
{
  poll_timer_->stop();
  start_->impl()->abort_request();
  status_->impl()->abort_request();
  polls_ = 0;
  polling_.invalidate();
}

void Portal_publish_item_impl::publishItem(const PortalPublishItemParameters& parameters)
{
  cancel_chain_();
  auto* owner = qobject_cast<PortalTask*>(parent());
  if (owner == nullptr) {
    raiseError(invalid_portal_error());
    return;
  }
  start_->setPortal(owner->portal());
  start_->startPublishItem(parameters);
}

void Portal_publish_item_impl::report_progress_(int percentage)
{
  PortalProgressInfo progress;
  progress.setProgressPercentage(percentage);
  emit requestProgress(progress);
}

void Portal_publish_item_impl::on_start_publish_item_request_complete()
{
  report_progress_(33);
  status_step_();
}

void Portal_publish_item_impl::status_step_()
{
  const QList<PortalServiceInfo> services = start_->services();
  if (services.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  const QString service_item_id = services.first().serviceItemId();
  const QString job_id = services.first().jobId();
  auto* owner = qobject_cast<PortalTask*>(parent());
  if (owner == nullptr) {
    raiseError(invalid_portal_error());
    return;
  }
  Portal* target = owner->portal();
  start_->setPortal(target);
  if (target == nullptr) {
    raiseError(invalid_portal_error());
    return;
  }
  status_->setPortal(target);
  if (target->user().username().isEmpty()) {
    raiseError(invalid_portal_user_error());
    return;
  }
  if (service_item_id.isEmpty()) {
    raiseError(invalid_portal_item_error());
    return;
  }
  if (job_id.isEmpty()) {
    raiseError(invalid_portal_job_error());
    return;
  }
  PortalItemInfo service_item;
  service_item.setItemId(service_item_id);
  if (!polling_.isValid())
    polling_.start();
  ++polls_;
  status_->checkStatus(service_item, job_id);
}

void Portal_publish_item_impl::on_check_status_request_complete()
{
  if (PortalRestValue::stringToStatus(status_->status()) != PortalStatus::Processing) {
    report_progress_(100);
    emit requestComplete();
    return;
  }
  report_progress_(66);
  if (polling_.elapsed() >= status_timeout_ms_) {
    raiseError(invalid_portal_job_error(QStringLiteral("status timeout")));
    return;
  }
  poll_timer_->start(poll_delay_ms(first_poll_delay_ms_, most_poll_delay_ms_, polls_));
}

void Portal_publish_item_impl::on_start_publish_item_request_error(const ServiceError& error) { raiseError(error); }
void Portal_publish_item_impl::on_check_status_request_error(const ServiceError& error) { raiseError(error); }

} // namespace Gavlin
