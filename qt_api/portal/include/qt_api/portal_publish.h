// Publishing an uploaded item as a hosted service, and asking the portal
// to analyse an uploaded file for the publish parameters it proposes.
// A publish is a chain of requests run by a private implementation: the
// publish request, then the job's status, asked again while the job is
// processing after a wait that grows from 1 s to at most 10 s, for at most
// statusTimeout() (30 minutes unless set), after which the job fails with
// "Invalid Portal Job" and the details "status timeout". The caller sees
// progress 33, then 66 per processing answer, then 100 and requestComplete
// (also for a failed or partial job), or requestError at any point. A new
// publish stops the chain of the previous one first: nothing of it
// arrives afterwards.
#pragma once

#include "qt_api/portal_analyze_parameters.h"
#include "qt_api/portal_publish_item_parameters.h"
#include "qt_api/portal_service_info.h"
#include "qt_api/portal_task.h"

#include <QList>
#include <QVariantMap>

namespace Gavlin {

class Portal_publish_item_impl;

class PortalPublishItem : public PortalTask {
  Q_OBJECT

public:
  explicit PortalPublishItem(QObject* parent = nullptr);
  ~PortalPublishItem() override;

  void publishItem(const PortalPublishItemParameters& parameters);
  // The services of the publish answer; empty until it arrives.
  QList<PortalServiceInfo> services() const;

  // How long the job's status is followed, in milliseconds.
  qint64 statusTimeout() const;
  void setStatusTimeout(qint64 milliseconds);

protected:
  void initConnections();

private:
  Portal_publish_item_impl* publish_;
};

class PortalAnalyze : public PortalTask {
  Q_OBJECT

public:
  explicit PortalAnalyze(QObject* parent = nullptr) : PortalTask(parent) {}

  // Starts again, also while an analysis runs.
  void analyze(const PortalAnalyzeParameters& parameters);

  // The answer's proposal, as a JSON object.
  QVariantMap publishParameters() const;
  void setPublishParameters(const QVariantMap& parameters);
};

} // namespace Gavlin
