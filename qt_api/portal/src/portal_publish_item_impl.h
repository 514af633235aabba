// The chain behind PortalPublishItem: the publish request, then the job's
// status until it is no longer processing. The status is asked again
// after a wait (first_poll_delay_ms, doubling to at most
// most_poll_delay_ms) and for at most the status timeout, so a job stuck
// in "processing" costs the portal a request every few seconds for a
// bounded time instead of a flood without end. A new publish cancels the
// running chain (its replies aborted, its wait stopped) before it starts.
#pragma once

#include "qt_api/portal_item_info.h"
#include "qt_api/portal_publish_item_parameters.h"
#include "qt_api/portal_service_info.h"
#include "qt_api/portal_task.h"

#include <QElapsedTimer>
#include <QList>

class QTimer;

namespace Gavlin {

// Starts the publish job of an uploaded item.
class Portal_start_publish_item : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_start_publish_item(QObject* parent = nullptr) : PortalTask(parent) {}

  void startPublishItem(const PortalPublishItemParameters& parameters);

  QString jobId() const { return responseValues()[PortalConstants::KEY_JOB_ID].toString(); }
  void setJobId(const QString& id) { responseValues()[PortalConstants::KEY_JOB_ID].fromString(id); }
  QString serviceItemId() const { return responseValues()[PortalConstants::KEY_SERVICE_ITEM_ID].toString(); }
  void setServiceItemId(const QString& id) { responseValues()[PortalConstants::KEY_SERVICE_ITEM_ID].fromString(id); }
  QList<PortalServiceInfo> services() const
  {
    return responseValues()[PortalConstants::KEY_SERVICES].toList<PortalServiceInfo>();
  }
};

// Asks for the status of a publish job on its service item.
class Portal_check_status : public PortalTask {
  Q_OBJECT

public:
  explicit Portal_check_status(QObject* parent = nullptr) : PortalTask(parent) {}

  void checkStatus(const PortalItemInfo& itemInfo, const QString& jobId);

  QString itemId() const { return responseValues()[PortalConstants::KEY_ITEM_ID].toString(); }
  void setItemId(const QString& id) { responseValues()[PortalConstants::KEY_ITEM_ID].fromString(id); }
  QString status() const { return responseValues()[PortalConstants::KEY_STATUS].toString(); }
  void setStatus(const QString& status) { responseValues()[PortalConstants::KEY_STATUS].fromString(status); }
  QString statusMessage() const { return responseValues()[PortalConstants::KEY_STATUS_MESSAGE].toString(); }
  void setStatusMessage(const QString& message)
  {
    responseValues()[PortalConstants::KEY_STATUS_MESSAGE].fromString(message);
  }
};

class Portal_publish_item_impl : public PortalTask {
  Q_OBJECT

public:
  static constexpr int default_first_poll_delay_ms = 1000;
  static constexpr int default_most_poll_delay_ms = 10000;
  static constexpr qint64 default_status_timeout_ms = 30LL * 60 * 1000;

  explicit Portal_publish_item_impl(QObject* parent = nullptr);
  ~Portal_publish_item_impl() override;

  void publishItem(const PortalPublishItemParameters& parameters);
  Portal_start_publish_item* start_request() const { return start_; }
  Portal_check_status* status_request() const { return status_; }

  // The wait before status request number polls_done + 1 (the first
  // waits first_ms), doubling up to most_ms.
  static int poll_delay_ms(int first_ms, int most_ms, int polls_done);
  void set_poll_delays(int first_ms, int most_ms);
  qint64 status_timeout_ms() const { return status_timeout_ms_; }
  void set_status_timeout_ms(qint64 milliseconds) { status_timeout_ms_ = milliseconds; }
  // Whether a status request waits to be sent.
  bool poll_pending() const;
  int pending_poll_delay_ms() const;

public slots:
  void on_start_publish_item_request_complete();
  void on_start_publish_item_request_error(const Gavlin::ServiceError& error);
  void on_check_status_request_complete();
  void on_check_status_request_error(const Gavlin::ServiceError& error);

private:
  void status_step_();
  void cancel_chain_();
  void report_progress_(int percentage);

  Portal_start_publish_item* start_;
  Portal_check_status* status_;
  QTimer* poll_timer_;
  int first_poll_delay_ms_ = default_first_poll_delay_ms;
  int most_poll_delay_ms_ = default_most_poll_delay_ms;
  qint64 status_timeout_ms_ = default_status_timeout_ms;
  // Since the chain's first status request; the polls sent since.
  QElapsedTimer polling_;
  int polls_ = 0;
};

} // namespace Gavlin
